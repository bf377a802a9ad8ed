// State objects: descriptions kept, identical ones shared, bad ones refused, and their effect on draws.
#include <gtest/gtest.h>

#include "platform/d3d10/gl_tables.h"
#include "platform/testing.h"
#include "tests/d3d10/drawing.h"
#include "tests/support/reasons.h"

namespace {

using d3d10test::FlatPipeline;
using d3d10test::Rectangle;
using testsupport::DeviceTest;

// The fields are deliberately uneven: blending is on for targets 0 and 3 alone, colour and alpha
// use different operations, and target 2 writes red and blue (0x5) while the others write all
// channels. A value dropped or copied to the wrong target changes the description that comes back.
D3D10_BLEND_DESC AlphaBlend() {
    D3D10_BLEND_DESC d{};
    d.BlendEnable[0] = d.BlendEnable[3] = TRUE;
    d.SrcBlend = D3D10_BLEND_SRC_ALPHA;
    d.DestBlend = D3D10_BLEND_INV_SRC_ALPHA;
    d.BlendOp = D3D10_BLEND_OP_ADD;
    d.SrcBlendAlpha = D3D10_BLEND_ONE;
    d.DestBlendAlpha = D3D10_BLEND_INV_SRC_ALPHA;
    d.BlendOpAlpha = D3D10_BLEND_OP_MAX;
    for (int i = 0; i < 8; ++i) d.RenderTargetWriteMask[i] = UINT8(i == 2 ? 0x5 : 0xF);
    return d;
}

// Filled by position: fill, cull, counter-clockwise front, depth bias 3, bias clamp 0.5,
// slope-scaled bias 1.25, then depth clip, scissor, multisample and antialiased lines. Reordering
// these values would still compile in places while meaning something else.
D3D10_RASTERIZER_DESC Wireframe() {
    return {D3D10_FILL_WIREFRAME, D3D10_CULL_FRONT, TRUE, 3, 0.5f, 1.25f, FALSE, TRUE, FALSE, FALSE};
}

// The read and write masks are complements and the two faces share no operation, so swapped masks
// or faces are detectable. A face lists the fail, depth-fail and pass operations and then the
// comparison, which makes INVERT the back face's pass operation.
D3D10_DEPTH_STENCIL_DESC StencilWrite() {
    D3D10_DEPTH_STENCIL_DESC d{};
    d.DepthEnable = TRUE;
    d.DepthWriteMask = D3D10_DEPTH_WRITE_MASK_ZERO;
    d.DepthFunc = D3D10_COMPARISON_GREATER_EQUAL;
    d.StencilEnable = TRUE;
    d.StencilReadMask = 0x0F;
    d.StencilWriteMask = 0xF0;
    d.FrontFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_INCR, D3D10_STENCIL_OP_REPLACE, D3D10_COMPARISON_ALWAYS};
    d.BackFace = {D3D10_STENCIL_OP_ZERO, D3D10_STENCIL_OP_DECR_SAT, D3D10_STENCIL_OP_INVERT, D3D10_COMPARISON_EQUAL};
    return d;
}

// The three address modes differ, so exchanged axes would show in the comparison. The nonzero
// bias, border colour and maximum level do the same for fields that a zeroed description would
// hide.
D3D10_SAMPLER_DESC PointWrap() {
    D3D10_SAMPLER_DESC d{};
    d.Filter = D3D10_FILTER_MIN_MAG_MIP_POINT;
    d.AddressU = D3D10_TEXTURE_ADDRESS_WRAP;
    d.AddressV = D3D10_TEXTURE_ADDRESS_MIRROR;
    d.AddressW = D3D10_TEXTURE_ADDRESS_BORDER;
    d.MipLODBias = 0.5f;
    d.MaxAnisotropy = 1;
    d.ComparisonFunc = D3D10_COMPARISON_NEVER;
    d.BorderColor[1] = 1;
    d.MinLOD = 0;
    d.MaxLOD = 4;
    return d;
}

