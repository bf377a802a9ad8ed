// The overlay's text per frame against the same glyph quads drawn by one bare GL draw, the font's
// creation, and the allocations a frame makes once the glyphs are cached (they must be none).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/console_reporter.h"
#include "platform/d3d10.h"
#include "platform/d3d10/layer_access.h"
#include "platform/d3dx10core.h"

namespace {

// The benchmarks share one Scene, built on first use, so the device, target and font atlas are
// common to all of them. Those that time or count drawing first draw the overlay untimed, which
// caches the glyphs and puts the layer's bindings in place. BM_BareGlyphQuads then issues raw GL
// calls in the same context and must invalidate the layer's state before anything else draws
// through it. The reporter in main keeps the CPU times of the overlay and of the bare quads and
// prints their ratio.
const char* const kLines[3] = {"Ruota la scena con le frecce direzionali.", "Rotate the scene with Arraw key.",
                               "FPS 60 "};
// The tops lie 20 pixels apart, the height the font is created with, so the lines stack without
// overlapping.
const RECT kRects[3] = {{10, 10, 500, 200}, {10, 30, 500, 200}, {10, 50, 500, 200}};

// A headless device drawing into an 800 x 600 target, with the overlay's font.
struct Scene {
    ID3D10Device* device = nullptr;
    ID3D10Texture2D* target = nullptr;
    ID3D10RenderTargetView* view = nullptr;
    ID3DX10Font* font = nullptr;

