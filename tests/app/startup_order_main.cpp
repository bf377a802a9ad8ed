// A program of its own (not the demonstration, not the launcher) that makes its first calls in the
// order given on its command line, then draws a few frames on its window and releases everything.
// Orders: "adapter-window-device" (the demonstration's start-up), "window-adapter-device",
// "device-adapter-window" (a bare device first, then the window's device and swap chain).
// Prints the title, the number of frames presented and the live objects left; exit code 0 when the
// window's device could be made and drawn with.
#include <cstdio>
#include <string>

#include "device/adapters.h"
#include "device/graphics_device.h"
#include "platform/d3d10.h"
#include "platform/gl/context.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/win32/utf8.h"
#include "platform/win32/window_system.h"

namespace {

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DXGI_ADAPTER_DESC adapterDesc = {};

std::string Title() {
    IDXGIAdapter* adapter = GetAdapter(0);
    if (!adapter) return "no adapter";
    adapter->GetDesc(&adapterDesc);
    adapter->Release();
    return platform::win32::ToUtf8(adapterDesc.Description) +
           " VRAM: " + std::to_string(adapterDesc.DedicatedVideoMemory / 1048576) + " MB";
}

HWND OpenWindow() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = L"StartupOrder";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"StartupOrder", L"start-up order", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string order = argc > 1 ? argv[1] : "adapter-window-device";
    std::string title;
    HWND window = nullptr;
    ID3D10Device* bare = nullptr;
    if (order == "adapter-window-device") {
        title = Title();
        window = OpenWindow();
    } else if (order == "window-adapter-device") {
        window = OpenWindow();
        title = Title();
    } else if (order == "device-adapter-window") {
        if (FAILED(D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &bare)))
            return 3;
        title = Title();
        window = OpenWindow();
    } else {
        std::fprintf(stderr, "unknown order '%s'\n", order.c_str());
        return 2;
    }

    RECT rect = {};
    GetClientRect(window, &rect);
    GraphicsDevice device{};
    bool created = device.Create(window, rect.right, rect.bottom, false);
    unsigned frames = 0;
    for (; created && frames < 5; ++frames) {
        MSG msg = {};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        device.SetDefaultRenderTarget();
        device.Clear(0, 0, 1, 0);
        device.Present();
    }
    // The sync interval reaches the window's swaps, and 0 puts back presenting without waiting.
    int waiting = -1, again = -1;
    std::string refusal;
    if (created) {
        platform::TakeDiagnostics();
        device.swapChain->Present(1, 0);
        waiting = platform::gl::SwapInterval();
        refusal = platform::LastDiagnostic();
        device.swapChain->Present(0, 0);
        again = platform::gl::SwapInterval();
    }
    device.Release();
    if (bare) bare->Release();
    DestroyWindow(window);
    std::printf(
        "title: %s\nvendor id: 0x%04X\ndevice id: 0x%04X\nframes: %u\nheadless: %d\nlive objects: %d\n"
        "swap interval after interval 1: %d\nswap interval after interval 0: %d\nswap refusal: %s\n",
        title.c_str(), adapterDesc.VendorId, adapterDesc.DeviceId, frames, platform::win32::IsHeadless(),
        platform::LiveObjectCount(), waiting, again, refusal.c_str());
    return created ? 0 : 1;
}
