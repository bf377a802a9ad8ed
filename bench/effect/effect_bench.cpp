// The effect framework's costs on the demonstration's Shader.fx: each build stage on its own, the
// whole build, and Apply plus one small draw (nothing changed; one matrix changed) against a bare GL
// program bind and draw of the same triangle, all in one run.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "bench/support/allocation_counter.h"
#include "bench/support/console_reporter.h"
#include "platform/d3d10/layer_access.h"
#include "platform/d3dx10.h"
#include "platform/d3dx10/effect/compiler/effect_cache.h"
#include "platform/d3dx10/effect/compiler/front_end.h"
#include "platform/d3dx10/effect/compiler/glsl_emitter.h"
#include "platform/d3dx10/effect/compiler/shader_compiler.h"
#include "platform/d3dx10/effect/runtime/gl_program.h"
#include "platform/d3dx10/effect/runtime/statistics.h"

namespace {

using namespace platform::effect;

// SOURCE_DIR has to be defined by the build as a string literal. The stage benchmarks and the
// whole-effect builds read this same path, so their times concern the same source.
const std::string kPath = std::string(SOURCE_DIR) + "/data/Shader.fx";

// Reads the file unchanged in binary mode. If it cannot be opened, the result is an empty string
// and no error is raised here.
std::string Contents() {
    std::ifstream f(kPath, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// One device for the whole process, created on the first call and never released. Benchmarks that
// call GL directly call this first, because nothing else in this program sets up a context for
// them.
ID3D10Device* Device() {
    static ID3D10Device* device = [] {
        ID3D10Device* d = nullptr;
        D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &d);
        return d;
    }();
    return device;
}

// Everything up to a stage, done once, so each stage can be timed alone.
struct Stages {
    std::string contents = Contents();
    Diagnostics diagnostics;
    PreprocessedSource source;
    EffectDescription effect;
    // Keyed by stage index and entry name, with stage -1 for the reflection module. Map nodes do
    // not move, so the pointers Emit takes into it stay valid when further modules are added.
    std::map<std::pair<int, std::string>, std::vector<std::uint32_t>> modules;
    std::vector<PassProgram> programs;

    // The order is fixed: parsing needs the preprocessed source, compiling needs the parsed
    // effect, and Emit looks its modules up in the map Compile has filled. Only the first
    // technique is prepared.
    Stages() {
        source = Preprocess(kPath, contents, {}, OpenIncludeFromFileSystem, diagnostics);
        effect = ParseEffect(source, FrontEndOptions{true}, diagnostics);
        Compile(modules);
        for (const auto& pass : effect.techniques[0].passes) programs.push_back(Emit(pass));
    }

    // Writes to the caller's map, so a benchmark can compile into a new one without touching the
    // prepared modules. The map should start empty: a shader whose key is already there is
    // skipped, and its compilation would be missing from the time.
    void Compile(std::map<std::pair<int, std::string>, std::vector<std::uint32_t>>& out) {
        // The request keeps only a pointer to this text, so the string has to live until the
        // reflection module is compiled. The shaders proper are compiled from the effect's own
        // HLSL, with optimization on.
        std::string probe = WithReflectionEntry(effect.hlsl);
        CompileRequest request;
        request.source = &source;
        request.hlsl = &probe;
        request.entry = kReflectionEntry;
        request.optimize = false;
        CompileHlsl(request, diagnostics, out[{-1, request.entry}]);
        request.hlsl = &effect.hlsl;
        request.optimize = true;
        for (const auto& pass : effect.techniques[0].passes) {
            for (std::size_t s = 0; s < kStageCount; ++s) {
                // A stage can be absent from the pass or be set explicitly to a null shader.
                // Neither has an entry to compile.
                if (!pass.shaders[s] || pass.shaders[s]->null) continue;
                auto key = std::make_pair(static_cast<int>(s), pass.shaders[s]->entry);
                // Passes that share a shader compile it once. If two passes name the same entry
                // for stage 0, the second finds the key of the first and moves on.
                if (out.count(key)) continue;
                request.entry = key.second;
                request.stage = static_cast<ShaderStage>(s);
                CompileHlsl(request, diagnostics, out[key]);
            }
        }
    }

    // Picks the pass's modules out of the map and turns them into one program's GLSL. A slot left
    // null tells EmitPass that the pass lacks that stage. The lookup uses at(), which throws if
    // Compile has not produced the module.
    PassProgram Emit(const PassDecl& pass) {
        StageModules m = {nullptr, nullptr, nullptr};
        for (std::size_t s = 0; s < kStageCount; ++s) {
            if (pass.shaders[s] && !pass.shaders[s]->null)
                m[s] = &modules.at({static_cast<int>(s), pass.shaders[s]->entry});
        }
        PassProgram program;
        EmitPass(m, effect, "pass", pass.where, diagnostics, program);
        return program;
    }
};

// The first caller pays for preparing every stage, so each benchmark fetches this before its timed
// loop. The object is shared and stays mutable, since Compile and Emit report into its
// diagnostics.
Stages& Prepared() {
    static Stages stages;
    return stages;
}

void BuildPreprocess(benchmark::State& state) {
    auto& s = Prepared();
    for (auto _ : state) {
        Diagnostics d;
        benchmark::DoNotOptimize(Preprocess(kPath, s.contents, {}, OpenIncludeFromFileSystem, d));
    }
}

void BuildFrontEnd(benchmark::State& state) {
    auto& s = Prepared();
    for (auto _ : state) {
        Diagnostics d;
        benchmark::DoNotOptimize(ParseEffect(s.source, FrontEndOptions{true}, d));
    }
}

// Times the reflection module and every distinct shader of the technique together. The map is new
// in each iteration because Compile would skip shaders it already held; destroying it is part of
// the measured time.
void BuildGlslang(benchmark::State& state) {
    auto& s = Prepared();
    for (auto _ : state) {
        std::map<std::pair<int, std::string>, std::vector<std::uint32_t>> modules;
        s.Compile(modules);
        benchmark::DoNotOptimize(modules);
    }
}

void BuildSpirvCross(benchmark::State& state) {
    auto& s = Prepared();
    for (auto _ : state) {
        for (const auto& pass : s.effect.techniques[0].passes) benchmark::DoNotOptimize(s.Emit(pass));
    }
}

void BuildGlLink(benchmark::State& state) {
    auto& s = Prepared();
    Device();
    for (auto _ : state) {
        for (const auto& p : s.programs) {
            std::string log;
            unsigned program = LinkProgram(p.glsl, log);
            glDeleteProgram(program);
        }
        // GL may queue work or put it off, so the wait is inside the loop and charges each
        // iteration with what it issued.
        glFinish();
    }
}

void BuildWholeEffect(benchmark::State& state) {
    // The whole build from source: the compiled-effect cache is off.
    setenv("PLATFORM_EFFECT_CACHE", "0", 1);
    for (auto _ : state) {
        ID3D10Effect* effect = nullptr;
        D3DX10CreateEffectFromFileA(kPath.c_str(), nullptr, nullptr, "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS, 0,
                                    Device(), nullptr, nullptr, &effect, nullptr, nullptr);
        if (!effect) {
            // Marking the run as skipped does not end the loop by itself, hence the break.
            // Breaking rather than returning also lets the environment variable be removed below.
            state.SkipWithError("the effect does not build");
            break;
        }
        effect->Release();
        glFinish();
    }
    unsetenv("PLATFORM_EFFECT_CACHE");
}

// The same build from a warm compiled-effect cache (in a folder of the benchmark's own): the front
// end runs, glslang and SPIRV-Cross do not, and the passes' programs come from their GL binaries.
void BuildWholeEffectWarm(benchmark::State& state) {
    unsetenv("PLATFORM_EFFECT_CACHE");
    auto build = [] {
        ID3D10Effect* effect = nullptr;
        D3DX10CreateEffectFromFileA(kPath.c_str(), nullptr, nullptr, "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS, 0,
                                    Device(), nullptr, nullptr, &effect, nullptr, nullptr);
        if (effect) effect->Release();
        glFinish();
        return effect != nullptr;
    };
    // This untimed build fills the cache, so the timed ones can find their entry there. The
    // statistics are read only afterwards, which keeps the filling build out of the counters.
    if (!build()) state.SkipWithError("the effect does not build");
    auto before = EffectCacheStatistics();
    for (auto _ : state) build();
    auto after = EffectCacheStatistics();
    // The difference of the two snapshots is divided by the iteration count: 200 hits over 200
    // iterations show as 1. A value below 1 means that some timed builds did not come from the
    // cache.
    state.counters["cache hits/iter"] =
        benchmark::Counter(static_cast<double>(after.hits - before.hits) / static_cast<double>(state.iterations()));
    state.counters["binaries/iter"] = benchmark::Counter(
        static_cast<double>(after.binariesLoaded - before.binariesLoaded) / static_cast<double>(state.iterations()));
}

// A 64 x 64 target with the triangle's vertex buffer, drawn through pass 2 of the effect.
struct Scene {
    // The scene owns the effect, texture, view, vertex buffer and layout, and releases these five.
    // The pass and the matrix variable belong to the effect, are not released, and must not be
    // used after it is gone.
    ID3D10Effect* effect = nullptr;
    ID3D10EffectPass* pass = nullptr;
    ID3D10EffectMatrixVariable* transform = nullptr;
    ID3D10Texture2D* texture = nullptr;
    ID3D10RenderTargetView* view = nullptr;
    ID3D10Buffer* vertices = nullptr;
    ID3D10InputLayout* layout = nullptr;

    // Binds target, viewport, layout, vertex buffer and topology once. They stay bound on the
    // shared device, so the timed loops need nothing beyond SetMatrix, Apply and Draw. Only one
    // scene should exist at a time, as a second would replace these bindings.
    Scene() {
        ID3D10Device* d = Device();
        D3DX10CreateEffectFromFileA(kPath.c_str(), nullptr, nullptr, "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS, 0, d,
                                    nullptr, nullptr, &effect, nullptr, nullptr);
        // Pass indices start at 0, so this is the third pass of the technique, and the effect must
        // have at least three.
        pass = effect->GetTechniqueByIndex(0)->GetPassByIndex(2);
        transform = effect->GetVariableByName("transformMatrix")->AsMatrix();
        D3D10_TEXTURE2D_DESC td = {
            64, 64, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
        d->CreateTexture2D(&td, nullptr, &texture);
        d->CreateRenderTargetView(texture, nullptr, &view);
        d->OMSetRenderTargets(1, &view, nullptr);
        D3D10_VIEWPORT vp = {0, 0, 64, 64, 0, 1};
        d->RSSetViewports(1, &vp);
        // Position, normal, texture coordinate: the layout of the demonstration's meshes.
        // A few pixels: the draws measure the path to the rasteriser and its waits, not pixel shading.
        const float triangle[] = {-0.05f, -0.05f, 0.5f, 0, 0,     -1,     0,    0, 0, 0.05f, 0.5f, 0,
                                  0,      -1,     0,    0, 0.05f, -0.05f, 0.5f, 0, 0, -1,    0,    0};
        D3D10_BUFFER_DESC bd = {sizeof triangle, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
        D3D10_SUBRESOURCE_DATA data = {triangle, 0, 0};
        d->CreateBuffer(&bd, &data, &vertices);
        D3D10_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
            {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D10_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D10_INPUT_PER_VERTEX_DATA, 0}};
        // The input layout is checked against the vertex shader's input signature, so the
        // signature has to come from the very pass that will be drawn.
        D3D10_PASS_DESC pd;
        pass->GetDesc(&pd);
        d->CreateInputLayout(elements, 3, pd.pIAInputSignature, pd.IAInputSignatureSize, &layout);
        // 12 bytes of position, 12 of normal and 8 of texture coordinate make 32, which agrees
        // with the element offsets 0, 12 and 24. The array's 24 floats are 96 bytes, exactly three
        // vertices.
        UINT stride = 32, offset = 0;
        d->IASetInputLayout(layout);
        d->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        d->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        transform->SetMatrix(identity);
        effect->GetVariableByName("worldMatrix")->AsMatrix()->SetMatrix(identity);
    }
    // ClearState comes first so that the shared device no longer has these objects bound when they
    // are released, and the next benchmark starts from default state.
    ~Scene() {
        Device()->ClearState();
        for (IUnknown* o : std::initializer_list<IUnknown*>{layout, vertices, view, texture, effect}) o->Release();
    }
};

// Call this after the timed loop, when the iteration count is final. RatioReporter looks up
// "allocations/iter" by this exact name, so renaming it here alone would silently disable the
// allocation check.
void Report(benchmark::State& state, unsigned long allocations, std::uint64_t uploads) {
    state.counters["allocations/iter"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    state.counters["uploads/iter"] = benchmark::Counter(static_cast<double>(uploads) / state.iterations());
}

void ApplyAndDrawUnchanged(benchmark::State& state) {
    Scene scene;
    // The first Apply has to set everything up and upload the constants. Doing it before the
    // counters are read leaves only the repeated, unchanged case in the figures.
    scene.pass->Apply(0);
    auto allocationsBefore = allocations::Count();
    auto uploads = ConstantBufferUploads();
    for (auto _ : state) {
        scene.pass->Apply(0);
        Device()->Draw(3, 0);
    }
    // The counters are read before the final wait, so they cover the loop alone. The wait then
    // drains the queued draws, which would otherwise run into the next benchmark's time.
    Report(state, allocations::Count() - allocationsBefore, ConstantBufferUploads() - uploads);
    glFinish();
}

// Apply alone, to tell its allocations from the driver's.
void ApplyOnlyUnchanged(benchmark::State& state) {
    Scene scene;
    scene.pass->Apply(0);
    auto allocationsBefore = allocations::Count();
    auto uploads = ConstantBufferUploads();
    for (auto _ : state) scene.pass->Apply(0);
    Report(state, allocations::Count() - allocationsBefore, ConstantBufferUploads() - uploads);
}

// SetMatrix and Apply alone: the upload into the ring, which must not allocate either.
void ApplyOnlyOneMatrixChanged(benchmark::State& state) {
    Scene scene;
    D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    auto allocationsBefore = allocations::Count();
    auto uploads = ConstantBufferUploads();
    for (auto _ : state) {
        // Switches the x translation between 0 and 0.01, so every iteration sets a value different
        // from the last. The scene starts with the identity, so even the first one, 0.01, is a
        // change.
        m._41 = m._41 == 0 ? 0.01f : 0;
        scene.transform->SetMatrix(m);
        scene.pass->Apply(0);
    }
    Report(state, allocations::Count() - allocationsBefore, ConstantBufferUploads() - uploads);
    glFinish();
}

void ApplyAndDrawOneMatrixChanged(benchmark::State& state) {
    Scene scene;
    D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    auto allocationsBefore = allocations::Count();
    auto uploads = ConstantBufferUploads();
    for (auto _ : state) {
        m._41 = m._41 == 0 ? 0.01f : 0;
        scene.transform->SetMatrix(m);
        scene.pass->Apply(0);
        Device()->Draw(3, 0);
    }
    Report(state, allocations::Count() - allocationsBefore, ConstantBufferUploads() - uploads);
    glFinish();
}

// The baseline: the same triangle with a plain GL program, vertex array and framebuffer. The transform
// is a plain uniform that changes before every draw with kUniform, as the effect's matrix does in
// ApplyAndDrawOneMatrixChanged; with kUniformBlock it sits in a uniform block of the size of the
// effect's globals, written by hand into the next region of one persistently mapped buffer and bound
// with glBindBufferRange, as the effect's ring does, and read by both stages as the effect's globals
// are: what the driver charges for new constants in the pixel shader at every draw.
enum class BareChange { kNone, kUniform, kUniformBlock };
constexpr GLsizeiptr kGlobalsBytes = 560;  // the globals of Shader.fx
// The regions are used in turn. With an offset alignment of 256, each takes 768 bytes and the
// whole buffer 196,608.
constexpr int kBlockRegions = 256;

// Runs the three bare variants through one loop, so that they differ only in how the matrix
// reaches the shaders. Everything it creates is deleted at the end, and the program comes from the
// same LinkProgram the link benchmark uses.
void BareGL(benchmark::State& state, BareChange change) {
    Device();
    const bool block = change == BareChange::kUniformBlock;
    std::array<std::string, kStageCount> glsl = {
        block ? "#version 450\nlayout(location = 0) in vec3 p;\n"
                "layout(std140, binding = 0) uniform Globals { mat4 t; vec4 rest[31]; };\n"
                "void main() { gl_Position = t * vec4(p, 1.0); }\n"
              : "#version 450\nlayout(location = 0) in vec3 p;\nlayout(location = 0) uniform mat4 t;\n"
                "void main() { gl_Position = t * vec4(p, 1.0); }\n",
        "",
        block ? "#version 450\nlayout(location = 0) out vec4 c;\n"
                "layout(std140, binding = 0) uniform Globals { mat4 t; vec4 rest[31]; };\n"
                "void main() { c = vec4(rest[0].xyz + 1.0, 1.0); }\n"
              : "#version 450\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n"};
    std::string log;
    GLuint program = LinkProgram(glsl, log);
    // Positions only, hence a stride of 12 bytes. The triangle is 0.1 wide in a clip space 2 wide,
    // which on 64 pixels is about 3.2 pixels.
    const float triangle[] = {-0.05f, -0.05f, 0.5f, 0, 0.05f, 0.5f, 0.05f, -0.05f, 0.5f};
    GLuint buffer = 0, vao = 0, texture = 0, fbo = 0, globals = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, sizeof triangle, triangle, 0);
    glCreateVertexArrays(1, &vao);
    glVertexArrayVertexBuffer(vao, 0, buffer, 0, 12);
    glEnableVertexArrayAttrib(vao, 0);
    glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao, 0, 0);
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, 64, 64);
    glCreateFramebuffers(1, &fbo);
    glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glViewport(0, 0, 64, 64);
    // 16 floats of matrix and 31 vectors of 4 make 140 floats, or 560 bytes, which is
    // kGlobalsBytes; the copies below read exactly that many. The elements not listed are zero, so
    // the block's pixel shader gives the same white as the plain one.
    float m[16 + 4 * 31] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLint alignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    // Rounds the block size up to the alignment that glBindBufferRange demands of offsets. For
    // 256, (560 + 255) / 256 is 3 in integer division, giving 768.
    const GLsizeiptr stride = (kGlobalsBytes + alignment - 1) / alignment * alignment;
    std::uint8_t* mapped = nullptr;
    // Persistent mapping allows drawing while the buffer stays mapped, and coherent mapping makes
    // the writes visible to the GPU without a flush. The storage and the mapping must both be
    // given these flags.
    const GLbitfield mapping = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    if (block) {
        glCreateBuffers(1, &globals);
        glNamedBufferStorage(globals, stride * kBlockRegions, nullptr, mapping);
        mapped = static_cast<std::uint8_t*>(glMapNamedBufferRange(globals, 0, stride * kBlockRegions, mapping));
        std::memcpy(mapped, m, kGlobalsBytes);
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, globals, 0, kGlobalsBytes);
    } else {
        glProgramUniformMatrix4fv(program, 0, 1, GL_FALSE, m);
    }
    int region = 0;
    for (auto _ : state) {
        // Element 12 is the x translation of this column-major matrix, the same place in memory as
        // _41 in the effect's matrix, and it takes the same two values.
        if (change != BareChange::kNone) m[12] = m[12] == 0 ? 0.01f : 0;
        if (change == BareChange::kUniform) glProgramUniformMatrix4fv(program, 0, 1, GL_FALSE, m);
        if (block) {
            // Region 0 was filled before the loop, so the first iteration writes region 1; after
            // 255 the index returns to 0.
            region = (region + 1) % kBlockRegions;
            std::memcpy(mapped + region * stride, m, kGlobalsBytes);
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, globals, region * stride, kGlobalsBytes);
        }
        // Program and vertex array are bound again before each draw although they do not change,
        // because the bind is part of the cost that Apply is compared with.
        glUseProgram(program);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glFinish();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    if (globals) {
        glUnmapNamedBuffer(globals);
        glDeleteBuffers(1, &globals);
    }
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    // The raw calls above changed the framebuffer, viewport, program and other bindings without
    // going through the device. Whatever state it remembers may no longer match GL, so this has to
    // come after the last of them.
    platform::d3d10::InvalidateState(Device());
}

