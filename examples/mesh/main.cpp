// A mesh from an X file with its materials and textures, seen from a camera that orbits it: the arrow
// keys turn the camera round the mesh and up or down.
#include "device/graphics_device.h"
#include "effects/effect.h"
#include "geometry/mesh.h"
#include "geometry/texture.h"
#include "platform/d3dx10.h"
#include "platform/win32.h"

namespace {

// Global because the window procedure needs it as well as WinMain.
GraphicsDevice graphics{};
float yaw = 0.6f;     // radians round the vertical axis
float pitch = 0.45f;  // radians above the horizon, kept short of the poles
constexpr float kStep = 0.1f;
constexpr float kDistance = 6.0f;

// Yaw may grow without limit, since turning is periodic. Pitch is tested before it changes: from
// 0.45 it climbs in ten steps to 1.45, and the next, 1.55, is refused. At a pole (about 1.571) the
// line of sight would be parallel to the up vector and the view matrix would break down.
void Orbit(WPARAM key) {
    if (key == VK_LEFT) yaw -= kStep;
    if (key == VK_RIGHT) yaw += kStep;
    if (key == VK_UP && pitch + kStep < 1.5f) pitch += kStep;
    if (key == VK_DOWN && pitch - kStep > -1.5f) pitch -= kStep;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_SIZE: {
            RECT client = {};
            GetClientRect(window, &client);
            // WM_SIZE already arrives while the window is being shown, before WinMain has created
            // the device, hence the test.
            if (graphics.GetDevice()) graphics.Resize(client.right, client.bottom);
            return 0;
        }
        case WM_KEYDOWN:
            Orbit(wParam);
            return 0;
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
    wc.lpszClassName = L"Mesh";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"Mesh", L"A mesh and an orbit camera", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    // 640 x 480 is the outer size with frame and title bar, so the buffers are made for the
    // smaller client area.
    RECT client = {};
    GetClientRect(window, &client);

    Effect effect{};
    Mesh cube{};
    if (!graphics.Create(window, client.right, client.bottom, false)) return 1;
    if (!effect.Create(graphics, "mesh.fx")) {
        graphics.Release();
        return 1;
    }
    // Technique, pass and variables belong to the effect: they are not released one by one, and
    // they must not be used after effect.Release().
    ID3D10EffectPass* pass = effect.GetEffect()->GetTechniqueByIndex(0)->GetPassByIndex(0);
    D3D10_PASS_DESC passDesc = {};
    pass->GetDesc(&passDesc);
    // The mesh's input layout is made against the pass's vertex inputs; its materials' texture files
    // are read from the folder the program runs in.
    if (!cube.Load("cube.x", passDesc, graphics)) {
        MessageBoxA(nullptr, "cube.x did not load", "Error", MB_OK);
        effect.Release();
        graphics.Release();
        return 1;
    }
    ID3D10EffectMatrixVariable* worldViewProjection = effect.GetVariableByName("worldViewProjection")->AsMatrix();
    ID3D10EffectMatrixVariable* worldVariable = effect.GetVariableByName("world")->AsMatrix();
    ID3D10EffectVectorVariable* materialColor = effect.GetVariableByName("materialColor")->AsVector();
    ID3D10EffectScalarVariable* textured = effect.GetVariableByName("textured")->AsScalar();
    ID3D10EffectShaderResourceVariable* diffuseMap = effect.GetVariableByName("diffuseMap")->AsShaderResource();

    MSG msg = {};
    // Pending messages are handled before a frame is drawn. The continue goes back to the loop's
    // test, so after WM_QUIT no further frame is drawn.
    while (msg.message != WM_QUIT) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        // The camera on a sphere round the origin, looking at it.
        D3DXMATRIX turn, world, view, projection, transform;
        // With yaw 0 and pitch 0.45 the eye moves from (0, 0, -6) to about (0, 2.61, -5.40): a
        // positive pitch lifts the camera, and the distance stays 6.
        D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, 0);
        D3DXVECTOR3 eye(0, 0, -kDistance), at(0, 0, 0), up(0, 1, 0);
        D3DXVec3TransformCoord(&eye, &eye, &turn);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // The height can be 0, in a minimised window for example; 1 then stands in as the divisor.
        D3DXMatrixPerspectiveFovLH(&projection, 0.8f,
                                   float(graphics.width) / float(graphics.height ? graphics.height : 1), 0.1f, 100.0f);
        D3DXMatrixIdentity(&world);
        // D3DX multiplies row vectors from the left, so the transform applied first stands first.
        transform = world * view * projection;
        worldViewProjection->SetMatrix(transform);
        worldVariable->SetMatrix(world);

        graphics.SetDefaultRenderTarget();
        graphics.Clear(0.08f, 0.08f, 0.1f, 1);
        for (UINT subset = 0; subset < cube.GetMaterialCount(); ++subset) {
            Material material = cube.GetMaterial(subset);
            // The variables are set before pass->Apply, which is what carries their values to the
            // device; a value set after it would miss this subset's draw.
            materialColor->SetFloatVector(material.diffuse);
            textured->SetFloat(material.texture ? 1.0f : 0.0f);
            // Null for an untextured material, so the texture of the previous subset does not stay
            // attached.
            diffuseMap->SetResource(material.texture ? material.texture->GetShaderResourceView() : nullptr);
            pass->Apply(0);
            cube.DrawSubset(graphics, subset);
        }
        graphics.Present();
    }

    // Released in the reverse of the order they were made, with the device they were built on
    // last.
    cube.Release();
    effect.Release();
    graphics.Release();
    UnregisterClassW(L"Mesh", instance);
    return 0;
}
