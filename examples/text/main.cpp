// Screen text and a sprite: a font draws two lines into rectangles of the window, and a sprite places a
// small image three times, scaled and turned, over a plain background.
#include "device/graphics_device.h"
#include "geometry/texture.h"
#include "platform/win32.h"
#include "sprites/sprite.h"
#include "text/font.h"

namespace {

GraphicsDevice graphics{};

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
    wc.lpszClassName = L"TextAndSprite";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"TextAndSprite", L"Text and a sprite", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    RECT client = {};
    GetClientRect(window, &client);

    Font title{};
    Font body{};
    Sprite sprite{};
    Texture disc{};
    if (!graphics.Create(window, client.right, client.bottom, false)) return 1;
    // "Arial" resolves to a face of the same metrics where the font itself is not installed.
    bool ready = title.Create(graphics, "Arial", 36) && body.CreateDefault(graphics) && sprite.Create(graphics) &&
                 disc.Create(graphics, "disc.png");
    if (!ready) {
        MessageBoxA(nullptr, "The font, the sprite or disc.png could not be made", "Error", MB_OK);
        disc.Release();
        sprite.Release();
        body.Release();
        title.Release();
        graphics.Release();
        return 1;
    }

    MSG msg = {};
    while (msg.message != WM_QUIT) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        graphics.SetDefaultRenderTarget();
        graphics.Clear(0.15f, 0.2f, 0.3f, 1);

        // Sprites are placed in clip space: the unit quad scaled, turned about its corner, then moved.
        sprite.Begin();
        sprite.Draw(disc, 0.4f, 0.4f * 4 / 3, -0.7f, -0.6f, 0.0f, 0, 0, 1, 1);
        sprite.Draw(disc, 0.25f, 0.25f * 4 / 3, 0.0f, -0.7f, 0.5f, 0, 0, 1, 1);
        sprite.Draw(disc, 0.6f, 0.3f, 0.3f, -0.2f, 0.0f, 0.5f, 0, 0.5f, 1);  // the right half, stretched
        sprite.End();

        // Text goes into rectangles in pixels from the window's upper left corner.
        title.Draw("Hello from the library", RECT{20, 20, 620, 70}, D3DXCOLOR(1, 0.9f, 0.3f, 1));
        body.Draw("Fonts draw narrow strings; DT_ flags place them.", RECT{20, 80, 620, 110});
        body.Draw("centred", RECT{0, 120, client.right, 150}, D3DXCOLOR(0.6f, 1, 0.6f, 1), DT_CENTER);
        graphics.Present();
    }

    disc.Release();
    sprite.Release();
    body.Release();
    title.Release();
    graphics.Release();
    UnregisterClassW(L"TextAndSprite", instance);
    return 0;
}
