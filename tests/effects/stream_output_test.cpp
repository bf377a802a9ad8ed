// Stream output through effect passes: particles advanced on the GPU and drawn with DrawAuto, the
// bytes each declaration lays out, appending targets, and the calls the platform refuses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/testing.h"
#include "tests/effects/effect_fixture.h"

namespace {

using namespace effecttest;

struct Particle {
    float position[3];
    float velocity[3];
    float size[2];
};

// Clip-space coordinates of the centre of pixel (x, y) of a 64 x 64 target, and one pixel as a distance.
constexpr float kPixel = 1.0f / 32.0f;
constexpr float CentreX(int x) { return (float(x) + 0.5f) * kPixel - 1.0f; }
constexpr float CentreY(int y) { return 1.0f - (float(y) + 0.5f) * kPixel; }

// Three particles on pixel centres, each moving a whole number of pixels per step, with odd sizes so
// that the edges of their squares fall between pixel centres.
const Particle kParticles[3] = {
    {{CentreX(10), CentreY(20), 0.5f}, {2 * kPixel, 0, 0.125f}, {1, 3}},
    {{CentreX(40), CentreY(8), 0.25f}, {0, -3 * kPixel, 0}, {3, 5}},
    {{CentreX(30), CentreY(50), 0.75f}, {kPixel, kPixel, 0}, {5, 1}},
};
struct Dot {
    int x, y;                   // the pixel after two steps
    std::array<int, 3> colour;  // |velocity| * 4
};
const Dot kAfterTwoSteps[3] = {{14, 20, {64, 0, 128}}, {40, 14, {0, 96, 0}}, {32, 48, {32, 32, 0}}};

class StreamOutput : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        effect = Load("draw/particles.fx");
        ASSERT_TRUE(effect);
        const D3D10_INPUT_ELEMENT_DESC elements[3] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
            {"VELOCITY", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D10_INPUT_PER_VERTEX_DATA, 0},
            {"SIZE", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D10_INPUT_PER_VERTEX_DATA, 0},
        };
        D3D10_PASS_DESC desc;
        ASSERT_EQ(Pass("Advance")->GetDesc(&desc), S_OK);
        ID3D10InputLayout* raw = nullptr;
        ASSERT_EQ(device->CreateInputLayout(elements, 3, desc.pIAInputSignature, desc.IAInputSignatureSize, &raw),
                  S_OK);
        layout = Com<ID3D10InputLayout>::Adopt(raw);
        seed = MakeBuffer(sizeof kParticles, D3D10_BIND_VERTEX_BUFFER, kParticles);
        target = MakeTarget(64, 64);
        platform::TakeDiagnostics();
    }
    void TearDown() override {
        device->ClearState();
        layout.Reset();
        seed.Reset();
        target = {};
        effect.Reset();
        EffectTest::TearDown();
    }

    ID3D10EffectPass* Pass(const char* name) { return effect->GetTechniqueByIndex(0)->GetPassByName(name); }

    Com<ID3D10Buffer> MakeBuffer(UINT bytes, UINT bind, const void* data = nullptr) {
        D3D10_BUFFER_DESC bd = {bytes, D3D10_USAGE_DEFAULT, bind, 0, 0};
        D3D10_SUBRESOURCE_DATA init = {data, 0, 0};
        ID3D10Buffer* raw = nullptr;
        EXPECT_EQ(device->CreateBuffer(&bd, data ? &init : nullptr, &raw), S_OK);
        return Com<ID3D10Buffer>::Adopt(raw);
    }
    Com<ID3D10Buffer> MakeStreamTarget(UINT bytes = 4096) {
        return MakeBuffer(bytes, D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_STREAM_OUTPUT);
    }

    // The floats of a buffer, through a staging copy.
    std::vector<float> ReadBack(ID3D10Buffer* buffer) {
        D3D10_BUFFER_DESC bd;
        buffer->GetDesc(&bd);
        D3D10_BUFFER_DESC staging = {bd.ByteWidth, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
        ID3D10Buffer* raw = nullptr;
        EXPECT_EQ(device->CreateBuffer(&staging, nullptr, &raw), S_OK);
        auto copy = Com<ID3D10Buffer>::Adopt(raw);
        device->CopyResource(copy.get(), buffer);
        void* data = nullptr;
        std::vector<float> floats(bd.ByteWidth / 4);
        EXPECT_EQ(copy->Map(D3D10_MAP_READ, 0, &data), S_OK);
        if (data) std::memcpy(floats.data(), data, floats.size() * 4);
        copy->Unmap();
        return floats;
    }

    void Input(ID3D10Buffer* buffer, UINT stride = sizeof(Particle)) {
        UINT offset = 0;
        device->IASetInputLayout(layout.get());
        device->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_POINTLIST);
    }
    void StreamInto(ID3D10Buffer* buffer, UINT offset = 0) { device->SOSetTargets(1, &buffer, &offset); }
    void StopStreaming() {
        ID3D10Buffer* none = nullptr;
        UINT zero = 0;
        device->SOSetTargets(1, &none, &zero);
    }

    // The target after drawing `buffer` through Render with DrawAuto.
    testsupport::Image Render(ID3D10Buffer* buffer) {
        Bind(target);
        Clear(target);
        Input(buffer);
        EXPECT_EQ(Pass("Render")->Apply(0), S_OK);
        device->DrawAuto();
        return testsupport::Read(target.texture.get());
    }

    Com<ID3D10Effect> effect;
    Com<ID3D10InputLayout> layout;
    Com<ID3D10Buffer> seed;
    testsupport::Target target;
};

