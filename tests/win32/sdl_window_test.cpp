// SDL windows on a display (run under xvfb-run): the same windows and messages as headless, with SDL
// events turned into messages.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/win32/recorder.h"

// After gtest: the X headers define None, Bool and Status as macros.
#include <SDL_syswm.h>
#ifdef HAVE_X11
#include <X11/Xutil.h>
#endif

namespace win32test {
namespace {

// Opens a real window for each test and keeps both of its faces: the HWND that the program uses
// and the SDL window behind it. Tests push SDL events at the second and read from Log what the
// window procedure received for the first.
class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        platform::win32::SetHeadless(false);
        // Asking for a display does not mean that there is one, so the mode is read back. The skip
        // leaves SetUp at once and the test body does not run, but TearDown does, with window_
        // still null.
        if (platform::win32::IsHeadless()) GTEST_SKIP() << "no display";
        Log().clear();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(WNDCLASSEXW);
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        ASSERT_NE(RegisterClassExW(&wc), 0);
        window_ = CreateWindowExW(0, kClassName, L"Finestra \u00e8", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWDEFAULT);
        sdl_ = static_cast<SDL_Window*>(platform::win32::SdlWindowOf(window_));
        ASSERT_NE(sdl_, nullptr);
        // Creating and showing the window queues messages of its own. They are served here so that
        // a test sees only what its own events cause. Pumped leaves what it dispatched in Log,
        // which is why the log is cleared once more after it.
        Pumped();
        Log().clear();
    }
    void TearDown() override {
        // The close test has already destroyed its window by the time it gets here.
        if (IsWindow(window_)) DestroyWindow(window_);
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    }

    // The window ID is what ties the event to the window under test. The helper returns nothing
    // because ASSERT_EQ needs a void function, and a failure in it leaves the helper only, not the
    // test that called it. SDL_PushEvent gives 1 when the event was queued, 0 when a filter
    // dropped it and a negative number on an error.
    void PushWindowEvent(Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(sdl_);
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushKey(SDL_Scancode scancode, bool down, Uint16 mod, bool repeat) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdl_);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The messages the window procedure received, sent and posted, while the queue was served as the
    // program's loop serves it (the procedure validates paint requests through DefWindowProcW).
    std::vector<Received> Pumped() {
        // Clearing first makes the result hold the messages of this call alone. It is returned as
        // a copy, so a later call does not change a result that a test still holds.
        Log().clear();
        MSG msg;
        // The limit of 100 ends the loop even if the queue never runs empty, for example when a
        // paint request is never validated.
        for (int i = 0; i < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return Log();
    }

    HWND window_ = nullptr;
    SDL_Window* sdl_ = nullptr;
};

TEST_F(SdlWindowTest, WindowIsAnOpenGLWindowWithTheTitleAndTheClientSize) {
    EXPECT_NE(SDL_GetWindowFlags(sdl_) & SDL_WINDOW_OPENGL, 0u);
    // The title was given as UTF-16 and SDL keeps UTF-8, where the letter U+00E8 is the two bytes
    // C3 A8.
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_), "Finestra \xc3\xa8");
    RECT rect;
    GetClientRect(window_, &rect);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl_, &width, &height);
    // The client rectangle starts at 0, 0, so its right and bottom are its width and height.
    EXPECT_EQ(width, rect.right);
    EXPECT_EQ(height, rect.bottom);
    int top = 0, left = 0, bottom = 0, right = 0;
    // The 800x600 given at creation is the size with the frame, so the client area is what the
    // frame leaves over. Borders of 5 on the left and right would give a width of 790. When SDL
    // knows no borders, a frame of 16 by 39 is assumed, which gives 784x561.
    if (SDL_GetWindowBordersSize(sdl_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0) {
        EXPECT_EQ(rect.right, 784) << "no frame reported: the usual one";
        EXPECT_EQ(rect.bottom, 561);
    } else {
        EXPECT_EQ(rect.right, 800 - left - right);
        EXPECT_EQ(rect.bottom, 600 - top - bottom);
    }
}

