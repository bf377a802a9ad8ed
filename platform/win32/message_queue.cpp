// The message queue of a thread: posted messages first, then the quit message, then paint requests.
#include <atomic>
#include <cwctype>

#include "platform/win32/keys.h"
#include "platform/win32/window_backend.h"
#include "platform/win32/window_system.h"
#include "platform/win32/windows.h"

namespace platform::win32 {
namespace {

std::atomic<PumpHook> pumpHook{nullptr};
thread_local bool pumping = false;

// The pseudo-handle that asks for thread messages only.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

bool ForWindow(HWND target, HWND filter) {
    if (!filter) return true;
    if (filter == kThreadMessagesOnly) return target == nullptr;
    return target == filter;
}

// System events and the launcher's hook, once per call; a window procedure that peeks from inside the
// pump does not pump again.
void Pump() {
    if (pumping) return;
    pumping = true;
    if (PumpHook hook = pumpHook) hook();
    Backend().Pump();
    pumping = false;
}

// The character a key gives on a keyboard with the usual layout, or 0.
WPARAM CharacterOf(UINT virtualKey) {
    bool shift = IsKeyDown(VK_SHIFT);
    if (virtualKey >= 'A' && virtualKey <= 'Z') return shift ? virtualKey : std::towlower(virtualKey);
    if (virtualKey >= '0' && virtualKey <= '9') return shift ? 0 : virtualKey;
    switch (virtualKey) {
        case VK_SPACE:
            return L' ';
        case VK_RETURN:
            return L'\r';
        case VK_ESCAPE:
            return 0x1B;
        case VK_BACK:
            return 0x08;
        case VK_TAB:
            return L'\t';
        default:
            return 0;
    }
}

}  // namespace

void SetPumpHook(PumpHook hook) { pumpHook = hook; }

void ModalTurn() {
    // Bounded, so that a window that never validates its paint requests cannot hold the turn forever.
    constexpr int kMessagesPerTurn = 64;
    MSG msg;
    for (int i = 0; i < kMessagesPerTurn && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            // The quit message belongs to the program's own loop, once the box has closed.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void InvalidateThreadWindows() {
    for (const auto& w : WindowsOf(&ThisThreadQueue()))
        if (w->visible && !w->destroying) InvalidateClient(*w);
}

}  // namespace platform::win32

using namespace platform::win32;

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (!msg) return FALSE;
    Pump();
    MessageQueue& queue = ThisThreadQueue();
    bool remove = (removeMessage & PM_REMOVE) != 0;
    {
        std::lock_guard lock(queue.mutex);
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (!ForWindow(it->hwnd, window) || !InRange(it->message, filterMin, filterMax)) continue;
            *msg = *it;
            if (remove) queue.posted.erase(it);
            return TRUE;
        }
        // The quit message comes whatever the message filter, once the posted messages are gone.
        if (queue.quitPosted && ForWindow(nullptr, window)) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {0, 0}};
            if (remove) queue.quitPosted = false;
            return TRUE;
        }
    }
    // Paint requests are not queued: they come while a visible window has an invalid part, whatever
    // PM_REMOVE says, until the window is validated.
    if (InRange(WM_PAINT, filterMin, filterMax)) {
        for (const auto& w : WindowsOf(&queue)) {
            if (!w->visible || w->destroying || !ForWindow(w->handle, window)) continue;
            if (w->update.right <= w->update.left || w->update.bottom <= w->update.top) continue;
            *msg = MSG{w->handle, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
            return TRUE;
        }
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    bool system = msg->message == WM_SYSKEYDOWN;
    if (msg->message != WM_KEYDOWN && !system) {
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP ? TRUE : FALSE;
    }
    WPARAM character = CharacterOf(static_cast<UINT>(msg->wParam));
    if (character) PostMessageW(msg->hwnd, system ? WM_SYSCHAR : WM_CHAR, character, msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;  // thread messages have no window procedure
    return Send(FindWindow(msg->hwnd), msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window) {
        Post(ThisThreadQueue(), nullptr, message, wParam, lParam);
        return TRUE;
    }
    auto target = FindWindow(window);
    if (!target || target->destroying) return FALSE;
    Post(*target->queue, window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Send(FindWindow(window), message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    MessageQueue& queue = ThisThreadQueue();
    std::lock_guard lock(queue.mutex);
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}
