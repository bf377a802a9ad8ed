// Building effects with many globals: the time per global from 1,000 to 100,000, for the front end
// alone (preprocess and parse) and for the whole CPU build (with glslang, SPIRV-Cross and the layout
// of the buffers). A flat time per global means the build grows linearly; the fitted complexity and
// the ratio of each size's time per global to the 1,000-global run are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "platform/d3dx10/effect/compiler/builder.h"
#include "platform/d3dx10/effect/compiler/front_end.h"

namespace {

using namespace platform::effect;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// N globals of mixed shapes, some with semantics and annotations, 5,000 to a constant buffer (the first
// 5,000 in $Globals; 40 KB each, within the 64 KB a buffer holds), and a pass that reads a few of them.
constexpr int kPerBuffer = 5000;

std::string ManyGlobals(int n) {
    std::string s;
    s.reserve(static_cast<std::size_t>(n) * 48);
    auto add = [&s](std::initializer_list<std::string_view> parts) {
        for (auto p : parts) s += p;
    };
    for (int i = 0; i < n; ++i) {
        std::string number = std::to_string(i);
        if (i % kPerBuffer == 0 && i > 0) add({"cbuffer Block", number, " {\n"});
        switch (i % 4) {
            case 0:
                add({"float g", number, " = ", std::to_string(i % 97), ";\n"});
                break;
            case 1:
                add({"float4 g", number, " : SEMANTIC", number, " = float4(1, 2, 3, 4);\n"});
                break;
            case 2:
                add({"int g", number, " <string UIName = \"g", number, "\";>;\n"});
                break;
            default:
                add({"float2 g", number, ";\n"});
                break;
        }
        if (i % kPerBuffer == kPerBuffer - 1 && i >= kPerBuffer) s += "};\n";
    }
    if (n > kPerBuffer && n % kPerBuffer != 0) s += "};\n";
    s += "float4 VS(float4 p : POSITION) : SV_Position { return p * g0 + g1; }\n"
         "float4 PS() : SV_Target { return g1 * g2; }\n"
         "technique10 T { pass P { SetVertexShader(CompileShader(vs_4_0, VS()));\n"
         "  SetPixelShader(CompileShader(ps_4_0, PS())); } }\n";
    return s;
}

const std::string& Source(int n) {
    static std::map<int, std::string> sources;
    auto it = sources.find(n);
    if (it == sources.end()) it = sources.emplace(n, ManyGlobals(n)).first;
    return it->second;
}

// Seconds per global of each run, by benchmark and size, for the ratios at the end.
std::map<std::string, std::map<int, double>> perGlobal;

void Record(benchmark::State& state, const char* name, double seconds) {
    auto n = static_cast<int>(state.range(0));
    state.SetComplexityN(n);
    state.counters["per_global"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
    perGlobal[name][n] = seconds / static_cast<double>(state.iterations()) / n;
}

void FrontEnd(benchmark::State& state) {
    const std::string& source = Source(static_cast<int>(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        auto start = Now();
        Diagnostics d;
        auto pre = Preprocess("many.fx", source, {}, nullptr, d);
        auto effect = ParseEffect(pre, FrontEndOptions{true}, d);
        benchmark::DoNotOptimize(effect.variables.data());
        if (d.HasErrors()) state.SkipWithError(d.Text().c_str());
        seconds += Now() - start;
    }
    Record(state, "FrontEnd", seconds);
}

void WholeBuild(benchmark::State& state) {
    const std::string& source = Source(static_cast<int>(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        auto start = Now();
        Diagnostics d;
        BuildOptions options;
        options.strict = true;
        BuiltEffect built;
        if (!BuildEffect("many.fx", source, options, d, built)) state.SkipWithError(d.Text().c_str());
        benchmark::DoNotOptimize(built.buffers.data());
        seconds += Now() - start;
    }
    Record(state, "WholeBuild", seconds);
}

BENCHMARK(FrontEnd)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(WholeBuild)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1)
    ->Complexity();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, sizes] : perGlobal) {
        if (sizes.empty()) continue;
        double base = sizes.begin()->second;
        std::printf("%s, time per global (ratio to %d globals):", name.c_str(), sizes.begin()->first);
        for (const auto& [n, t] : sizes) std::printf("  %d: %.2f us (%.2f)", n, t * 1e6, t / base);
        std::printf("\n");
    }
    return 0;
}
