// The process's OpenGL 4.5 core context: on an SDL window when there is one, headless otherwise.
// Direct3D conventions are fixed here once: glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gl {

struct ContextInfo {
    std::string renderer;                    // GL_RENDERER
    std::string vendor;                      // GL_VENDOR
    std::uint64_t dedicatedVideoMemory = 0;  // bytes the driver reports, 0 when it reports nothing
    bool unifiedMemory = false;              // the driver says its video memory is system memory
    std::uint32_t vendorId = 0;              // PCI identifiers the driver gives, 0 when it gives none
    std::uint32_t deviceId = 0;
};

// Makes a context current on this thread. `sdlWindow` is an SDL_Window* created with SDL_WINDOW_OPENGL,
// or null for a context without a window of the caller's (on a display, SDL's on a hidden window of its
// own; EGL without a surface otherwise). A context SDL made moves to a later window with its objects.
// Returns false (with a reason, also said on standard error) when no GL 4.5 core context can be had.
bool CreateContext(void* sdlWindow, std::string* error);
// The first context made on a software renderer where the choice is ours (headless: Mesa's EGL software
// device), for devices of the reference and WARP driver types; true at once when a context exists.
bool CreateSoftwareContext(std::string* error);
bool IsSoftwareRenderer(const std::string& renderer);
// Waits `interval` vertical blanks in each later swap of the window (0: none); headless it does nothing.
void SetSwapInterval(int interval);
// The interval the window's swaps now wait, as the window system reports it (0 headless).
int SwapInterval();
void DestroyContext();
bool HasContext();
// The SDL_Window* the context draws to, null when headless or without a context.
void* ContextWindow();
// True when the current context can move to a window without losing the objects made in it.
bool CanMoveToWindow();
// Makes the current context current on `sdlWindow` with every object made in it; false (and nothing
// changed) when it cannot draw there.
bool MoveToWindow(void* sdlWindow);
// Shows the window's default framebuffer (no-op headless).
void SwapWindow();
// Describes the renderer; creates a temporary headless context when none exists.
const ContextInfo& Info();

// The machine's GL renderers: the context's own first, then every other EGL device that gives a GL 4.5
// core context. Enumerated once; the current context stays current.
const std::vector<ContextInfo>& Renderers();

// GL debug output: every message of type error, and every high-severity message, is counted.
unsigned ErrorCount();
std::string LastError();
void ResetErrors();

}  // namespace platform::gl
