// Drawing through the device: orientation, viewports, culling, blending, depth, scissor and instancing.
#include <gtest/gtest.h>

#include <string>

#include "tests/d3d10/drawing.h"
#include "tests/support/names.h"

namespace {

using d3d10test::FlatPipeline;
using d3d10test::Rectangle;
using testsupport::DeviceTest;
using testsupport::Image;

// Passes when red, green and blue are each within `tolerance` of the expected 0..255 value; alpha
// is not compared. The expected values are cast to int before subtracting, because an unsigned
// difference would wrap instead of going negative. The default tolerance of 2 absorbs rounding
// when a colour is stored in 8 bits.
bool IsColor(const Image& image, unsigned x, unsigned y, unsigned r, unsigned g, unsigned b, int tolerance = 2) {
    const auto* p = image.At(x, y);
    return std::abs(p[0] - int(r)) <= tolerance && std::abs(p[1] - int(g)) <= tolerance &&
           std::abs(p[2] - int(b)) <= tolerance;
}

const float kBlack[4] = {0, 0, 0, 1};

TEST_F(DeviceTest, ClipSpaceTopIsTheFirstRowReadBack) {
    auto target = MakeTarget(64, 64);
    Bind(target);
    device->ClearRenderTargetView(target.view.get(), kBlack);
    FlatPipeline pipeline(device);
    pipeline.Color(1, 0, 0, 1);
    // Clip-space y from 0 to 1 maps to rows 0..31 of the 64-row target. The checks on rows 31 and
    // 32 sit on either side of that edge, so both a flipped image and an edge one row off would
    // show.
    pipeline.Draw(Rectangle(-1, 0, 1, 1));  // the upper half of clip space, y up
    Image image = testsupport::Read(target.texture.get());
    EXPECT_TRUE(IsColor(image, 10, 0, 255, 0, 0));
    EXPECT_TRUE(IsColor(image, 10, 31, 255, 0, 0));
    EXPECT_TRUE(IsColor(image, 10, 32, 0, 0, 0));
    EXPECT_TRUE(IsColor(image, 10, 63, 0, 0, 0));
}

struct ViewportCase {
    D3D10_VIEWPORT viewport;
};

class ViewportTest : public DeviceTest, public testing::WithParamInterface<ViewportCase> {};

TEST_P(ViewportTest, FullScreenDrawFillsExactlyTheViewport) {
    const D3D10_VIEWPORT& v = GetParam().viewport;
    auto target = MakeTarget(64, 48);
    Bind(target);
    // Set after Bind so that the viewport of this case is the one in force for the draw.
    device->RSSetViewports(1, &v);
    device->ClearRenderTargetView(target.view.get(), kBlack);
    FlatPipeline pipeline(device);
    pipeline.Color(0, 1, 0, 1);
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    Image image = testsupport::Read(target.texture.get());
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            // The viewport is half-open: {8, 4, 16, 8} covers columns 8..23 and rows 4..11. The
            // right and bottom sums mix a signed origin with an unsigned size, so they are
            // unsigned; a viewport ending left of or above the target would wrap to a huge bound
            // here.
            bool inside =
                int(x) >= v.TopLeftX && x < v.TopLeftX + v.Width && int(y) >= v.TopLeftY && y < v.TopLeftY + v.Height;
            // Comparing with `inside` checks both directions: pixels within the viewport must be
            // green and pixels outside must not be. ASSERT stops at the first mismatch instead of
            // reporting up to 3072 pixels.
            ASSERT_EQ(IsColor(image, x, y, 0, 255, 0), inside) << "pixel " << x << "," << y;
        }
}

