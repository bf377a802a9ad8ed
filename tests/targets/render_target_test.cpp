// RenderTarget: every failed Create leaves it empty with its sizes as they were; the views are plain
// 2D views of one texture.
#include "targets/render_target.h"

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "tests/targets/target_test.h"

namespace targettest {
namespace {

using RenderTargetTest = TargetTest;

// One row: the call to fail and what is left after Create. The colour part has no field of its
// own, because here it is held exactly when Create returns true.
struct SingleFailure {
    const char* step;
    const char* function;
    HRESULT result;
    unsigned skip;  // the depth texture is the second texture
    bool created;
    bool depthHeld;
};

// Unlike RenderTargetArray, a failure in the depth part also gives up the colour part: when the
// depth view fails, the live counts must be back at before. A depth view call that gives S_FALSE
// still counts as success, so Create returns true with a null depth view; a caller that needs
// depth has to test the view.
TEST_F(RenderTargetTest, EveryFailingStepLeavesTheObjectEmptyWithItsSizesUnchanged) {
    const SingleFailure cases[] = {
        {"colour texture fails", "CreateTexture2D", E_OUTOFMEMORY, 0, false, false},
        {"colour texture S_FALSE", "CreateTexture2D", S_FALSE, 0, false, false},
        {"render-target view fails", "CreateRenderTargetView", E_FAIL, 0, false, false},
        {"render-target view S_FALSE", "CreateRenderTargetView", S_FALSE, 0, false, false},
        {"shader-resource view fails", "CreateShaderResourceView", E_INVALIDARG, 0, false, false},
        {"shader-resource view S_FALSE", "CreateShaderResourceView", S_FALSE, 0, false, false},
        {"depth texture fails", "CreateTexture2D", E_OUTOFMEMORY, 1, false, false},
        // Accepted as success, but no texture came with it: the depth view is refused, and the
        // missing texture must not be released.
        {"depth texture S_FALSE", "CreateTexture2D", S_FALSE, 1, false, false},
        {"depth view fails", "CreateDepthStencilView", E_FAIL, 0, false, false},
        {"depth view S_FALSE", "CreateDepthStencilView", S_FALSE, 0, true, false},
        {"nothing fails", "", S_OK, 0, true, true},
    };
    for (const SingleFailure& c : cases) {
        SCOPED_TRACE(c.step);
        platform::ClearFaults();
        if (*c.function) platform::InjectFault(c.function, c.result, c.skip);

        RenderTarget target{};
        EXPECT_EQ(target.Create(graphics, 32, 16, DXGI_FORMAT_R8G8B8A8_UNORM, true), c.created);

        EXPECT_EQ(target.GetRenderTargetView() != nullptr, c.created);
        EXPECT_EQ(target.GetShaderResourceView() != nullptr, c.created);
        EXPECT_EQ(target.GetDepthStencilView() != nullptr, c.depthHeld);
        // Recorded only by a Create that succeeded.
        EXPECT_EQ(target.width, c.created ? 32u : 0u);
        EXPECT_EQ(target.height, c.created ? 16u : 0u);
        // As counts, success with depth adds {2, 1, 1, 1}. After S_FALSE from the depth view it is
        // {1, 1, 1, 0}: the depth texture must go too, as no view holds it. A failed Create adds
        // nothing.
        int colour = c.created ? 1 : 0, depth = c.depthHeld ? 1 : 0;
        EXPECT_EQ(LiveViews::Now(), (before + LiveViews{colour + depth, colour, colour, depth}));

        target.Release();
        EXPECT_EQ(LiveViews::Now(), before);
        target.Release();
        EXPECT_EQ(target.GetRenderTargetView(), nullptr);
        EXPECT_EQ(target.GetShaderResourceView(), nullptr);
        EXPECT_EQ(target.GetDepthStencilView(), nullptr);
    }
}

// A 24 by 12 target is made and released, then a 64 by 64 one fails at its depth view. The sizes
// must still be 24 and 12: Release does not reset them, and Create may store new ones only when it
// succeeds. Width and height therefore say nothing about whether views are held.
TEST_F(RenderTargetTest, AFailedCreateKeepsTheSizesOfTheLastOneThatSucceeded) {
    RenderTarget target{};
    ASSERT_TRUE(target.Create(graphics, 24, 12, DXGI_FORMAT_R8G8B8A8_UNORM, false));
    target.Release();
    platform::InjectFault("CreateDepthStencilView", E_FAIL);
    // Depth has to be asked for here, or the call with the armed fault would not be reached.
    EXPECT_FALSE(target.Create(graphics, 64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, true));
    EXPECT_EQ(target.width, 24u);
    EXPECT_EQ(target.height, 12u);
    EXPECT_EQ(LiveViews::Now(), before);
}

// Uses a float format, unlike the 8-bit one in the tests around it, so a format fixed inside
// Create would show. The depth texture is expected as D32_FLOAT whatever the colour format is.
TEST_F(RenderTargetTest, ViewsAreTwoDimensionalViewsOfOneSliceEach) {
    for (bool depth : {true, false}) {
        SCOPED_TRACE(depth ? "with depth" : "without depth");
        RenderTarget target{};
        ASSERT_TRUE(target.Create(graphics, 20, 10, DXGI_FORMAT_R32G32B32A32_FLOAT, depth));

        D3D10_TEXTURE2D_DESC colour = TextureDesc(target.GetRenderTargetView());
        EXPECT_EQ(colour.Width, 20u);
        EXPECT_EQ(colour.Height, 10u);
        EXPECT_EQ(colour.MipLevels, 1u);
        EXPECT_EQ(colour.ArraySize, 1u);
        EXPECT_EQ(colour.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
        EXPECT_EQ(colour.SampleDesc.Count, 1u);
        EXPECT_EQ(colour.Usage, D3D10_USAGE_DEFAULT);
        EXPECT_EQ(colour.BindFlags, D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET);
        EXPECT_EQ(colour.CPUAccessFlags, 0u);
        EXPECT_EQ(colour.MiscFlags, 0u);
        EXPECT_TRUE(SameResource(target.GetRenderTargetView(), target.GetShaderResourceView()));

        D3D10_RENDER_TARGET_VIEW_DESC rtv = {};
        target.GetRenderTargetView()->GetDesc(&rtv);
        EXPECT_EQ(rtv.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
        EXPECT_EQ(rtv.ViewDimension, D3D10_RTV_DIMENSION_TEXTURE2D);
        EXPECT_EQ(rtv.Texture2D.MipSlice, 0u);

        D3D10_SHADER_RESOURCE_VIEW_DESC srv = {};
        target.GetShaderResourceView()->GetDesc(&srv);
        EXPECT_EQ(srv.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
        // A shader has to declare this as Texture2D; RenderTargetArray gives an array view even
        // for one slice and needs Texture2DArray instead.
        EXPECT_EQ(srv.ViewDimension, D3D10_SRV_DIMENSION_TEXTURE2D);
        EXPECT_EQ(srv.Texture2D.MostDetailedMip, 0u);
        EXPECT_EQ(srv.Texture2D.MipLevels, 1u);

        if (depth) {
            ASSERT_NE(target.GetDepthStencilView(), nullptr);
            D3D10_TEXTURE2D_DESC depthDesc = TextureDesc(target.GetDepthStencilView());
            EXPECT_EQ(depthDesc.Width, 20u);
            EXPECT_EQ(depthDesc.Height, 10u);
            EXPECT_EQ(depthDesc.ArraySize, 1u);
            EXPECT_EQ(depthDesc.MipLevels, 1u);
            EXPECT_EQ(depthDesc.Format, DXGI_FORMAT_D32_FLOAT);
            EXPECT_EQ(depthDesc.BindFlags, D3D10_BIND_DEPTH_STENCIL);
            EXPECT_EQ(depthDesc.MiscFlags, 0u);
            D3D10_DEPTH_STENCIL_VIEW_DESC dsv = {};
            target.GetDepthStencilView()->GetDesc(&dsv);
            EXPECT_EQ(dsv.Format, DXGI_FORMAT_D32_FLOAT);
            EXPECT_EQ(dsv.ViewDimension, D3D10_DSV_DIMENSION_TEXTURE2D);
            EXPECT_EQ(dsv.Texture2D.MipSlice, 0u);
        } else {
            EXPECT_EQ(target.GetDepthStencilView(), nullptr);
        }
        target.Release();
    }
}

// The device is asked after both Set and Clear, so this also checks that Clear leaves the bindings
// and the viewport in place. The two viewports bound first would give a count of 2 if Set did not
// replace them.
TEST_F(RenderTargetTest, SetBindsOneViewAndOneViewportAndClearFillsIt) {
    for (bool depth : {true, false}) {
        SCOPED_TRACE(depth ? "with depth" : "without depth");
        RenderTarget target{};
        ASSERT_TRUE(target.Create(graphics, 30, 6, DXGI_FORMAT_R8G8B8A8_UNORM, depth));
        D3D10_VIEWPORT others[2] = {{1, 2, 3, 4, 0.0f, 1.0f}, {5, 6, 7, 8, 0.0f, 1.0f}};
        device->RSSetViewports(2, others);
        // Depth starts at 0.5, which would read back as about 128, so a Clear that skips depth
        // cannot pass for one that writes 1.0.
        if (depth) device->ClearDepthStencilView(target.GetDepthStencilView(), D3D10_CLEAR_DEPTH, 0.5f, 0);

        target.Set(graphics);
        target.Clear(graphics, 0.0f, 0.6f, 1.0f, 0.4f);

        ID3D10RenderTargetView* views[2] = {};
        ID3D10DepthStencilView* depthView = nullptr;
        device->OMGetRenderTargets(2, views, &depthView);
        EXPECT_EQ(views[0], target.GetRenderTargetView());
        EXPECT_EQ(views[1], nullptr);
        EXPECT_EQ(depthView, target.GetDepthStencilView());
        // These references come from OMGetRenderTargets and are the caller's to release.
        for (ID3D10RenderTargetView* view : views)
            if (view) view->Release();
        if (depthView) depthView->Release();

        UINT viewportCount = 0;
        device->RSGetViewports(&viewportCount, nullptr);
        ASSERT_EQ(viewportCount, 1u);
        D3D10_VIEWPORT vp = {};
        device->RSGetViewports(&viewportCount, &vp);
        EXPECT_EQ(vp.Width, 30u);
        EXPECT_EQ(vp.Height, 6u);
        EXPECT_EQ(vp.TopLeftX, 0);
        EXPECT_EQ(vp.TopLeftY, 0);
        EXPECT_EQ(vp.MinDepth, 0.0f);
        EXPECT_EQ(vp.MaxDepth, 1.0f);

        // 0.6 gives 153 and 0.4 gives 102; 0 and 1 are written as their exact bytes.
        const std::uint8_t colour[4] = {0, ToByte(0.6f), 255, ToByte(0.4f)};
        EXPECT_TRUE(AllPixelsAre(ReadSlice(target.GetRenderTargetView(), 0), colour));
        if (depth) {
            std::vector<std::uint8_t> depthTexels = ReadSlice(target.GetDepthStencilView(), 0);
            ASSERT_FALSE(depthTexels.empty());
            // Steps over whole texels and looks at red, where ReadSlice puts depth. ASSERT ends at
            // the first wrong texel instead of reporting up to 30 * 6 = 180 of them.
            for (std::size_t i = 0; i < depthTexels.size(); i += 4) ASSERT_EQ(depthTexels[i], 255) << "texel " << i / 4;
        }
        // Unbound first, so the next round does not begin with this target still set.
        device->OMSetRenderTargets(0, nullptr, nullptr);
        target.Release();
    }
}

struct RefusedSingle {
    const char* what;
    UINT width, height;
    DXGI_FORMAT format;
};

// Refusal must come from the arguments, with no fault armed. DXGI_FORMAT_UNKNOWN cannot describe a
// texture to create, and 100000 is over D3D10's limit of 8192 texels. The objects are new, so
// unchanged sizes mean 0. There is no Release in the loop: Create itself has to bring the counts
// back to before.
TEST_F(RenderTargetTest, RefusedDescriptionsGiveACleanFalse) {
    const RefusedSingle cases[] = {
        {"zero width", 0, 16, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"zero height", 16, 0, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"taller than the device allows", 16, 100000, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"no format", 16, 16, DXGI_FORMAT_UNKNOWN},
    };
    for (const RefusedSingle& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTarget target{};
        EXPECT_FALSE(target.Create(graphics, c.width, c.height, c.format, true));
        EXPECT_EQ(target.GetRenderTargetView(), nullptr);
        EXPECT_EQ(target.GetShaderResourceView(), nullptr);
        EXPECT_EQ(target.GetDepthStencilView(), nullptr);
        EXPECT_EQ(target.width, 0u);
        EXPECT_EQ(target.height, 0u);
        EXPECT_EQ(LiveViews::Now(), before);
    }
}

}  // namespace
}  // namespace targettest
