// Which back end the windows use: SDL when a display is there, headless otherwise or on request.
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win32/backend.h"
#include "platform/win32/window_backend.h"

namespace platform::win32 {
namespace {

struct Choice {
    std::mutex mutex;
    bool forceHeadless = false;
    bool headless = true;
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
        if (!s.forceHeadless && DisplayNamed()) s.backend = MakeSdlBackend();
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

void SetHeadless(bool headless) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.forceHeadless = headless;
    // The choice is made again at the next use.
    if (s.backend && s.headless != headless) s.retired.push_back(std::move(s.backend));
}

}  // namespace platform::win32