template <class Desc>
bool SameBytes(const Desc& a, const Desc& b) {
    // Byte comparison suits the blend, rasterizer and sampler descriptions because their fields
    // leave no padding between them. The depth-stencil description has padding after its two mask
    // bytes, and the test compares that one field by field.
    return std::memcmp(&a, &b, sizeof(Desc)) == 0;
}

TEST_F(DeviceTest, StateObjectsReturnTheirDescriptionAndShareIdenticalOnes) {
    D3D10_BLEND_DESC blend = AlphaBlend();
    ID3D10BlendState *b1 = nullptr, *b2 = nullptr, *b3 = nullptr;
    ASSERT_EQ(device->CreateBlendState(&blend, &b1), S_OK);
    ASSERT_EQ(device->CreateBlendState(&blend, &b2), S_OK);
    // An identical description gives the same object, and each creation adds a reference, so both
    // b1 and b2 have to be released.
    EXPECT_EQ(b1, b2);
    // A difference in the mask of one target is enough to need a separate object, even though
    // blending is off for target 7.
    blend.RenderTargetWriteMask[7] = 0x1;
    ASSERT_EQ(device->CreateBlendState(&blend, &b3), S_OK);
    EXPECT_NE(b1, b3);
    D3D10_BLEND_DESC back;
    b1->GetDesc(&back);
    // Compared with a fresh description because the local one was changed for b3. It also shows
    // that making b3 left the shared object alone.
    EXPECT_TRUE(SameBytes(back, AlphaBlend()));
    b1->Release();
    b2->Release();
    b3->Release();
    // Whatever finds identical states must not hold them alive: once the three references are
    // gone, no blend state remains.
    EXPECT_EQ(platform::LiveObjectCount("ID3D10BlendState"), 0);

    D3D10_RASTERIZER_DESC raster = Wireframe();
    ID3D10RasterizerState* r = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(&raster, &r), S_OK);
    D3D10_RASTERIZER_DESC rasterBack;
    r->GetDesc(&rasterBack);
    EXPECT_TRUE(SameBytes(rasterBack, raster));
    r->Release();

    D3D10_DEPTH_STENCIL_DESC depth = StencilWrite();
    ID3D10DepthStencilState *d1 = nullptr, *d2 = nullptr;
    ASSERT_EQ(device->CreateDepthStencilState(&depth, &d1), S_OK);
    // A second description built from scratch shows that sharing depends on the contents and not
    // on the address that was passed.
    D3D10_DEPTH_STENCIL_DESC copy = StencilWrite();
    ASSERT_EQ(device->CreateDepthStencilState(&copy, &d2), S_OK);
    EXPECT_EQ(d1, d2);
    D3D10_DEPTH_STENCIL_DESC depthBack;
    d1->GetDesc(&depthBack);
    EXPECT_EQ(depthBack.StencilWriteMask, 0xF0);
    EXPECT_EQ(depthBack.BackFace.StencilPassOp, D3D10_STENCIL_OP_INVERT);
    d1->Release();
    d2->Release();

    D3D10_SAMPLER_DESC sampler = PointWrap();
    ID3D10SamplerState* s = nullptr;
    ASSERT_EQ(device->CreateSamplerState(&sampler, &s), S_OK);
    D3D10_SAMPLER_DESC samplerBack;
    s->GetDesc(&samplerBack);
    EXPECT_TRUE(SameBytes(samplerBack, sampler));
    // Besides its description, a sampler state has a GL sampler object behind it, and zero would
    // mean there is none.
    EXPECT_NE(platform::d3d10::GLSampler(s), 0u);
    s->Release();
}