// The reporter finds its baselines by these function names, so a rename has to be made there too.
void BareGLDraw(benchmark::State& state) { BareGL(state, BareChange::kNone); }
void BareGLDrawOneMatrixChanged(benchmark::State& state) { BareGL(state, BareChange::kUniform); }
void BareGLDrawUniformBlockRangeChanged(benchmark::State& state) { BareGL(state, BareChange::kUniformBlock); }

// The units matter beyond the display: RatioReporter's factors assume microseconds for the first
// two stages and milliseconds for the other stages and the whole builds.
BENCHMARK(BuildPreprocess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildFrontEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildGlslang)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildSpirvCross)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildGlLink)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildWholeEffect)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildWholeEffectWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BareGLDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareGLDrawOneMatrixChanged)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareGLDrawUniformBlockRangeChanged)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(ApplyAndDrawUnchanged)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
// No ReportAggregatesOnly here: the allocation check looks at iteration runs, and with that
// setting the reporter would receive only the aggregates.
BENCHMARK(ApplyOnlyUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(ApplyOnlyOneMatrixChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(ApplyAndDrawOneMatrixChanged)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints each build stage as a share of the whole build and each Apply-and-draw as a ratio of the
// bare GL draw, from the medians (or single runs) of this run.
class RatioReporter : public benchsupport::ConsoleReporter {
public:
    // Called as results come in. It keeps one CPU and one wall time per function: the run itself
    // if there is no repetition, otherwise the median, while mean and deviation are ignored. The
    // times are per iteration, in the unit the benchmark was registered with.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median) {
                times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
                realTimes_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
            // Any allocation in Apply fails the run (with a draw the driver's own may come in: its shader
            // compiler allocates through the same operator new).
            if (run.run_type == Run::RT_Iteration && run.run_name.function_name.rfind("ApplyOnly", 0) == 0) {
                auto found = run.counters.find("allocations/iter");
                if (found != run.counters.end() && found->second.value > 0) allocated_ = true;
            }
        }
    }
    // Runs after the last benchmark. One left out by a filter reads as 0 from the maps, so every
    // divisor is tested before use; a missing numerator merely prints as 0.
    void Finalize() override {
        ConsoleReporter::Finalize();
        // The whole build runs on the compiler's thread of its own: its CPU time is not the caller's.
        auto whole = realTimes_["BuildWholeEffect"];
        auto whole_us = whole * 1000.0;  // the whole build is reported in milliseconds
        if (whole > 0) {
            std::printf("build stages (CPU time) as a share of the whole build (wall time):\n");
            const std::pair<const char*, double> stages[] = {{"BuildPreprocess", 1.0},
                                                             {"BuildFrontEnd", 1.0},
                                                             {"BuildGlslang", 1000.0},
                                                             {"BuildSpirvCross", 1000.0},
                                                             {"BuildGlLink", 1000.0}};
            for (const auto& [name, toMicroseconds] : stages) {
                // Brings both sides to microseconds. A link of 10 ms in a whole build of 50 ms
                // gives 100 * 10 * 1000 / 50,000, or 20.0%.
                std::printf("  %-16s %6.1f%%\n", name, 100.0 * times_[name] * toMicroseconds / whole_us);
            }
        }
        if (whole > 0 && realTimes_["BuildWholeEffectWarm"] > 0) {
            std::printf("whole build, warm cache / cache off (wall time): %.3f\n",
                        realTimes_["BuildWholeEffectWarm"] / whole);
        }
        double bare = times_["BareGLDraw"];
        if (bare > 0) {
            std::printf("Apply + draw / bare GL bind + draw (CPU time): unchanged %.2f, one matrix changed %.2f\n",
                        times_["ApplyAndDrawUnchanged"] / bare, times_["ApplyAndDrawOneMatrixChanged"] / bare);
        }
        // With the same matrix change on both sides, in wall time: a wait on the driver shows there.
        double bareChanged = realTimes_["BareGLDrawOneMatrixChanged"];
        if (bareChanged > 0) {
            std::printf("Apply + draw one matrix changed/bare GL with the same change: %.3f\n",
                        realTimes_["ApplyAndDrawOneMatrixChanged"] / bareChanged);
        }
        double bareBlock = realTimes_["BareGLDrawUniformBlockRangeChanged"];
        if (bareBlock > 0) {
            std::printf("Apply + draw one matrix changed/bare GL with the change in a uniform-block range: %.3f\n",
                        realTimes_["ApplyAndDrawOneMatrixChanged"] / bareBlock);
        }
        std::printf("Apply allocations per iteration: %s\n", allocated_ ? "some (fails)" : "0");
    }

    bool Allocated() const { return allocated_; }

private:
    std::map<std::string, double> times_, realTimes_;
    // Once set it stays set, so one allocating run is enough to make main return 1.
    bool allocated_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // The warm build's cache lives in a folder of this run's own, never the user's.
    std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("bench_effect_cache." + std::to_string(getpid()));
    // Set before any benchmark builds an effect. The process id in the folder's name keeps runs at
    // the same time from sharing a cache.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    // With the error code, a folder that cannot be removed raises no exception and does not alter
    // the result.
    std::filesystem::remove_all(cache, ignored);
    return reporter.Allocated() ? 1 : 0;
}
