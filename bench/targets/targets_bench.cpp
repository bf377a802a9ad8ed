// Binding and clearing the scene's 512 x 512 six-slice cube target through RenderTargetArray, against
// the same GL calls made directly, in the same run. Before timing, checks that Set and Clear make no
// heap allocation and create no GL object once the first call has been made.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/support/allocation_counter.h"
#include "bench/support/console_reporter.h"
#include "device/graphics_device.h"
#include "platform/d3d10/layer_access.h"
#include "targets/render_target_array.h"

namespace {

constexpr UINT size = 512;
constexpr UINT slices = 6;
constexpr float clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// GL objects created through the loader, counted by putting our own functions in the loader's entry
// points for every call that makes object names.
unsigned long glObjectsCreated = 0;

#define NAMES_HOOK(function)                                        \
    decltype(epoxy_##function) real_##function = nullptr;           \
    void GLAPIENTRY Counting_##function(GLsizei n, GLuint* names) { \
        if (n > 0) glObjectsCreated += unsigned(n);                 \
        real_##function(n, names);                                  \
    }
NAMES_HOOK(glGenTextures)
NAMES_HOOK(glCreateFramebuffers)
NAMES_HOOK(glGenFramebuffers)
NAMES_HOOK(glCreateRenderbuffers)
NAMES_HOOK(glGenRenderbuffers)
NAMES_HOOK(glCreateBuffers)
NAMES_HOOK(glGenBuffers)
NAMES_HOOK(glCreateVertexArrays)
NAMES_HOOK(glGenVertexArrays)
NAMES_HOOK(glCreateSamplers)
NAMES_HOOK(glGenSamplers)
#undef NAMES_HOOK

decltype(epoxy_glCreateTextures) real_glCreateTextures = nullptr;
void GLAPIENTRY Counting_glCreateTextures(GLenum target, GLsizei n, GLuint* names) {
    if (n > 0) glObjectsCreated += unsigned(n);
    real_glCreateTextures(target, n, names);
}

// Calling an entry point once with no names resolves it, so that the loader does not later write
// the resolved function over our hook.
void InstallCountingHooks(bool install) {
#define SWAP_HOOK(function)                     \
    if (install) {                              \
        epoxy_##function(0, nullptr);           \
        real_##function = epoxy_##function;     \
        epoxy_##function = Counting_##function; \
    } else {                                    \
        epoxy_##function = real_##function;     \
    }
    SWAP_HOOK(glGenTextures)
    SWAP_HOOK(glCreateFramebuffers)
    SWAP_HOOK(glGenFramebuffers)
    SWAP_HOOK(glCreateRenderbuffers)
    SWAP_HOOK(glGenRenderbuffers)
    SWAP_HOOK(glCreateBuffers)
    SWAP_HOOK(glGenBuffers)
    SWAP_HOOK(glCreateVertexArrays)
    SWAP_HOOK(glGenVertexArrays)
    SWAP_HOOK(glCreateSamplers)
    SWAP_HOOK(glGenSamplers)
#undef SWAP_HOOK
    if (install) {
        epoxy_glCreateTextures(GL_TEXTURE_2D, 0, nullptr);
        real_glCreateTextures = epoxy_glCreateTextures;
        epoxy_glCreateTextures = Counting_glCreateTextures;
    } else {
        epoxy_glCreateTextures = real_glCreateTextures;
    }
}

GraphicsDevice graphics{};
RenderTargetArray cube{};

// The baseline: the same storage, framebuffer and calls, made directly.
struct DirectTarget {
    GLuint colour = 0, depth = 0, framebuffer = 0;

    void Create() {
        glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &colour);
        glTextureStorage3D(colour, 1, GL_RGBA8, size, size, slices);
        glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &depth);
        glTextureStorage3D(depth, 1, GL_DEPTH_COMPONENT32F, size, size, slices);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, colour, 0);
        glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT, depth, 0);
    }
    void SetAndClear() const {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, size, size);
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, clearColour);
        const float one = 1.0f;
        glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &one);
    }
    void Release() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &colour);
        glDeleteTextures(1, &depth);
    }
};
DirectTarget direct;