std::size_t CoveredPixels(const testsupport::Image& image) {
    std::size_t n = 0;
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x) n += image.At(x, y)[3] != 0;
    return n;
}

TEST_F(StreamOutput, ParticlesStepTwiceOnTheGpuAndDrawAutoDrawsWhatWasStreamed) {
    for (const char* advance : {"Advance", "AdvanceInVertexShader"}) {
        SCOPED_TRACE(advance);
        auto first = MakeStreamTarget(), second = MakeStreamTarget();
        // A target and a depth buffer stay bound while the points stream out: without a pixel shader
        // nothing is rasterised, so no depth is written where the points lie.
        auto depth = MakeDepth(64, 64);
        Bind(target, depth.get());
        Clear(target);
        device->ClearDepthStencilView(depth.get(), D3D10_CLEAR_DEPTH, 1.0f, 0);
        StreamInto(first.get());
        Input(seed.get());
        ASSERT_EQ(Pass(advance)->Apply(0), S_OK);
        device->Draw(3, 0);
        // The second step reads what the first streamed, with the count the GPU kept.
        StreamInto(second.get());
        Input(first.get());
        device->DrawAuto();
        StopStreaming();
        ID3D10Resource* depthResource = nullptr;
        depth->GetResource(&depthResource);
        auto depthTexture = Com<ID3D10Resource>::Adopt(depthResource);
        auto depthImage = testsupport::Read(static_cast<ID3D10Texture2D*>(depthTexture.get()));
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 64; ++x)
                ASSERT_EQ(depthImage.At(x, y)[0], 255) << "a stream-out pass rasterised at " << x << "," << y;

        auto image = Render(second.get());
        EXPECT_EQ(CoveredPixels(image), 3u);
        for (const Dot& dot : kAfterTwoSteps) {
            const std::uint8_t* p = image.At(unsigned(dot.x), unsigned(dot.y));
            EXPECT_NE(p[3], 0) << "no particle at " << dot.x << "," << dot.y;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], dot.colour[std::size_t(c)], 1) << dot.x << "," << dot.y;
        }
        // As squares of their size, through a geometry shader of its own beside the streaming one.
        Bind(target);
        Clear(target);
        Input(second.get());
        ASSERT_EQ(Pass("RenderSquares")->Apply(0), S_OK);
        device->DrawAuto();
        image = testsupport::Read(target.texture.get());
        std::size_t area = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const Dot& dot = kAfterTwoSteps[i];
            const int w = int(kParticles[i].size[0]), h = int(kParticles[i].size[1]);
            area += std::size_t(w * h);
            EXPECT_NE(image.At(unsigned(dot.x), unsigned(dot.y))[3], 0) << "no square at " << dot.x << "," << dot.y;
            EXPECT_EQ(image.At(unsigned(dot.x + w), unsigned(dot.y))[3], 0) << "square wider than " << w;
        }
        EXPECT_EQ(CoveredPixels(image), area);
        EXPECT_TRUE(platform::TakeDiagnostics().empty());
    }
}

