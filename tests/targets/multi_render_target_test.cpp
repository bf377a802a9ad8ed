// MultiRenderTarget: targets made before a failing step stay held, the depth array has one slice per
// target, and one draw fills all eight targets.
#include "targets/multi_render_target.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/targets/gl_program.h"
#include "tests/targets/target_test.h"

namespace targettest {
namespace {

using MultiRenderTargetTest = TargetTest;

// Fewer than the eight slots a target has, so the failure cases also check that the slots past the
// count stay null.
constexpr int targetCount = 3;

// One row of the failure table: the fault to inject and the state Create must leave. `skip` is how
// many calls of `function` go through before the fault hits, and `targetsHeld` counts the filled
// slots from slot 0. An empty `function` means no fault.
struct MultiFailure {
    std::string step;
    const char* function;
    HRESULT result;
    unsigned skip;
    bool created;
    int targetsHeld;
    bool depthHeld;
};

std::vector<MultiFailure> MultiFailures() {
    std::vector<MultiFailure> cases;
    const char* colourSteps[] = {"CreateTexture2D", "CreateRenderTargetView", "CreateShaderResourceView"};
    // A target counts as held only when all three of its steps succeed. If
    // CreateShaderResourceView fails with skip 1, target 1 already has its texture and render
    // target view, yet the row expects one held target: both must be given up, and target 0 stays.
    // S_FALSE is a failure for each of these steps.
    for (const char* function : colourSteps)
        for (HRESULT result : {E_OUTOFMEMORY, S_FALSE})
            for (int k = 0; k < targetCount; ++k)
                cases.push_back({std::string(function) + (result == S_FALSE ? " S_FALSE" : " fails") + " for target " +
                                     std::to_string(k),
                                 function, result, unsigned(k), false, k, false});
    // The depth texture is the texture after the colour targets' ones.
    cases.push_back({"depth texture fails", "CreateTexture2D", E_FAIL, targetCount, false, targetCount, false});
    // Accepted as success, but no texture came with it: the depth view is refused, and the
    // missing texture must not be released.
    cases.push_back({"depth texture S_FALSE", "CreateTexture2D", S_FALSE, targetCount, false, targetCount, false});
    // Skip 0, because the colour targets make no depth views: the first call is already the one to
    // fail. The colour targets are complete by then, so all three stay held.
    cases.push_back({"depth view fails", "CreateDepthStencilView", E_FAIL, 0, false, targetCount, false});
    // Here S_FALSE passes as success: Create returns true although no depth view is held, so a
    // true result does not promise a depth view.
    cases.push_back({"depth view S_FALSE", "CreateDepthStencilView", S_FALSE, 0, true, targetCount, false});
    cases.push_back({"nothing fails", "", S_OK, 0, true, targetCount, true});
    return cases;
}

// Runs each row through Create, compares all slots and the live object counts with the row, then
// releases twice.
TEST_F(MultiRenderTargetTest, TargetsMadeBeforeAFailingStepStayHeldAndReleaseGivesUpExactlyThose) {
    for (const MultiFailure& c : MultiFailures()) {
        SCOPED_TRACE(c.step);
        platform::ClearFaults();
        // Tests the first character, so the row with the empty name injects nothing.
        if (*c.function) platform::InjectFault(c.function, c.result, c.skip);

        MultiRenderTarget target{};
        EXPECT_EQ(target.Create(graphics, 16, 16, targetCount, DXGI_FORMAT_R8G8B8A8_UNORM, true), c.created);
        // The count is the number asked for, even after a failure. It does not tell how many slots
        // are filled; only the null checks below do.
        EXPECT_EQ(target.count, targetCount);
        for (int i = 0; i < 8; ++i) {
            bool held = i < c.targetsHeld;
            EXPECT_EQ(target.renderTargetViews[i] != nullptr, held) << "slot " << i;
            EXPECT_EQ(target.shaderResourceViews[i] != nullptr, held) << "slot " << i;
        }
        EXPECT_EQ(target.GetDepthStencilView() != nullptr, c.depthHeld);
        int depth = c.depthHeld ? 1 : 0;
        // The first number is textures, one per held target plus the depth texture; then come the
        // two kinds of colour view and the depth views. With no fault this adds {4, 3, 3, 1}. When
        // the depth view fails it adds {3, 3, 3, 0}, so the depth texture made just before must be
        // gone as well.
        EXPECT_EQ(LiveViews::Now(), (before + LiveViews{c.targetsHeld + depth, c.targetsHeld, c.targetsHeld, depth}));

        target.Release();
        EXPECT_EQ(LiveViews::Now(), before);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(target.renderTargetViews[i], nullptr) << "slot " << i;
            EXPECT_EQ(target.shaderResourceViews[i], nullptr) << "slot " << i;
        }
        EXPECT_EQ(target.GetDepthStencilView(), nullptr);
        // A second Release finds nothing to give up and must leave the counts as they are;
        // releasing a view twice would show here.
        target.Release();
        EXPECT_EQ(LiveViews::Now(), before);
    }
}

// Checks the descriptions behind the views rather than the pixels, for the smallest count, one in
// between and the largest.
TEST_F(MultiRenderTargetTest, TheDepthArrayHasOneSlicePerTarget) {
    for (int n : {1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << n << " targets");
        MultiRenderTarget target{};
        ASSERT_TRUE(target.Create(graphics, 12, 10, n, DXGI_FORMAT_R8G8B8A8_UNORM, true));
        ASSERT_NE(target.GetDepthStencilView(), nullptr);
        D3D10_TEXTURE2D_DESC depth = TextureDesc(target.GetDepthStencilView());
        EXPECT_EQ(depth.ArraySize, UINT(n));
        EXPECT_EQ(depth.Width, 12u);
        EXPECT_EQ(depth.Height, 10u);
        EXPECT_EQ(depth.Format, DXGI_FORMAT_D32_FLOAT);
        EXPECT_EQ(depth.BindFlags, D3D10_BIND_DEPTH_STENCIL);
        EXPECT_EQ(depth.MiscFlags, 0u);
        D3D10_DEPTH_STENCIL_VIEW_DESC dsv = {};
        target.GetDepthStencilView()->GetDesc(&dsv);
        // An array view even for a single target, starting at slice 0 and covering all n slices.
        EXPECT_EQ(dsv.ViewDimension, D3D10_DSV_DIMENSION_TEXTURE2DARRAY);
        EXPECT_EQ(dsv.Texture2DArray.FirstArraySlice, 0u);
        EXPECT_EQ(dsv.Texture2DArray.ArraySize, UINT(n));

        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "target " << i);
            D3D10_TEXTURE2D_DESC colour = TextureDesc(target.GetRenderTargetView(i));
            EXPECT_EQ(colour.ArraySize, 1u);
            EXPECT_EQ(colour.Width, 12u);
            EXPECT_EQ(colour.BindFlags, D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET);
            // Both views of a target must reach the same texture, so that what is drawn through
            // one can be sampled through the other.
            EXPECT_TRUE(SameResource(target.GetRenderTargetView(i), target.GetShaderResourceView(i)));
            // Each target is a texture of its own.
            if (i > 0) {
                EXPECT_FALSE(SameResource(target.GetRenderTargetView(i), target.GetRenderTargetView(i - 1)));
            }
            D3D10_RENDER_TARGET_VIEW_DESC rtv = {};
            target.GetRenderTargetView(i)->GetDesc(&rtv);
            EXPECT_EQ(rtv.ViewDimension, D3D10_RTV_DIMENSION_TEXTURE2D);
            D3D10_SHADER_RESOURCE_VIEW_DESC srv = {};
            target.GetShaderResourceView(i)->GetDesc(&srv);
            EXPECT_EQ(srv.ViewDimension, D3D10_SRV_DIMENSION_TEXTURE2D);
            EXPECT_EQ(srv.Texture2D.MipLevels, 1u);
        }
        target.Release();
    }
    EXPECT_EQ(LiveViews::Now(), before);
}

