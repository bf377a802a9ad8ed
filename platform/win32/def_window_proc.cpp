// What a window does with the messages its procedure passes on.
#include "platform/win32/windows.h"

namespace {

constexpr LPARAM kAltHeld = LPARAM{1} << 29;  // the context code of a key message

}  // namespace

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & kAltHeld)) SendMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_PAINT: {
            // A window that draws nothing is still validated, or WM_PAINT would come forever.
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        default:
            return 0;
    }
}
