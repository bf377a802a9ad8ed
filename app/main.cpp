// Entry point, window procedure, message loop and the skeleton of every frame.
#include "app/main.h"

#include "app/app.h"
#include "device/adapters.h"
#include "device/graphics_device.h"

// Null until WinMain allocates it. WM_SIZE relies on that, since creating and showing the window
// sends messages before there is a device to resize.
GraphicsDevice* graphicsDevice = nullptr;
float cameraYaw = 0.5f;
float cameraPitch = 0.8f;
int frameCount = 0;
// Starting from 0, the first CountFrame on a machine that has been up for over a second closes its
// window at once, so the overlay shows 1 until the next window ends.
DWORD fpsStartTick = 0;
int framesPerSecond = 0;

namespace {

constexpr float kCameraStep = 0.05f;
constexpr SIZE_T kBytesPerMebibyte = 1048576;
constexpr DWORD kFrameRateWindowMs = 1000;
constexpr WORD kIconResource = 101;
const wchar_t* const kClassName = L"DirectX10";

// The single-precision step added in double precision, stored back as a float.
float Turn(float angle, double step) { return static_cast<float>(static_cast<double>(angle) + step); }

}  // namespace

// wsprintfW does not know the buffer's size, so the lengths have to fit by arithmetic: 127
// characters of description, 7 of " VRAM: ", at most 11 of number and 3 of " MB" make 148, well
// under kTitleLength. The division drops the remainder: 1,610,612,736 bytes give 1536.
void FormatWindowTitle(WCHAR* title, const WCHAR* description, SIZE_T dedicatedVideoMemory) {
    wsprintfW(title, L"%s VRAM: %d MB", description, static_cast<int>(dedicatedVideoMemory / kBytesPerMebibyte));
}

void ReadWindowTitle(WCHAR* title) {
    IDXGIAdapter* adapter = GetAdapter(0);
    if (!adapter) {
        // Start-up assumes adapter 0 exists; without one the title says so.
        FormatWindowTitle(title, L"No adapter", 0);
        return;
    }
    DXGI_ADAPTER_DESC desc = {};
    adapter->GetDesc(&desc);
    adapter->Release();
    desc.Description[127] = L'\0';  // the title's %s reads to the terminator
    FormatWindowTitle(title, desc.Description, desc.DedicatedVideoMemory);
}

// The angles are neither wrapped nor clamped. A held key repeats WM_KEYDOWN, so each repeat adds a
// step, and the next frame's CameraPosition picks the result up.
void StepCamera(WPARAM key) {
    switch (key) {
        case VK_LEFT:
            cameraYaw = Turn(cameraYaw, -kCameraStep);
            break;
        case VK_UP:
            cameraPitch = Turn(cameraPitch, -kCameraStep);
            break;
        case VK_RIGHT:
            cameraYaw = Turn(cameraYaw, kCameraStep);
            break;
        case VK_DOWN:
            cameraPitch = Turn(cameraPitch, kCameraStep);
            break;
        default:
            break;
    }
}

// The count is shown as it stands, not scaled to the window's true length: 61 frames in 1016 ms
// read as 61.
void CountFrame() {
    ++frameCount;
    // Unsigned difference: still right when the tick count wraps past 2^32.
    if (static_cast<DWORD>(GetTickCount() - fpsStartTick) >= kFrameRateWindowMs) {
        framesPerSecond = frameCount;
        fpsStartTick = GetTickCount();
        frameCount = 0;
    }
}

// The order matters. The cube map comes first because RenderScene samples it, and it leaves its
// own target bound, so the default target must be set again before the clear. The text follows the
// scene to lie on top of it, and shows the rate of the last finished window.
void RenderFrame() {
    RenderCubeMap();
    graphicsDevice->SetDefaultRenderTarget();
    graphicsDevice->Clear(0, 0, 1, 0);
    RenderScene();
    DrawOverlayText();
    graphicsDevice->Present();
    CountFrame();
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            // Posts WM_QUIT, which ends the loop in WinMain.
            PostQuitMessage(0);
            return 0;
        case WM_SIZE: {
            // The client rectangle, not lParam, gives the size; before the device exists nothing follows.
            RECT rect = {};
            GetClientRect(window, &rect);
            if (!graphicsDevice) return 0;
            graphicsDevice->Resize(rect.right, rect.bottom);
            return 0;
        }
        case WM_PAINT: {
            // The loop draws the picture; the paint request only needs validating.
            PAINTSTRUCT ps;
            // Without this pair the window stays invalid and WM_PAINT keeps coming, so the message
            // loop would never find the queue empty and never draw.
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_KEYDOWN:
            StepCamera(wParam);
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WCHAR title[kTitleLength];
    ReadWindowTitle(title);

    // Not zeroed, so every member has to be assigned below.
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(WNDCLASSEXW);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    wc.hIconSm = nullptr;
    RegisterClassExW(&wc);

    HWND window = CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);

    // 800 by 600 is the outer size with borders and caption; the device needs the smaller client
    // size.
    RECT rect = {};
    GetClientRect(window, &rect);

    graphicsDevice = new GraphicsDevice();
    if (!graphicsDevice->Create(window, rect.right, rect.bottom, false)) return 0;

    CreateOverlayFont();
    if (!CreateScene()) return 0;

    MSG msg = {};
    // Frames are drawn only when no message waits. PeekMessageW returns true for WM_QUIT as well,
    // so the loop's condition has to look for it.
    while (msg.message != WM_QUIT) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            RenderFrame();
        }
    }

    ReleaseAll();
    UnregisterClassW(kClassName, instance);
    return 0;
}