// Reads the bindings back from the device after Set, with and without a depth buffer. Width 14 and
// height 7 differ, so swapped sizes would show.
TEST_F(MultiRenderTargetTest, SetBindsCountViewsAndCountViewports) {
    for (bool depth : {true, false}) {
        for (int n : {1, 5, 8}) {
            SCOPED_TRACE(testing::Message() << n << " targets" << (depth ? ", depth" : ""));
            MultiRenderTarget target{};
            ASSERT_TRUE(target.Create(graphics, 14, 7, n, DXGI_FORMAT_R8G8B8A8_UNORM, depth));
            target.Set(graphics);

            ID3D10RenderTargetView* views[8] = {};
            ID3D10DepthStencilView* depthView = nullptr;
            device->OMGetRenderTargets(8, views, &depthView);
            for (int i = 0; i < 8; ++i) {
                // For i at or past n the accessor gives null, so this comparison also proves that
                // Set leaves no view bound in the slots after the last target.
                EXPECT_EQ(views[i], target.GetRenderTargetView(i)) << "slot " << i;
                // OMGetRenderTargets adds a reference to each view it returns; without this
                // Release the views would outlive the target.
                if (views[i]) views[i]->Release();
            }
            EXPECT_EQ(depthView, target.GetDepthStencilView());
            if (depthView) depthView->Release();

            UINT viewportCount = 0;
            // With a null array the call only reports how many viewports are bound. The second
            // call takes that number as the capacity of `vp`, which the assertion keeps within its
            // eight entries.
            device->RSGetViewports(&viewportCount, nullptr);
            ASSERT_EQ(viewportCount, UINT(n));
            D3D10_VIEWPORT vp[8] = {};
            device->RSGetViewports(&viewportCount, vp);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(vp[i].Width, 14u) << "viewport " << i;
                EXPECT_EQ(vp[i].Height, 7u) << "viewport " << i;
                EXPECT_EQ(vp[i].TopLeftX, 0) << "viewport " << i;
                EXPECT_EQ(vp[i].TopLeftY, 0) << "viewport " << i;
                EXPECT_EQ(vp[i].MinDepth, 0.0f) << "viewport " << i;
                EXPECT_EQ(vp[i].MaxDepth, 1.0f) << "viewport " << i;
            }
            // Unbinds first, so that the device does not hold on to the views when the target
            // releases them.
            device->OMSetRenderTargets(0, nullptr, nullptr);
            target.Release();
        }
    }
}