TEST_F(DeviceTest, OutOfRangeStateEnumsAreRefused) {
    using testsupport::Refused;
    // Each helper starts from a valid description, lets the caller spoil one field and returns the
    // result of the creation. Reasons are cleared first, so a text from an earlier case cannot
    // satisfy the next.
    auto blend = [&](auto change) {
        testsupport::ForgetReasons();
        D3D10_BLEND_DESC d = AlphaBlend();
        change(d);
        ID3D10BlendState* s = nullptr;
        HRESULT hr = device->CreateBlendState(&d, &s);
        EXPECT_EQ(s, nullptr);
        return hr;
    };
    EXPECT_TRUE(Refused(blend([](auto& d) { d.SrcBlend = D3D10_BLEND(0); }), E_INVALIDARG,
                        "CreateBlendState: SrcBlend 0 is not a blend factor"));
    // The blend factors run from 1 to 11 and from 14 to 19, so 12 falls in the gap and a plain
    // check of the lowest and highest value would let it through.
    EXPECT_TRUE(Refused(blend([](auto& d) { d.DestBlend = D3D10_BLEND(12); }), E_INVALIDARG,
                        "CreateBlendState: DestBlend 12 is not a blend factor"));
    // SRC_COLOR is a valid factor for colour. It is refused here because of the field it is in, so
    // the alpha factors need a stricter check than the colour ones.
    EXPECT_TRUE(Refused(blend([](auto& d) { d.SrcBlendAlpha = D3D10_BLEND_SRC_COLOR; }), E_INVALIDARG,
                        "SrcBlendAlpha 3 is a colour factor, which the alpha blend cannot take"));
    EXPECT_TRUE(Refused(blend([](auto& d) { d.BlendOp = D3D10_BLEND_OP(6); }), E_INVALIDARG,
                        "CreateBlendState: BlendOp 6 is not a blend operation"));
    // The four channels use bits 0 to 3, so 0x10 is the first bit outside them. Target 5 has
    // blending off, and its mask is checked all the same.
    EXPECT_TRUE(Refused(blend([](auto& d) { d.RenderTargetWriteMask[5] = 0x10; }), E_INVALIDARG,
                        "RenderTargetWriteMask[5] 0x10 has bits other than RED, GREEN, BLUE, ALPHA"));

    auto raster = [&](auto change) {
        testsupport::ForgetReasons();
        D3D10_RASTERIZER_DESC d = Wireframe();
        change(d);
        ID3D10RasterizerState* s = nullptr;
        return device->CreateRasterizerState(&d, &s);
    };
    EXPECT_TRUE(Refused(raster([](auto& d) { d.FillMode = D3D10_FILL_MODE(1); }), E_INVALIDARG,
                        "CreateRasterizerState: FillMode 1 is not WIREFRAME or SOLID"));
    // The cull modes start at 1, so a field left at zero is an error and does not mean no culling.
    EXPECT_TRUE(Refused(raster([](auto& d) { d.CullMode = D3D10_CULL_MODE(0); }), E_INVALIDARG,
                        "CreateRasterizerState: CullMode 0 is not NONE, FRONT or BACK"));
    D3D10_RASTERIZER_DESC good = Wireframe();
    EXPECT_EQ(device->CreateRasterizerState(&good, nullptr), S_FALSE);  // validation only

    auto depth = [&](auto change) {
        testsupport::ForgetReasons();
        D3D10_DEPTH_STENCIL_DESC d = StencilWrite();
        change(d);
        ID3D10DepthStencilState* s = nullptr;
        return device->CreateDepthStencilState(&d, &s);
    };
    EXPECT_TRUE(Refused(depth([](auto& d) { d.DepthFunc = D3D10_COMPARISON_FUNC(0); }), E_INVALIDARG,
                        "CreateDepthStencilState: DepthFunc 0 is not a comparison"));
    EXPECT_TRUE(Refused(depth([](auto& d) { d.DepthWriteMask = D3D10_DEPTH_WRITE_MASK(2); }), E_INVALIDARG,
                        "CreateDepthStencilState: DepthWriteMask 2 is not ZERO or ALL"));
    // The stencil operations are 1 to 8, so 9 is the first value past the end. Spoiling the back
    // face shows that it is checked as well as the front.
    EXPECT_TRUE(Refused(depth([](auto& d) { d.BackFace.StencilFailOp = D3D10_STENCIL_OP(9); }), E_INVALIDARG,
                        "BackFace.StencilFailOp 9 is not a stencil operation"));

    auto sampler = [&](auto change) {
        testsupport::ForgetReasons();
        D3D10_SAMPLER_DESC d = PointWrap();
        change(d);
        ID3D10SamplerState* s = nullptr;
        return device->CreateSamplerState(&d, &s);
    };
    // In a filter value the linear bits for mip, mag and min are 0x1, 0x4 and 0x10, so 0x2 on its
    // own belongs to no filter.
    EXPECT_TRUE(Refused(sampler([](auto& d) { d.Filter = D3D10_FILTER(0x2); }), E_INVALIDARG,
                        "CreateSamplerState: Filter 0x2 is not a filter"));
    EXPECT_TRUE(Refused(sampler([](auto& d) { d.AddressV = D3D10_TEXTURE_ADDRESS_MODE(0); }), E_INVALIDARG,
                        "CreateSamplerState: AddressV 0 is not an address mode"));
    // One past the upper limit. Zero is accepted, and the filter here is not anisotropic, so the
    // range is checked whether or not the value would be used.
    EXPECT_TRUE(Refused(sampler([](auto& d) { d.MaxAnisotropy = 17; }), E_INVALIDARG,
                        "CreateSamplerState: MaxAnisotropy 17 is not 0 to 16"));
    EXPECT_TRUE(Refused(sampler([](auto& d) { d.ComparisonFunc = D3D10_COMPARISON_FUNC(9); }), E_INVALIDARG,
                        "CreateSamplerState: ComparisonFunc 9 is not a comparison"));
    // The range is not symmetric: -16 is allowed, but the top stops just below 16.
    EXPECT_TRUE(Refused(sampler([](auto& d) { d.MipLODBias = 16.5f; }), E_INVALIDARG,
                        "CreateSamplerState: MipLODBias 16.5 is outside -16 to 15.99"));

    // Both pointers are null, and the missing description decides. A null output with a good
    // description would mean validation only, as with the rasterizer above.
    EXPECT_TRUE(Refused(device->CreateBlendState(nullptr, nullptr), E_INVALIDARG, "CreateBlendState: pDesc is null"));
    // The refused descriptions must not leave half-made objects behind.
    EXPECT_EQ(platform::LiveObjectCount("ID3D10BlendState") + platform::LiveObjectCount("ID3D10SamplerState"), 0);
}

