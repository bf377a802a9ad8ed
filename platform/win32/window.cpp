// Windows: creation with the messages the system sends meanwhile, showing, sizing, destruction.
#include <algorithm>
#include <atomic>

#include "platform/win32/keys.h"
#include "platform/win32/window_backend.h"
#include "platform/win32/window_system.h"
#include "platform/win32/windows.h"

namespace platform::win32 {
namespace {

// Kept as a handle, not a pointer, so it doesn't keep a destroyed window alive; KeyboardWindow
// looks it up again on each call.
std::atomic<HWND> keyboardWindow{nullptr};

// Outer size less the frame: overlapped windows always have one, popups only with a caption or sizing border.
bool HasFrame(DWORD style) { return !(style & WS_POPUP) || (style & (WS_CAPTION | WS_THICKFRAME)) != 0; }

// Width goes in the low word and height in the high word, each cut to 16 bits: 640 x 480 gives
// 0x01E00280.
LPARAM SizeLParam(LONG width, LONG height) { return MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)); }

// A minimised window has a 0 x 0 client area, so its size comes from the saved pair; a maximised
// one keeps the client size on record, and WM_SIZE still goes out because the kind differs.
void Restore(const std::shared_ptr<Window>& window) {
    if (window->sizeKind == SIZE_RESTORED) return;
    window->backend->Restore(*window);
    if (window->sizeKind == SIZE_MINIMIZED) {
        ApplyClientSize(window, window->restoredWidth, window->restoredHeight, SIZE_RESTORED);
    } else {
        ApplyClientSize(window, window->clientWidth, window->clientHeight, SIZE_RESTORED);
    }
}

}  // namespace

// Runs the procedure on the caller's stack. The shared pointer keeps the record alive even if the
// procedure destroys its own window.
LRESULT Send(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || !window->procedure) return 0;
    return window->procedure(window->handle, message, wParam, lParam);
}

void Post(MessageQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{window, message, wParam, lParam, GetTickCount(), {0, 0}};
    std::lock_guard lock(queue.mutex);
    queue.posted.push_back(msg);
}

void InvalidateClient(Window& window) {
    if (window.clientWidth <= 0 || window.clientHeight <= 0) return;
    window.update = RECT{0, 0, window.clientWidth, window.clientHeight};
}

// The record is complete before WM_SIZE goes out, so a procedure that calls GetClientRect sees the
// new size, and a nested call with the same size and kind ends at the early return.
void ApplyClientSize(const std::shared_ptr<Window>& window, LONG width, LONG height, WPARAM kind) {
    width = std::max<LONG>(width, 0);
    height = std::max<LONG>(height, 0);
    if (kind == SIZE_MINIMIZED) width = height = 0;
    if (width == window->clientWidth && height == window->clientHeight && kind == window->sizeKind) return;
    // Must run before the fields below are overwritten: minimising a 624 x 441 client saves that
    // pair, then records 0 x 0.
    if (kind == SIZE_MINIMIZED && window->sizeKind != SIZE_MINIMIZED) {
        window->restoredWidth = window->clientWidth;
        window->restoredHeight = window->clientHeight;
    }
    // One longer side is enough: 800 x 600 to 640 x 700 counts as growth. Coming back from
    // minimised grows from 0 x 0, so the whole area is repainted.
    bool grew = width > window->clientWidth || height > window->clientHeight;
    window->clientWidth = width;
    window->clientHeight = height;
    window->sizeKind = kind;
    window->update = RECT{};
    if (grew || (window->classStyle & (CS_HREDRAW | CS_VREDRAW))) InvalidateClient(*window);
    Send(window, WM_SIZE, kind, SizeLParam(width, height));
}

void SetKeyboardWindow(HWND window) { keyboardWindow = window; }

// The key state is recorded when the message is posted, not when the program takes it from the
// queue. Alt selects the WM_SYSKEY pair for presses and releases alike.
void PostKey(HWND handle, const KeyInfo& key, bool down, bool altHeld, bool repeat) {
    auto window = FindWindow(handle);
    if (!window || window->destroying) return;
    RecordKeyState(key.virtualKey, down);
    UINT message = altHeld ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Post(*window->queue, handle, message, key.virtualKey, KeyMessageLParam(key, down, altHeld, repeat));
}

