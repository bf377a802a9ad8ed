/*
 * Start builds the window, device, font and scene, Frame draws them through the application's own
 * globals, and Stop releases them and unregisters the class. The client rectangle read in Start
 * sizes the device and later answers Width and Height. ShowText hides the overlay by clearing
 * textFont, which the text drawing tests for null, while heldFont keeps the pointer for showing it
 * again.
 */
#include "bench/demo/demo_scene.h"

#include "app/app.h"
#include "app/main.h"
#include "device/graphics_device.h"
#include "platform/win32/window_system.h"

namespace demoscene {
namespace {

const wchar_t* const kClassName = L"DirectX10";
constexpr WORD kIconResource = 101;
RECT clientRect = {};
Font* heldFont = nullptr;

}  // namespace

bool Start(std::string& error) {
    platform::win32::SetHeadless(true);
    WCHAR title[kTitleLength];
    ReadWindowTitle(title);

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    GetClientRect(window, &clientRect);

    graphicsDevice = new GraphicsDevice();
    if (!graphicsDevice->Create(window, clientRect.right, clientRect.bottom, false)) {
        error = "the graphics device could not be created";
        return false;
    }
    CreateOverlayFont();
    if (!CreateScene()) {
        error = "the effect did not build";
        return false;
    }
    heldFont = textFont;
    // Creating and showing the window may queue messages; they are handled here, before the first
    // frame.
    DrainMessages();
    return true;
}

void DrainMessages() {
    MSG msg = {};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Frame() { RenderFrame(); }

void ShowText(bool show) { textFont = show ? heldFont : nullptr; }

unsigned Width() { return static_cast<unsigned>(clientRect.right); }
unsigned Height() { return static_cast<unsigned>(clientRect.bottom); }

void Stop() {
    // ReleaseAll can reach the font only through textFont, since heldFont is private here, so
    // hidden text is put back first.
    ShowText(true);
    ReleaseAll();
    UnregisterClassW(kClassName, nullptr);
}

}  // namespace demoscene