// The placements are an interior box, the left half, a box ending exactly at the bottom-right
// corner (40+24=64, 30+18=48) and the bottom strip. Apart from the full-height left half, they are
// vertically off centre, so measuring y from the bottom would fail: {8, 4, 16, 8} would land on
// rows 36..43 instead of 4..11.
INSTANTIATE_TEST_SUITE_P(Placements, ViewportTest,
                         testing::Values(ViewportCase{{8, 4, 16, 8, 0, 1}}, ViewportCase{{0, 0, 32, 48, 0, 1}},
                                         ViewportCase{{40, 30, 24, 18, 0, 1}}, ViewportCase{{0, 40, 64, 8, 0, 1}}),
                         [](const testing::TestParamInfo<ViewportCase>& info) {
                             const D3D10_VIEWPORT& v = info.param.viewport;
                             // Builds names such as At_8_4_Size_16x8. Googletest needs unique
                             // names made of letters, digits and underscores, so a negative
                             // origin, with its minus sign, would not fit this scheme.
                             return "At_" + std::to_string(v.TopLeftX) + "_" + std::to_string(v.TopLeftY) + "_Size_" +
                                    std::to_string(v.Width) + "x" + std::to_string(v.Height);
                         });

TEST_F(DeviceTest, SecondViewportOfTheArrayIsPlacedToo) {
    auto target = MakeTarget(32, 32);
    Bind(target);
    D3D10_VIEWPORT viewports[2] = {{0, 0, 32, 32, 0, 1}, {16, 16, 16, 16, 0, 1}};
    device->RSSetViewports(2, viewports);
    // With a null array, RSGetViewports reports how many viewports are bound. The second call then
    // takes `count` as the capacity of `back`, so the 2 from the first call has to be left in
    // place.
    UINT count = 0;
    device->RSGetViewports(&count, nullptr);
    EXPECT_EQ(count, 2u);
    // Zeroed so that an entry the call fails to write cannot match the expected 16s by chance.
    D3D10_VIEWPORT back[2] = {};
    device->RSGetViewports(&count, back);
    EXPECT_EQ(back[1].TopLeftX, 16);
    EXPECT_EQ(back[1].Height, 16u);
}

TEST_F(DeviceTest, ClockwiseTrianglesAreDrawnAndCounterClockwiseCulledByDefault) {
    auto target = MakeTarget(32, 32);
    Bind(target);
    device->ClearRenderTargetView(target.view.get(), kBlack);
    FlatPipeline pipeline(device);
    pipeline.Color(1, 1, 1, 1);
    // Left: clockwise on screen (bottom-left, top-left, bottom-right). Right: the same reversed.
    pipeline.Draw({-1, -1, -1, 1, 0, -1});
    // Runs bottom-left, top-right, top-left, which is counter-clockwise on screen. Starting at x =
    // 0.05 keeps it clear of the left triangle, so each sampled pixel can be covered by just one
    // of the two.
    pipeline.Draw({0.05f, -1, 1, 1, 0.05f, 1});
    Image image = testsupport::Read(target.texture.get());
    EXPECT_TRUE(IsColor(image, 2, 28, 255, 255, 255));
    EXPECT_TRUE(IsColor(image, 20, 4, 0, 0, 0));

    // With FrontCounterClockwise the roles swap.
    D3D10_RASTERIZER_DESC desc{D3D10_FILL_SOLID, D3D10_CULL_BACK, TRUE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    ID3D10RasterizerState* state = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(&desc, &state), S_OK);
    device->RSSetState(state);
    // Wipes the white left triangle of the first pass; without this, pixel (2, 28) would stay
    // white even when the triangle is culled.
    device->ClearRenderTargetView(target.view.get(), kBlack);
    pipeline.Draw({-1, -1, -1, 1, 0, -1});
    pipeline.Draw({0.05f, -1, 1, 1, 0.05f, 1});
    image = testsupport::Read(target.texture.get());
    EXPECT_TRUE(IsColor(image, 2, 28, 0, 0, 0));
    EXPECT_TRUE(IsColor(image, 20, 4, 255, 255, 255));

    // A null state restores the default.
    device->RSSetState(nullptr);
    // The right triangle was visible in the previous pass, so the target must be black again
    // before its absence can prove that default culling is back.
    device->ClearRenderTargetView(target.view.get(), kBlack);
    pipeline.Draw({0.05f, -1, 1, 1, 0.05f, 1});
    EXPECT_TRUE(IsColor(testsupport::Read(target.texture.get()), 20, 4, 0, 0, 0));
    state->Release();
}