void* SdlWindowOf(HWND handle) {
    auto window = FindWindow(handle);
    return window ? window->sdlWindow : nullptr;
}

// The atomic is read once, so the handle that was checked is the one returned.
HWND KeyboardWindow() {
    HWND handle = keyboardWindow;
    return FindWindow(handle) ? handle : nullptr;
}

// An unknown key code or a missing keyboard window drops the event, and the key state stays
// unchanged too.
void DeliverKey(UINT virtualKey, bool down, bool altHeld, bool repeat) {
    const KeyInfo* key = KeyFromVirtualKey(virtualKey);
    HWND target = KeyboardWindow();
    if (key && target) PostKey(target, *key, down, altHeld, repeat);
}

void ResizeClient(HWND handle, LONG width, LONG height) {
    auto window = FindWindow(handle);
    if (!window || window->destroying) return;
    // Both sides must be zero or less to minimise; 300 x 0 goes on as an ordinary resize.
    if (width <= 0 && height <= 0) {
        if (window->sizeKind == SIZE_MINIMIZED) return;
        window->backend->Minimize(*window);
        ApplyClientSize(window, 0, 0, SIZE_MINIMIZED);
        return;
    }
    if (window->sizeKind != SIZE_RESTORED) window->backend->Restore(*window);
    window->backend->SetClientSize(*window, width, height);
    ApplyClientSize(window, width, height, SIZE_RESTORED);
}

}  // namespace platform::win32

using namespace platform::win32;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const WindowClass* windowClass = FindClass(className, instance, true);
    if (!windowClass) return nullptr;
    if (parent && !IsWindow(parent)) return nullptr;

    // A default size for CW_USEDEFAULT, as the system picks one.
    if (width == CW_USEDEFAULT) width = 640, height = 480;
    // CW_USEDEFAULT is itself negative, so it has to be replaced before this clamp, which would
    // turn it into 0.
    width = std::max(width, 0);
    height = std::max(height, 0);

    // The window is in the registry from here on, so its handle already resolves during WM_CREATE;
    // a failing back end must therefore take it out again.
    auto window = AddWindow();
    window->queue = &ThisThreadQueue();
    window->backend = &Backend();
    window->windowClass = windowClass;
    window->procedure = windowClass->record.lpfnWndProc;
    window->classStyle = windowClass->record.style;
    window->icon = windowClass->record.hIconSm ? windowClass->record.hIconSm : windowClass->record.hIcon;
    window->cursor = windowClass->record.hCursor;
    window->title = windowName ? windowName : L"";
    window->style = style;
    window->outerWidth = width;
    window->outerHeight = height;
    int frameWidth = HasFrame(style) ? kDefaultFrameWidth : 0;
    int frameHeight = HasFrame(style) ? kDefaultFrameHeight : 0;
    // With a frame, an outer 640 x 480 leaves 640 - 16 = 624 by 480 - 39 = 441; a window smaller
    // than its frame gets 0.
    window->clientWidth = std::max(width - frameWidth, 0);
    window->clientHeight = std::max(height - frameHeight, 0);
    window->restoredWidth = window->clientWidth;
    window->restoredHeight = window->clientHeight;

    if (!window->backend->Create(*window, x, y)) {
        RemoveWindow(window->handle);
        return nullptr;
    }

    // Lives on this stack and points at the caller's strings, so the procedure may use it only
    // while WM_CREATE runs.
    CREATESTRUCTW create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    // A procedure refuses creation by returning -1; the window is then torn down in full,
    // WM_DESTROY included.
    if (Send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window->handle);
        return nullptr;
    }
    // Sizing and moving come right after creation, before the window is ever shown.
    Send(window, WM_SIZE, SIZE_RESTORED, SizeLParam(window->clientWidth, window->clientHeight));
    Send(window, WM_MOVE, 0, 0);
    if (style & WS_VISIBLE) ShowWindow(window->handle, SW_SHOW);
    return window->handle;
}

