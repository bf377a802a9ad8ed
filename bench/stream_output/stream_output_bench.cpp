// One input layout drawn through two passes that read different inputs (one vertex array per pass,
// switched by the device) against two layouts each made for its pass; particles stepped by stream
// output and drawn with DrawAuto against the same with Draw and the count known on the CPU. Every
// case reports its heap allocations per iteration, which must be 0.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "platform/d3dx10.h"

namespace {

// All cases share one device, and each builds a fixture, InputSets or Particles, whose constructor
// sets the pipeline state and whose destructor clears it, so no bindings pass from one case to the
// next. A case first runs its work untimed so that one-off creation is over, then reads the
// allocation count, runs the timed loop and hands the difference to Report. Keep that order: a
// count read before the warm-up would charge the setup to the iterations.
const std::string kFixtures = std::string(SOURCE_DIR) + "/tests/effects/fixtures/draw/";

// Created by the first call and never released, so the device outlives every fixture that uses it.
ID3D10Device* Device() {
    static ID3D10Device* device = [] {
        ID3D10Device* d = nullptr;
        D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &d);
        return d;
    }();
    return device;
}

ID3D10Effect* Load(const char* name) {
    ID3D10Effect* effect = nullptr;
    D3DX10CreateEffectFromFileA((kFixtures + name).c_str(), nullptr, nullptr, "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS,
                                0, Device(), nullptr, nullptr, &effect, nullptr, nullptr);
    return effect;
}

// The elements are checked against the input signature of the given pass. A layout may describe
// more than the shader reads, which is why the same three elements can be used with a pass that
// takes no normal.
ID3D10InputLayout* MakeLayout(const std::vector<D3D10_INPUT_ELEMENT_DESC>& elements, ID3D10EffectPass* pass) {
    D3D10_PASS_DESC pd;
    pass->GetDesc(&pd);
    ID3D10InputLayout* layout = nullptr;
    Device()->CreateInputLayout(elements.data(), UINT(elements.size()), pd.pIAInputSignature, pd.IAInputSignatureSize,
                                &layout);
    return layout;
}

// Without data the buffer is created with no initial contents; the descriptor pointer itself must
// then be null, not point to a descriptor with a null source.
ID3D10Buffer* MakeBuffer(UINT bytes, UINT bind, const void* data) {
    D3D10_BUFFER_DESC bd = {bytes, D3D10_USAGE_DEFAULT, bind, 0, 0};
    D3D10_SUBRESOURCE_DATA init = {data, 0, 0};
    ID3D10Buffer* buffer = nullptr;
    Device()->CreateBuffer(&bd, data ? &init : nullptr, &buffer);
    return buffer;
}

