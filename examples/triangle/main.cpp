// The first program on the library: a window, a device, an effect file and one vertex buffer, drawing
// a triangle with a colour at each corner until the window is closed.
#include "device/graphics_device.h"
#include "effects/effect.h"
#include "geometry/vertex_buffer.h"
#include "platform/win32.h"

namespace {

GraphicsDevice graphics{};

struct Vertex {
    float x, y, z;     // clip space: (-1, -1) is the lower left corner of the window
    float r, g, b, a;  // the corner's colour
};

// Clockwise as seen on the screen, the front face's order.
const Vertex kTriangle[3] = {
    {0.0f, 0.75f, 0.5f, 1, 0, 0, 1},
    {0.75f, -0.6f, 0.5f, 0, 1, 0, 1},
    {-0.75f, -0.6f, 0.5f, 0, 0, 1, 1},
};

// What each record of the buffer holds, matched by name against the vertex shader's inputs.
const D3D10_INPUT_ELEMENT_DESC kLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D10_INPUT_PER_VERTEX_DATA, 0},
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_SIZE: {
            RECT client = {};
            GetClientRect(window, &client);
            if (graphics.GetDevice()) graphics.Resize(client.right, client.bottom);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"Triangle";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"Triangle", L"A triangle", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                                  480, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    RECT client = {};
    GetClientRect(window, &client);

    Effect effect{};
    VertexBuffer triangle{};
    if (!graphics.Create(window, client.right, client.bottom, false)) return 1;
    // Effect::Create shows the compiler's messages in a box (printed on standard error when headless).
    if (!effect.Create(graphics, "triangle.fx")) {
        graphics.Release();
        return 1;
    }
    ID3D10EffectPass* pass = effect.GetEffect()->GetTechniqueByIndex(0)->GetPassByIndex(0);
    D3D10_PASS_DESC passDesc = {};
    pass->GetDesc(&passDesc);
    triangle.Create(graphics, 3, sizeof(Vertex), kTriangle);
    triangle.CreateInputLayout(graphics, kLayout, 2, passDesc);

    MSG msg = {};
    while (msg.message != WM_QUIT) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        graphics.SetDefaultRenderTarget();
        graphics.Clear(0.1f, 0.1f, 0.12f, 1);
        pass->Apply(0);
        triangle.Draw(graphics);
        graphics.Present();
    }

    triangle.Release();
    effect.Release();
    graphics.Release();
    UnregisterClassW(L"Triangle", instance);
    return 0;
}