BOOL DestroyWindow(HWND handle) {
    auto window = FindWindow(handle);
    if (!window || window->destroying) return FALSE;
    // Set before any message goes out: a nested DestroyWindow returns FALSE, and showing, resizing
    // and key posting are refused from now on.
    window->destroying = true;
    if (window->visible) {
        window->visible = false;
        window->backend->Hide(*window);
    }
    // The handle and the back end's window still exist here, so the procedure can still query its
    // window.
    Send(window, WM_DESTROY, 0, 0);
    {
        // Done after WM_DESTROY so that messages the procedure posted to this window meanwhile go
        // as well. The queue's quit flag is untouched, so a quit requested there survives.
        std::lock_guard lock(window->queue->mutex);
        auto& posted = window->queue->posted;
        posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == handle; }),
                     posted.end());
    }
    window->backend->Destroy(*window);
    if (keyboardWindow == handle) keyboardWindow = nullptr;
    RemoveWindow(handle);
    return TRUE;
}

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND handle, int command) {
    auto window = FindWindow(handle);
    if (!window || window->destroying) return FALSE;
    BOOL wasVisible = window->visible ? TRUE : FALSE;

    if (command == SW_HIDE) {
        if (!window->visible) return wasVisible;
        Send(window, WM_SHOWWINDOW, FALSE, 0);
        window->visible = false;
        window->backend->Hide(*window);
        return wasVisible;
    }

    if (!window->visible) {
        Send(window, WM_SHOWWINDOW, TRUE, 0);
        window->visible = true;
        window->backend->Show(*window);
        // Keyboard input moves only when a hidden window appears; showing a visible one again
        // leaves it where it was.
        SetKeyboardWindow(handle);
    }
    bool firstShow = !window->shownOnce;
    window->shownOnce = true;

    switch (command) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            if (window->sizeKind != SIZE_MINIMIZED) {
                window->backend->Minimize(*window);
                ApplyClientSize(window, 0, 0, SIZE_MINIMIZED);
            }
            break;
        case SW_SHOWMAXIMIZED:
            if (window->sizeKind != SIZE_MAXIMIZED) {
                window->backend->Maximize(*window);
                // The size may be unchanged, but the new kind alone makes ApplyClientSize send
                // WM_SIZE.
                ApplyClientSize(window, window->clientWidth, window->clientHeight, SIZE_MAXIMIZED);
            }
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            Restore(window);
            break;
        // Other commands, SW_SHOW among them, affect visibility alone: a minimised window stays
        // minimised.
        default:
            break;
    }
    // The first showing sizes the window once more, as the system's first WM_WINDOWPOSCHANGED does.
    if (firstShow && window->sizeKind == SIZE_RESTORED) {
        // Sent directly, since ApplyClientSize would drop a size and kind already on record.
        Send(window, WM_SIZE, SIZE_RESTORED, SizeLParam(window->clientWidth, window->clientHeight));
    }
    if (!wasVisible) InvalidateClient(*window);
    return wasVisible;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    auto window = FindWindow(handle);
    if (!window || !rect) return FALSE;
    *rect = RECT{0, 0, window->clientWidth, window->clientHeight};
    return TRUE;
}

BOOL IsWindow(HWND handle) { return FindWindow(handle) ? TRUE : FALSE; }

namespace platform::win32 {

bool IsMinimized(HWND handle) {
    auto window = FindWindow(handle);
    return window && window->sizeKind == SIZE_MINIMIZED;
}

}  // namespace platform::win32

int GetWindowTextW(HWND handle, LPWSTR text, int maxCount) {
    auto window = FindWindow(handle);
    if (!window || !text || maxCount <= 0) return 0;
    // maxCount includes the terminator: a title of 7 characters with maxCount 5 copies 4, ends at
    // text[4] and returns 4.
    int count = std::min(static_cast<int>(window->title.size()), maxCount - 1);
    std::copy_n(window->title.data(), count, text);
    text[count] = L'\0';
    return count;
}
