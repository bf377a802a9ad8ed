// The layer's records of window classes, windows and message queues, shared by the win32 sources.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace platform::win32 {

struct WindowClass {
    std::wstring name;
    HINSTANCE instance;
    WNDCLASSEXW record;
};

// The queue of one thread: posted messages in order, the quit flag and its exit code.
struct MessageQueue {
    std::mutex mutex;
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
};
// The calling thread's queue, created on first use.
MessageQueue& ThisThreadQueue();

class WindowBackend;

struct Window {
    HWND handle = nullptr;
    MessageQueue* queue = nullptr;  // of the thread that created the window
    const WindowClass* windowClass = nullptr;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    std::wstring title;
    DWORD style = 0;
    int outerWidth = 0;
    int outerHeight = 0;
    LONG clientWidth = 0;
    LONG clientHeight = 0;
    // The client size to come back to when a minimised window is restored.
    LONG restoredWidth = 0;
    LONG restoredHeight = 0;
    WPARAM sizeKind = SIZE_RESTORED;  // SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED
    bool visible = false;
    bool shownOnce = false;
    bool destroying = false;
    RECT update{};                     // the invalid part of the client area; empty when validated
    WindowBackend* backend = nullptr;  // the back end that made it
    void* sdlWindow = nullptr;
};

// The registries; every call takes a short lock and never holds it while a window procedure runs.
// The class registered under `name` for `instance`; with `anyInstance`, one of another module if
// `instance` has none of that name (windows created with a null instance find the program's classes).
const WindowClass* FindClass(const wchar_t* name, HINSTANCE instance, bool anyInstance = false);
std::shared_ptr<Window> AddWindow();
std::shared_ptr<Window> FindWindow(HWND handle);
void RemoveWindow(HWND handle);
std::vector<std::shared_ptr<Window>> WindowsOf(const MessageQueue* queue);

// Calls the window's procedure directly, as a sent message does; 0 for an unknown window.
LRESULT Send(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts into the window's queue (the thread queue when window is null).
void Post(MessageQueue& queue, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window that takes keyboard input (set when a window is shown or gains the focus).
void SetKeyboardWindow(HWND window);
// Posts a key message pair member for a key of the keyboard to `window`, as the keyboard delivers it.
struct KeyInfo;
void PostKey(HWND window, const KeyInfo& key, bool down, bool altHeld, bool repeat);

// One turn of a modal loop (a message box's): the thread's waiting messages go to their windows as the
// program's own loop would send them; a quit message is left for that loop.
void ModalTurn();
// Marks every visible window of the calling thread invalid (a box that covered them has gone).
void InvalidateThreadWindows();
// Marks the whole client area invalid, so that WM_PAINT comes when the queue is otherwise empty.
void InvalidateClient(Window& window);
// The client size has changed (or the window was minimised or maximised): records it and sends WM_SIZE,
// unless the size and kind are what the window already has.
void ApplyClientSize(const std::shared_ptr<Window>& window, LONG width, LONG height, WPARAM kind);

}  // namespace platform::win32
