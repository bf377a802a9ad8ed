// Window classes and windows: registration, creation messages, client size, showing, destruction.
#include <cwchar>
#include <filesystem>

#include "tests/win32/recorder.h"

namespace win32test {
namespace {

// Follows windows from class registration to destruction and checks which messages the procedure
// receives, in which order and with which client size. The tests create windows through the
// WindowTest fixture, act on them, and then compare Messages() or single entries of Log(). The log
// keeps growing until it is cleared, so tests clear it before the step they examine; CreateShown
// does so itself. The last tests need no window and cover icons, cursors and standard handles.
TEST_F(WindowTest, ClientAreaIsOuterSizeLessTheOverlappedFrame) {
    struct Case {
        int width, height;
        DWORD style;
        LONG clientWidth, clientHeight;
    };
    // The frame takes 16 from the width and 39 from the height: 320 by 240 leaves 304 by 201. For
    // 10 by 20 the difference would be negative, and both sides stop at 0.
    const Case cases[] = {
        {800, 600, WS_OVERLAPPEDWINDOW, 784, 561},
        {320, 240, WS_OVERLAPPEDWINDOW, 304, 201},
        {800, 600, WS_OVERLAPPED, 784, 561},  // overlapped windows always have a frame
        {800, 600, WS_POPUP, 800, 600},       // a bare popup has none
        {800, 600, WS_POPUP | WS_CAPTION, 784, 561},
        {10, 20, WS_OVERLAPPEDWINDOW, 0, 0},  // smaller than the frame: an empty client area
    };
    for (const Case& c : cases) {
        HWND w = Create(c.width, c.height, c.style);
        ASSERT_NE(w, nullptr);
        // Starting from -1 shows that GetClientRect writes all four fields, the zero left and top
        // included.
        RECT rect{-1, -1, -1, -1};
        ASSERT_TRUE(GetClientRect(w, &rect));
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, c.clientWidth) << c.width << "x" << c.height << " style " << std::hex << c.style;
        EXPECT_EQ(rect.bottom, c.clientHeight) << c.width << "x" << c.height << " style " << std::hex << c.style;
    }
}

TEST_F(WindowTest, CreationSendsCreateWithItsRecordThenSizeAndMove) {
    // Only the address of marker matters: the last argument of CreateWindowExW must reach
    // WM_CREATE unchanged as lpCreateParams.
    int marker = 0;
    HWND w = Create(800, 600, WS_OVERLAPPEDWINDOW, &marker);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
    for (const Received& r : Log()) EXPECT_EQ(r.window, w);
    EXPECT_EQ(LastCreate().lpCreateParams, &marker);
    EXPECT_EQ(LastCreate().cx, 800);
    EXPECT_EQ(LastCreate().cy, 600);
    EXPECT_EQ(static_cast<DWORD>(LastCreate().style), WS_OVERLAPPEDWINDOW);
    EXPECT_STREQ(LastCreate().lpszName, L"Test window");
    EXPECT_EQ(Log()[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(Log()[1].lParam), 784);
    EXPECT_EQ(HIWORD(Log()[1].lParam), 561);
}

TEST_F(WindowTest, FirstShowSendsShowWindowAndSizeAndLaterShowsSendNothing) {
    HWND w = Create();
    Log().clear();
    // ShowWindow returns whether the window was visible before the call, not whether the call
    // succeeded, so FALSE is the right answer for a first show.
    EXPECT_EQ(ShowWindow(w, SW_SHOWDEFAULT), FALSE);  // was hidden
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SHOWWINDOW, WM_SIZE}));
    EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(LOWORD(Log()[1].lParam), 784);
    EXPECT_EQ(HIWORD(Log()[1].lParam), 561);
    Log().clear();
    EXPECT_NE(ShowWindow(w, SW_SHOW), FALSE);  // was visible
    EXPECT_TRUE(Log().empty());
    EXPECT_NE(ShowWindow(w, SW_HIDE), FALSE);
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SHOWWINDOW}));
    EXPECT_EQ(Log()[0].wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(WindowTest, VisibleStyleShowsTheWindowDuringCreation) {
    HWND w = Create(800, 600, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(w, nullptr);
    // The last two messages are those of a first show. They are logged before CreateWindowExW
    // returns, and the ShowWindow call below finds the window already visible.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_SIZE}));
    EXPECT_NE(ShowWindow(w, SW_SHOW), FALSE);
}

TEST_F(WindowTest, MinimisingGivesAnEmptyClientAreaAndRestoringBringsItBack) {
    HWND w = CreateShown();
    ShowWindow(w, SW_MINIMIZE);
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SIZE}));
    EXPECT_EQ(Log()[0].wParam, SIZE_MINIMIZED);
    // A minimised window reports a client size of 0 by 0, so both halves of lParam are zero.
    EXPECT_EQ(Log()[0].lParam, 0);
    RECT rect;
    GetClientRect(w, &rect);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
    Log().clear();
    ShowWindow(w, SW_RESTORE);
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SIZE}));
    EXPECT_EQ(Log()[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(Log()[0].lParam), 784);
    GetClientRect(w, &rect);
    EXPECT_EQ(rect.right, 784);
    EXPECT_EQ(rect.bottom, 561);
}

