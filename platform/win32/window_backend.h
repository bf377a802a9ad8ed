// The two ways windows exist: SDL2 windows on a display, or headless records with nothing on screen.
// Both keep the same Window records and produce the same messages; this is what differs between them.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/windows.h"

namespace platform::win32 {

// The frame of an overlapped window when the window manager reports none (or there is no screen).
constexpr int kDefaultFrameWidth = 16;
constexpr int kDefaultFrameHeight = 39;

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Gives the window its system side; the client size is already set from the default frame and may
    // be corrected here. False when the system cannot make the window.
    virtual bool Create(Window& window, int x, int y) = 0;
    virtual void Destroy(Window& window) = 0;
    virtual void Show(Window& window) = 0;
    virtual void Hide(Window& window) = 0;
    virtual void Minimize(Window& window) = 0;
    virtual void Maximize(Window& window) = 0;
    // Restores a minimised or maximised window; the caller then applies the client size.
    virtual void Restore(Window& window) = 0;
    virtual void SetClientSize(Window& window, LONG width, LONG height) = 0;
    // Turns waiting system events into messages (sent ones reach the window procedures at once).
    virtual void Pump() = 0;
    // Shows a modal box; false when it could not be shown (the caller prints it instead).
    virtual bool ShowMessageBox(Window* owner, const char* text, const char* caption, UINT type) = 0;
};

// The back end in use, chosen on first use: SDL when a display is available and headless is not forced.
WindowBackend& Backend();

std::unique_ptr<WindowBackend> MakeHeadlessBackend();
// Null, with the reason, when SDL finds no usable display.
std::unique_ptr<WindowBackend> MakeSdlBackend(std::string& reason);

}  // namespace platform::win32