TEST_F(StreamOutput, DeclarationsLayOutMaskedComponentsGapsAndSlots) {
    // Packed: "0:POSITION.yz; $SKIP.x; VELOCITY.z; $SKIP; SIZE.y", nine floats a point, gaps untouched.
    auto packed = MakeStreamTarget(3 * 36);
    {
        const std::vector<float> marker(3 * 9, -7.0f);
        auto filled = MakeBuffer(3 * 36, D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_STREAM_OUTPUT, marker.data());
        packed = filled;
    }
    StreamInto(packed.get());
    Input(seed.get());
    ASSERT_EQ(Pass("Packed")->Apply(0), S_OK);
    device->Draw(3, 0);
    // Split: "0:POSITION.xyz; 1:SIZE", one entry in each of two slots.
    auto positions = MakeStreamTarget(3 * 12), sizes = MakeStreamTarget(3 * 8);
    ID3D10Buffer* slots[2] = {positions.get(), sizes.get()};
    const UINT offsets[2] = {0, 0};
    device->SOSetTargets(2, slots, offsets);
    ASSERT_EQ(Pass("Split")->Apply(0), S_OK);
    device->Draw(3, 0);
    StopStreaming();

    const auto p = ReadBack(packed.get()), xyz = ReadBack(positions.get()), wh = ReadBack(sizes.get());
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Particle& in = kParticles[i];
        const float moved[3] = {in.position[0] + in.velocity[0], in.position[1] + in.velocity[1],
                                in.position[2] + in.velocity[2]};
        const float expected[9] = {moved[1], moved[2], -7, in.velocity[2], -7, -7, -7, -7, in.size[1]};
        for (std::size_t f = 0; f < 9; ++f) EXPECT_FLOAT_EQ(p[i * 9 + f], expected[f]) << "packed float " << f;
        for (std::size_t f = 0; f < 3; ++f) EXPECT_FLOAT_EQ(xyz[i * 3 + f], moved[f]) << "position " << f;
        for (std::size_t f = 0; f < 2; ++f) EXPECT_FLOAT_EQ(wh[i * 2 + f], in.size[f]) << "size " << f;
    }
}

TEST_F(StreamOutput, AnOffsetOfMinusOneAppendsAfterWhatWasWritten) {
    auto streamed = MakeStreamTarget();
    StreamInto(streamed.get());
    Input(seed.get());
    ASSERT_EQ(Pass("Advance")->Apply(0), S_OK);
    device->Draw(1, 0);  // the first particle
    StopStreaming();
    StreamInto(streamed.get(), D3D10_SO_APPEND_OFFSET);
    ID3D10Buffer* bound = nullptr;
    UINT offset = 0;
    device->SOGetTargets(1, &bound, &offset);
    EXPECT_EQ(bound, streamed.get());
    EXPECT_EQ(offset, D3D10_SO_APPEND_OFFSET);
    if (bound) bound->Release();
    device->Draw(2, 1);  // the other two, after it
    StopStreaming();

    const auto floats = ReadBack(streamed.get());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(floats[i * 8], kParticles[i].position[0] + kParticles[i].velocity[0]) << "particle " << i;
    // One step only: each particle one step on from its start, all three drawn.
    auto image = Render(streamed.get());
    EXPECT_EQ(CoveredPixels(image), 3u);
    EXPECT_NE(image.At(12, 20)[3], 0);
    EXPECT_NE(image.At(31, 49)[3], 0);
}