TEST_F(WindowTest, ResizeClientSendsSizeWithTheNewClientAreaAndZeroMinimises) {
    HWND w = CreateShown();
    struct Step {
        LONG width, height;
        WPARAM kind;
        LONG clientWidth, clientHeight;
    };
    // Each step differs from the size before it, beginning with 784 by 561 after CreateShown,
    // because an unchanged size sends nothing. The third step also shows that a non-zero size
    // brings a minimised window back.
    const Step steps[] = {
        {400, 300, SIZE_RESTORED, 400, 300},
        {0, 0, SIZE_MINIMIZED, 0, 0},
        {784, 561, SIZE_RESTORED, 784, 561},
        {1, 1, SIZE_RESTORED, 1, 1},
    };
    for (const Step& s : steps) {
        Log().clear();
        platform::win32::ResizeClient(w, s.width, s.height);
        ASSERT_EQ(Messages(), (std::vector<UINT>{WM_SIZE})) << s.width << "x" << s.height;
        EXPECT_EQ(Log()[0].wParam, s.kind);
        EXPECT_EQ(LOWORD(Log()[0].lParam), s.clientWidth);
        EXPECT_EQ(HIWORD(Log()[0].lParam), s.clientHeight);
        RECT rect;
        GetClientRect(w, &rect);
        EXPECT_EQ(rect.right, s.clientWidth);
        EXPECT_EQ(rect.bottom, s.clientHeight);
    }
    Log().clear();
    platform::win32::ResizeClient(w, 1, 1);  // no change, no message
    EXPECT_TRUE(Log().empty());
}

TEST_F(WindowTest, CreateAnsweringMinusOneRefusesTheWindow) {
    // SetUp puts the answer back to 0 for the next test. It has to be set before Create, since
    // WM_CREATE is sent during that call.
    CreateAnswer() = -1;
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
    // Create returned null, so the handle is taken from the logged WM_CREATE; it was valid during
    // creation and must be dead now.
    EXPECT_FALSE(IsWindow(Log()[0].window));
}

TEST_F(WindowTest, DestroySendsDestroyDropsPostedMessagesAndInvalidatesTheHandle) {
    HWND w = Create();
    HWND other = Create();
    PostMessageW(w, WM_CHAR, 'a', 0);
    PostMessageW(other, WM_CHAR, 'b', 0);
    Log().clear();
    // Both windows have a posted character waiting at this point. Destroying w must remove 'a' and
    // leave 'b', which the PeekMessageW calls at the end confirm.
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(IsWindow(other));
    // A handle that has already been destroyed is refused, which is also why TearDown can go
    // through created_ again without checking.
    EXPECT_FALSE(DestroyWindow(w));
    RECT rect;
    EXPECT_FALSE(GetClientRect(w, &rect));
    EXPECT_FALSE(PostMessageW(w, WM_CHAR, 'c', 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('b'));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, ClassesAreCheckedAndStayWhileTheyHaveWindows) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    // SetUp has already registered this name. The attempts below use a new name and break one
    // field at a time, so each refusal has a single cause.
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "a second class of the same name";
    wc.lpszClassName = L"Other";
    wc.cbSize = sizeof(WNDCLASSEXW) - 1;
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "a wrong record size";
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "no window procedure";

    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    HWND w = Create();
    // The class cannot go while w exists; once the window is destroyed the same call succeeds, and
    // a further one fails because the name is gone.
    EXPECT_FALSE(UnregisterClassW(kClassName, GetModuleHandleW(nullptr)));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(kClassName, GetModuleHandleW(nullptr)));
    EXPECT_FALSE(UnregisterClassW(kClassName, GetModuleHandleW(nullptr)));
}

TEST_F(WindowTest, WindowTextIsTheTitleCutToTheBuffer) {
    HWND w = Create();
    wchar_t text[64];
    EXPECT_EQ(GetWindowTextW(w, text, 64), 11);
    EXPECT_STREQ(text, L"Test window");
    // The buffer size counts the terminator: 5 leaves room for the four characters of "Test", and
    // the return value leaves the terminator out.
    EXPECT_EQ(GetWindowTextW(w, text, 5), 4);
    EXPECT_STREQ(text, L"Test");
    EXPECT_EQ(GetWindowTextW(nullptr, text, 64), 0);
}

TEST_F(WindowTest, HeadlessWindowsHaveNoSdlWindow) {
    HWND w = Create();
    EXPECT_TRUE(platform::win32::IsHeadless());
    EXPECT_EQ(platform::win32::SdlWindowOf(w), nullptr);
}

TEST(Resources, ProgramIconIsResource101WhenTheBuildEmbeddedOne) {
    HINSTANCE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandleW(L"other.dll"), nullptr);
    // Icon 101 is expected exactly when data/icon.png exists in the source tree, so the test holds
    // with and without the picture. The file must not be added or removed between build and run.
    bool embedded = std::filesystem::exists(std::filesystem::path(SOURCE_DIR) / "data" / "icon.png");
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(101)) != nullptr, embedded);
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(102)), nullptr);
    EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
}

TEST(Resources, ArrowCursorComesFromTheSystem) {
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
    // Predefined cursors belong to the system and are found with a null instance; asking the
    // program's own module for one gives null.
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), IDC_ARROW), nullptr);
}

TEST(Resources, StandardHandlesAreDistinct) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    EXPECT_NE(out, nullptr);
    EXPECT_NE(in, out);
    EXPECT_NE(out, err);
    // Asking again must return the same handle, so callers may compare or keep it.
    EXPECT_EQ(out, GetStdHandle(STD_OUTPUT_HANDLE));
}

}  // namespace
}  // namespace win32test