TEST_F(DeviceTest, TranslationTablesNameGLsCounterparts) {
    using namespace platform::d3d10;
    // Pairs a translated value with the GL constant it must equal. The stencil names cross over:
    // the plain D3D10 INCR and DECR wrap around and so map to the _WRAP constants, while the _SAT
    // forms map to GL_INCR and GL_DECR. Values in the gaps of the D3D10 enums, such as blend
    // factor 13 or topology 6, must give kInvalidEnum and not a neighbour's constant.
    struct Row {
        GLenum actual, expected;
    } rows[] = {
        {BlendFactor(D3D10_BLEND_ZERO), GL_ZERO},
        {BlendFactor(D3D10_BLEND_SRC_ALPHA_SAT), GL_SRC_ALPHA_SATURATE},
        {BlendFactor(D3D10_BLEND_INV_BLEND_FACTOR), GL_ONE_MINUS_CONSTANT_COLOR},
        {BlendFactor(D3D10_BLEND_INV_SRC1_ALPHA), GL_ONE_MINUS_SRC1_ALPHA},
        {BlendFactor(D3D10_BLEND(13)), kInvalidEnum},
        {BlendEquation(D3D10_BLEND_OP_REV_SUBTRACT), GL_FUNC_REVERSE_SUBTRACT},
        {ComparisonFunc(D3D10_COMPARISON_NEVER), GL_NEVER},
        {ComparisonFunc(D3D10_COMPARISON_LESS), GL_LESS},
        {ComparisonFunc(D3D10_COMPARISON_EQUAL), GL_EQUAL},
        {ComparisonFunc(D3D10_COMPARISON_LESS_EQUAL), GL_LEQUAL},
        {ComparisonFunc(D3D10_COMPARISON_GREATER), GL_GREATER},
        {ComparisonFunc(D3D10_COMPARISON_NOT_EQUAL), GL_NOTEQUAL},
        {ComparisonFunc(D3D10_COMPARISON_GREATER_EQUAL), GL_GEQUAL},
        {ComparisonFunc(D3D10_COMPARISON_ALWAYS), GL_ALWAYS},
        {StencilOp(D3D10_STENCIL_OP_INCR_SAT), GL_INCR},
        {StencilOp(D3D10_STENCIL_OP_INCR), GL_INCR_WRAP},
        {StencilOp(D3D10_STENCIL_OP_DECR), GL_DECR_WRAP},
        {StencilOp(D3D10_STENCIL_OP_ZERO), GL_ZERO},
        {StencilOp(D3D10_STENCIL_OP_KEEP), GL_KEEP},
        {StencilOp(D3D10_STENCIL_OP_REPLACE), GL_REPLACE},
        {StencilOp(D3D10_STENCIL_OP_DECR_SAT), GL_DECR},
        {StencilOp(D3D10_STENCIL_OP_INVERT), GL_INVERT},
        {AddressMode(D3D10_TEXTURE_ADDRESS_WRAP), GL_REPEAT},
        {AddressMode(D3D10_TEXTURE_ADDRESS_MIRROR), GL_MIRRORED_REPEAT},
        {AddressMode(D3D10_TEXTURE_ADDRESS_BORDER), GL_CLAMP_TO_BORDER},
        {BlendEquation(D3D10_BLEND_OP_ADD), GL_FUNC_ADD},
        {BlendEquation(D3D10_BLEND_OP_SUBTRACT), GL_FUNC_SUBTRACT},
        {BlendEquation(D3D10_BLEND_OP_MIN), GL_MIN},
        {BlendEquation(D3D10_BLEND_OP_MAX), GL_MAX},
        {FillMode(D3D10_FILL_SOLID), GL_FILL},
        {AddressMode(D3D10_TEXTURE_ADDRESS_CLAMP), GL_CLAMP_TO_EDGE},
        {AddressMode(D3D10_TEXTURE_ADDRESS_MIRROR_ONCE), GL_MIRROR_CLAMP_TO_EDGE},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_POINTLIST), GL_POINTS},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_LINELIST), GL_LINES},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP), GL_LINE_STRIP},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST), GL_TRIANGLES},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP), GL_TRIANGLE_STRIP},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_LINELIST_ADJ), GL_LINES_ADJACENCY},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ), GL_LINE_STRIP_ADJACENCY},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ), GL_TRIANGLES_ADJACENCY},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ), GL_TRIANGLE_STRIP_ADJACENCY},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED), kInvalidEnum},
        {Topology(D3D10_PRIMITIVE_TOPOLOGY(6)), kInvalidEnum},
        {FillMode(D3D10_FILL_WIREFRAME), GL_LINE},
    };
    // The message gives the zero-based position in the table, so "row 4" is the blend factor 13
    // entry.
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].actual, rows[i].expected) << "row " << i;
}

