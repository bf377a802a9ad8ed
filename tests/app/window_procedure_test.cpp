// The window procedure, message by message, on a headless window of its own class.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/main.h"
#include "device/graphics_device.h"
#include "platform/win32/window_system.h"

namespace {

// Calls the window procedure directly with hand-made messages and checks what it returns and what
// it leaves in graphicsDevice, cameraYaw and cameraPitch. The procedure works on those globals, so
// they are put back to known values before each test. The test windows' class also uses WndProc,
// so messages the window system sends while creating, resizing or destroying a window run the same
// code. NewWindow records its windows for TearDown, which also empties the message queue, because
// a leftover WM_QUIT would otherwise be found by the next test.
class WindowProcedureTest : public testing::Test {
protected:
    void SetUp() override {
        platform::win32::SetHeadless(true);
        graphicsDevice = nullptr;
        cameraYaw = 0.5f;
        cameraPitch = 0.8f;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(WNDCLASSEXW);
        wc.lpfnWndProc = WndProc;
        wc.lpszClassName = L"WindowProcedureTest";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        window_ = NewWindow();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        // Windows go before their class, which cannot be unregistered while one exists. The list
        // keeps windows that a test has already destroyed, so dead handles are passed here too.
        for (HWND w : windows_) DestroyWindow(w);
        UnregisterClassW(L"WindowProcedureTest", nullptr);
        MSG msg;
        // Destroying a window posts WM_QUIT, which is removed here with the rest. The limit of 100
        // ends the loop even if the queue never runs dry.
        for (int i = 0; i < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        }
        graphicsDevice = nullptr;
    }
    // Creating and showing send WM_SIZE while there is no device.
    HWND NewWindow() {
        HWND w = CreateWindowExW(0, L"WindowProcedureTest", L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800,
                                 600, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(w, SW_SHOWDEFAULT);
        windows_.push_back(w);
        return w;
    }
    bool QuitWaiting(WPARAM* code) {
        MSG msg;
        // The filter takes WM_QUIT alone and leaves other messages queued. On false, code is not
        // written, so callers preset it to 99 to tell a real 0 apart.
        if (!PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) || msg.message != WM_QUIT) return false;
        *code = msg.wParam;
        return true;
    }

    HWND window_ = nullptr;
    std::vector<HWND> windows_;
};

TEST_F(WindowProcedureTest, SizeBeforeTheDeviceExistsOnlyReadsTheClientRectangle) {
    EXPECT_EQ(WndProc(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200)), 0);
    EXPECT_EQ(WndProc(window_, WM_SIZE, SIZE_MINIMIZED, 0), 0);
    EXPECT_EQ(graphicsDevice, nullptr);
    EXPECT_TRUE(IsWindow(window_)) << "WM_SIZE is not passed on";
}

TEST_F(WindowProcedureTest, SizeWithTheDeviceFollowsTheClientRectangleNotLParam) {
    GraphicsDevice device{};
    ASSERT_TRUE(device.Create(window_, 784, 561, false));
    graphicsDevice = &device;
    // The device is read right after this call with no message loop between, so the resize has to
    // reach WndProc before ResizeClient returns.
    platform::win32::ResizeClient(window_, 400, 300);
    EXPECT_EQ(device.width, 400u);
    EXPECT_EQ(device.height, 300u);
    EXPECT_EQ(WndProc(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10)), 0);
    EXPECT_EQ(device.width, 400u) << "the size in lParam is not used";
    platform::win32::ResizeClient(window_, 0, 0);  // minimised: Resize(0, 0)
    EXPECT_EQ(device.width, 0u);
    EXPECT_EQ(device.height, 0u);
    platform::win32::ResizeClient(window_, 784, 561);
    EXPECT_EQ(device.width, 784u);
    EXPECT_EQ(device.height, 561u);
    // The global points at a local object, so it is cleared before the release; a later WM_SIZE
    // must not reach a device that is gone.
    graphicsDevice = nullptr;
    device.Release();
}