// One blend equation with its expected result. `factor` affects the result just where a blend
// factor refers to it, and `writeMask` selects the channels that may change. `name` labels
// failures and also goes through CaseName to form the test name, since it may contain spaces.
struct BlendCase {
    const char* name;
    D3D10_BLEND src, dest;
    D3D10_BLEND_OP op;
    UINT8 writeMask;
    float factor[4];
    unsigned expected[3];  // target cleared to (0, 0.5, 1), drawn with (1, 0.25, 0, 0.5)
};

class BlendTest : public DeviceTest, public testing::WithParamInterface<BlendCase> {};

// Clears to a known colour, draws one full-target rectangle with the blend state and samples a
// middle pixel. For "alpha", green is 0.25*0.5 + 0.5*(1-0.5) = 0.375, stored as 96, while red and
// blue both come to 0.5, stored as 128.
TEST_P(BlendTest, CombinesSourceAndTarget) {
    const BlendCase& c = GetParam();
    auto target = MakeTarget(8, 8);
    Bind(target);
    const float clear[4] = {0, 0.5f, 1, 1};
    device->ClearRenderTargetView(target.view.get(), clear);
    D3D10_BLEND_DESC desc{};
    desc.BlendEnable[0] = TRUE;
    desc.SrcBlend = c.src;
    desc.DestBlend = c.dest;
    desc.BlendOp = c.op;
    // Alpha simply takes the source value and is not checked. The three alpha fields still have to
    // be filled in, because the D3D10 blend and blend-op enums start at 1 and the zeroes of the
    // empty desc are not valid values.
    desc.SrcBlendAlpha = D3D10_BLEND_ONE;
    desc.DestBlendAlpha = D3D10_BLEND_ZERO;
    desc.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    desc.RenderTargetWriteMask[0] = c.writeMask;
    ID3D10BlendState* state = nullptr;
    ASSERT_EQ(device->CreateBlendState(&desc, &state), S_OK);
    // The sample mask has every bit set; a cleared bit would suppress writes to that sample
    // whatever the blend state says.
    device->OMSetBlendState(state, c.factor, 0xFFFFFFFF);
    FlatPipeline pipeline(device);
    pipeline.Color(1, 0.25f, 0, 0.5f);
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    Image image = testsupport::Read(target.texture.get());
    EXPECT_TRUE(IsColor(image, 4, 4, c.expected[0], c.expected[1], c.expected[2]))
        << c.name << ": got " << int(image.At(4, 4)[0]) << "," << int(image.At(4, 4)[1]) << ","
        << int(image.At(4, 4)[2]);
    state->Release();
}

// The expected values include clamping and masking. "reverse subtract" computes target minus
// source: red 0-1 clamps to 0, green 0.5-0.25 gives 64, blue 1-0 gives 255. "red only" replaces
// red with 255 and keeps the cleared green and blue, 128 and 255.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    testing::Values(
        BlendCase{"alpha",
                  D3D10_BLEND_SRC_ALPHA,
                  D3D10_BLEND_INV_SRC_ALPHA,
                  D3D10_BLEND_OP_ADD,
                  0xF,
                  {1, 1, 1, 1},
                  {128, 96, 128}},
        BlendCase{"additive", D3D10_BLEND_ONE, D3D10_BLEND_ONE, D3D10_BLEND_OP_ADD, 0xF, {1, 1, 1, 1}, {255, 191, 255}},
        BlendCase{"reverse subtract",
                  D3D10_BLEND_ONE,
                  D3D10_BLEND_ONE,
                  D3D10_BLEND_OP_REV_SUBTRACT,
                  0xF,
                  {1, 1, 1, 1},
                  {0, 64, 255}},
        BlendCase{"blend factor",
                  D3D10_BLEND_BLEND_FACTOR,
                  D3D10_BLEND_ZERO,
                  D3D10_BLEND_OP_ADD,
                  0xF,
                  {0.5f, 1, 1, 1},
                  {128, 64, 0}},
        BlendCase{"red only",
                  D3D10_BLEND_ONE,
                  D3D10_BLEND_ZERO,
                  D3D10_BLEND_OP_ADD,
                  D3D10_COLOR_WRITE_ENABLE_RED,
                  {1, 1, 1, 1},
                  {255, 128, 255}},
        BlendCase{"max", D3D10_BLEND_ONE, D3D10_BLEND_ONE, D3D10_BLEND_OP_MAX, 0xF, {1, 1, 1, 1}, {255, 128, 255}}),
    [](const testing::TestParamInfo<BlendCase>& info) { return testsupport::CaseName(info.param.name); });

