// Window classes, the table of live windows and the per-thread message queues.
#include <cwchar>
#include <map>

#include "platform/win32/windows.h"

namespace platform::win32 {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::map<HWND, std::shared_ptr<Window>> windows;
    // Handles are never reused, so a stale handle stays invalid.
    std::uintptr_t nextHandle = 0x10010;
    ATOM nextAtom = 0xC000;
};

Registry& State() {
    static Registry* registry = new Registry;  // lives to process end: windows may outlive static teardown
    return *registry;
}

bool SameClassName(const std::wstring& a, const wchar_t* b) {
    if (a.size() != std::wcslen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

}  // namespace

MessageQueue& ThisThreadQueue() {
    // Never freed: a window of the thread may still name it while the thread's statics go away.
    thread_local MessageQueue* queue = new MessageQueue;
    return *queue;
}

const WindowClass* FindClass(const wchar_t* name, HINSTANCE instance, bool anyInstance) {
    if (!name) return nullptr;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    const WindowClass* other = nullptr;
    for (const auto& c : s.classes) {
        if (!SameClassName(c->name, name)) continue;
        if (c->instance == instance) return c.get();
        if (!other) other = c.get();
    }
    return anyInstance ? other : nullptr;
}

std::shared_ptr<Window> AddWindow() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto window = std::make_shared<Window>();
    window->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 0x10;
    s.windows.emplace(window->handle, window);
    return window;
}

std::shared_ptr<Window> FindWindow(HWND handle) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.windows.find(handle);
    return it == s.windows.end() ? nullptr : it->second;
}

void RemoveWindow(HWND handle) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.windows.erase(handle);
}

std::vector<std::shared_ptr<Window>> WindowsOf(const MessageQueue* queue) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<std::shared_ptr<Window>> found;
    for (const auto& [handle, window] : s.windows) {
        if (window->queue == queue) found.push_back(window);
    }
    return found;
}

}  // namespace platform::win32

using platform::win32::State;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName)
        return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0) return 0;
    if (platform::win32::FindClass(wc->lpszClassName, wc->hInstance)) return 0;  // already registered
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto c = std::make_unique<platform::win32::WindowClass>();
    c->name = wc->lpszClassName;
    c->instance = wc->hInstance;
    c->record = *wc;
    c->record.lpszClassName = nullptr;  // the caller's strings need not outlive the call
    c->record.lpszMenuName = nullptr;
    s.classes.push_back(std::move(c));
    // Atoms of registered classes live in 0xC000..0xFFFF.
    s.nextAtom = s.nextAtom == 0xFFFF ? 0xC000 : s.nextAtom + 1;
    return s.nextAtom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    const platform::win32::WindowClass* found = platform::win32::FindClass(className, instance);
    if (!found) return FALSE;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // A class with live windows stays registered, as on the system.
    for (const auto& entry : s.windows) {
        if (entry.second->windowClass == found) return FALSE;
    }
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
        if (it->get() == found) {
            s.classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}
