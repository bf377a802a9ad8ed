// The empty frame of the demonstration — bind the back buffer and depth buffer, set the viewport, clear
// both, present — through the Direct3D layer, and the same GL work written directly, in the same run.
// Both wait for the renderer at the end of the frame so that the clears are really done.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/support/console_reporter.h"
#include "platform/d3d10.h"
#include "platform/gl/context.h"
#include "platform/win32/window_system.h"

namespace {

// Each benchmark function builds its own objects, times only its loop and tears everything down
// again, so the two share nothing but the frame size and the clear values. RatioReporter picks the
// median of each out of the aggregate results as they are reported and divides them once all runs
// are over. The layer's frame ends in a Present, while the direct one renders into a framebuffer
// object and has none, so the cost of presenting counts towards the layer.
constexpr UINT kWidth = 800, kHeight = 600;

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = L"FrameBench";
    // LayerFrame can be entered several times in one process, for calibration and for each
    // repetition. From the second entry on the class is already registered, and the ignored result
    // lets the window use the existing registration.
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"FrameBench", L"frame", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                           nullptr);
}

void LayerFrame(benchmark::State& state) {
    platform::win32::SetHeadless(true);
    HWND window = MakeWindow();
    DXGI_SWAP_CHAIN_DESC sd{};
    sd.BufferDesc = {kWidth,
                     kHeight,
                     {60, 1},
                     DXGI_FORMAT_R8G8B8A8_UNORM,
                     DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                     DXGI_MODE_SCALING_UNSPECIFIED};
    sd.SampleDesc = {1, 0};
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = 1;
    sd.OutputWindow = window;
    sd.Windowed = TRUE;
    IDXGISwapChain* swapChain = nullptr;
    ID3D10Device* device = nullptr;
    if (FAILED(D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &sd,
                                             &swapChain, &device))) {
        state.SkipWithError("no device");
        return;
    }
    ID3D10Texture2D* backBuffer = nullptr;
    swapChain->GetBuffer(0, IID_ID3D10Texture2D, reinterpret_cast<void**>(&backBuffer));
    ID3D10RenderTargetView* rtv = nullptr;
    device->CreateRenderTargetView(backBuffer, nullptr, &rtv);
    // The view holds its own reference to the texture, so the local one can go at once; the depth
    // texture below is treated the same way.
    backBuffer->Release();
    D3D10_TEXTURE2D_DESC depthDesc{
        kWidth, kHeight, 1, 1, DXGI_FORMAT_D32_FLOAT, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
    ID3D10Texture2D* depth = nullptr;
    device->CreateTexture2D(&depthDesc, nullptr, &depth);
    ID3D10DepthStencilView* dsv = nullptr;
    device->CreateDepthStencilView(depth, nullptr, &dsv);
    depth->Release();
    const D3D10_VIEWPORT vp{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    const float blue[4] = {0, 0, 1, 0};
    for (auto _ : state) {
        device->OMSetRenderTargets(1, &rtv, dsv);
        device->RSSetViewports(1, &vp);
        device->ClearRenderTargetView(rtv, blue);
        device->ClearDepthStencilView(dsv, D3D10_CLEAR_DEPTH, 1.0f, 0);
        // Sync interval 0 presents without waiting for a vertical blank, which would otherwise set
        // a floor under the frame time.
        swapChain->Present(0, 0);
        glFinish();
    }
    // Unbinds the views first, so that the releases below are not outlived by references held in
    // the device's pipeline state.
    device->ClearState();
    rtv->Release();
    dsv->Release();
    swapChain->Release();
    device->Release();
    DestroyWindow(window);
}

void DirectGLFrame(benchmark::State& state) {
    if (!platform::gl::CreateContext(nullptr, nullptr)) {
        state.SkipWithError("no GL context");
        return;
    }
    GLuint color = 0, depth = 0, fbo = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &color);
    glTextureStorage2D(color, 1, GL_RGBA8, kWidth, kHeight);
    glCreateTextures(GL_TEXTURE_2D, 1, &depth);
    // Size and formats match the layer's targets: 800 * 600 * 4 = 1,920,000 bytes for colour and
    // as many for depth, so both variants clear the same amount.
    glTextureStorage2D(depth, 1, GL_DEPTH_COMPONENT32F, kWidth, kHeight);
    glCreateFramebuffers(1, &fbo);
    glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, color, 0);
    glNamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, depth, 0);
    const float blue[4] = {0, 0, 1, 0};
    const float one = 1.0f;
    for (auto _ : state) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glViewportIndexedf(0, 0, 0, kWidth, kHeight);
        // A D3D10 viewport carries its depth range with it; GL sets that separately, so this call
        // belongs to the counterpart of RSSetViewports.
        glDepthRangeIndexed(0, 0, 1);
        // Index 0 is the draw buffer, which for a new framebuffer object is colour attachment 0.
        // The clears name the framebuffer and do not depend on the bind above.
        glClearNamedFramebufferfv(fbo, GL_COLOR, 0, blue);
        glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &one);
        glFinish();
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color);
    glDeleteTextures(1, &depth);
}

// Medians of several repetitions keep a busy machine from deciding the ratio.
BENCHMARK(DirectGLFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(LayerFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true);

// Prints the layer's median time per frame as a ratio of the direct one.
class RatioReporter : public benchsupport::ConsoleReporter {
public:
    // Keeps the normal console output, then stores the median under the bare function name,
    // without the suffixes for minimum time and repetitions, which is what Finalize looks up.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto direct = times_.find("DirectGLFrame"), layer = times_.find("LayerFrame");
        // A benchmark that was filtered out or skipped leaves no median, and then no ratio is
        // printed.
        if (direct == times_.end() || layer == times_.end() || direct->second <= 0) return;
        const double ratio = layer->second / direct->second;
        // For example, 200 us direct and 210 us through the layer print 1.050 and +5.0%.
        std::printf("empty frame, layer / direct GL: %.3f (overhead %+.1f%%)\n", ratio, (ratio - 1) * 100);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