TEST_F(SdlWindowTest, SizeEventsBecomeSizeMessagesWithTheClientSize) {
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 400);
    auto got = Pumped();
    ASSERT_FALSE(got.empty());
    // WM_SIZE has to be the first message, before any paint request that the new size brings. Its
    // lParam packs the width into the low word and the height into the high word.
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(got[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(got[0].lParam), 500);
    EXPECT_EQ(HIWORD(got[0].lParam), 400);

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    got = Pumped();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(got[0].wParam, SIZE_MINIMIZED);
    // A minimized window reports a size of 0 by 0 and its client rectangle becomes empty as well,
    // so code that divides by the client size has to expect zero.
    EXPECT_EQ(got[0].lParam, 0);
    RECT rect;
    GetClientRect(window_, &rect);
    EXPECT_EQ(rect.right, 0);
}

TEST_F(SdlWindowTest, ExposureAsksForPaint) {
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    auto got = Pumped();
    // Exactly one message may arrive: a second WM_PAINT would mean that the first did not validate
    // the window.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_PAINT));
}

TEST_F(SdlWindowTest, CloseButtonClosesThroughTheProcedure) {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    auto got = Pumped();
    // The event becomes a WM_CLOSE, and DefWindowProcW answers that by destroying the window,
    // which sends WM_DESTROY. A procedure that handles WM_CLOSE itself can thus keep the window
    // open.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(got[1].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_FALSE(IsWindow(window_));
}

TEST_F(SdlWindowTest, KeysBecomeKeyMessagesWithVirtualKeyCodes) {
    // These are the flag bits of lParam in a key message: bit 24 for an extended key, 29 for Alt
    // held, 30 for a key that was already down, 31 for a release.
    constexpr DWORD kExtended = 1u << 24, kAlt = 1u << 29, kWasDown = 1u << 30, kReleased = 1u << 31;
    struct Case {
        SDL_Scancode scancode;
        bool down;
        Uint16 mod;
        bool repeat;
        UINT message;
        WPARAM key;
        DWORD flags;  // of lParam, beside the repeat count and scan code
    };
    // A held key repeats as WM_KEYDOWN with only the "was down" bit added, while a release carries
    // that bit and the release bit together. Either Alt key turns the message into WM_SYSKEYDOWN.
    // Letters use their upper-case character as the code, and F11 is written as ten places after
    // F1.
    const Case cases[] = {
        {SDL_SCANCODE_LEFT, true, 0, false, WM_KEYDOWN, VK_LEFT, kExtended},
        {SDL_SCANCODE_LEFT, true, 0, true, WM_KEYDOWN, VK_LEFT, kExtended | kWasDown},
        {SDL_SCANCODE_LEFT, false, 0, false, WM_KEYUP, VK_LEFT, kExtended | kWasDown | kReleased},
        {SDL_SCANCODE_Q, true, 0, false, WM_KEYDOWN, 'Q', 0},
        {SDL_SCANCODE_F4, true, KMOD_LALT, false, WM_SYSKEYDOWN, VK_F4, kAlt},
        {SDL_SCANCODE_DOWN, true, KMOD_RALT, false, WM_SYSKEYDOWN, VK_DOWN, kExtended | kAlt},
        {SDL_SCANCODE_ESCAPE, true, 0, false, WM_KEYDOWN, VK_ESCAPE, 0},
        {SDL_SCANCODE_F11, true, 0, false, WM_KEYDOWN, VK_F1 + 10, 0},
    };
    for (const Case& c : cases) {
        PushKey(c.scancode, c.down, c.mod, c.repeat);
        MSG msg;
        // The filter takes only the expected kind of message, so a wrong kind shows up as nothing
        // found. The message is removed but not dispatched: Alt+F4 never reaches DefWindowProcW,
        // which by the rules of Win32 would close the window before the remaining cases ran.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, c.message, c.message, PM_REMOVE)) << c.scancode;
        EXPECT_EQ(msg.hwnd, window_);
        EXPECT_EQ(msg.wParam, c.key) << c.scancode;
        // The low word is the repeat count, which is 1 for an automatic repeat too, since each
        // repeat is a message of its own.
        EXPECT_EQ(static_cast<DWORD>(msg.lParam) & 0xFFFF, 1u) << c.scancode;
        EXPECT_EQ(static_cast<DWORD>(msg.lParam) & (kExtended | kAlt | kWasDown | kReleased), c.flags) << c.scancode;
        // Whatever else the key caused is served here, so that it cannot be taken for the answer
        // to the next case.
        Pumped();
    }
}