    Scene() {
        // Nothing here can run without a device, so a failure ends the process instead of skipping
        // one benchmark.
        if (D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &device) != S_OK) {
            std::fprintf(stderr, "no device\n");
            std::exit(1);
        }
        D3D10_TEXTURE2D_DESC td = {
            800, 600, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
        device->CreateTexture2D(&td, nullptr, &target);
        device->CreateRenderTargetView(target, nullptr, &view);
        device->OMSetRenderTargets(1, &view, nullptr);
        D3D10_VIEWPORT vp = {0, 0, 800, 600, 0, 1};
        device->RSSetViewports(1, &vp);
        D3DX10CreateFontA(device, 20, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                          0, "Arial", &font);
    }
    ~Scene() {
        // The pipeline still holds a reference to the bound view after these releases; ClearState
        // drops it, which is why the device goes last.
        font->Release();
        view->Release();
        target->Release();
        device->ClearState();
        device->Release();
    }
    void DrawOverlay() {
        for (int i = 0; i < 3; ++i) {
            // DrawTextA takes a rectangle it may write to, so it gets a copy of the constant one.
            // The count of -1 means the string ends at its null character.
            RECT rect = kRects[i];
            font->DrawTextA(nullptr, kLines[i], -1, &rect, 0, D3DXCOLOR(1, 1, 1, 1));
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_OverlayText(benchmark::State& state) {
    Scene& scene = TheScene();
    // Puts the glyphs into the atlas before timing, so the loop measures drawing from the cache.
    scene.DrawOverlay();
    glFinish();
    for (auto _ : state) {
        scene.DrawOverlay();
        glFinish();
    }
}
BENCHMARK(BM_OverlayText)->Unit(benchmark::kMicrosecond);

// The same number of glyph quads, textured from the font's atlas, uploaded and drawn with one draw call
// of a minimal program: what the text costs with no layout, batching or state handling at all.
void BM_BareGlyphQuads(benchmark::State& state) {
    Scene& scene = TheScene();
    scene.DrawOverlay();  // binds the target's framebuffer and viewport, fills the atlas

    // Counts the characters that are not spaces, as a space needs no quad: 35 + 27 + 5 = 67 for
    // the three lines.
    int quads = 0;
    for (const char* line : kLines)
        for (const char* c = line; *c; ++c) quads += *c != ' ';

    const char* vs =
        "#version 450\nlayout(location=0) in vec4 v; out vec2 t;\n"
        "void main(){ gl_Position = vec4(v.xy, 0, 1); t = v.zw; }";
    const char* fs =
        "#version 450\nlayout(binding=0) uniform sampler2D s; in vec2 t; out vec4 o;\n"
        "void main(){ o = texture(s, t); }";
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Only marks the shader for deletion; it lives on while it is attached and goes with the
        // program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);

    std::vector<float> vertices;
    for (int q = 0; q < quads; ++q) {
        // Lays the quads out in rows of 120. Quad 66, the last of 67, is still in the first row at
        // x = -0.98 + 0.012 * 66 = -0.188; quad 120 would start a second row at y = 0.90.
        float x = -0.98f + 0.012f * float(q % 120), y = 0.95f - 0.05f * float(q / 120);
        const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        // Each corner packs position and texture coordinate into the one vec4 the vertex shader
        // reads. A quad is 0.01 by 0.04 in clip space, or 4 by 12 pixels of the 800 x 600 target,
        // and all quads sample the same twentieth of the atlas in each direction.
        for (auto& c : corners)
            vertices.insert(vertices.end(), {x + c[0] * 0.01f, y + c[1] * 0.04f, c[0] * 0.05f, c[1] * 0.05f});
    }
    GLuint buffer = 0, vao = 0;
    glCreateBuffers(1, &buffer);
    // The storage is immutable, so the dynamic bit is required for the glNamedBufferSubData in the
    // loop. 67 quads take 67 * 6 * 16 = 6432 bytes.
    glNamedBufferStorage(buffer, GLsizeiptr(vertices.size() * sizeof(float)), nullptr, GL_DYNAMIC_STORAGE_BIT);
    glCreateVertexArrays(1, &vao);
    glVertexArrayVertexBuffer(vao, 0, buffer, 0, 4 * sizeof(float));
    glEnableVertexArrayAttrib(vao, 0);
    glVertexArrayAttribFormat(vao, 0, 4, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao, 0, 0);
    ID3D10ShaderResourceView* atlas = nullptr;
    // Asked only for the atlas view, with the glyph's metrics declined by null; the view is
    // released after the loop.
    scene.font->GetGlyphData(36, &atlas, nullptr, nullptr);

    glUseProgram(program);
    glBindVertexArray(vao);
    glBindTextureUnit(0, platform::d3d10::GLTextureOf(atlas).name);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        // Uploaded again in every iteration although the data is unchanged, so that each frame
        // pays for its vertices.
        glNamedBufferSubData(buffer, 0, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 4));
        glFinish();
    }
    state.counters["quads"] = quads;
    atlas->Release();
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    // The raw calls changed the program, vertex array, texture and blending without the layer's
    // knowledge; later benchmarks would otherwise draw on bindings that no longer hold.
    platform::d3d10::InvalidateState(scene.device);
}
BENCHMARK(BM_BareGlyphQuads)->Unit(benchmark::kMicrosecond);

// Draws nothing with the new font, so the time is that of creation and release alone.
void BM_FontCreation(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        ID3DX10Font* font = nullptr;
        D3DX10CreateFontA(scene.device, 20, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          ANTIALIASED_QUALITY, 0, "Arial", &font);
        font->Release();
    }
}
BENCHMARK(BM_FontCreation)->Unit(benchmark::kMillisecond);

// Allocations per frame of the three lines once every glyph is in the atlas: must be 0.
void BM_AllocationsPerFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    scene.DrawOverlay();
    scene.DrawOverlay();
    long frames = 0;
    // Read after the warm-up draws; the cast keeps the later subtraction signed.
    long before = long(allocations::Count());
    for (auto _ : state) {
        scene.DrawOverlay();
        ++frames;
    }
    glFinish();
    double perFrame = double(long(allocations::Count()) - before) / double(frames);
    state.counters["allocations_per_frame"] = perFrame;
    // Compared with exactly zero: one allocation in 10,000 frames gives 0.0001 and still marks the
    // run as failed.
    if (perFrame != 0) state.SkipWithError("the overlay allocates per frame after warm-up");
}
BENCHMARK(BM_AllocationsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchsupport::ConsoleReporter {
        double overlay = 0, bare = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs) {
                // The full name equals the function name here because neither benchmark is
                // registered with arguments or repetitions.
                if (run.benchmark_name() == "BM_OverlayText") overlay = run.GetAdjustedCPUTime();
                if (run.benchmark_name() == "BM_BareGlyphQuads") bare = run.GetAdjustedCPUTime();
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A time still at 0 means that benchmark did not run, for example because of a filter. 120 us
    // against 80 us would print 1.50.
    if (reporter.overlay > 0 && reporter.bare > 0) {
        std::printf("overlay text / bare glyph quads (CPU time): %.2f\n", reporter.overlay / reporter.bare);
    }
    benchmark::Shutdown();
    return 0;
}
