// A headless device with one RGBA render target bound, its viewport set, for drawing text and sprites
// and reading the pixels back. Every test must leave no platform object alive.
#pragma once

#include <gtest/gtest.h>

#include "device/graphics_device.h"
#include "platform/d3d10.h"
#include "platform/d3d10/layer_access.h"
#include "platform/testing.h"
#include "tests/support/image.h"
#include "tests/support/wrapper_test.h"

// Gives drawing tests a bound colour target and a way to inspect the result. A test clears, draws
// through the inherited device or graphics object, calls Read for a copy of the pixels, and may
// pass that to FindInk for the bounds of what was drawn. The target and its view are shared state
// that MakeTarget replaces and TearDown releases.
class TextTarget : public testsupport::WrapperTest {
protected:
    static constexpr UINT kWidth = 256;
    static constexpr UINT kHeight = 128;

    void SetUp() override {
        // The base runs first, since MakeTarget needs the device.
        WrapperTest::SetUp();
        MakeTarget(kWidth, kHeight);
    }

    void TearDown() override {
        if (view) view->Release();
        if (target) target->Release();
        view = nullptr;
        target = nullptr;
        WrapperTest::TearDown();
    }

    // May be called again during a test to change the size: the old pair is released, then the new
    // one is created, bound and covered by a full viewport. A derived SetUp uses this to replace
    // the default target.
    void MakeTarget(UINT width, UINT height) {
        if (view) view->Release();
        if (target) target->Release();
        D3D10_TEXTURE2D_DESC td = {width,
                                   height,
                                   1,
                                   1,
                                   DXGI_FORMAT_R8G8B8A8_UNORM,
                                   {1, 0},
                                   D3D10_USAGE_DEFAULT,
                                   D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
                                   0,
                                   0};
        ASSERT_EQ(device->CreateTexture2D(&td, nullptr, &target), S_OK);
        ASSERT_EQ(device->CreateRenderTargetView(target, nullptr, &view), S_OK);
        device->OMSetRenderTargets(1, &view, nullptr);
        D3D10_VIEWPORT vp = {0, 0, width, height, 0.0f, 1.0f};
        device->RSSetViewports(1, &vp);
    }

    void Clear(float r, float g, float b, float a = 1.0f) {
        const FLOAT color[4] = {r, g, b, a};
        device->ClearRenderTargetView(view, color);
    }

    testsupport::Image Read() {
        testsupport::Image image;
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns an image.
        EXPECT_TRUE(platform::d3d10::ReadTexture(target, 0, 0, image.rgba, &image.width, &image.height));
        return image;
    }

    ID3D10Texture2D* target = nullptr;
    ID3D10RenderTargetView* view = nullptr;
};

// The box of pixels whose colour differs from `background` by more than `threshold` in any channel.
struct Ink {
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int pixels = 0;
};

// Alpha is ignored, and the difference must exceed the threshold: at 24, a channel 24 steps off
// still counts as background and 25 counts as ink. An empty or uniform image returns `any` false
// with a zero box.
inline Ink FindInk(const testsupport::Image& image, const std::uint8_t background[3], int threshold = 24) {
    Ink ink;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const auto* p = image.At(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(int(p[c]) - int(background[c])) > threshold;
            if (!differs) continue;
            if (!ink.any) {
                // The first hit seeds the box; otherwise the initial zeros would win each std::min
                // and pin left and top to 0. The count starts at 0 because the increment below
                // also counts this pixel.
                ink = {true, int(x), int(y), int(x) + 1, int(y) + 1, 0};
            }
            ink.left = std::min(ink.left, int(x));
            ink.top = std::min(ink.top, int(y));
            ink.right = std::max(ink.right, int(x) + 1);
            ink.bottom = std::max(ink.bottom, int(y) + 1);
            ++ink.pixels;
        }
    }
    return ink;
}
