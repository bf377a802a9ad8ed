// RenderTargetArray: what Create asks of the device, what it keeps after each failing step, what Set
// binds and what Clear clears.
#include "targets/render_target_array.h"

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "tests/targets/target_test.h"

namespace targettest {
namespace {

using RenderTargetArrayTest = TargetTest;

// One row of the failure table: the call to fail and what is expected after Create. colourHeld
// covers the two colour views together. In the row "depth texture fails", skip is 1, so the colour
// texture is made first: created is false while colourHeld is true.
struct ArrayFailure {
    const char* step;
    const char* function;
    HRESULT result;
    unsigned skip;  // calls of `function` that succeed first: the depth texture is the second texture
    bool created;
    bool colourHeld;
    bool depthHeld;
};

// A failure up to the shader-resource view leaves nothing held, but a failure in the depth part
// returns false with the colour views kept, so a caller still has to call Release. S_FALSE passes
// SUCCEEDED: for the depth view Create returns true although the view is null, while in a colour
// step it ends in false.
TEST_F(RenderTargetArrayTest, EachFailingStepLeavesWhatItsRuleSaysAndReleaseGivesItUp) {
    const ArrayFailure cases[] = {
        {"colour texture fails", "CreateTexture2D", E_OUTOFMEMORY, 0, false, false, false},
        {"colour texture S_FALSE", "CreateTexture2D", S_FALSE, 0, false, false, false},
        {"render-target view fails", "CreateRenderTargetView", E_INVALIDARG, 0, false, false, false},
        {"render-target view S_FALSE", "CreateRenderTargetView", S_FALSE, 0, false, false, false},
        {"shader-resource view fails", "CreateShaderResourceView", E_FAIL, 0, false, false, false},
        {"shader-resource view S_FALSE", "CreateShaderResourceView", S_FALSE, 0, false, false, false},
        {"depth texture fails", "CreateTexture2D", E_OUTOFMEMORY, 1, false, true, false},
        // Accepted as success, but no texture came with it: the depth view is refused, and the
        // missing texture must not be released.
        {"depth texture S_FALSE", "CreateTexture2D", S_FALSE, 1, false, true, false},
        {"depth view fails", "CreateDepthStencilView", E_FAIL, 0, false, true, false},
        {"depth view S_FALSE", "CreateDepthStencilView", S_FALSE, 0, true, true, false},
        {"nothing fails", "", S_OK, 0, true, true, true},
    };
    for (const ArrayFailure& c : cases) {
        SCOPED_TRACE(c.step);
        platform::ClearFaults();
        if (*c.function) platform::InjectFault(c.function, c.result, c.skip);

        RenderTargetArray target{};
        EXPECT_EQ(target.Create(graphics, 32, 32, 6, DXGI_FORMAT_R8G8B8A8_UNORM, true, true), c.created);

        EXPECT_EQ(target.GetRenderTargetView() != nullptr, c.colourHeld);
        EXPECT_EQ(target.GetShaderResourceView() != nullptr, c.colourHeld);
        EXPECT_EQ(target.GetDepthStencilView() != nullptr, c.depthHeld);
        // The sizes are stored before the first platform call.
        EXPECT_EQ(target.width, 32u);
        EXPECT_EQ(target.height, 32u);
        EXPECT_EQ(target.arraySize, 6u);
        // The textures live on only through the views; nothing else is left over.
        int colour = c.colourHeld ? 1 : 0, depth = c.depthHeld ? 1 : 0;
        // Counts are relative to before. With both parts held Create adds {2, 1, 1, 1}; after a
        // failed depth texture it adds {1, 1, 1, 0}. The extra parentheses keep the preprocessor
        // from splitting the braced list at its commas.
        EXPECT_EQ(LiveViews::Now(), (before + LiveViews{colour + depth, colour, colour, depth}));

        target.Release();
        EXPECT_EQ(target.GetRenderTargetView(), nullptr);
        EXPECT_EQ(target.GetShaderResourceView(), nullptr);
        EXPECT_EQ(target.GetDepthStencilView(), nullptr);
        EXPECT_EQ(LiveViews::Now(), before);
        // Release has to null the pointers it gives up, or this second call would release the same
        // views again.
        target.Release();
        EXPECT_EQ(LiveViews::Now(), before);
    }
}

struct ArrayShape {
    UINT width, height, arraySize;
    bool depth;
    bool cube;
};

// The four shapes run through the four combinations of depth and cube. A shape such as 48 by 24
// with 4 slices uses three different numbers, so swapped arguments show. The descriptions come
// from the device objects, not from what the wrapper remembers.
TEST_F(RenderTargetArrayTest, ViewsCoverEverySliceAndOnlyTheSampledViewIsACube) {
    // A cube has square faces; the others need not.
    const ArrayShape shapes[] = {
        {32, 32, 6, true, true}, {48, 24, 4, true, false}, {16, 16, 6, false, true}, {40, 8, 1, false, false}};
    for (const ArrayShape& s : shapes) {
        SCOPED_TRACE(testing::Message() << "array size " << s.arraySize << (s.depth ? ", depth" : "")
                                        << (s.cube ? ", cube" : ""));
        RenderTargetArray target{};
        ASSERT_TRUE(
            target.Create(graphics, s.width, s.height, s.arraySize, DXGI_FORMAT_R8G8B8A8_UNORM, s.depth, s.cube));
        const UINT cubeFlag = s.cube ? D3D10_RESOURCE_MISC_TEXTURECUBE : 0;

        D3D10_TEXTURE2D_DESC colour = TextureDesc(target.GetRenderTargetView());
        EXPECT_EQ(colour.Width, s.width);
        EXPECT_EQ(colour.Height, s.height);
        EXPECT_EQ(colour.MipLevels, 1u);
        EXPECT_EQ(colour.ArraySize, s.arraySize);
        EXPECT_EQ(colour.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(colour.SampleDesc.Count, 1u);
        EXPECT_EQ(colour.SampleDesc.Quality, 0u);
        EXPECT_EQ(colour.Usage, D3D10_USAGE_DEFAULT);
        EXPECT_EQ(colour.BindFlags, D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET);
        EXPECT_EQ(colour.CPUAccessFlags, 0u);
        EXPECT_EQ(colour.MiscFlags, cubeFlag);
        // What is drawn through the target view has to be what shaders sample, so both views must
        // share one texture.
        EXPECT_TRUE(SameResource(target.GetRenderTargetView(), target.GetShaderResourceView()));

        D3D10_RENDER_TARGET_VIEW_DESC rtv = {};
        target.GetRenderTargetView()->GetDesc(&rtv);
        EXPECT_EQ(rtv.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        // Stays a 2D array for a cube too: the 32 by 32 shape gets one target view over its 6
        // faces, so a geometry shader can pick the face by array index in a single pass.
        EXPECT_EQ(rtv.ViewDimension, D3D10_RTV_DIMENSION_TEXTURE2DARRAY);
        EXPECT_EQ(rtv.Texture2DArray.MipSlice, 0u);
        EXPECT_EQ(rtv.Texture2DArray.FirstArraySlice, 0u);
        EXPECT_EQ(rtv.Texture2DArray.ArraySize, s.arraySize);

        D3D10_SHADER_RESOURCE_VIEW_DESC srv = {};
        target.GetShaderResourceView()->GetDesc(&srv);
        EXPECT_EQ(srv.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        // The description holds a union, so only the member that matches ViewDimension may be
        // read. The cube member has no slice fields, which is why the array size is checked only
        // in the other branch.
        if (s.cube) {
            EXPECT_EQ(srv.ViewDimension, D3D10_SRV_DIMENSION_TEXTURECUBE);
            EXPECT_EQ(srv.TextureCube.MostDetailedMip, 0u);
            EXPECT_EQ(srv.TextureCube.MipLevels, 1u);
        } else {
            EXPECT_EQ(srv.ViewDimension, D3D10_SRV_DIMENSION_TEXTURE2DARRAY);
            EXPECT_EQ(srv.Texture2DArray.MostDetailedMip, 0u);
            EXPECT_EQ(srv.Texture2DArray.MipLevels, 1u);
            EXPECT_EQ(srv.Texture2DArray.FirstArraySlice, 0u);
            EXPECT_EQ(srv.Texture2DArray.ArraySize, s.arraySize);
        }

        if (!s.depth) {
            EXPECT_EQ(target.GetDepthStencilView(), nullptr);
        } else {
            ASSERT_NE(target.GetDepthStencilView(), nullptr);
            D3D10_TEXTURE2D_DESC depth = TextureDesc(target.GetDepthStencilView());
            EXPECT_EQ(depth.Width, s.width);
            EXPECT_EQ(depth.Height, s.height);
            EXPECT_EQ(depth.MipLevels, 1u);
            EXPECT_EQ(depth.ArraySize, s.arraySize);
            EXPECT_EQ(depth.Format, DXGI_FORMAT_D32_FLOAT);
            EXPECT_EQ(depth.SampleDesc.Count, 1u);
            EXPECT_EQ(depth.Usage, D3D10_USAGE_DEFAULT);
            EXPECT_EQ(depth.BindFlags, D3D10_BIND_DEPTH_STENCIL);
            EXPECT_EQ(depth.CPUAccessFlags, 0u);
            EXPECT_EQ(depth.MiscFlags, cubeFlag);

            D3D10_DEPTH_STENCIL_VIEW_DESC dsv = {};
            target.GetDepthStencilView()->GetDesc(&dsv);
            EXPECT_EQ(dsv.Format, DXGI_FORMAT_D32_FLOAT);
            EXPECT_EQ(dsv.ViewDimension, D3D10_DSV_DIMENSION_TEXTURE2DARRAY);
            EXPECT_EQ(dsv.Texture2DArray.MipSlice, 0u);
            EXPECT_EQ(dsv.Texture2DArray.FirstArraySlice, 0u);
            EXPECT_EQ(dsv.Texture2DArray.ArraySize, s.arraySize);
        }
        target.Release();
    }
    EXPECT_EQ(LiveViews::Now(), before);
}

// Binds foreign state, calls Set and asks the device what is bound. The target has 6 slices, yet
// one view covers them, so slot 0 is filled, slot 1 stays empty and a single viewport serves.
TEST_F(RenderTargetArrayTest, SetBindsTheOneViewTheDepthArrayAndOneViewportOfItsSize) {
    for (bool depth : {true, false}) {
        SCOPED_TRACE(depth ? "with depth" : "without depth");
        RenderTargetArray target{};
        ASSERT_TRUE(target.Create(graphics, 40, 20, 6, DXGI_FORMAT_R8G8B8A8_UNORM, depth, false));
        // Something else is bound first: Set must replace all of it.
        D3D10_VIEWPORT others[3] = {{1, 2, 3, 4, 0.0f, 1.0f}, {5, 6, 7, 8, 0.0f, 1.0f}, {0, 0, 9, 9, 0.0f, 1.0f}};
        device->RSSetViewports(3, others);

        target.Set(graphics);

        ID3D10RenderTargetView* views[2] = {};
        ID3D10DepthStencilView* depthView = nullptr;
        device->OMGetRenderTargets(2, views, &depthView);
        EXPECT_EQ(views[0], target.GetRenderTargetView());
        EXPECT_EQ(views[1], nullptr);
        EXPECT_EQ(depthView, target.GetDepthStencilView());
        // OMGetRenderTargets hands out references of its own; unreleased, they would keep the
        // views alive after target.Release.
        for (ID3D10RenderTargetView* view : views)
            if (view) view->Release();
        if (depthView) depthView->Release();

        UINT viewportCount = 0;
        // With a null array the call gives the count alone. A Set that left the earlier viewports
        // in place would give 3 here. The assert also makes sure that the single vp below is
        // enough room.
        device->RSGetViewports(&viewportCount, nullptr);
        ASSERT_EQ(viewportCount, 1u);
        D3D10_VIEWPORT vp = {};
        device->RSGetViewports(&viewportCount, &vp);
        EXPECT_EQ(vp.TopLeftX, 0);
        EXPECT_EQ(vp.TopLeftY, 0);
        EXPECT_EQ(vp.Width, 40u);
        EXPECT_EQ(vp.Height, 20u);
        EXPECT_EQ(vp.MinDepth, 0.0f);
        EXPECT_EQ(vp.MaxDepth, 1.0f);

        // Unbind before Release, so the device is not left with views that are about to go.
        device->OMSetRenderTargets(0, nullptr, nullptr);
        target.Release();
    }
}

// White and depth 0.25 go in before Clear runs. A slice that Clear missed would read back as 255
// in its colour channels, and as about 64 for depth, since 0.25 * 255 is 63.75.
TEST_F(RenderTargetArrayTest, ClearFillsEverySliceAndResetsTheDepthArray) {
    RenderTargetArray target{};
    ASSERT_TRUE(target.Create(graphics, 16, 8, 3, DXGI_FORMAT_R8G8B8A8_UNORM, true, false));
    // Other contents first, so that a clear that misses a slice shows.
    const FLOAT other[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device->ClearRenderTargetView(target.GetRenderTargetView(), other);
    device->ClearDepthStencilView(target.GetDepthStencilView(), D3D10_CLEAR_DEPTH, 0.25f, 0);

    target.Set(graphics);
    target.Clear(graphics, 0.2f, 0.4f, 0.6f, 0.8f);

    // Comes to 51, 102, 153 and 204. Four different values also show channels in the wrong order.
    const std::uint8_t colour[4] = {ToByte(0.2f), ToByte(0.4f), ToByte(0.6f), ToByte(0.8f)};
    for (UINT slice = 0; slice < 3; ++slice) {
        SCOPED_TRACE(testing::Message() << "slice " << slice);
        EXPECT_TRUE(AllPixelsAre(ReadSlice(target.GetRenderTargetView(), slice), colour));
        std::vector<std::uint8_t> depth = ReadSlice(target.GetDepthStencilView(), slice);
        ASSERT_FALSE(depth.empty());
        // Depth comes back in the first byte of a four-byte texel, so the step is 4 and byte 12
        // belongs to texel 3. A depth of 1.0 reads as 255. The emptiness check above is needed
        // because this loop would pass with no data.
        for (std::size_t i = 0; i < depth.size(); i += 4) ASSERT_EQ(depth[i], 255) << "texel " << i / 4;
    }
    device->OMSetRenderTargets(0, nullptr, nullptr);
    target.Release();
}

// Clear has to manage with a null depth view and still fill both slices. 0.5 maps to 128, and the
// default tolerance of 1 in AllPixelsAre also accepts a device that rounds to 127.
TEST_F(RenderTargetArrayTest, ClearWithoutDepthClearsColourOnly) {
    RenderTargetArray target{};
    ASSERT_TRUE(target.Create(graphics, 8, 8, 2, DXGI_FORMAT_R8G8B8A8_UNORM, false, false));
    target.Set(graphics);
    target.Clear(graphics, 1.0f, 0.0f, 0.5f, 1.0f);
    const std::uint8_t colour[4] = {255, 0, ToByte(0.5f), 255};
    for (UINT slice = 0; slice < 2; ++slice)
        EXPECT_TRUE(AllPixelsAre(ReadSlice(target.GetRenderTargetView(), slice), colour)) << "slice " << slice;
    device->OMSetRenderTargets(0, nullptr, nullptr);
    target.Release();
}

struct RefusedArray {
    const char* what;
    UINT width, height, arraySize;
    bool cube;
};

// No fault is injected: the arguments alone must make Create return false. A cube has six faces,
// so 4 and 7 slices lie on both sides of that number, and 100000 is beyond the 8192 texels D3D10
// allows on a side. Unlike after a failed depth step, no colour view may remain.
TEST_F(RenderTargetArrayTest, RefusedDescriptionsGiveACleanFalse) {
    const RefusedArray cases[] = {
        {"zero width", 0, 64, 6, true},
        {"zero height", 64, 0, 6, false},
        {"array size 0", 64, 64, 0, false},
        {"cube of 4 slices", 64, 64, 4, true},
        {"cube of 7 slices", 64, 64, 7, true},
        {"cube with faces that are not square", 64, 32, 6, true},
        {"wider than the device allows", 100000, 64, 1, false},
    };
    for (const RefusedArray& c : cases) {
        SCOPED_TRACE(c.what);
        RenderTargetArray target{};
        EXPECT_FALSE(target.Create(graphics, c.width, c.height, c.arraySize, DXGI_FORMAT_R8G8B8A8_UNORM, true, c.cube));
        EXPECT_EQ(target.GetRenderTargetView(), nullptr);
        EXPECT_EQ(target.GetShaderResourceView(), nullptr);
        EXPECT_EQ(target.GetDepthStencilView(), nullptr);
        EXPECT_EQ(LiveViews::Now(), before);
        target.Release();
    }
}

// Value-initialising with {} must give null views, because Release can run without a Create before
// it. Two calls on such an object must leave the counts as they were.
TEST_F(RenderTargetArrayTest, AnEmptyObjectHoldsNothingAndReleasesNothing) {
    RenderTargetArray target{};
    EXPECT_EQ(target.GetRenderTargetView(), nullptr);
    EXPECT_EQ(target.GetShaderResourceView(), nullptr);
    EXPECT_EQ(target.GetDepthStencilView(), nullptr);
    target.Release();
    target.Release();
    EXPECT_EQ(LiveViews::Now(), before);
}

}  // namespace
}  // namespace targettest
