// A headless Direct3D 10 device for tests, with helpers to make render targets, read them back and
// compile small GLSL programs to draw with.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/object.h"
#include "platform/d3d10.h"
#include "platform/dxgi.h"
#include "tests/support/image.h"

namespace testsupport {

template <class T>
using Com = platform::Ref<T>;

struct Target {
    Com<ID3D10Texture2D> texture;
    Com<ID3D10RenderTargetView> view;
};

// Each test gets its own device; TearDown releases it and checks that every platform object the test
// made has been released again.
class DeviceTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A render-target texture (also a shader resource) with one view over all its slices.
    Target MakeTarget(UINT width, UINT height, DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM, UINT arraySize = 1);
    // A D32_FLOAT depth buffer view over all slices.
    Com<ID3D10DepthStencilView> MakeDepth(UINT width, UINT height, UINT arraySize = 1);
    // Binds the target (and depth) with one viewport covering it.
    void Bind(const Target& target, ID3D10DepthStencilView* depth = nullptr);

    ID3D10Device* device = nullptr;

private:
    std::map<std::string, int> liveBefore_;
};

// A borderless window (client size = the size asked for) for swap chains; headless without a display.
class TestWindow {
public:
    TestWindow(int width, int height);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND handle = nullptr;
};

// A windowed swap chain of one RGBA8 back buffer of the given size (0 x 0: the window's client size).
DXGI_SWAP_CHAIN_DESC WindowedChainDesc(HWND window, UINT width, UINT height);

// One subresource as RGBA8, top row first (ReadTexture's conversions apply).
Image Read(ID3D10Texture2D* texture, UINT arraySlice = 0, UINT mipLevel = 0);

// The GL renderer and version this process renders with ("llvmpipe (...) | 4.5 (Core Profile) Mesa ..."),
// read through a device of its own.
std::string RendererIdentity();

// Links a GLSL 4.50 program; fails the test (and returns 0) with the compiler's log on error.
unsigned CompileProgram(const char* vertexSource, const char* fragmentSource, const char* geometrySource = nullptr);
void DeleteProgram(unsigned program);

}  // namespace testsupport
