// The thread's message queue: order, filters, the quit message, dispatching and sending.
#include "tests/win32/recorder.h"

namespace win32test {
namespace {

// Posts messages by hand and checks what PeekMessageW finds under its filters, then what reaches a
// window procedure through dispatching, sending and default handling. Drain takes what is left in
// the queue, while Log and Messages show what the recording procedure received. Tests that inspect
// the log clear it after creating their window, so that only later messages count. The handle -1
// defined here is the filter value that selects messages posted to no window.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// The quit request is made between the two characters yet arrives after both, because it is held
// apart from the queue and reported only when no posted message is left.
TEST_F(WindowTest, QuitComesAfterPostedMessagesAndOnlyOnceWhenRemoved) {
    HWND w = Create();
    PostMessageW(w, WM_CHAR, 'a', 0);
    PostQuitMessage(7);
    PostMessageW(w, WM_CHAR, 'b', 0);
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const MSG& msg : Drain()) seen.push_back({msg.message, msg.wParam});
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 'a'}, {WM_CHAR, 'b'}, {WM_QUIT, 7}}));
}

// Peeking without removal leaves the request pending however often it is done. One removal clears
// it, and the exit code arrives in wParam.
TEST_F(WindowTest, QuitStaysWhilePeekedWithoutRemoving) {
    PostQuitMessage(3);
    MSG msg;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.hwnd, nullptr);
    }
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// WM_QUIT lies outside the range from WM_KEYDOWN to WM_KEYUP and is returned all the same.
TEST_F(WindowTest, QuitIgnoresTheMessageRange) {
    PostQuitMessage(0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

// The earliest posted message that passes both filters wins. WM_KEYUP..WM_CHAR covers entries 1
// and 3, and entry 1 is returned because it was posted first. A range of 0 to 0 means no range.
TEST_F(WindowTest, FiltersChooseByWindowAndMessageRange) {
    HWND a = Create();
    HWND b = Create();
    struct Posted {
        HWND window;
        UINT message;
    };
    const Posted queue[] = {{a, WM_KEYDOWN}, {b, WM_CHAR}, {nullptr, WM_CLOSE}, {a, WM_KEYUP}};
    struct Case {
        const char* name;
        HWND filter;
        UINT min, max;
        int expected;  // index into queue, -1 for none
    };
    const Case cases[] = {
        {"everything", nullptr, 0, 0, 0},
        {"window b", b, 0, 0, 1},
        {"thread messages only", kThreadOnly, 0, 0, 2},
        {"range WM_CHAR", nullptr, WM_CHAR, WM_CHAR, 1},
        {"range WM_KEYUP..WM_CHAR", nullptr, WM_KEYUP, WM_CHAR, 1},
        {"window a, WM_KEYUP", a, WM_KEYUP, WM_KEYUP, 3},
        {"window b, key range", b, WM_KEYDOWN, WM_KEYUP, -1},
        {"range without posts", nullptr, WM_SYSKEYDOWN, WM_SYSCHAR, -1},
    };
    for (const Case& c : cases) {
        // The queue is filled afresh for every case, since the Drain at the end of the loop
        // empties it.
        for (const Posted& p : queue) PostMessageW(p.window, p.message, 0, 0);
        MSG msg{};
        BOOL found = PeekMessageW(&msg, c.filter, c.min, c.max, PM_NOREMOVE);
        if (c.expected < 0) {
            EXPECT_FALSE(found) << c.name;
        } else {
            ASSERT_TRUE(found) << c.name;
            EXPECT_EQ(msg.hwnd, queue[c.expected].window) << c.name;
            EXPECT_EQ(msg.message, queue[c.expected].message) << c.name;
        }
        // Besides clearing the queue for the next case, this shows that the peek left all four
        // messages in place.
        EXPECT_EQ(Drain().size(), 4u) << c.name << ": PM_NOREMOVE took a message";
    }
}

// Taking the middle message must not disturb its neighbours, whose wParam values 1 and 3 record
// the posting order.
TEST_F(WindowTest, RemovingWithAFilterLeavesTheOthersInOrder) {
    HWND a = Create();
    PostMessageW(a, WM_KEYDOWN, 1, 0);
    PostMessageW(a, WM_CHAR, 2, 0);
    PostMessageW(a, WM_KEYDOWN, 3, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    std::vector<WPARAM> rest;
    for (const MSG& m : Drain()) rest.push_back(m.wParam);
    EXPECT_EQ(rest, (std::vector<WPARAM>{1, 3}));
}

// A message without a window has no procedure to receive it, so dispatching it returns 0 and logs
// nothing.
TEST_F(WindowTest, DispatchCallsTheClassProcedureAndThreadMessagesGoNowhere) {
    HWND w = Create();
    Log().clear();
    MSG msg{w, WM_CHAR, 'x', 0x1234, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageW(&msg), 0);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].window, w);
    EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>('x'));
    EXPECT_EQ(Log()[0].lParam, 0x1234);
    Log().clear();
    MSG thread{nullptr, WM_CHAR, 'y', 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageW(&thread), 0);
    EXPECT_TRUE(Log().empty());
}