// Every blend factor as the source factor (destination ZERO), against its formula: source (0.8, 0.4,
// 0.2, 0.6), second source (0.3, 0.7, 0.9, 0.25), target (0.1, 0.5, 1.0, 0.4), blend factor (0.25, 0.5,
// 0.75, 1). The colours differ in every channel, so two rows that traded places show.
TEST_F(DeviceTest, EveryBlendFactorScalesTheSourceByItsFormula) {
    // Both outputs share location 0 and differ in index: index 0 is the colour being blended and
    // index 1 feeds the SRC1 factors. Each comes from its own uniform, so the test can set them
    // independently.
    const char* dualSource = R"(#version 450
layout(location = 0) uniform vec4 color;
layout(location = 1) uniform vec4 second;
layout(location = 0, index = 0) out vec4 result;
layout(location = 0, index = 1) out vec4 result1;
void main() { result = color; result1 = second; })";
    const float s[4] = {0.8f, 0.4f, 0.2f, 0.6f}, s1[4] = {0.3f, 0.7f, 0.9f, 0.25f};
    const float d[4] = {0.1f, 0.5f, 1.0f, 0.4f}, f[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Pairs a factor with the multiplier it should yield for red, green and blue. Alpha is left
    // out because the loop compares three channels.
    struct Row {
        D3D10_BLEND factor;
        float rgb[3];
    };
    const Row rows[] = {
        {D3D10_BLEND_ZERO, {0, 0, 0}},
        {D3D10_BLEND_ONE, {1, 1, 1}},
        {D3D10_BLEND_SRC_COLOR, {s[0], s[1], s[2]}},
        {D3D10_BLEND_INV_SRC_COLOR, {1 - s[0], 1 - s[1], 1 - s[2]}},
        {D3D10_BLEND_SRC_ALPHA, {s[3], s[3], s[3]}},
        {D3D10_BLEND_INV_SRC_ALPHA, {1 - s[3], 1 - s[3], 1 - s[3]}},
        {D3D10_BLEND_DEST_ALPHA, {d[3], d[3], d[3]}},
        {D3D10_BLEND_INV_DEST_ALPHA, {1 - d[3], 1 - d[3], 1 - d[3]}},
        {D3D10_BLEND_DEST_COLOR, {d[0], d[1], d[2]}},
        {D3D10_BLEND_INV_DEST_COLOR, {1 - d[0], 1 - d[1], 1 - d[2]}},
        {D3D10_BLEND_SRC_ALPHA_SAT, {0.6f, 0.6f, 0.6f}},  // min(source alpha, 1 - target alpha)
        {D3D10_BLEND_BLEND_FACTOR, {f[0], f[1], f[2]}},
        {D3D10_BLEND_INV_BLEND_FACTOR, {1 - f[0], 1 - f[1], 1 - f[2]}},
        {D3D10_BLEND_SRC1_COLOR, {s1[0], s1[1], s1[2]}},
        {D3D10_BLEND_INV_SRC1_COLOR, {1 - s1[0], 1 - s1[1], 1 - s1[2]}},
        {D3D10_BLEND_SRC1_ALPHA, {s1[3], s1[3], s1[3]}},
        {D3D10_BLEND_INV_SRC1_ALPHA, {1 - s1[3], 1 - s1[3], 1 - s1[3]}},
    };
    auto target = MakeTarget(8, 8);
    Bind(target);
    FlatPipeline pipeline(device, dualSource);
    pipeline.Color(s[0], s[1], s[2], s[3]);
    // The trailing 1 is the uniform location, which addresses `second` in the shader; the call
    // above uses the default location 0 for `color`.
    pipeline.Color(s1[0], s1[1], s1[2], s1[3], 1);
    for (const Row& row : rows) {
        // Repeated for each row because the previous draw overwrote the target, alpha included,
        // and the DEST factors read it.
        device->ClearRenderTargetView(target.view.get(), d);
        D3D10_BLEND_DESC desc{};
        desc.BlendEnable[0] = TRUE;
        desc.SrcBlend = row.factor;
        // A ZERO destination removes the target from the sum, leaving source times factor, so a
        // wrong factor shows directly.
        desc.DestBlend = D3D10_BLEND_ZERO;
        desc.BlendOp = desc.BlendOpAlpha = D3D10_BLEND_OP_ADD;
        desc.SrcBlendAlpha = D3D10_BLEND_ONE;
        desc.DestBlendAlpha = D3D10_BLEND_ZERO;
        desc.RenderTargetWriteMask[0] = D3D10_COLOR_WRITE_ENABLE_ALL;
        ID3D10BlendState* state = nullptr;
        ASSERT_EQ(device->CreateBlendState(&desc, &state), S_OK) << "factor " << row.factor;
        device->OMSetBlendState(state, f, 0xFFFFFFFF);
        pipeline.Draw(Rectangle(-1, -1, 1, 1));
        Image image = testsupport::Read(target.texture.get());
        // For D3D10_BLEND_SRC1_COLOR the expected channels are 255*0.8*0.3 = 61.2, 255*0.4*0.7 =
        // 71.4 and 255*0.2*0.9 = 45.9. The tolerance of 2 covers rounding of the result and of the
        // target colour, which is itself stored in 8 bits: 0.1 cannot be held exactly.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(image.At(4, 4)[c]), 255.0f * s[c] * row.rgb[c], 2.0f)
                << "factor " << row.factor << ", channel " << c;
        // Returns to default blending before the release, so the state object is no longer bound
        // when its reference is dropped.
        device->OMSetBlendState(nullptr, f, 0xFFFFFFFF);
        state->Release();
    }
}