// A full-screen triangle, clockwise so that the default rasterizer state keeps it; fragment output i writes (i + 1) / 8
// in red and (8 - i) / 8 in green.
const char* const fullScreenVertex = R"(#version 450
void main() {
    vec2 corner = vec2(float((gl_VertexID & 2) * 2 - 1), float((gl_VertexID & 1) * 4 - 1));
    gl_Position = vec4(corner, 0.5, 1.0);
})";

// No two outputs share a colour, so swapped slots would show: output 0 gives red 0.125 and green
// 1.0, output 7 gives red 1.0 and green 0.125.
const char* const eightOutputsFragment = R"(#version 450
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
layout(location = 2) out vec4 out2;
layout(location = 3) out vec4 out3;
layout(location = 4) out vec4 out4;
layout(location = 5) out vec4 out5;
layout(location = 6) out vec4 out6;
layout(location = 7) out vec4 out7;
vec4 colour(int i) { return vec4(float(i + 1) / 8.0, float(8 - i) / 8.0, 0.25, 1.0); }
void main() {
    out0 = colour(0); out1 = colour(1); out2 = colour(2); out3 = colour(3);
    out4 = colour(4); out5 = colour(5); out6 = colour(6); out7 = colour(7);
})";

TEST_F(MultiRenderTargetTest, ClearGivesEveryTargetTheSameColourAndOneDrawFillsAllEight) {
    MultiRenderTarget target{};
    ASSERT_TRUE(target.Create(graphics, 16, 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, true));
    target.Set(graphics);
    // Alpha is cleared to 0 while the shader writes 1, so a pixel that the draw misses cannot pass
    // for a drawn one.
    target.Clear(graphics, 0.5f, 0.0f, 1.0f, 0.0f);
    const std::uint8_t cleared[4] = {ToByte(0.5f), 0, 255, 0};
    // The clear has to be read back before the draw, which covers every pixel.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(AllPixelsAre(ReadSlice(target.GetRenderTargetView(i), 0), cleared)) << "target " << i;

    BoundProgram program(device, fullScreenVertex, eightOutputsFragment);
    ASSERT_TRUE(program);
    // Vertices 0, 1 and 2 become the corners (-1, -1), (-1, 3) and (3, -1), a single triangle that
    // contains the whole clip-space square.
    DrawGenerated(device, 3);

    for (int i = 0; i < 8; ++i) {
        const std::uint8_t drawn[4] = {ToByte((i + 1) / 8.0f), ToByte((8 - i) / 8.0f), ToByte(0.25f), 255};
        EXPECT_TRUE(AllPixelsAre(ReadSlice(target.GetRenderTargetView(i), 0), drawn)) << "target " << i;
    }
    device->OMSetRenderTargets(0, nullptr, nullptr);
    target.Release();
}

