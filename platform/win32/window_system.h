// What the rest of the layer needs from the window system.
#pragma once

#include <chrono>
#include <string>

#include "platform/win32.h"

namespace platform::win32 {

// True when windows are headless (no display, or asked for by the launcher).
bool IsHeadless();
// Why windows fell back to headless without being asked to ("no display (...)", "cannot open display
// ':9' (...)"); empty when they were asked to be headless or are on a display.
std::string HeadlessFallbackReason();
// Forces the headless back end; call before the first window is created.
void SetHeadless(bool headless);
// True while the window is minimised (its client area is 0 x 0 and nothing of it is seen).
bool IsMinimized(HWND window);
// The SDL_Window* behind a window (created with SDL_WINDOW_OPENGL), or null when headless or unknown.
void* SdlWindowOf(HWND window);

// Observer of presented frames (the launcher's frame counter, screenshots and clock).
struct PresentedFrame {
    HWND window;
    unsigned width;
    unsigned height;
    unsigned long long serial;  // the process's presents, counted from 1
    // Reads the presented image as tightly packed RGBA8 rows, top row first.
    virtual bool Read(unsigned char* rgba) const = 0;

protected:
    ~PresentedFrame() = default;
};
using PresentObserver = void (*)(const PresentedFrame& frame);
void SetPresentObserver(PresentObserver observer);
// Called by the swap chain after every Present.
void NotifyPresent(const PresentedFrame& frame);
// The serial of the next present of the process; each call takes one.
unsigned long long NextPresentSerial();

// A presented frame whose rendering the GPU has finished, reported in present order, a frame or two
// after its Present: `done` is when its last command completed, on the steady clock, and
// `fragmentInvocations` what the pipeline-statistics query counted from the previous present to this
// one (-1 when not counted: PLATFORM_PIPELINE_STATS unset, or no such query on the driver).
struct CompletedFrame {
    unsigned long long serial;
    std::chrono::steady_clock::time_point done;
    long long fragmentInvocations;
};
using PresentDoneObserver = void (*)(const CompletedFrame& frame);
void SetPresentDoneObserver(PresentDoneObserver observer);
void NotifyPresentDone(const CompletedFrame& frame);

// Called at the start of every PeekMessageW, before system events become messages: the launcher's
// scripted input and its signal flag come in here. Null removes it.
using PumpHook = void (*)();
void SetPumpHook(PumpHook hook);

// The window that receives keyboard input: the window shown last that still exists, or null.
HWND KeyboardWindow();
// Delivers a key going down (auto-repeated when `repeat`) or up to the keyboard window, exactly as a key
// of the keyboard arrives: WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is held.
void DeliverKey(UINT virtualKey, bool down, bool altHeld, bool repeat);
// The virtual-key code of a key name ("LEFT", "A", "7", "F4", "ESCAPE", ...; any case), or 0.
UINT VirtualKeyFromName(const char* name);
// Changes the client size as dragging the frame would (WM_SIZE follows); 0 x 0 minimises the window,
// a later non-zero size restores it.
void ResizeClient(HWND window, LONG width, LONG height);

// Replaces GetTickCount's source (the launcher's --clock); null restores the system clock.
using TickSource = DWORD (*)();
void SetTickSource(TickSource source);

}  // namespace platform::win32
