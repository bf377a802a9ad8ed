// The demonstration's frame, run in this process through the application's own start-up and frame
// functions, measured against the same frame written by hand in OpenGL on the same context; the cube
// map in one geometry-shader pass against six plain passes; and the heap allocations of a frame, which
// must be none (the program exits with 1 otherwise and names where the first one came from).
// Every timed frame ends with glFinish, so that a frame's time is all of its rendering.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/demo/demo_scene.h"
#include "bench/demo/gl_baseline.h"
#include "bench/support/allocation_counter.h"
#include "bench/support/console_reporter.h"
#include "device/graphics_device.h"
#include "platform/d3d10/layer_access.h"
#include "platform/gl/context.h"
#include "platform/gl/state_cache.h"
#include "platform/win32/window_system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 30;
constexpr int kCountedFrames = 100;
constexpr int kSampledFrames = 300;
// A fixed uptime: the object stands at the same angle in every frame of the demonstration and of the
// baseline, so that their pictures can be compared.
constexpr DWORD kFixedTick = 7'200'000;
// Mean difference per channel (0..255) below which two renderings count as the same picture; they
// may differ by rounding in a few pixels.
constexpr double kSamePictureMeanDifference = 0.5;

DWORD FixedTick() { return kFixedTick; }

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The last presented picture, copied only while asked for.
std::vector<unsigned char> presented;
bool capturePresent = false;
void CapturePresent(const platform::win32::PresentedFrame& frame) {
    if (!capturePresent) return;
    presented.resize(std::size_t(frame.width) * frame.height * 4);
    frame.Read(presented.data());
}

// The layer caches GL state; the baseline changes it behind the layer's back on the shared context.
void ResumeLayer() { platform::d3d10::InvalidateState(graphicsDevice->GetDevice()); }

void DemoFrame() {
    demoscene::Frame();
    glFinish();
}

double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size() || a.empty()) return 255.0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(std::ceil(fraction * values.size())) - 1);
    return values[index];
}

void DemoFrameScene(benchmark::State& state) {
    demoscene::ShowText(false);
    ResumeLayer();
    for (auto _ : state) DemoFrame();
    demoscene::ShowText(true);
}

void DemoFrameWithText(benchmark::State& state) {
    ResumeLayer();
    const platform::gl::CallCounts before = platform::gl::State().Counts();
    for (auto _ : state) DemoFrame();
    // What the frame asks of GL's state through the layer's cache, and what the cache saves it.
    const platform::gl::CallCounts after = platform::gl::State().Counts();
    const double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["gl_calls_per_frame"] = double(after.issued - before.issued) / frames;
    state.counters["gl_calls_skipped_per_frame"] = double(after.skipped - before.skipped) / frames;
}

void BaselineFrame(benchmark::State& state) {
    for (auto _ : state) {
        glbaseline::DrawFrame(cameraYaw, cameraPitch, kFixedTick);
        glFinish();
    }
}

void CubeOneGeometryShaderPass(benchmark::State& state) {
    for (auto _ : state) {
        glbaseline::DrawCubeOnePass();
        glFinish();
    }
}

void CubeSixPasses(benchmark::State& state) {
    for (auto _ : state) {
        glbaseline::DrawCubeSixPasses();
        glFinish();
    }
}

// Medians of several repetitions keep a busy machine from deciding the ratios. The renderer works on
// threads of its own, so the minimum time is counted in real time, not in this thread's.
#define FRAME_BENCHMARK(function)       \
    BENCHMARK(function)                 \
        ->Unit(benchmark::kMillisecond) \
        ->UseRealTime()                 \
        ->MinTime(0.3)                  \
        ->Repetitions(7)                \
        ->ReportAggregatesOnly(true)
FRAME_BENCHMARK(BaselineFrame);
FRAME_BENCHMARK(DemoFrameScene);
FRAME_BENCHMARK(DemoFrameWithText);
FRAME_BENCHMARK(CubeOneGeometryShaderPass);
FRAME_BENCHMARK(CubeSixPasses);
#undef FRAME_BENCHMARK

class RatioReporter : public benchsupport::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuMedians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("frame time demo/baseline", "DemoFrameScene", "BaselineFrame");
        // The renderer's threads do the same work for both; this thread's time is what the layer adds.
        Ratio("frame CPU time of the calling thread demo/baseline", "DemoFrameScene", "BaselineFrame", cpuMedians_);
        Ratio("frame time demo with text/without text", "DemoFrameWithText", "DemoFrameScene");
        Ratio("cube pass six passes/one geometry-shader pass", "CubeSixPasses", "CubeOneGeometryShaderPass");
    }