TEST_F(DeviceTest, DepthTestKeepsTheNearerSurface) {
    auto target = MakeTarget(16, 16);
    auto depth = MakeDepth(16, 16);
    Bind(target, depth.get());
    device->ClearRenderTargetView(target.view.get(), kBlack);
    device->ClearDepthStencilView(depth.get(), D3D10_CLEAR_DEPTH, 0.25f, 0);
    FlatPipeline pipeline(device);
    pipeline.Color(1, 0, 0, 1);
    pipeline.Draw(Rectangle(-1, -1, 1, 1));  // at depth 0.5: behind the cleared 0.25
    EXPECT_TRUE(IsColor(testsupport::Read(target.texture.get()), 8, 8, 0, 0, 0));
    // Resets depth alone. The colour is still black from the rejected draw, so red afterwards must
    // come from the next one.
    device->ClearDepthStencilView(depth.get(), D3D10_CLEAR_DEPTH, 1.0f, 0);
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    EXPECT_TRUE(IsColor(testsupport::Read(target.texture.get()), 8, 8, 255, 0, 0));
}

TEST_F(DeviceTest, ScissorLimitsDrawsButNotClears) {
    auto target = MakeTarget(32, 32);
    Bind(target);
    D3D10_RASTERIZER_DESC desc{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, TRUE, FALSE, FALSE};
    ID3D10RasterizerState* state = nullptr;
    ASSERT_EQ(device->CreateRasterizerState(&desc, &state), S_OK);
    device->RSSetState(state);
    // Left, top, right, bottom, with right and bottom exclusive: columns 4..11 and rows 8..15 are
    // drawable. The checks below take the first and last pixel inside, then the first column and
    // row outside.
    D3D10_RECT rect{4, 8, 12, 16};
    device->RSSetScissorRects(1, &rect);
    FlatPipeline pipeline(device);
    pipeline.Color(0, 0, 1, 1);
    // Drawing once before the clear puts the scissor to use, so the clear runs straight after a
    // scissored draw. White at (0, 0) then shows that it reached beyond the rectangle.
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    const float white[4] = {1, 1, 1, 1};
    device->ClearRenderTargetView(target.view.get(), white);  // ignores the scissor
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    Image image = testsupport::Read(target.texture.get());
    EXPECT_TRUE(IsColor(image, 4, 8, 0, 0, 255));
    EXPECT_TRUE(IsColor(image, 11, 15, 0, 0, 255));
    EXPECT_TRUE(IsColor(image, 12, 8, 255, 255, 255));
    EXPECT_TRUE(IsColor(image, 4, 16, 255, 255, 255));
    EXPECT_TRUE(IsColor(image, 0, 0, 255, 255, 255));
    state->Release();
}