TEST_F(StreamOutput, AnotherPassStreamingIntoTheSameTargetAppends) {
    // Each program keeps a capture of its own: the second pass's capture begins where the first ended.
    const std::vector<float> zeros(1024, 0.0f);
    auto streamed = MakeBuffer(4096, D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_STREAM_OUTPUT, zeros.data());
    StreamInto(streamed.get());
    Input(seed.get());
    ASSERT_EQ(Pass("Advance")->Apply(0), S_OK);
    device->Draw(1, 0);
    ASSERT_EQ(Pass("AdvanceInVertexShader")->Apply(0), S_OK);
    device->Draw(2, 1);
    ASSERT_EQ(Pass("Advance")->Apply(0), S_OK);
    device->Draw(1, 0);
    ID3D10Buffer* bound = nullptr;
    UINT offset = 1;
    device->SOGetTargets(1, &bound, &offset);
    EXPECT_EQ(offset, 0u) << "the offset stays as it was given";
    if (bound) bound->Release();
    StopStreaming();
    const auto floats = ReadBack(streamed.get());
    const std::size_t order[4] = {0, 1, 2, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        const Particle& p = kParticles[order[i]];
        EXPECT_FLOAT_EQ(floats[i * 8 + 1], p.position[1] + p.velocity[1]) << "vertex " << i;
        EXPECT_FLOAT_EQ(floats[i * 8 + 7], p.size[1]) << "vertex " << i;
    }
    EXPECT_FLOAT_EQ(floats[4 * 8], 0.0f) << "nothing after the fourth vertex";
    // DrawAuto draws all four: the first particle twice, on one pixel.
    auto image = Render(streamed.get());
    EXPECT_EQ(CoveredPixels(image), 3u);
    EXPECT_TRUE(platform::TakeDiagnostics().empty());
}

TEST_F(StreamOutput, TheCallsThePlatformRefusesSayWhy) {
    // A buffer made without D3D10_BIND_STREAM_OUTPUT is not bound.
    auto plain = MakeBuffer(4096, D3D10_BIND_VERTEX_BUFFER);
    StreamInto(plain.get());
    ID3D10Buffer* bound = reinterpret_cast<ID3D10Buffer*>(1);
    device->SOGetTargets(1, &bound, nullptr);
    EXPECT_EQ(bound, nullptr);
    auto reasons = platform::TakeDiagnostics();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0].code, E_INVALIDARG);
    EXPECT_NE(reasons[0].text.find("not created with D3D10_BIND_STREAM_OUTPUT"), std::string::npos) << reasons[0].text;

    // DrawAuto over a buffer that stream output never wrote draws nothing.
    auto neverWritten = MakeStreamTarget();
    auto image = Render(neverWritten.get());
    EXPECT_EQ(CoveredPixels(image), 0u);
    reasons = platform::TakeDiagnostics();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].text.find("DrawAuto: stream output never wrote"), std::string::npos) << reasons[0].text;

    // A target is not read in the same draw: binding it as input leaves the input slot empty.
    auto target = MakeStreamTarget();
    StreamInto(target.get());
    Input(target.get());
    StopStreaming();
    reasons = platform::TakeDiagnostics();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].text.find("is a stream-output target"), std::string::npos) << reasons[0].text;
    ASSERT_EQ(Pass("Render")->Apply(0), S_OK);
    device->DrawAuto();
    EXPECT_NE(platform::LastDiagnostic().find("DrawAuto: there is no vertex buffer at input slot 0"), std::string::npos)
        << platform::LastDiagnostic();
}

}  // namespace