// Call it after the loop, when iterations() holds the number run. 3 allocations over 1000
// iterations show as 0.003, so even a rare one is visible.
void Report(benchmark::State& state, unsigned long allocations) {
    state.counters["allocations/iter"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

// A few pixels drawn through the passes of input_sets.fx.
struct InputSets {
    // Members are initialised in declaration order, so effect must stay ahead of the two passes
    // taken from it. The passes belong to the effect and are not released separately.
    ID3D10Effect* effect = Load("input_sets.fx");
    ID3D10EffectPass* all = effect->GetTechniqueByIndex(0)->GetPassByName("All");
    ID3D10EffectPass* noNormal = effect->GetTechniqueByIndex(0)->GetPassByName("NoNormal");
    ID3D10InputLayout* shared = nullptr;
    ID3D10InputLayout* own = nullptr;  // made against NoNormal
    ID3D10Texture2D* texture = nullptr;
    ID3D10RenderTargetView* view = nullptr;
    ID3D10Buffer* vertices = nullptr;

    InputSets() {
        ID3D10Device* d = Device();
        const std::vector<D3D10_INPUT_ELEMENT_DESC> elements = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
            {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D10_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D10_INPUT_PER_VERTEX_DATA, 0}};
        shared = MakeLayout(elements, all);
        own = MakeLayout(elements, noNormal);
        D3D10_TEXTURE2D_DESC td = {
            64, 64, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
        d->CreateTexture2D(&td, nullptr, &texture);
        d->CreateRenderTargetView(texture, nullptr, &view);
        d->OMSetRenderTargets(1, &view, nullptr);
        D3D10_VIEWPORT vp = {0, 0, 64, 64, 0, 1};
        d->RSSetViewports(1, &vp);
        // Three vertices of eight floats: position, normal, texture coordinate, 32 bytes each as
        // in the stride below. Taken as clip coordinates the triangle is 0.1 wide, or 0.1 / 2 * 64
        // = 3.2 pixels, so shading hardly weighs against the cost of switching passes.
        const float triangle[] = {-0.05f, -0.05f, 0, 0, 0,     1,      0, 0, -0.05f, 0.05f, 0, 0,
                                  0,      1,      0, 1, 0.05f, -0.05f, 0, 0, 0,      1,     1, 0};
        vertices = MakeBuffer(sizeof triangle, D3D10_BIND_VERTEX_BUFFER, triangle);
        UINT stride = 32, offset = 0;
        d->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        d->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
    ~InputSets() {
        // Clearing the state drops the device's references before the fixture gives up its own.
        Device()->ClearState();
        for (IUnknown* o : std::initializer_list<IUnknown*>{shared, own, vertices, view, texture, effect}) o->Release();
    }
};

void TwoPassesTwoLayouts(benchmark::State& state) {
    InputSets s;
    auto round = [&] {
        Device()->IASetInputLayout(s.shared);
        s.all->Apply(0);
        Device()->Draw(3, 0);
        Device()->IASetInputLayout(s.own);
        s.noNormal->Apply(0);
        Device()->Draw(3, 0);
    };
    round();  // the vertex arrays are made on the first draw
    auto before = allocations::Count();
    for (auto _ : state) round();
    // The difference is computed before Report is entered, so whatever the counter map allocates
    // there is not included.
    Report(state, allocations::Count() - before);
    // Outside the timing: the loop measures issuing the calls, and this drains the queued work so
    // that it does not run into the next case.
    glFinish();
}

void TwoPassesOneLayout(benchmark::State& state) {
    InputSets s;
    // Set once and left alone: within a round only Apply changes, so the device has to find the
    // right vertex array for the pass itself.
    Device()->IASetInputLayout(s.shared);
    auto round = [&] {
        s.all->Apply(0);
        Device()->Draw(3, 0);
        s.noNormal->Apply(0);
        Device()->Draw(3, 0);
    };
    round();  // the vertex arrays are made on the first draw
    auto before = allocations::Count();
    for (auto _ : state) round();
    Report(state, allocations::Count() - before);
    glFinish();
}

// 4096 particles stepped through particles.fx's Advance pass, ping-ponging between two buffers.
struct Particles {
    static constexpr UINT kCount = 4096;
    static constexpr UINT kStride = 32;
    ID3D10Effect* effect = Load("particles.fx");
    ID3D10EffectPass* advance = effect->GetTechniqueByIndex(0)->GetPassByName("Advance");
    ID3D10InputLayout* layout = nullptr;
    ID3D10Buffer* buffers[2] = {};

    Particles() {
        layout = MakeLayout({{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
                             {"VELOCITY", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D10_INPUT_PER_VERTEX_DATA, 0},
                             {"SIZE", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D10_INPUT_PER_VERTEX_DATA, 0}},
                            advance);
        std::vector<float> seed(kCount * 8, 0.0f);
        // Each particle is eight floats: 0 to 2 position, 3 to 5 velocity, 6 and 7 size. Index i *
        // 8 + 3 is therefore the x velocity; 4096 * 8 floats make the 131,072 bytes of kCount *
        // kStride.
        for (UINT i = 0; i < kCount; ++i) seed[i * 8 + 3] = 1e-4f;  // a small velocity
        // Both flags on both buffers, because they swap the roles of source and target at every
        // step.
        const UINT bind = D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_STREAM_OUTPUT;
        buffers[0] = MakeBuffer(kCount * kStride, bind, seed.data());
        buffers[1] = MakeBuffer(kCount * kStride, bind, nullptr);
        Device()->IASetInputLayout(layout);
        Device()->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_POINTLIST);
        // One step with the count known, so that both buffers have been written by stream output.
        Step(0, false);
        // DrawAuto takes its vertex count from what stream output last wrote to the buffer. Buffer
        // 0 was filled from the CPU and has no such count until this step writes it; the step
        // before did the same for buffer 1.
        Step(1, false);
    }
    ~Particles() {
        Device()->ClearState();
        for (IUnknown* o : std::initializer_list<IUnknown*>{buffers[0], buffers[1], layout, effect}) o->Release();
    }
    // Reads buffers[from], streams into the other.
    void Step(int from, bool automatic) {
        ID3D10Device* d = Device();
        ID3D10Buffer* none = nullptr;
        UINT zero = 0, stride = kStride;
        // Offset 0 makes each step overwrite the target from its start instead of appending to it.
        d->SOSetTargets(1, &buffers[1 - from], &zero);
        d->IASetVertexBuffers(0, 1, &buffers[from], &stride, &zero);
        advance->Apply(0);
        if (automatic)
            d->DrawAuto();
        else
            d->Draw(kCount, 0);
        // Both slots are emptied because the next step swaps the buffers, and one buffer must not
        // be bound as stream output target and vertex input at the same time.
        d->SOSetTargets(1, &none, &zero);
        d->IASetVertexBuffers(0, 1, &none, &stride, &zero);
    }
};

void ParticlesStep(benchmark::State& state, bool automatic) {
    Particles p;
    int from = 0;
    // A few steps first: the captures the two buffers hold come from the pool from then on.
    for (int i = 0; i < 4; ++i, from = 1 - from) p.Step(from, automatic);
    // After four steps from is 0 again, and buffer 0 is the one written last. The loop keeps this
    // up: from always names the newest data.
    auto before = allocations::Count();
    for (auto _ : state) {
        p.Step(from, automatic);
        from = 1 - from;
        // Waited for in every iteration, unlike in the two-pass cases, so the time includes the
        // stream output work itself.
        glFinish();
    }
    Report(state, allocations::Count() - before);
}

// The two cases differ only in the draw call that Step chooses; the wrappers give each its own
// name in the report.
void ParticlesStepDrawWithCount(benchmark::State& state) { ParticlesStep(state, false); }
void ParticlesStepDrawAuto(benchmark::State& state) { ParticlesStep(state, true); }

BENCHMARK(TwoPassesTwoLayouts)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(TwoPassesOneLayout)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ParticlesStepDrawWithCount)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ParticlesStepDrawAuto)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
