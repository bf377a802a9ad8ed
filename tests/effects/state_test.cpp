// State values by name and the state blocks that use them.
#include <gtest/gtest.h>

#include "platform/d3dx10/effect/compiler/front_end.h"
#include "platform/d3dx10/effect/compiler/state_tables.h"

namespace {

using namespace platform::effect;

// Checks how state names and state blocks in effect source become Direct3D 10 values. Names are
// first looked up directly, one function for each kind of state. The block tests then go the
// longer way: a helper puts one block in front of a minimal effect, preprocesses and parses it,
// and hands back the variable whose description is compared field by field. Fields a block leaves
// out must hold the platform's defaults, which the last test reads from the functions that supply
// them.
TEST(StateTables, NamesIgnoreCaseAndUnknownNamesAnswerNothing) {
    EXPECT_EQ(FilterByName("min_mag_mip_linear"), D3D10_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(FilterByName("COMPARISON_ANISOTROPIC"), D3D10_FILTER_COMPARISON_ANISOTROPIC);
    EXPECT_EQ(AddressModeByName("Mirror_Once"), D3D10_TEXTURE_ADDRESS_MIRROR_ONCE);
    EXPECT_EQ(ComparisonByName("Greater_Equal"), D3D10_COMPARISON_GREATER_EQUAL);
    EXPECT_EQ(BlendByName("INV_SRC1_ALPHA"), D3D10_BLEND_INV_SRC1_ALPHA);
    EXPECT_EQ(BlendOpByName("Rev_Subtract"), D3D10_BLEND_OP_REV_SUBTRACT);
    EXPECT_EQ(DepthWriteMaskByName("zero"), D3D10_DEPTH_WRITE_MASK_ZERO);
    EXPECT_EQ(StencilOpByName("Decr_Sat"), D3D10_STENCIL_OP_DECR_SAT);
    EXPECT_EQ(FillModeByName("Wireframe"), D3D10_FILL_WIREFRAME);
    EXPECT_EQ(CullModeByName("None"), D3D10_CULL_NONE);
    // A match takes the whole name: "LINEAR" is just the tail of a filter name, "WRAPX" has a
    // letter too many after WRAP, and "ADD " ends in a space.
    for (auto* bogus : {"", "LINEAR", "WRAPX", "ADD "}) {
        EXPECT_FALSE(FilterByName(bogus));
        EXPECT_FALSE(AddressModeByName(bogus));
        EXPECT_FALSE(BlendOpByName(bogus));
    }
}

// Expects one complete declaration with its closing semicolon. It goes first in the source so that
// its variable has index 0; at() throws if nothing was declared.
Variable ParseState(const std::string& block) {
    Diagnostics d;
    auto pre = Preprocess("fx.fx",
                          block +
                              "\nfloat4 VS() : SV_Position { return 0; }\n"
                              "technique10 T { pass P { SetVertexShader(CompileShader(vs_4_0, VS())); } }",
                          {}, nullptr, d);
    auto effect = ParseEffect(pre, FrontEndOptions{true}, d);
    // EXPECT, because the fatal ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(d.Text(), "");
    return effect.variables.at(0);
}

TEST(StateBlocks, FieldsSetTheDescriptionAndTheRestKeepsItsDefault) {
    auto s = ParseState(
        "SamplerState s { Filter = MIN_MAG_POINT_MIP_LINEAR; AddressU = Wrap; AddressW = Border; "
        "BorderColor = float4(0.1, 0.2, 0.3, 0.4); MaxAnisotropy = 4; ComparisonFunc = LESS; MaxLOD = 3; };");
    EXPECT_EQ(s.sampler.Filter, D3D10_FILTER_MIN_MAG_POINT_MIP_LINEAR);
    EXPECT_EQ(s.sampler.AddressU, D3D10_TEXTURE_ADDRESS_WRAP);
    // The block sets AddressU and AddressW but not AddressV, so this one shows the default between
    // two changed neighbours.
    EXPECT_EQ(s.sampler.AddressV, D3D10_TEXTURE_ADDRESS_CLAMP);
    EXPECT_EQ(s.sampler.AddressW, D3D10_TEXTURE_ADDRESS_BORDER);
    EXPECT_FLOAT_EQ(s.sampler.BorderColor[2], 0.3f);
    EXPECT_EQ(s.sampler.MaxAnisotropy, 4u);
    EXPECT_EQ(s.sampler.ComparisonFunc, D3D10_COMPARISON_LESS);
    EXPECT_FLOAT_EQ(s.sampler.MaxLOD, 3.0f);
    EXPECT_FLOAT_EQ(s.sampler.MinLOD, -D3D10_FLOAT32_MAX);

    auto b = ParseState(
        "BlendState b { BlendEnable[2] = TRUE; SrcBlend = SRC_ALPHA; DestBlend = INV_SRC_ALPHA; "
        "BlendOpAlpha = MAX; RenderTargetWriteMask[1] = 0x3; AlphaToCoverageEnable = true; };");
    // An index sets one element alone: BlendEnable[2] leaves element 0 off, and
    // RenderTargetWriteMask[1] leaves element 0 writing all channels.
    EXPECT_EQ(b.blend.BlendEnable[0], FALSE);
    EXPECT_EQ(b.blend.BlendEnable[2], TRUE);
    EXPECT_EQ(b.blend.SrcBlend, D3D10_BLEND_SRC_ALPHA);
    EXPECT_EQ(b.blend.DestBlend, D3D10_BLEND_INV_SRC_ALPHA);
    // Setting BlendOpAlpha must not touch the colour operation, which keeps its default.
    EXPECT_EQ(b.blend.BlendOp, D3D10_BLEND_OP_ADD);
    EXPECT_EQ(b.blend.BlendOpAlpha, D3D10_BLEND_OP_MAX);
    EXPECT_EQ(b.blend.RenderTargetWriteMask[0], D3D10_COLOR_WRITE_ENABLE_ALL);
    EXPECT_EQ(b.blend.RenderTargetWriteMask[1], 0x3);
    EXPECT_EQ(b.blend.AlphaToCoverageEnable, TRUE);

    auto d = ParseState(
        "DepthStencilState d { DepthEnable = FALSE; DepthWriteMask = ZERO; DepthFunc = GREATER; "
        "StencilEnable = TRUE; StencilWriteMask = 0x0F; FrontFaceStencilPass = REPLACE; "
        "BackFaceStencilFunc = NEVER; BackFaceStencilDepthFail = INCR; };");
    EXPECT_EQ(d.depthStencil.DepthEnable, FALSE);
    EXPECT_EQ(d.depthStencil.DepthWriteMask, D3D10_DEPTH_WRITE_MASK_ZERO);
    EXPECT_EQ(d.depthStencil.DepthFunc, D3D10_COMPARISON_GREATER);
    // The read mask keeps all eight bits although the write mask beside it was cut to the low
    // four.
    EXPECT_EQ(d.depthStencil.StencilReadMask, 0xFF);
    EXPECT_EQ(d.depthStencil.StencilWriteMask, 0x0F);
    EXPECT_EQ(d.depthStencil.FrontFace.StencilPassOp, D3D10_STENCIL_OP_REPLACE);
    // The two faces are set apart: the block gives the front a pass operation and the back a
    // function, so the front's function is still the default.
    EXPECT_EQ(d.depthStencil.FrontFace.StencilFunc, D3D10_COMPARISON_ALWAYS);
    EXPECT_EQ(d.depthStencil.BackFace.StencilFunc, D3D10_COMPARISON_NEVER);
    EXPECT_EQ(d.depthStencil.BackFace.StencilDepthFailOp, D3D10_STENCIL_OP_INCR);

    auto r = ParseState(
        "RasterizerState r { FillMode = Wireframe; CullMode = Front; FrontCounterClockwise = TRUE; "
        "DepthBias = -3; SlopeScaledDepthBias = 0.5; ScissorEnable = 1; };");
    EXPECT_EQ(r.rasterizer.FillMode, D3D10_FILL_WIREFRAME);
    EXPECT_EQ(r.rasterizer.CullMode, D3D10_CULL_FRONT);
    EXPECT_EQ(r.rasterizer.FrontCounterClockwise, TRUE);
    // The sign must survive parsing, as this field is a signed integer.
    EXPECT_EQ(r.rasterizer.DepthBias, -3);
    EXPECT_FLOAT_EQ(r.rasterizer.SlopeScaledDepthBias, 0.5f);
    // The block writes 1 here and TRUE for FrontCounterClockwise; both spellings must give TRUE.
    EXPECT_EQ(r.rasterizer.ScissorEnable, TRUE);
    EXPECT_EQ(r.rasterizer.DepthClipEnable, TRUE);
}

// Reads the defaults without any parsing, so a failure here points to the tables of defaults and
// one in the test above alone points to the parser.
TEST(StateBlocks, DefaultsAreThePlatformsDefaults) {
    auto b = DefaultBlendDesc();
    EXPECT_EQ(b.SrcBlend, D3D10_BLEND_ONE);
    EXPECT_EQ(b.DestBlend, D3D10_BLEND_ZERO);
    auto d = DefaultDepthStencilDesc();
    EXPECT_EQ(d.DepthEnable, TRUE);
    EXPECT_EQ(d.DepthFunc, D3D10_COMPARISON_LESS);
    auto r = DefaultRasterizerDesc();
    EXPECT_EQ(r.CullMode, D3D10_CULL_BACK);
    EXPECT_EQ(r.FillMode, D3D10_FILL_SOLID);
    auto s = DefaultSamplerDesc();
    EXPECT_EQ(s.Filter, D3D10_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(s.AddressU, D3D10_TEXTURE_ADDRESS_CLAMP);
}

}  // namespace