TEST_F(DeviceTest, EightTargetsAreFilledInOneDraw) {
    static const char* kFragment = R"(#version 450
layout(location = 0) out vec4 o0; layout(location = 1) out vec4 o1; layout(location = 2) out vec4 o2;
layout(location = 3) out vec4 o3; layout(location = 4) out vec4 o4; layout(location = 5) out vec4 o5;
layout(location = 6) out vec4 o6; layout(location = 7) out vec4 o7;
void main() {
    o0 = vec4(0.0 / 7.0, 0, 1, 1); o1 = vec4(1.0 / 7.0, 0, 1, 1); o2 = vec4(2.0 / 7.0, 0, 1, 1);
    o3 = vec4(3.0 / 7.0, 0, 1, 1); o4 = vec4(4.0 / 7.0, 0, 1, 1); o5 = vec4(5.0 / 7.0, 0, 1, 1);
    o6 = vec4(6.0 / 7.0, 0, 1, 1); o7 = vec4(7.0 / 7.0, 0, 1, 1);
})";
    // Owns the targets for the whole test, since `views` holds raw pointers. These point to the
    // view objects rather than into the vector, so they survive its growth.
    std::vector<testsupport::Target> targets;
    ID3D10RenderTargetView* views[8];
    for (int i = 0; i < 8; ++i) {
        targets.push_back(MakeTarget(16, 16));
        views[i] = targets.back().view.get();
        device->ClearRenderTargetView(views[i], kBlack);
    }
    auto depth = MakeDepth(16, 16);
    device->ClearDepthStencilView(depth.get(), D3D10_CLEAR_DEPTH, 1, 0);
    // Binds the eight views directly instead of through Bind, so the test sets its own viewport
    // below. Depth is cleared to 1 beforehand so that the rectangle at z 0.5 passes the depth
    // test.
    device->OMSetRenderTargets(8, views, depth.get());
    D3D10_VIEWPORT viewport{0, 0, 16, 16, 0, 1};
    device->RSSetViewports(1, &viewport);
    unsigned program = testsupport::CompileProgram(d3d10test::kFlatVertex, kFragment);
    FlatPipeline pipeline(device);
    // Must follow the FlatPipeline constructor, which binds its own program. The pipeline's input
    // layout and topology stay in use, and its Draw does not rebind a program, so this one remains
    // active.
    platform::d3d10::SetProgram(device, program);
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    for (int i = 0; i < 8; ++i) {
        Image image = testsupport::Read(targets[i].texture.get());
        // Target i holds red i/7, rounded to 8 bits: target 1 expects 36 and target 3 expects 109.
        // Distinct reds reveal outputs routed to the wrong target.
        EXPECT_TRUE(IsColor(image, 8, 8, unsigned(i * 255 / 7.0 + 0.5), 0, 255)) << "target " << i;
    }
    // Resets the device state before the program is deleted. The FlatPipeline destructor runs
    // later, at the end of the scope, and deletes its own separate program.
    device->ClearState();
    testsupport::DeleteProgram(program);
}