// 0 and 9 sit just outside the limits, and the other counts catch a check that mishandles negative
// or very large numbers.
TEST_F(MultiRenderTargetTest, ACountOutsideOneToEightIsRefusedBeforeAnythingHappens) {
    for (int count : {0, -1, 9, 64, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        platform::ClearFaults();
        MultiRenderTarget target{};
        EXPECT_FALSE(target.Create(graphics, 16, 16, count, DXGI_FORMAT_R8G8B8A8_UNORM, true));
        EXPECT_EQ(platform::CallCount("CreateTexture2D"), 0u);
        // Unlike a Create that fails at a later step, which keeps the count asked for, a refused
        // count leaves the object's fields at zero.
        EXPECT_EQ(target.count, 0);
        EXPECT_EQ(target.width, 0u);
        EXPECT_EQ(target.height, 0u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(target.GetRenderTargetView(i), nullptr);
        target.Release();
        EXPECT_EQ(LiveViews::Now(), before);
    }
}

// No fault is injected here: a zero width, a zero height and a width above the 8192 texels that
// D3D10 allows must each make Create return false with nothing left alive.
TEST_F(MultiRenderTargetTest, RefusedSizesGiveACleanFalse) {
    const UINT sizes[][2] = {{0, 16}, {16, 0}, {100000, 16}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        MultiRenderTarget target{};
        EXPECT_FALSE(target.Create(graphics, size[0], size[1], 4, DXGI_FORMAT_R8G8B8A8_UNORM, true));
        EXPECT_EQ(target.GetRenderTargetView(0), nullptr);
        target.Release();
        EXPECT_EQ(LiveViews::Now(), before);
    }
}

// Indices that reach no held target must give null instead of reading outside the arrays, on an
// empty object as well as on a filled one.
TEST_F(MultiRenderTargetTest, AccessorsOutsideTheHeldTargetsGiveNull) {
    MultiRenderTarget empty{};
    EXPECT_EQ(empty.GetRenderTargetView(0), nullptr);
    EXPECT_EQ(empty.GetShaderResourceView(0), nullptr);

    MultiRenderTarget target{};
    ASSERT_TRUE(target.Create(graphics, 8, 8, 3, DXGI_FORMAT_R8G8B8A8_UNORM, false));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target.GetRenderTargetView(i), target.renderTargetViews[i]);
        EXPECT_NE(target.GetRenderTargetView(i), nullptr);
        EXPECT_EQ(target.GetShaderResourceView(i), target.shaderResourceViews[i]);
        EXPECT_NE(target.GetShaderResourceView(i), nullptr);
    }
    // 3 and 7 are real slots past the count, 8 and above lie beyond the arrays, and the negative
    // ones lie before them.
    for (int i : {-1, 3, 7, 8, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(target.GetRenderTargetView(i), nullptr) << "index " << i;
        EXPECT_EQ(target.GetShaderResourceView(i), nullptr) << "index " << i;
    }
    // Created without depth, so there is no depth view to hand out.
    EXPECT_EQ(target.GetDepthStencilView(), nullptr);
    target.Release();
}

}  // namespace
}  // namespace targettest
