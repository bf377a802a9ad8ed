// What the rest of the layer needs from the window system.
#pragma once

#include "platform/win32.h"

namespace platform::win32 {

// True when windows are headless (no display, or asked for by the launcher).
bool IsHeadless();
// Forces the headless back end; call before the first window is created.
void SetHeadless(bool headless);
// The SDL_Window* behind a window (created with SDL_WINDOW_OPENGL), or null when headless or unknown.
void* SdlWindowOf(HWND window);

// Observer of presented frames (the launcher's frame counter, screenshots and clock).
struct PresentedFrame {
    HWND window;
    unsigned width;
    unsigned height;
    // Reads the presented image as tightly packed RGBA8 rows, top row first.
    virtual bool Read(unsigned char* rgba) const = 0;

protected:
    ~PresentedFrame() = default;
};
using PresentObserver = void (*)(const PresentedFrame& frame);
void SetPresentObserver(PresentObserver observer);
// Called by the swap chain after every Present.
void NotifyPresent(const PresentedFrame& frame);

// Replaces GetTickCount's source (the launcher's --clock); null restores the system clock.
using TickSource = DWORD (*)();
void SetTickSource(TickSource source);

}  // namespace platform::win32