// Returns a value that depends on wParam, so a result passed through from here cannot be mistaken
// for a default 0: 21 gives 42 and 5 gives 10.
LRESULT CALLBACK AnsweringProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    return message == WM_CHAR ? static_cast<LRESULT>(wParam * 2) : 0;
}

TEST_F(WindowTest, SendAndDispatchReturnTheProcedureResult) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = AnsweringProc;
    wc.lpszClassName = L"Answering";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND w = CreateWindowExW(0, L"Answering", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, WM_CHAR, 21, 0), 42);
    MSG msg{w, WM_CHAR, 5, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageW(&msg), 10);
    // The window goes first, because a class cannot be unregistered while windows of it exist.
    // Sending to the destroyed window then gives 0 instead of 42.
    DestroyWindow(w);
    EXPECT_EQ(SendMessageW(w, WM_CHAR, 21, 0), 0);
    UnregisterClassW(L"Answering", nullptr);
}

TEST_F(WindowTest, PostedMessagesCarryTheirArgumentsAndTime) {
    HWND w = Create();
    DWORD before = GetTickCount();
    ASSERT_TRUE(PostMessageW(w, WM_KEYDOWN, VK_LEFT, 0x01234567));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_LEFT));
    EXPECT_EQ(msg.lParam, 0x01234567);
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20 milliseconds.
    EXPECT_LE(static_cast<DWORD>(msg.time - before), 1000u);
}

int pumpCalls = 0;
void CountPump() { ++pumpCalls; }

// The hook runs for both removing and non-removing peeks, even with nothing queued.
TEST_F(WindowTest, EveryPeekRunsThePumpHookFirst) {
    pumpCalls = 0;
    platform::win32::SetPumpHook(CountPump);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    // The hook would otherwise stay installed for later tests. The third peek shows that it is
    // gone, as the count stays at 2.
    platform::win32::SetPumpHook(nullptr);
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(pumpCalls, 2);
}

// WM_CLOSE is absent from the log because it is passed straight to DefWindowProcW and not through
// the window's own procedure; only the WM_DESTROY it causes gets there.
TEST_F(WindowTest, CloseThroughDefWindowProcDestroysTheWindow) {
    HWND w = Create();
    Log().clear();
    EXPECT_EQ(DefWindowProcW(w, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY}));
    EXPECT_FALSE(IsWindow(w));
}

// Closing takes all three together: WM_SYSKEYDOWN, the F4 key and the Alt bit. Here the default
// handling sends WM_CLOSE to the window itself, so the procedure logs it before WM_DESTROY and has
// a chance to handle the close.
TEST_F(WindowTest, AltF4ClosesAndOtherMessagesDoNothing) {
    constexpr LPARAM kAlt = LPARAM{1} << 29;
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        LPARAM lParam;
        bool closes;
    };
    const Case cases[] = {
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, kAlt | 1, true},
        {"F4 without Alt", WM_SYSKEYDOWN, VK_F4, 1, false},
        {"Alt+F5", WM_SYSKEYDOWN, VK_F4 + 1, kAlt | 1, false},
        {"F4 key down", WM_KEYDOWN, VK_F4, kAlt | 1, false},
        {"left arrow", WM_KEYDOWN, VK_LEFT, 1, false},
        {"size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10), false},
    };
    for (const Case& c : cases) {
        // Each case gets a new window because a closing case destroys its own.
        HWND w = Create();
        Log().clear();
        EXPECT_EQ(DefWindowProcW(w, c.message, c.key, c.lParam), 0) << c.name;
        EXPECT_EQ(IsWindow(w) == FALSE, c.closes) << c.name;
        EXPECT_EQ(Messages(), c.closes ? (std::vector<UINT>{WM_CLOSE, WM_DESTROY}) : std::vector<UINT>{}) << c.name;
    }
}

}  // namespace
}  // namespace win32test