TEST_F(DeviceTest, BoundStatesAreReturnedByTheGettersWithAReference) {
    D3D10_BLEND_DESC blend = AlphaBlend();
    ID3D10BlendState* state = nullptr;
    ASSERT_EQ(device->CreateBlendState(&blend, &state), S_OK);
    const float factor[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The factors are four different numbers and the mask is not the default, so the getter cannot
    // pass by returning initial values.
    device->OMSetBlendState(state, factor, 0xF0F0F0F0);
    state->Release();  // the binding keeps it alive
    ID3D10BlendState* bound = nullptr;
    float boundFactor[4] = {};
    UINT mask = 0;
    device->OMGetBlendState(&bound, boundFactor, &mask);
    ASSERT_NE(bound, nullptr);
    // An exact comparison is right here because the factor is stored and returned without any
    // arithmetic.
    EXPECT_EQ(boundFactor[2], 0.3f);
    EXPECT_EQ(mask, 0xF0F0F0F0u);
    D3D10_BLEND_DESC back;
    bound->GetDesc(&back);
    EXPECT_EQ(back.BlendOpAlpha, D3D10_BLEND_OP_MAX);
    // Gives back the reference the getter added. The device's binding is then the last thing
    // holding the state, until ClearState drops it.
    bound->Release();
    device->ClearState();
    // The pointer still holds the address from the first query, so the null checked next shows
    // that the getter writes its output even when nothing is bound.
    device->OMGetBlendState(&bound, boundFactor, &mask);
    EXPECT_EQ(bound, nullptr);
    // ClearState returns the blend factor to its default of 1 in each channel, not to 0.
    EXPECT_EQ(boundFactor[0], 1.0f);
    EXPECT_EQ(platform::LiveObjectCount("ID3D10BlendState"), 0);
}

TEST_F(DeviceTest, StencilStateGatesDrawsByReference) {
    D3D10_TEXTURE2D_DESC desc{
        16, 16, 1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
    ID3D10Texture2D* texture = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
    ID3D10DepthStencilView* view = nullptr;
    ASSERT_EQ(device->CreateDepthStencilView(texture, nullptr, &view), S_OK);
    // The view keeps the texture alive, so just the view has to be released at the end.
    texture->Release();
    auto target = MakeTarget(16, 16);
    Bind(target, view);
    const float black[4] = {0, 0, 0, 1};
    device->ClearRenderTargetView(target.view.get(), black);
    // Every stencil value becomes 5, the number that the two reference values below are tested
    // against.
    device->ClearDepthStencilView(view, D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL, 1.0f, 5);

    D3D10_DEPTH_STENCIL_DESC d{};
    // With the depth test off, the stencil comparison alone decides whether a pixel is drawn.
    d.DepthEnable = FALSE;
    d.DepthWriteMask = D3D10_DEPTH_WRITE_MASK_ALL;
    d.DepthFunc = D3D10_COMPARISON_LESS;
    d.StencilEnable = TRUE;
    // Full masks compare all eight bits. A mask without the lowest bit would make 4 and 5 look
    // equal, and the first draw would pass.
    d.StencilReadMask = d.StencilWriteMask = 0xFF;
    // KEEP in all three places leaves the stored 5 untouched, so the first draw cannot affect the
    // second. Both faces are set alike, so the rectangle's winding does not matter.
    d.FrontFace =
        d.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_EQUAL};
    ID3D10DepthStencilState* state = nullptr;
    ASSERT_EQ(device->CreateDepthStencilState(&d, &state), S_OK);
    FlatPipeline pipeline(device);
    pipeline.Color(1, 0, 0, 1);
    // The reference 4 is not equal to the stored 5, so the draw is rejected and the pixel keeps
    // the black of the clear.
    device->OMSetDepthStencilState(state, 4);
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    EXPECT_EQ(testsupport::Read(target.texture.get()).At(8, 8)[0], 0);
    // The same state object with the reference 5 now passes and the pixel turns red. The reference
    // belongs to the binding and not to the state, so setting it again is enough.
    device->OMSetDepthStencilState(state, 5);
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    EXPECT_EQ(testsupport::Read(target.texture.get()).At(8, 8)[0], 255);
    state->Release();
    view->Release();
}

}  // namespace