private:
    void Ratio(const char* label, const char* numerator, const char* denominator) {
        Ratio(label, numerator, denominator, medians_);
    }
    static void Ratio(const char* label, const char* numerator, const char* denominator,
                      const std::map<std::string, double>& medians) {
        auto n = medians.find(numerator), d = medians.find(denominator);
        if (n == medians.end() || d == medians.end() || d->second <= 0) return;
        std::printf("%s: %.3f\n", label, n->second / d->second);
    }
    std::map<std::string, double> medians_, cpuMedians_;
};

// Frame times of the whole frame, overlay text included, as the demonstration runs it.
void PrintFrameRate() {
    std::vector<double> frameMs;
    frameMs.reserve(kSampledFrames);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kSampledFrames; ++i) {
        const Clock::time_point begin = Clock::now();
        DemoFrame();
        frameMs.push_back(Milliseconds(Clock::now() - begin));
    }
    const double totalMs = Milliseconds(Clock::now() - start);
    std::printf("demo fps mean: %.1f\n", kSampledFrames * 1000.0 / totalMs);
    std::printf("demo frame ms median: %.3f\n", Percentile(frameMs, 0.5));
    std::printf("demo frame ms p95: %.3f\n", Percentile(frameMs, 0.95));
}

// Heap allocations in the frame once it has warmed up; the frame's finish stays outside the count.
unsigned long AllocationsPerFrame() {
    ResumeLayer();
    for (int i = 0; i < kWarmUpFrames; ++i) DemoFrame();
    unsigned long total = 0;
    allocations::Arm(true);
    for (int i = 0; i < kCountedFrames; ++i) {
        const unsigned long before = allocations::Count();
        demoscene::Frame();
        total += allocations::Count() - before;
        glFinish();
    }
    allocations::Arm(false);
    return total;
}

// The demonstration's scene and the baseline must draw the same picture, and the two cube passes the
// same cube, or the ratios compare different work.
bool SamePictures() {
    demoscene::ShowText(false);
    ResumeLayer();
    capturePresent = true;
    DemoFrame();
    capturePresent = false;
    demoscene::ShowText(true);
    std::vector<unsigned char> baseline, onePass, sixPasses;
    glbaseline::DrawFrame(cameraYaw, cameraPitch, kFixedTick);
    glbaseline::ReadColour(baseline);
    glbaseline::DrawCubeOnePass();
    glbaseline::ReadCube(onePass);
    glbaseline::DrawCubeSixPasses();
    glbaseline::ReadCube(sixPasses);
    const double frameDifference = MeanDifference(presented, baseline);
    const double cubeDifference = MeanDifference(onePass, sixPasses);
    std::printf("picture difference demo/baseline (mean per channel): %.3f\n", frameDifference);
    std::printf("cube difference six passes/one pass (mean per channel): %.3f\n", cubeDifference);
    return frameDifference < kSamePictureMeanDifference && cubeDifference < kSamePictureMeanDifference;
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the benchmarks interleaved, so that a change in the machine's load falls on all of
    // them alike; a flag given on the command line comes later and wins.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    platform::win32::SetTickSource(FixedTick);
    platform::win32::SetPresentObserver(CapturePresent);

    const Clock::time_point start = Clock::now();
    std::string error;
    if (!demoscene::Start(error)) {
        std::fprintf(stderr, "demonstration: %s\n", error.c_str());
        return 1;
    }
    DemoFrame();
    std::printf("demo start to first present ms: %.1f\n", Milliseconds(Clock::now() - start));
    // Start-up allocates; a counter that saw nothing there is not in effect, and its zero below would mean nothing.
    if (allocations::Count() == 0) {
        std::fprintf(stderr, "the allocation counter does not see this program's allocations\n");
        return 1;
    }

    const unsigned errorsBefore = platform::gl::ErrorCount();
    if (!glbaseline::Create(demoscene::Width(), demoscene::Height(), error)) {
        std::fprintf(stderr, "baseline: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    if (!SamePictures()) {
        std::fprintf(stderr, "the baseline does not draw the demonstration's picture\n");
        status = 1;
    }
    if (platform::gl::ErrorCount() != errorsBefore) {
        std::fprintf(stderr, "GL errors in the baseline: %s\n", platform::gl::LastError().c_str());
        status = 1;
    }

    const unsigned long allocated = AllocationsPerFrame();
    std::printf("demo heap allocations per frame: %g\n", double(allocated) / kCountedFrames);
    if (allocated != 0) {
        std::fprintf(stderr, "the frame allocates; the first allocation came from:\n");
        allocations::PrintFirstArmedStack();
        status = 1;
    }

    ResumeLayer();
    PrintFrameRate();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    glbaseline::Release();
    ResumeLayer();
    demoscene::Stop();
    return status;
}
