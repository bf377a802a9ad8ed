/*
 * Gives device tests a D3D10 device, targets, windows and pixel readback, and fails a test that
 * leaves platform objects alive. SetUp notes the live objects before it makes the device and
 * TearDown compares them after releasing it, so whatever a test creates in between must be gone by
 * then. The helpers report trouble through gtest expectations and still return, so a caller may
 * get null pointers or a program of 0. The shader helpers talk to GL directly and need a current
 * context.
 */
#include "tests/support/device.h"

#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d10/layer_access.h"
#include "platform/gl/state_cache.h"
#include "platform/testing.h"

namespace testsupport {

void DeviceTest::SetUp() {
    // A fault left over from elsewhere must not hit the device creation below. TearDown clears
    // again, so that one set by the test cannot disturb the release.
    platform::ClearFaults();
    liveBefore_ = platform::LiveObjectsByType();
    ASSERT_EQ(D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &device), S_OK);
    ASSERT_NE(device, nullptr);
}

void DeviceTest::TearDown() {
    platform::ClearFaults();
    if (device) {
        // ClearState unbinds everything, so the pipeline holds no references when the device is
        // released.
        device->ClearState();
        device->Release();
        device = nullptr;
    }
    EXPECT_EQ(platform::LiveObjectsByType(), liveBefore_) << "platform objects left alive by the test";
}

Target DeviceTest::MakeTarget(UINT width, UINT height, DXGI_FORMAT format, UINT arraySize) {
    D3D10_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D10_USAGE_DEFAULT;
    desc.BindFlags = D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE;
    Target target;
    ID3D10Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
    target.texture = Com<ID3D10Texture2D>::Adopt(texture);
    ID3D10RenderTargetView* view = nullptr;
    // The null description asks for a view of the whole texture, all slices included. After a
    // failed creation there is nothing to view, and the target carries null pointers.
    if (texture) {
        EXPECT_EQ(device->CreateRenderTargetView(texture, nullptr, &view), S_OK);
    }
    target.view = Com<ID3D10RenderTargetView>::Adopt(view);
    return target;
}

Com<ID3D10DepthStencilView> DeviceTest::MakeDepth(UINT width, UINT height, UINT arraySize) {
    D3D10_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = arraySize;
    desc.Format = DXGI_FORMAT_D32_FLOAT;
    desc.SampleDesc.Count = 1;
    desc.BindFlags = D3D10_BIND_DEPTH_STENCIL;
    ID3D10Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
    ID3D10DepthStencilView* view = nullptr;
    if (texture) {
        EXPECT_EQ(device->CreateDepthStencilView(texture, nullptr, &view), S_OK);
        // The view keeps its own reference to the texture, so this one can go and the texture
        // lives as long as the view.
        texture->Release();
    }
    return Com<ID3D10DepthStencilView>::Adopt(view);
}

// target must hold a texture, as the size is read from it; depth may be null. Binding a target
// does not change the viewport in D3D10, so it is set here to cover the whole target.
void DeviceTest::Bind(const Target& target, ID3D10DepthStencilView* depth) {
    ID3D10RenderTargetView* views[] = {target.view.get()};
    device->OMSetRenderTargets(1, views, depth);
    D3D10_TEXTURE2D_DESC desc;
    target.texture->GetDesc(&desc);
    D3D10_VIEWPORT viewport{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
}

namespace {

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

constexpr const wchar_t* kTestWindowClass = L"DeviceTestWindow";

}  // namespace

TestWindow::TestWindow(int width, int height) {
    // The initialiser of a static runs once per process, so later windows reuse the class instead
    // of failing to register a name already taken.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = TestWindowProc;
        wc.lpszClassName = kTestWindowClass;
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    // A WS_POPUP window without border styles has no frame, so its client area is width by height
    // as asked.
    handle = CreateWindowExW(0, kTestWindowClass, L"device test", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                             nullptr, nullptr);
    EXPECT_NE(handle, nullptr);
}

TestWindow::~TestWindow() {
    if (handle) DestroyWindow(handle);
}

Image Read(ID3D10Texture2D* texture, UINT arraySlice, UINT mipLevel) {
    Image image;
    EXPECT_TRUE(platform::d3d10::ReadTexture(texture, arraySlice, mipLevel, image.rgba, &image.width, &image.height));
    return image;
}

namespace {

GLuint CompileStage(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // GL ends the log with a null within the given size, so it can be printed as a string; a
        // log of more than 4,095 characters is cut.
        std::vector<char> log(4096);
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        ADD_FAILURE() << "shader does not compile:\n" << log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

DXGI_SWAP_CHAIN_DESC WindowedChainDesc(HWND window, UINT width, UINT height) {
    DXGI_SWAP_CHAIN_DESC sd{};
    sd.BufferDesc = {width,
                     height,
                     {60, 1},
                     DXGI_FORMAT_R8G8B8A8_UNORM,
                     DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                     DXGI_MODE_SCALING_UNSPECIFIED};
    sd.SampleDesc = {1, 0};
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = 1;
    sd.OutputWindow = window;
    sd.Windowed = TRUE;
    return sd;
}

std::string RendererIdentity() {
    ID3D10Device* device = nullptr;
    if (D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &device) != S_OK)
        return "no device";
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString needs a current context, hence the device. The strings belong to GL, so they are
    // copied before the device is released.
    std::string identity = std::string(renderer ? renderer : "?") + " | " + (version ? version : "?");
    device->Release();
    return identity;
}

unsigned CompileProgram(const char* vertexSource, const char* fragmentSource, const char* geometrySource) {
    // A stage of 0, whether not asked for or failed to compile, is skipped when attaching and
    // deleting.
    GLuint stages[3] = {CompileStage(GL_VERTEX_SHADER, vertexSource), CompileStage(GL_FRAGMENT_SHADER, fragmentSource),
                        geometrySource ? CompileStage(GL_GEOMETRY_SHADER, geometrySource) : 0};
    GLuint program = glCreateProgram();
    for (GLuint s : stages)
        if (s) glAttachShader(program, s);
    glLinkProgram(program);
    // Deleting an attached shader just marks it; GL frees it together with the program, so the
    // caller has one handle to look after.
    for (GLuint s : stages)
        if (s) glDeleteShader(s);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::vector<char> log(4096);
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        ADD_FAILURE() << "program does not link:\n" << log.data();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Goes through the state cache rather than straight to GL. GL may hand out a freed name again, and
// a cache still holding it could take the new program for the old one.
void DeleteProgram(unsigned program) { platform::gl::State().DeleteProgram(program); }

}  // namespace testsupport
