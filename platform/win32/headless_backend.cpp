// Headless windows: the records and messages only, nothing on screen.
#include "platform/win32/window_backend.h"

namespace platform::win32 {
namespace {

class HeadlessBackend final : public WindowBackend {
public:
    bool Create(Window&, int, int) override { return true; }
    void Destroy(Window&) override {}
    void Show(Window&) override {}
    void Hide(Window&) override {}
    void Minimize(Window&) override {}
    void Maximize(Window&) override {}  // without a screen the window keeps its size
    void Restore(Window&) override {}
    void SetClientSize(Window&, LONG, LONG) override {}
    void Pump() override {}
    bool ShowMessageBox(Window*, const char*, const char*, UINT) override { return false; }
};

}  // namespace

std::unique_ptr<WindowBackend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace platform::win32
