// The demonstration started inside this process the way its entry point starts it (window class,
// window, device, overlay font, scene), driven one frame at a time instead of by the message loop.
#pragma once

#include <string>

namespace demoscene {

// Headless; false (with a reason) when the device or the scene cannot be made.
bool Start(std::string& error);
// Handles every waiting window message, as the loop does between frames.
void DrainMessages();
// One frame: the application's own RenderFrame.
void Frame();
// The overlay text on or off, to compare the scene alone against a baseline that draws no text.
void ShowText(bool show);
// The window's client size, which is the back buffer's.
unsigned Width();
unsigned Height();
void Stop();

}  // namespace demoscene