TEST_F(DeviceTest, GeometryShaderLayerReachesEverySliceOfALayeredTarget) {
    // Emits each input triangle once per layer, hence max_vertices = 6 * 3 = 18. gl_Layer and
    // `slice` are written again for every vertex because GLSL leaves outputs undefined after
    // EmitVertex.
    static const char* kGeometry = R"(#version 450
layout(triangles) in;
layout(triangle_strip, max_vertices = 18) out;
layout(location = 0) flat out int slice;
void main() {
    for (int layer = 0; layer < 6; ++layer) {
        for (int v = 0; v < 3; ++v) {
            gl_Layer = layer;
            slice = layer;
            gl_Position = gl_in[v].gl_Position;
            EmitVertex();
        }
        EndPrimitive();
    }
})";
    static const char* kFragment = R"(#version 450
layout(location = 0) flat in int slice;
layout(location = 0) out vec4 result;
void main() { result = vec4(float(slice + 1) / 8.0, 1.0 - float(slice) / 8.0, 0.0, 1.0); })";
    auto target = MakeTarget(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 6);
    // The depth buffer gets the same six slices as the colour target, as views bound together must
    // match in array size.
    auto depth = MakeDepth(16, 16, 6);
    Bind(target, depth.get());
    device->ClearRenderTargetView(target.view.get(), kBlack);
    device->ClearDepthStencilView(depth.get(), D3D10_CLEAR_DEPTH, 1, 0);
    unsigned program = testsupport::CompileProgram(d3d10test::kFlatVertex, kFragment, kGeometry);
    FlatPipeline pipeline(device);
    platform::d3d10::SetProgram(device, program);
    pipeline.Draw(Rectangle(-1, -1, 1, 1));
    for (UINT slice = 0; slice < 6; ++slice) {
        Image image = testsupport::Read(target.texture.get(), slice);
        // Red rises and green falls with the slice: slice 0 expects (32, 255, 0) and slice 5
        // expects (191, 96, 0). A slice that was skipped or given another's layer therefore shows.
        EXPECT_TRUE(
            IsColor(image, 3, 12, unsigned((slice + 1) * 255 / 8.0 + 0.5), unsigned((8 - slice) * 255 / 8.0 + 0.5), 0))
            << "slice " << slice;
    }
    device->ClearState();
    testsupport::DeleteProgram(program);
}

