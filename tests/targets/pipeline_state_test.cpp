// BlendState and RasterizerState: their default descriptions, holding one state at a time, binding,
// and what the default rasterizer description keeps and culls when drawn.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "device/blend_state.h"
#include "device/rasterizer_state.h"
#include "platform/testing.h"
#include "targets/render_target.h"
#include "tests/targets/gl_program.h"
#include "tests/targets/target_test.h"

namespace targettest {
namespace {

using PipelineStateTest = TargetTest;

// A plain TEST without the device fixture: the description comes from a static function and needs
// no device.
TEST(BlendStateDefaults, DefaultDescriptionIsBlendingOffWithEveryChannelWritten) {
    D3D10_BLEND_DESC desc = BlendState::GetDefaultDescription();
    EXPECT_EQ(desc.AlphaToCoverageEnable, FALSE);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(desc.BlendEnable[i], FALSE) << "target " << i;
        // One bit for each of red, green, blue and alpha.
        EXPECT_EQ(desc.RenderTargetWriteMask[i], 0x0F) << "target " << i;
    }
    // With these factors the blend equation is source * 1 + target * 0, which replaces the target.
    // Additive blending therefore needs only BlendEnable and DestBlend changed, as the tests below
    // do.
    EXPECT_EQ(desc.SrcBlend, D3D10_BLEND_ONE);
    EXPECT_EQ(desc.DestBlend, D3D10_BLEND_ZERO);
    EXPECT_EQ(desc.BlendOp, D3D10_BLEND_OP_ADD);
    EXPECT_EQ(desc.SrcBlendAlpha, D3D10_BLEND_ONE);
    EXPECT_EQ(desc.DestBlendAlpha, D3D10_BLEND_ZERO);
    EXPECT_EQ(desc.BlendOpAlpha, D3D10_BLEND_OP_ADD);
}

TEST(RasterizerStateDefaults, DefaultDescriptionCullsCounterClockwiseFrontFaces) {
    D3D10_RASTERIZER_DESC desc = RasterizerState::GetDefaultDescription();
    EXPECT_EQ(desc.FillMode, D3D10_FILL_SOLID);
    // Front faces are culled, but the next field makes counter-clockwise the front. Together they
    // keep clockwise triangles, the same ones that D3D10's own default of culling back faces with
    // a clockwise front keeps. Changing only one of the two fields reverses what is drawn.
    EXPECT_EQ(desc.CullMode, D3D10_CULL_FRONT);
    EXPECT_EQ(desc.FrontCounterClockwise, TRUE);
    EXPECT_EQ(desc.DepthBias, 0);
    EXPECT_EQ(desc.DepthBiasClamp, 0.0f);
    EXPECT_EQ(desc.SlopeScaledDepthBias, 0.0f);
    EXPECT_EQ(desc.DepthClipEnable, TRUE);
    EXPECT_EQ(desc.ScissorEnable, FALSE);
    EXPECT_EQ(desc.MultisampleEnable, FALSE);
    EXPECT_EQ(desc.AntialiasedLineEnable, FALSE);
}

// Follows one object through a first Create, a replacing Create, failing Creates and a double
// Release, with the live object count showing at each stage whether the old state was given up.
TEST_F(PipelineStateTest, BlendStateHoldsOneStateAndGivesUpTheOldOneOnEveryCreate) {
    BlendState blend;
    EXPECT_EQ(blend.Get(), nullptr);
    D3D10_BLEND_DESC desc = BlendState::GetDefaultDescription();
    ASSERT_TRUE(blend.Create(graphics, desc));
    ASSERT_NE(blend.Get(), nullptr);
    D3D10_BLEND_DESC made = {};
    blend.Get()->GetDesc(&made);
    // A byte comparison works because the structure has only four-byte fields and a block of eight
    // mask bytes, so there is no padding to differ.
    EXPECT_EQ(std::memcmp(&made, &desc, sizeof desc), 0) << "the state was made from another description";
    EXPECT_EQ(platform::LiveObjectCount("ID3D10BlendState"), 1);

    // A different description, so that the device cannot hand back the same object.
    desc.BlendEnable[0] = TRUE;
    desc.DestBlend = D3D10_BLEND_ONE;
    ASSERT_TRUE(blend.Create(graphics, desc));
    // Still one: the first state must be gone once the second is held.
    EXPECT_EQ(platform::LiveObjectCount("ID3D10BlendState"), 1);
    blend.Get()->GetDesc(&made);
    EXPECT_EQ(made.DestBlend, D3D10_BLEND_ONE);

    for (HRESULT result : {S_FALSE, E_OUTOFMEMORY}) {
        // Gives the object a state to lose before the fault is set; the fault must come after this
        // call, or it would strike here. The second pass and the Create after the loop also rely
        // on a fault being used up by a single call.
        ASSERT_TRUE(blend.Create(graphics, BlendState::GetDefaultDescription()));
        platform::InjectFault("CreateBlendState", result);
        // S_FALSE must be refused like a real error. A failed Create leaves the object empty
        // instead of falling back to the state it held before.
        EXPECT_FALSE(blend.Create(graphics, desc)) << "result " << result;
        EXPECT_EQ(blend.Get(), nullptr);
        EXPECT_EQ(platform::LiveObjectCount("ID3D10BlendState"), 0);
    }

    ASSERT_TRUE(blend.Create(graphics, desc));
    blend.Release();
    EXPECT_EQ(blend.Get(), nullptr);
    EXPECT_EQ(platform::LiveObjectCount("ID3D10BlendState"), 0);
    // Releasing an empty object must change nothing.
    blend.Release();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10BlendState"), 0);
}

// The same life cycle as for BlendState, with the rasterizer's own creation call as the failing
// step.
TEST_F(PipelineStateTest, RasterizerStateHoldsOneStateAndGivesUpTheOldOneOnEveryCreate) {
    RasterizerState rasterizer;
    EXPECT_EQ(rasterizer.Get(), nullptr);
    D3D10_RASTERIZER_DESC desc = RasterizerState::GetDefaultDescription();
    ASSERT_TRUE(rasterizer.Create(graphics, desc));
    ASSERT_NE(rasterizer.Get(), nullptr);
    D3D10_RASTERIZER_DESC made = {};
    rasterizer.Get()->GetDesc(&made);
    EXPECT_EQ(std::memcmp(&made, &desc, sizeof desc), 0) << "the state was made from another description";
    EXPECT_EQ(platform::LiveObjectCount("ID3D10RasterizerState"), 1);

    // Changes the description so that the device has to make a new object; for an identical one
    // D3D10 may return the existing state, and the count would prove nothing.
    desc.CullMode = D3D10_CULL_NONE;
    ASSERT_TRUE(rasterizer.Create(graphics, desc));
    EXPECT_EQ(platform::LiveObjectCount("ID3D10RasterizerState"), 1);
    rasterizer.Get()->GetDesc(&made);
    EXPECT_EQ(made.CullMode, D3D10_CULL_NONE);

    for (HRESULT result : {S_FALSE, E_OUTOFMEMORY}) {
        // Refills the object before each fault, so that the null below shows a state given up and
        // not one that was missing all along.
        ASSERT_TRUE(rasterizer.Create(graphics, RasterizerState::GetDefaultDescription()));
        platform::InjectFault("CreateRasterizerState", result);
        EXPECT_FALSE(rasterizer.Create(graphics, desc)) << "result " << result;
        EXPECT_EQ(rasterizer.Get(), nullptr);
        EXPECT_EQ(platform::LiveObjectCount("ID3D10RasterizerState"), 0);
    }

    ASSERT_TRUE(rasterizer.Create(graphics, desc));
    rasterizer.Release();
    EXPECT_EQ(rasterizer.Get(), nullptr);
    EXPECT_EQ(platform::LiveObjectCount("ID3D10RasterizerState"), 0);
    rasterizer.Release();
    EXPECT_EQ(platform::LiveObjectCount("ID3D10RasterizerState"), 0);
}

// Reads the bindings back from the device after Set, after Unset, and after Set on objects that
// hold nothing.
TEST_F(PipelineStateTest, SetBindsTheHeldStateAndUnsetRestoresTheDefault) {
    BlendState blend;
    ASSERT_TRUE(blend.Create(graphics, BlendState::GetDefaultDescription()));
    RasterizerState rasterizer;
    ASSERT_TRUE(rasterizer.Create(graphics, RasterizerState::GetDefaultDescription()));

    blend.Set(graphics);
    rasterizer.Set(graphics);
    ID3D10BlendState* boundBlend = nullptr;
    FLOAT factor[4] = {};
    UINT sampleMask = 0;
    device->OMGetBlendState(&boundBlend, factor, &sampleMask);
    EXPECT_EQ(boundBlend, blend.Get());
    // All bits set, so no sample is masked out; Unset must leave the mask this way too.
    EXPECT_EQ(sampleMask, 0xFFFFFFFFu);
    // The getters add a reference to the state they return, which has to be given back before the
    // pointer is reused below.
    if (boundBlend) boundBlend->Release();
    ID3D10RasterizerState* boundRasterizer = nullptr;
    device->RSGetState(&boundRasterizer);
    EXPECT_EQ(boundRasterizer, rasterizer.Get());
    if (boundRasterizer) boundRasterizer->Release();

    blend.Unset(graphics);
    rasterizer.Unset(graphics);
    device->OMGetBlendState(&boundBlend, factor, &sampleMask);
    // Null stands for the device's default state.
    EXPECT_EQ(boundBlend, nullptr);
    EXPECT_EQ(sampleMask, 0xFFFFFFFFu);
    if (boundBlend) boundBlend->Release();
    device->RSGetState(&boundRasterizer);
    EXPECT_EQ(boundRasterizer, nullptr);
    if (boundRasterizer) boundRasterizer->Release();

    // An empty object binds null, the same as Unset.
    rasterizer.Set(graphics);
    // Binding real states first gives the empty objects something to replace; the nulls left by
    // Unset above would otherwise pass the check by themselves.
    blend.Set(graphics);
    rasterizer.Release();
    blend.Release();
    BlendState emptyBlend;
    RasterizerState emptyRasterizer;
    emptyBlend.Set(graphics);
    emptyRasterizer.Set(graphics);
    device->OMGetBlendState(&boundBlend, factor, &sampleMask);
    EXPECT_EQ(boundBlend, nullptr);
    if (boundBlend) boundBlend->Release();
    device->RSGetState(&boundRasterizer);
    EXPECT_EQ(boundRasterizer, nullptr);
    if (boundRasterizer) boundRasterizer->Release();
}

// Two triangles in clip space (+Y up): on the left one whose corners run clockwise on screen, on the
// right one whose corners run counter-clockwise.
const char* const twoWindingsVertex = R"(#version 450
const vec2 corners[6] = vec2[6](
    vec2(-0.9, -0.8), vec2(-0.5, 0.8), vec2(-0.1, -0.8),
    vec2(0.1, -0.8), vec2(0.9, -0.8), vec2(0.5, 0.8));
void main() {
    gl_Position = vec4(corners[gl_VertexID], 0.5, 1.0);
})";

