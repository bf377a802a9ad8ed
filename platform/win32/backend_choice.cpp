// Which back end the windows use: SDL when a display is there, headless otherwise or on request.
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/window_backend.h"
#include "platform/win32/window_system.h"

namespace platform::win32 {
namespace {

struct Choice {
    std::mutex mutex;
    bool forceHeadless = false;
    bool headless = true;
    std::string fallbackReason;  // why windows are headless though nobody asked for it
    std::unique_ptr<WindowBackend> backend;
    // Back ends given up by SetHeadless stay alive for the windows they still carry.
    std::vector<std::unique_ptr<WindowBackend>> retired;
};

Choice& State() {
    static Choice* choice = new Choice;  // never destroyed: windows may be torn down during static teardown
    return *choice;
}

bool DisplayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

WindowBackend& Choose(Choice& s) {
    if (!s.backend) {
        s.fallbackReason.clear();
        if (!s.forceHeadless) {
            if (DisplayNamed())
                s.backend = MakeSdlBackend(s.fallbackReason);
            else
                s.fallbackReason = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        }
        s.headless = !s.backend;
        if (!s.backend) s.backend = MakeHeadlessBackend();
    }
    return *s.backend;
}

}  // namespace

WindowBackend& Backend() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return Choose(s);
}

bool IsHeadless() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Choose(s);
    return s.headless;
}

std::string HeadlessFallbackReason() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    Choose(s);
    return s.fallbackReason;
}

void SetHeadless(bool headless) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.forceHeadless = headless;
    // The choice is made again at the next use.
    if (s.backend && s.headless != headless) s.retired.push_back(std::move(s.backend));
}

}  // namespace platform::win32