TEST_F(SdlWindowTest, ResizingTheClientResizesTheSdlWindow) {
    platform::win32::ResizeClient(window_, 400, 300);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl_, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    // The log is read without serving the queue: WM_SIZE must already have reached the procedure
    // when ResizeClient returns.
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back().message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(LOWORD(Log().back().lParam), 400);
    // The window system's own report of the change is no second WM_SIZE.
    Log().clear();
    auto got = Pumped();
    for (const Received& r : got) EXPECT_NE(r.message, static_cast<UINT>(WM_SIZE));
}

// The program's icon goes to the window as its whole set, largest first, for the window manager to pick
// from: _NET_WM_ICON holds width, height and ARGB pixels of each image.
TEST(SdlWindowIcon, TheWholeIconSetReachesTheWindow) {
    platform::win32::SetHeadless(false);
    if (platform::win32::IsHeadless()) GTEST_SKIP() << "no display";
#ifndef HAVE_X11
    GTEST_SKIP() << "built without Xlib: the property cannot be read back";
#else
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    if (!icon) GTEST_SKIP() << "the build embedded no icon";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.lpszClassName = L"IconTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND window = CreateWindowExW(0, L"IconTest", L"icon", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, 150,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    auto* sdl = static_cast<SDL_Window*>(platform::win32::SdlWindowOf(window));
    ASSERT_NE(sdl, nullptr);
    SDL_SysWMinfo info;
    // SDL reads the version from the structure to learn which layout the caller was built with, so
    // it must be filled in before the call.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &info));
    // The x11 member belongs to a union and is valid only for this subsystem.
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* bytes = nullptr;
    // The length is counted in units of 32 bits, so 1 << 20 asks for up to 4 MiB. The first False
    // keeps the property on the window.
    ASSERT_EQ(XGetWindowProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20,
                                 False, AnyPropertyType, &type, &format, &count, &left, &bytes),
              Success);
    // Xlib hands out items of format 32 as longs, which take 8 bytes each on 64-bit Linux, so the
    // bytes are read as long and not as a 32-bit type. The copy lets the buffer go back to XFree
    // at once. A missing property gives a count of 0 and then fails at the format and the sizes.
    std::vector<long> data(reinterpret_cast<long*>(bytes), reinterpret_cast<long*>(bytes) + count);
    XFree(bytes);
    EXPECT_EQ(format, 32);
    std::vector<long> sizes;
    // Each image takes two entries for its size and then one per pixel. The 48 image fills 2 +
    // 2304 entries, so the 32 image starts at 2306, the 16 image at 3332, and the data ends at
    // 3590.
    for (std::size_t at = 0; at + 2 <= data.size();) {
        const long width = data[at], height = data[at + 1];
        ASSERT_EQ(width, height);
        // Checked before the pixels are touched, as a wrong size in the data would otherwise lead
        // past its end.
        ASSERT_LE(at + 2 + std::size_t(width * height), data.size());
        const long* pixels = &data[at + 2];
        // Alpha is the top byte of the 32-bit pixel. The mask drops anything above it, such as
        // copies of the sign bit in a wider long.
        auto alpha = [&](long x, long y) { return (pixels[y * width + x] >> 24) & 0xFF; };
        EXPECT_EQ(alpha(0, 0), 0) << width << ": the rounded corner is transparent";
        EXPECT_EQ(alpha(width / 2, width / 2), 255) << width << ": the ball is opaque";
        sizes.push_back(width);
        at += 2 + std::size_t(width * height);
    }
    EXPECT_EQ(sizes, (std::vector<long>{48, 32, 16}));
    DestroyWindow(window);
    UnregisterClassW(L"IconTest", GetModuleHandleW(nullptr));
#endif
}

#ifdef HAVE_X11
// What the box test's window procedure saw, read by the thread that plays the user.
std::atomic<bool> boxOpen{false};
// The window procedure runs on the test's thread and the simulated user on another, so values
// shared between them are atomic.
std::atomic<int> sizesWhileOpen{0};
std::atomic<long> lastWidth{0};
std::atomic<int> paints{0};

// Sizes count only while boxOpen is set, so those from creating and showing the window are left
// out. Paints are counted at all times, and the test compares two readings. DefWindowProcW then
// validates the paint request, without which the loops that empty the queue would not end.
LRESULT CALLBACK BoxTestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE && boxOpen) {
        lastWidth = LOWORD(lParam);
        ++sizesWhileOpen;
    }
    if (message == WM_PAINT) ++paints;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The top-level window named `name`, or 0.