// Shared by the two drawing tests below. `colour` is zero after linking, so each test has to set
// it before drawing.
const char* const colourFragment = R"(#version 450
uniform vec4 colour;
layout(location = 0) out vec4 result;
void main() { result = colour; })";

// One rasterizer setting and which of the two triangles must appear under it. `cull` and
// `frontCounterClockwise` are applied only when `useDefault` is false.
struct CullCase {
    const char* what;
    bool useDefault;
    D3D10_CULL_MODE cull;
    BOOL frontCounterClockwise;
    bool clockwiseDrawn;
    bool counterClockwiseDrawn;
};

TEST_F(PipelineStateTest, DefaultRasterizerDescriptionDrawsClockwiseAndCullsCounterClockwise) {
    // The last row culls back faces with a counter-clockwise front, so the clockwise triangle goes
    // and the other stays: the exact reverse of the default.
    const CullCase cases[] = {
        {"the default description", true, D3D10_CULL_FRONT, TRUE, true, false},
        {"no culling", false, D3D10_CULL_NONE, FALSE, true, true},
        {"back faces culled, counter-clockwise front", false, D3D10_CULL_BACK, TRUE, false, true},
    };
    RenderTarget target{};
    ASSERT_TRUE(target.Create(graphics, 64, 32, DXGI_FORMAT_R8G8B8A8_UNORM, false));
    BoundProgram program(device, twoWindingsVertex, colourFragment);
    ASSERT_TRUE(program);
    glProgramUniform4f(program.name(), glGetUniformLocation(program.name(), "colour"), 1.0f, 1.0f, 0.0f, 1.0f);

    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the default in each case, so the cases differ only in culling and winding.
        D3D10_RASTERIZER_DESC desc = RasterizerState::GetDefaultDescription();
        if (!c.useDefault) {
            desc.CullMode = c.cull;
            desc.FrontCounterClockwise = c.frontCounterClockwise;
        }
        RasterizerState rasterizer;
        ASSERT_TRUE(rasterizer.Create(graphics, desc));
        rasterizer.Set(graphics);
        target.Set(graphics);
        // Wipes the triangles of the previous case, which would otherwise still be there when this
        // case culls them.
        target.Clear(graphics, 0.0f, 0.0f, 0.0f, 1.0f);
        DrawGenerated(device, 6);

        std::vector<std::uint8_t> pixels = ReadSlice(target.GetRenderTargetView(), 0);
        ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
        // Looks at the red byte alone: the clear leaves 0 and the draw writes 255. Clip x of -0.5
        // and 0.5 land on columns (-0.5 + 1) * 32 = 16 and (0.5 + 1) * 32 = 48, the middle of each
        // triangle.
        auto drawnAt = [&](unsigned x, unsigned y) { return pixels[(y * 64 + x) * 4] == 255; };
        // Centres of the two triangles.
        EXPECT_EQ(drawnAt(16, 18), c.clockwiseDrawn);
        EXPECT_EQ(drawnAt(48, 18), c.counterClockwiseDrawn);
        // Unbinds before the release, so that the device does not keep this state for the next
        // case.
        rasterizer.Unset(graphics);
        rasterizer.Release();
    }
    device->OMSetRenderTargets(0, nullptr, nullptr);
    target.Release();
}