// A step is 0.05: left and up subtract, right and down add. Yaw goes 0.5, 0.0, -0.5, then 30
// rights add 1.5 to give 1.0; pitch goes 0.8, 0.0, -0.5, then 40 downs add 2.0 to give 1.5. A
// clamp or wrap at zero would break the later rows.
TEST_F(WindowProcedureTest, ArrowKeysStepTheAnglesWithoutBounds) {
    struct Case {
        const char* name;
        WPARAM key;
        int presses;
        float* angle;
        double expected;
    };
    // Each row continues from the one before.
    const Case cases[] = {
        {"ten lefts from 0.5", VK_LEFT, 10, &cameraYaw, 0.0}, {"ten more lefts", VK_LEFT, 10, &cameraYaw, -0.5},
        {"thirty rights", VK_RIGHT, 30, &cameraYaw, 1.0},     {"sixteen ups from 0.8", VK_UP, 16, &cameraPitch, 0.0},
        {"ten more ups", VK_UP, 10, &cameraPitch, -0.5},      {"forty downs", VK_DOWN, 40, &cameraPitch, 1.5},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.presses; ++i) {
            EXPECT_EQ(WndProc(window_, WM_KEYDOWN, c.key, 1), DefWindowProcW(window_, WM_KEYDOWN, c.key, 1));
        }
        EXPECT_NEAR(*c.angle, c.expected, 1e-5) << c.name;
    }
}

// Compared exactly, without the tolerance used for long runs, where rounding adds up.
TEST_F(WindowProcedureTest, OneStepIsTheSinglePrecisionTwentieth) {
    WndProc(window_, WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(cameraYaw, 0.55f);
    EXPECT_EQ(cameraPitch, 0.8f);
    WndProc(window_, WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(cameraPitch, 0.75f);
    EXPECT_EQ(cameraYaw, 0.55f);
}

TEST_F(WindowProcedureTest, OtherKeysAndAltKeysMoveNothing) {
    // Bit 29 of a key message's lParam says that Alt is held; the low bits are the repeat count,
    // here 1.
    constexpr LPARAM kAlt = LPARAM{1} << 29;
    struct Case {
        UINT message;
        WPARAM key;
    };
    const Case cases[] = {{WM_KEYDOWN, 'A'},        {WM_KEYDOWN, VK_ESCAPE},  {WM_KEYDOWN, VK_SPACE},
                          {WM_SYSKEYDOWN, VK_LEFT}, {WM_SYSKEYDOWN, VK_DOWN}, {WM_KEYUP, VK_LEFT}};
    for (const Case& c : cases) {
        EXPECT_EQ(WndProc(window_, c.message, c.key, kAlt | 1), 0);
        EXPECT_EQ(cameraYaw, 0.5f) << c.message << " " << c.key;
        EXPECT_EQ(cameraPitch, 0.8f) << c.message << " " << c.key;
    }
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(WindowProcedureTest, PaintValidates) {
    MSG msg;
    // WM_PAINT keeps being reported while part of the window is invalid. Peeking without removal
    // first proves that a paint is due, so its absence afterwards is the procedure's doing.
    ASSERT_TRUE(PeekMessageW(&msg, window_, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(WndProc(window_, WM_PAINT, 0, 0), 0);
    EXPECT_FALSE(PeekMessageW(&msg, window_, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(WindowProcedureTest, DestroyPostsQuitWithCodeZero) {
    EXPECT_EQ(WndProc(window_, WM_DESTROY, 0, 0), 0);
    WPARAM code = 99;
    ASSERT_TRUE(QuitWaiting(&code));
    EXPECT_EQ(code, 0u);
}

TEST_F(WindowProcedureTest, CloseAndAltF4GoThroughTheDefaultProcedureToQuit) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        LPARAM lParam;
    };
    const Case cases[] = {{"close", WM_CLOSE, 0, 0}, {"Alt+F4", WM_SYSKEYDOWN, VK_F4, (LPARAM{1} << 29) | 1}};
    // Each case needs its own window, as closing destroys it: WM_CLOSE leads to DestroyWindow,
    // then WM_DESTROY, then the posted quit. Taking the quit out each round keeps the second case
    // from passing on the first one's message.
    for (const Case& c : cases) {
        HWND w = NewWindow();
        EXPECT_EQ(WndProc(w, c.message, c.key, c.lParam), 0) << c.name;
        EXPECT_FALSE(IsWindow(w)) << c.name;
        WPARAM code = 99;
        EXPECT_TRUE(QuitWaiting(&code)) << c.name;
        EXPECT_EQ(code, 0u) << c.name;
    }
}

}  // namespace