::Window FindNamed(Display* display, const char* name) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    // Xlib allocates the list of children, and it has to be freed even when no name matches. Only
    // direct children of the root window are searched.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        // The bytes of WM_NAME, whatever its encoding: an ASCII name reads the same in all of them.
        XTextProperty title{};
        if (XGetWMName(display, children[i], &title) && title.value) {
            // The lengths are compared first, so a longer title that merely begins with the name
            // does not match.
            if (title.nitems == std::strlen(name) && std::memcmp(title.value, name, title.nitems) == 0)
                found = children[i];
            XFree(title.value);
        }
    }
    if (children) XFree(children);
    return found;
}

// Polls the condition every 10 milliseconds for up to 10 seconds and gives false when the time
// runs out. The condition is tested before any waiting, so one that already holds returns at once.
// The steady clock keeps a change of the system time from stretching or cutting the wait.
template <class Condition>
bool WaitFor(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
#endif

// While a box is open, the application's window still gets its messages (here a size change from the
// window system), and when it closes the window is asked to paint again.
TEST(SdlMessageBox, WindowsKeepTheirMessagesWhileABoxIsOpenAndRepaintAfterIt) {
    platform::win32::SetHeadless(false);
    if (platform::win32::IsHeadless()) GTEST_SKIP() << "no display";
#ifndef HAVE_X11
    GTEST_SKIP() << "built without Xlib: nothing can play the user";
#else
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = BoxTestProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BoxTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND window = CreateWindowExW(0, L"BoxTest", L"behind the box", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(platform::win32::SdlWindowOf(window)), &info));
    // Taken on this thread so that the other one needs only the X window ID and never calls SDL.
    const ::Window appWindow = info.info.x11.window;

    // The user: a connection of its own resizes the window under the box, then closes the box.
    bool resized = false, boxFound = false;
    // Opened here: a connection opened while the box's process is being forked could leave Xlib's
    // global lock taken in it.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // The thread has to start before the box opens, because MessageBoxA does not return until the
    // box is closed, and closing it is this thread's work. It finds the box by its caption.
    std::thread user([&] {
        ::Window box = 0;
        boxFound = WaitFor([&] { return (box = FindNamed(display, "Modal Caption")) != 0; });
        if (boxFound) {
            XResizeWindow(display, appWindow, 320, 240);
            // Xlib buffers requests, and the wait that follows makes no Xlib call that would send
            // them, so the resize has to be flushed by hand.
            XFlush(display);
            // The box must stay open until the new width has arrived, or the size would not count
            // as received under it. If it never arrives, the wait ends after 10 seconds and the
            // box is closed all the same, so the test fails instead of hanging.
            resized = WaitFor([] { return lastWidth == 320; });
            XEvent close{};
            // This is the message by which a window manager passes on a click on the close button.
            // The window is asked to close and its connection stays intact.
            close.xclient.type = ClientMessage;
            close.xclient.window = box;
            close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
            XSendEvent(display, box, False, NoEventMask, &close);
            XFlush(display);
        }
        XCloseDisplay(display);
    });
    // Set just before the call that blocks. The user resizes only after finding the box, so no
    // size it causes can come before the flag.
    boxOpen = true;
    MessageBoxA(window, "The window behind keeps its messages.", "Modal Caption", MB_OK);
    boxOpen = false;
    // The join comes before the assertions: one that returned early with the thread still running
    // would end the whole program. It also makes the plain bools written by the thread readable
    // here.
    user.join();
    ASSERT_TRUE(boxFound) << "the box never appeared";
    EXPECT_TRUE(resized) << "no WM_SIZE reached the window procedure while the box was open";
    EXPECT_GE(sizesWhileOpen.load(), 1);
    // Paints may have been counted while the box was open, so the reading is taken after it
    // closed. Only a paint request served by the next loop can raise it.
    const int paintsBefore = paints;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_GT(paints.load(), paintsBefore) << "the window was not repainted where the box was";
    DestroyWindow(window);
    UnregisterClassW(L"BoxTest", GetModuleHandleW(nullptr));
#endif
}

}  // namespace
}  // namespace win32test