// Draws red 0.5 over red 0.25 under two blend states and tells them apart by the sum.
TEST_F(PipelineStateTest, BlendStateSetChangesHowADrawCombinesWithTheTarget) {
    RenderTarget target{};
    ASSERT_TRUE(target.Create(graphics, 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, false));
    const char* const fullScreenVertex = R"(#version 450
void main() {
    vec2 corner = vec2(float((gl_VertexID & 2) * 2 - 1), float((gl_VertexID & 1) * 4 - 1));
    gl_Position = vec4(corner, 0.5, 1.0);
})";
    // This test sets no rasterizer state, so the triangle has to run clockwise to survive the
    // default culling.
    BoundProgram program(device, fullScreenVertex, colourFragment);
    ASSERT_TRUE(program);
    glProgramUniform4f(program.name(), glGetUniformLocation(program.name(), "colour"), 0.5f, 0.0f, 0.0f, 1.0f);

    D3D10_BLEND_DESC additive = BlendState::GetDefaultDescription();
    additive.BlendEnable[0] = TRUE;
    // The source factor stays ONE and the operation ADD, so the result is source + target.
    additive.DestBlend = D3D10_BLEND_ONE;
    struct {
        const char* what;
        D3D10_BLEND_DESC desc;
        // The red expected after the draw: 0.5 * 1 + 0.25 * 0 = 0.5 by default, 0.5 + 0.25 = 0.75
        // when adding. The sum stays below 1, where clamping would hide an error.
        float red;
    } cases[] = {{"default: the draw replaces", BlendState::GetDefaultDescription(), 0.5f},
                 {"additive: the draw adds", additive, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BlendState blend;
        ASSERT_TRUE(blend.Create(graphics, c.desc));
        blend.Set(graphics);
        target.Set(graphics);
        // Blending applies to draws and not to clears, so the target starts at 0.25 in both cases
        // although the state is already bound.
        target.Clear(graphics, 0.25f, 0.0f, 0.0f, 1.0f);
        DrawGenerated(device, 3);
        std::vector<std::uint8_t> pixels = ReadSlice(target.GetRenderTargetView(), 0);
        ASSERT_FALSE(pixels.empty());
        // The tolerance of 1 covers rounding in the stored target: 0.25 is kept as 64, and 64 +
        // 127.5 = 191.5 can end as 192, while 0.75 * 255 = 191.25 gives 191.
        EXPECT_NEAR(pixels[0], ToByte(c.red), 1);
        blend.Unset(graphics);
        blend.Release();
    }
    device->OMSetRenderTargets(0, nullptr, nullptr);
    target.Release();
}

}  // namespace
}  // namespace targettest
