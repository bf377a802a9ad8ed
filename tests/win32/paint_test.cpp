// Paint requests: they come while a visible window has an invalid part, and validation ends them.
#include "tests/win32/recorder.h"

namespace win32test {
namespace {

// Checks how invalid areas of a window turn into WM_PAINT and how BeginPaint with EndPaint ends
// the request. PaintWaiting peeks for a request on one window, Validate clears the invalid part
// and hands back its bounding rectangle, and ExpectRect compares that with exact edges. Showing a
// window leaves its whole client area invalid, so tests that need a clean start call Validate
// right after CreateShown.
bool PaintWaiting(HWND window) {
    MSG msg;
    return PeekMessageW(&msg, window, WM_PAINT, WM_PAINT, PM_REMOVE) && msg.message == WM_PAINT && msg.hwnd == window;
}

RECT Validate(HWND window) {
    PAINTSTRUCT ps{};
    EXPECT_NE(BeginPaint(window, &ps), nullptr);
    EXPECT_TRUE(EndPaint(window, &ps));
    return ps.rcPaint;
}

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST_F(WindowTest, ShownWindowAsksForPaintUntilValidated) {
    HWND w = CreateShown();
    EXPECT_TRUE(PaintWaiting(w));
    EXPECT_TRUE(PaintWaiting(w)) << "PM_REMOVE does not take a paint request away";
    ExpectRect(Validate(w), 0, 0, 784, 561);
    EXPECT_FALSE(PaintWaiting(w));
}

TEST_F(WindowTest, InvalidatedPartsAddUpAndAreClippedToTheClientArea) {
    HWND w = CreateShown();
    Validate(w);
    // The update area is one bounding rectangle: a and b together give left 10, top 5, right 40,
    // bottom 20, gap included. Clipping to the 784 by 561 client area leaves nothing of outside
    // and cuts over to 700, 500, 784, 561.
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15}, outside{900, 900, 950, 950}, over{700, 500, 900, 700};
    EXPECT_TRUE(InvalidateRect(w, &outside, FALSE));
    EXPECT_FALSE(PaintWaiting(w));
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, TRUE);
    EXPECT_TRUE(PaintWaiting(w));
    ExpectRect(Validate(w), 10, 5, 40, 20);
    InvalidateRect(w, &over, FALSE);
    ExpectRect(Validate(w), 700, 500, 784, 561);
    InvalidateRect(w, nullptr, FALSE);
    ExpectRect(Validate(w), 0, 0, 784, 561);
}

TEST_F(WindowTest, HiddenWindowsGetNoPaintAndNullInvalidatesEveryWindow) {
    HWND shown = CreateShown();
    HWND hidden = Create();
    Validate(shown);
    EXPECT_TRUE(InvalidateRect(nullptr, nullptr, FALSE));
    EXPECT_TRUE(PaintWaiting(shown));
    EXPECT_FALSE(PaintWaiting(hidden));
    EXPECT_FALSE(InvalidateRect(reinterpret_cast<HWND>(std::uintptr_t{0x7}), nullptr, FALSE));
}

TEST_F(WindowTest, PostedMessagesComeBeforeThePaintRequest) {
    HWND w = CreateShown();
    PostMessageW(w, WM_CHAR, 'a', 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
}

TEST_F(WindowTest, DefaultProcedureValidatesOnPaint) {
    HWND w = CreateShown();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageW(&msg);  // the recording procedure passes it to DefWindowProcW
    EXPECT_FALSE(PaintWaiting(w));
}

TEST_F(WindowTest, ResizingARedrawClassInvalidatesTheWholeClientArea) {
    HWND w = CreateShown();
    // Clearing the request from the first show means the rectangle read below can come only from
    // the resize, which invalidates everything because SetUp registers the class with CS_HREDRAW
    // and CS_VREDRAW.
    Validate(w);
    platform::win32::ResizeClient(w, 300, 200);
    ExpectRect(Validate(w), 0, 0, 300, 200);
    platform::win32::ResizeClient(w, 0, 0);
    EXPECT_FALSE(PaintWaiting(w)) << "a minimised window has nothing to paint";
}

}  // namespace
}  // namespace win32test
