// Paint validation: a window's invalid part, reported by BeginPaint and cleared by it.
#include <algorithm>

#include "platform/win32/windows.h"

namespace {

// The layer draws nothing through device contexts; BeginPaint hands out one token for all windows.
HDC__* const kPaintContext = reinterpret_cast<HDC__*>(std::uintptr_t{0xDC0});

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

using namespace platform::win32;

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    auto window = FindWindow(handle);
    if (!window || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = kPaintContext;
    paint->rcPaint = window->update;
    window->update = RECT{};
    return kPaintContext;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) { return FindWindow(handle) && paint ? TRUE : FALSE; }

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL /*erase*/) {
    auto invalidate = [&](Window& window) {
        RECT client{0, 0, window.clientWidth, window.clientHeight};
        RECT part = rect ? *rect : client;
        part = RECT{std::max<LONG>(part.left, 0), std::max<LONG>(part.top, 0), std::min(part.right, client.right),
                    std::min(part.bottom, client.bottom)};
        if (IsEmpty(part)) return;
        RECT& u = window.update;
        u = IsEmpty(u) ? part
                       : RECT{std::min(u.left, part.left), std::min(u.top, part.top), std::max(u.right, part.right),
                              std::max(u.bottom, part.bottom)};
    };
    if (!handle) {
        // A null window stands for all windows of the thread.
        for (const auto& window : WindowsOf(&ThisThreadQueue())) invalidate(*window);
        return TRUE;
    }
    auto window = FindWindow(handle);
    if (!window) return FALSE;
    invalidate(*window);
    return TRUE;
}
