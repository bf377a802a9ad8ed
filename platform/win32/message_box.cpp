// Modal message boxes: SDL's on a display, standard error headless, or captured for tests.
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/testing.h"
#include "platform/win32/window_backend.h"

namespace {

// Sends a message box to the backend, or to standard error when the backend can't show it. While
// recording is on, the box is stored instead and nothing is shown or printed. The functions share
// one Recorder under its mutex, and stored boxes stay after recording stops, until they are taken.
struct Recorder {
    std::mutex mutex;
    bool recording = false;
    std::vector<platform::RecordedMessageBox> boxes;
};

Recorder& State() {
    static Recorder recorder;
    return recorder;
}

}  // namespace

namespace platform {

void RecordMessageBoxes(bool record) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.recording = record;
}

std::vector<RecordedMessageBox> TakeRecordedMessageBoxes() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.boxes, {});
}

}  // namespace platform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!text) text = "";
    if (!caption) caption = "Error";  // the system's caption when none is given
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (s.recording) {
            s.boxes.push_back({text, caption});
            return IDOK;
        }
    }
    // The lock has ended here, so a box that waits for the user does not block other threads.
    auto window = platform::win32::FindWindow(owner);
    if (!platform::win32::Backend().ShowMessageBox(window.get(), text, caption, type)) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
    }
    return IDOK;
}