void WrapperSetAndClear() {
    cube.Set(graphics);
    cube.Clear(graphics, clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

void BM_Wrapper(benchmark::State& state) {
    const bool finish = state.range(0) != 0;
    platform::d3d10::InvalidateState(graphics.GetDevice());
    for (auto _ : state) {
        WrapperSetAndClear();
        if (finish) glFinish();
    }
    glFinish();
}

void BM_Direct(benchmark::State& state) {
    const bool finish = state.range(0) != 0;
    for (auto _ : state) {
        direct.SetAndClear();
        if (finish) glFinish();
    }
    glFinish();
    // The device's cached bindings no longer hold.
    platform::d3d10::InvalidateState(graphics.GetDevice());
}

// Range 0: the calls alone (the driver may defer or merge the clears); 1: each Set and Clear waited for
// with glFinish, so that the clearing itself is in the time.
// Repeated, and compared by their medians, because other work on the machine disturbs single runs.
BENCHMARK(BM_Wrapper)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Direct)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

// Collects the median time per iteration of each benchmark for the ratios.
class RatioReporter : public benchsupport::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianPerIteration[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> medianPerIteration;
};

// Set and Clear after the first call: no allocation, no GL object. Returns false on a violation.
bool CheckSteadyState() {
    WrapperSetAndClear();
    glFinish();
    InstallCountingHooks(true);
    // The counter must see an object made directly, or its zero below would prove nothing.
    const unsigned long objectsAtProbe = glObjectsCreated;
    GLuint probe = 0;
    glCreateFramebuffers(1, &probe);
    glDeleteFramebuffers(1, &probe);
    if (glObjectsCreated != objectsAtProbe + 1) {
        InstallCountingHooks(false);
        std::printf("the GL object counter does not see object creation\n");
        return false;
    }
    // Likewise the allocation counter must see an allocation.
    const unsigned long allocationsAtProbe = allocations::Count();
    std::string* probeText = new std::string(64, 'x');
    benchmark::DoNotOptimize(probeText);
    delete probeText;
    if (allocations::Count() == allocationsAtProbe) {
        InstallCountingHooks(false);
        std::printf("the allocation counter does not see allocations\n");
        return false;
    }
    const unsigned long allocationsBefore = allocations::Count();
    const unsigned long objectsBefore = glObjectsCreated;
    for (int i = 0; i < 1000; ++i) WrapperSetAndClear();
    glFinish();
    const unsigned long madeAllocations = allocations::Count() - allocationsBefore;
    const unsigned long madeObjects = glObjectsCreated - objectsBefore;
    InstallCountingHooks(false);
    std::printf("steady state over 1000 Set + Clear: %lu allocations, %lu GL objects created\n", madeAllocations,
                madeObjects);
    return madeAllocations == 0 && madeObjects == 0;
}

}  // namespace

int main(int argc, char** argv) {
    ID3D10Device* device = nullptr;
    if (FAILED(D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &device))) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    graphics.device = device;
    if (!cube.Create(graphics, size, size, slices, DXGI_FORMAT_R8G8B8A8_UNORM, true, true)) {
        std::fprintf(stderr, "the cube target was not created\n");
        return 1;
    }
    direct.Create();

    bool steady = CheckSteadyState();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* arg : {"0", "1"}) {
        std::string suffix = std::string("/") + arg;
        auto wrapper = reporter.medianPerIteration.find("BM_Wrapper" + suffix);
        auto baseline = reporter.medianPerIteration.find("BM_Direct" + suffix);
        if (wrapper == reporter.medianPerIteration.end() || baseline == reporter.medianPerIteration.end()) continue;
        std::printf("Set + Clear, wrapper / direct GL%s: %.2f\n", *arg == '0' ? " (calls)" : " (finished)",
                    wrapper->second / baseline->second);
    }

    direct.Release();
    cube.Release();
    graphics.device = nullptr;
    device->Release();
    if (!steady) std::fprintf(stderr, "FAILED: Set and Clear allocate or create GL objects after the first call\n");
    return steady ? 0 : 1;
}
