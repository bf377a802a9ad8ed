// One input layout drawn through passes whose vertex shaders read different inputs: each pass must get
// each stream by semantic, whatever pass the layout was made against; a pass the layout cannot feed
// draws nothing and says why, once.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/testing.h"
#include "tests/effects/effect_fixture.h"

namespace {

using namespace effecttest;

using Rgb = std::array<int, 3>;

// A triangle over the whole 64 x 64 target; every vertex carries the same normal and texture coordinate,
// and no two of their components are equal, so any stream read in place of another shows in the colour.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
};
constexpr Vertex kVertex(float x, float y) { return {{x, y, 0}, {0.2f, 0.4f, 0.6f}, {0.8f, 1.0f}}; }
const Vertex kCover[3] = {kVertex(-1, -1), kVertex(-1, 3), kVertex(3, -1)};

constexpr D3D10_INPUT_ELEMENT_DESC kPosition = {
    "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
constexpr D3D10_INPUT_ELEMENT_DESC kNormal = {
    "NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D10_INPUT_PER_VERTEX_DATA, 0};
constexpr D3D10_INPUT_ELEMENT_DESC kTexcoord = {
    "TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D10_INPUT_PER_VERTEX_DATA, 0};

// What each pass of input_sets.fx writes for kCover: (normal.x, u, v), (0, u, v), (v, u, 0).
const Rgb kAll = {51, 204, 255};
const Rgb kNoNormal = {0, 204, 255};
const Rgb kReordered = {255, 204, 0};
const Rgb kNothing = {0, 0, 0};

class PassInputs : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        effect = Load("draw/input_sets.fx");
        ASSERT_TRUE(effect);
        target = MakeTarget(64, 64);
        D3D10_BUFFER_DESC bd = {sizeof kCover, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
        D3D10_SUBRESOURCE_DATA data = {kCover, 0, 0};
        ID3D10Buffer* raw = nullptr;
        ASSERT_EQ(device->CreateBuffer(&bd, &data, &raw), S_OK);
        buffer = Com<ID3D10Buffer>::Adopt(raw);
    }
    void TearDown() override {
        device->ClearState();
        layout.Reset();
        buffer.Reset();
        target = {};
        effect.Reset();
        EffectTest::TearDown();
    }

    ID3D10EffectPass* Pass(const char* name) { return effect->GetTechniqueByIndex(0)->GetPassByName(name); }

    // The layout of `elements` made against the signature of pass `madeFor`.
    void MakeLayout(std::vector<D3D10_INPUT_ELEMENT_DESC> elements, const char* madeFor) {
        D3D10_PASS_DESC desc;
        ASSERT_EQ(Pass(madeFor)->GetDesc(&desc), S_OK);
        ID3D10InputLayout* raw = nullptr;
        ASSERT_EQ(device->CreateInputLayout(elements.data(), UINT(elements.size()), desc.pIAInputSignature,
                                            desc.IAInputSignatureSize, &raw),
                  S_OK);
        layout = Com<ID3D10InputLayout>::Adopt(raw);
    }

    // Clears, draws kCover through the pass with the layout and returns the colour at the centre.
    Rgb DrawThrough(const char* pass) {
        Bind(target);
        Clear(target);
        ID3D10Buffer* buffers[1] = {buffer.get()};
        UINT stride = sizeof(Vertex), offset = 0;
        device->IASetInputLayout(layout.get());
        device->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        EXPECT_EQ(Pass(pass)->Apply(0), S_OK);
        device->Draw(3, 0);
        auto image = testsupport::Read(target.texture.get());
        const std::uint8_t* p = image.At(32, 32);
        return {p[0], p[1], p[2]};
    }

    Com<ID3D10Effect> effect;
    testsupport::Target target;
    Com<ID3D10Buffer> buffer;
    Com<ID3D10InputLayout> layout;
};

void ExpectColour(const Rgb& actual, const Rgb& expected, const char* pass) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 1) << pass << ", channel " << c;
}

TEST_F(PassInputs, EveryPassReadsEachStreamBySemanticWhateverPassTheLayoutWasMadeFor) {
    struct Case {
        const char* madeFor;
        std::vector<D3D10_INPUT_ELEMENT_DESC> elements;
    };
    const Case cases[] = {
        {"All", {kPosition, kNormal, kTexcoord}},
        {"NoNormal", {kPosition, kNormal, kTexcoord}},
        {"Reordered", {kTexcoord, kPosition, kNormal}},  // elements in another order than the stream
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.madeFor);
        MakeLayout(c.elements, c.madeFor);
        platform::TakeDiagnostics();
        // Back and forth, so a pass that comes back finds its own vertex array again.
        ExpectColour(DrawThrough("All"), kAll, "All");
        ExpectColour(DrawThrough("NoNormal"), kNoNormal, "NoNormal");
        ExpectColour(DrawThrough("Reordered"), kReordered, "Reordered");
        ExpectColour(DrawThrough("All"), kAll, "All, again");
        ExpectColour(DrawThrough("NoNormal"), kNoNormal, "NoNormal, again");
        EXPECT_TRUE(platform::TakeDiagnostics().empty());
    }
}

TEST_F(PassInputs, APassTheLayoutCannotFeedDrawsNothingAndSaysWhyOnce) {
    struct Case {
        const char* madeFor;
        std::vector<D3D10_INPUT_ELEMENT_DESC> elements;
        const char* refusedPass;
        const char* missing;
        const char* fedPass;
        Rgb fedColour;
    };
    const Case cases[] = {
        {"NoNormal", {kPosition, kTexcoord}, "All", "NORMAL0", "Reordered", kReordered},
        {"All", {kPosition, kNormal, kTexcoord}, "Colour", "COLOR0", "NoNormal", kNoNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedPass);
        MakeLayout(c.elements, c.madeFor);
        platform::TakeDiagnostics();
        ExpectColour(DrawThrough(c.refusedPass), kNothing, "refused");
        ExpectColour(DrawThrough(c.fedPass), c.fedColour, "fed");
        ExpectColour(DrawThrough(c.refusedPass), kNothing, "refused again");
        auto reasons = platform::TakeDiagnostics();
        ASSERT_EQ(reasons.size(), 1u) << "one reason per layout and signature";
        EXPECT_NE(reasons[0].text.find(std::string("no element for the vertex shader's input ") + c.missing),
                  std::string::npos)
            << reasons[0].text;
    }
}

}  // namespace