TEST_F(DeviceTest, InstancedIndexedDrawPlacesEveryInstance) {
    static const char* kVertex = R"(#version 450
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 offset;
void main() { gl_Position = vec4(position + offset, 0.5, 1.0); })";
    unsigned program = testsupport::CompileProgram(kVertex, d3d10test::kFlatFragment);
    // There is no FlatPipeline in this test, so the colour uniform at location 0 is set directly,
    // here to yellow.
    glProgramUniform4f(program, 0, 1, 1, 0, 1);
    using platform::d3d10::SignatureComponent;
    // The second entry is semantic TEXCOORD with index 3 in register 1, matching shader location
    // 1. The layout below spells it in lower case, so creation succeeds only if semantic names are
    // matched without regard to case and the index 3 is honoured.
    auto signature = platform::d3d10::EncodeInputSignature(
        {{"POSITION", 0, 0, 2, SignatureComponent::Float}, {"TEXCOORD", 3, 1, 2, SignatureComponent::Float}});
    D3D10_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"texcoord", 3, DXGI_FORMAT_R32G32_FLOAT, 1, 0, D3D10_INPUT_PER_INSTANCE_DATA, 1},
    };
    ID3D10InputLayout* layout = nullptr;
    ASSERT_EQ(device->CreateInputLayout(elements, 2, signature.data(), signature.size(), &layout), S_OK);
    // A quad in the lower-left quarter of clip space, moved by each instance into its own quarter.
    auto quad = d3d10test::MakeVertexBuffer(device, {-1, -1, -1, 0, 0, -1, 0, 0});
    // One (x, y) offset per instance, advanced by the per-instance slot 1. The fourth, (1, 1),
    // would move the quad to the upper right and is left unused by the three-instance draw.
    auto offsets = d3d10test::MakeVertexBuffer(device, {0, 0, 1, 0, 0, 1, 1, 1});
    const std::uint16_t indices[] = {9, 9, 0, 1, 2, 2, 1, 3};  // two leading indices skipped by startIndex
    D3D10_BUFFER_DESC ibDesc{sizeof(indices), D3D10_USAGE_IMMUTABLE, D3D10_BIND_INDEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA ibData{indices, 0, 0};
    ID3D10Buffer* indexBuffer = nullptr;
    ASSERT_EQ(device->CreateBuffer(&ibDesc, &ibData, &indexBuffer), S_OK);

    auto target = MakeTarget(32, 32);
    Bind(target);
    device->ClearRenderTargetView(target.view.get(), kBlack);
    platform::d3d10::SetProgram(device, program);
    device->IASetInputLayout(layout);
    ID3D10Buffer* buffers[] = {quad.get(), offsets.get()};
    UINT strides[] = {8, 8}, zero[] = {0, 0};
    device->IASetVertexBuffers(0, 2, buffers, strides, zero);
    device->IASetIndexBuffer(indexBuffer, DXGI_FORMAT_R16_UINT, 0);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Arguments are 6 indices per instance, 3 instances, start index 2, base vertex 0 and start
    // instance 0. Starting at 2 matters because the leading 9s lie beyond the four vertices of the
    // quad.
    device->DrawIndexedInstanced(6, 3, 2, 0, 0);  // three of the four quarters
    Image image = testsupport::Read(target.texture.get());
    EXPECT_TRUE(IsColor(image, 8, 24, 255, 255, 0));   // instance 0: lower left
    EXPECT_TRUE(IsColor(image, 24, 24, 255, 255, 0));  // instance 1: lower right
    EXPECT_TRUE(IsColor(image, 8, 8, 255, 255, 0));    // instance 2: upper left
    EXPECT_TRUE(IsColor(image, 24, 8, 0, 0, 0));       // no fourth instance

    // Unbinds the layout and buffers before they are released; `quad` and `offsets` are released
    // by their owners at the end of the scope.
    device->ClearState();
    indexBuffer->Release();
    layout->Release();
    testsupport::DeleteProgram(program);
}

TEST_F(DeviceTest, DynamicBufferRewrittenThroughMapIsDrawnAnew) {
    auto target = MakeTarget(16, 16);
    Bind(target);
    device->ClearRenderTargetView(target.view.get(), kBlack);
    FlatPipeline pipeline(device);
    pipeline.Color(0, 1, 1, 1);
    // Held by the test and bound by hand, because FlatPipeline::Draw creates a new buffer on each
    // call. The DYNAMIC usage makes MakeVertexBuffer request the CPU write access that Map needs.
    auto buffer = d3d10test::MakeVertexBuffer(device, Rectangle(-1, -1, 0, 0), D3D10_USAGE_DYNAMIC);
    ID3D10Buffer* buffers[] = {buffer.get()};
    UINT stride = 8, offset = 0;
    device->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
    device->Draw(6, 0);
    void* data = nullptr;
    // WRITE_DISCARD gives up the old contents, so all 12 floats are rewritten. The earlier draw
    // must still show the old vertices, even if it has not yet executed when the buffer is mapped.
    ASSERT_EQ(buffer->Map(D3D10_MAP_WRITE_DISCARD, 0, &data), S_OK);
    auto upper = Rectangle(0, 0, 1, 1);
    std::memcpy(data, upper.data(), upper.size() * sizeof(float));
    buffer->Unmap();
    // The buffer is not bound again: the existing binding has to pick up the new contents.
    device->Draw(6, 0);
    Image image = testsupport::Read(target.texture.get());
    // The first draw covers the lower-left quarter and the second the upper-right one. Both must
    // be present, while the lower-right pixel at (12, 12) stays black.
    EXPECT_TRUE(IsColor(image, 4, 12, 0, 255, 255));
    EXPECT_TRUE(IsColor(image, 12, 4, 0, 255, 255));
    EXPECT_TRUE(IsColor(image, 12, 12, 0, 0, 0));
}

}  // namespace
