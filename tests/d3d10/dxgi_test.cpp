// DXGI: adapters from the GL renderers, outputs and display modes, the swap chain and its presents.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/d3d10/layer_access.h"
#include "platform/dxgi/displays.h"
#include "platform/gl/context.h"
#include "platform/testing.h"
#include "platform/win32/window_system.h"
#include "tests/support/device.h"
#include "tests/support/reasons.h"

namespace {

using platform::dxgi::Display;
using platform::dxgi::DisplayMode;
using testsupport::Com;
using testsupport::TestWindow;

// Every test leaves no DXGI or device object behind and puts the real displays back.
class DxgiTest : public testing::Test {
protected:
    // The live-object counts are taken before the test makes anything, so TearDown compares
    // against this baseline rather than zero. Objects that were already alive in the process do
    // not fail a test.
    void SetUp() override {
        platform::ClearFaults();
        before_ = platform::LiveObjectsByType();
    }
    // This runs after the test body has returned, so its local Com wrappers have released their
    // references by the time the counts are compared. The display override and both present
    // observers outlive a test unless they are taken away here.
    void TearDown() override {
        platform::dxgi::OverrideDisplays(std::nullopt);
        platform::win32::SetPresentObserver(nullptr);
        platform::win32::SetPresentDoneObserver(nullptr);
        EXPECT_EQ(platform::LiveObjectsByType(), before_);
    }
    // Adopt takes over the reference that creation handed out and adds none of its own. If
    // creation fails, the failure is recorded and the wrapper holds null, so a caller that
    // dereferences it would crash.
    Com<IDXGIFactory> Factory() {
        IDXGIFactory* factory = nullptr;
        EXPECT_EQ(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)), S_OK);
        return Com<IDXGIFactory>::Adopt(factory);
    }
    Com<IDXGIAdapter> Adapter(UINT index) {
        IDXGIAdapter* adapter = nullptr;
        // The factory is a temporary that is released at the end of this statement, so the adapter
        // has to stay usable without its factory wrapper.
        EXPECT_EQ(Factory()->EnumAdapters(index, &adapter), S_OK);
        return Com<IDXGIAdapter>::Adopt(adapter);
    }

private:
    // Live objects counted by type name, so a mismatch in TearDown shows which type was left
    // behind.
    std::map<std::string, int> before_;
};

TEST_F(DxgiTest, FactoryAnswersOnlyItsInterface) {
    // A non-null starting value lets the last check prove that the refusal itself writes null.
    void* factory = reinterpret_cast<void*>(1);
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(CreateDXGIFactory(IID_IDXGIAdapter, &factory), E_NOINTERFACE,
                                     "CreateDXGIFactory: riid is not IID_IDXGIFactory"));
    EXPECT_EQ(factory, nullptr);
}

TEST_F(DxgiTest, AdaptersAreTheRenderersAndEndWithNotFound) {
    const auto& renderers = platform::gl::Renderers();
    ASSERT_FALSE(renderers.empty());
    auto factory = Factory();
    for (UINT i = 0; i < renderers.size(); ++i) {
        IDXGIAdapter* adapter = nullptr;
        ASSERT_EQ(factory->EnumAdapters(i, &adapter), S_OK);
        DXGI_ADAPTER_DESC desc;
        ASSERT_EQ(adapter->GetDesc(&desc), S_OK);
        // Description has room for 128 wide characters including the terminator, so at most 127
        // can match. A renderer name of 200 characters is compared by its first 127, and a shorter
        // one in full. The name is widened one char at a time.
        std::wstring expected(renderers[i].renderer.begin(),
                              renderers[i].renderer.begin() + std::min<std::size_t>(renderers[i].renderer.size(), 127));
        EXPECT_EQ(std::wstring(desc.Description), expected);
        EXPECT_EQ(desc.DedicatedVideoMemory, SIZE_T(renderers[i].dedicatedVideoMemory));
        adapter->Release();
    }
    // Starts non-null so that the null seen further down must have been written by the call that
    // runs off the end.
    IDXGIAdapter* past = reinterpret_cast<IDXGIAdapter*>(1);
    testsupport::ForgetReasons();
    // The index equals the number of renderers, one past the last. With two renderers, 0 and 1
    // succeed in the loop and 2 gives the not-found answer that ends an enumeration.
    EXPECT_EQ(factory->EnumAdapters(UINT(renderers.size()), &past), DXGI_ERROR_NOT_FOUND);
    EXPECT_TRUE(testsupport::Noted("")) << "the end of the list is an answer, not a refusal";
    EXPECT_TRUE(testsupport::Refused(factory->EnumAdapters(0, nullptr), DXGI_ERROR_INVALID_CALL,
                                     "IDXGIFactory::EnumAdapters: ppAdapter is null"));
    EXPECT_EQ(past, nullptr);
    // The first adapter is the renderer the process draws with.
    EXPECT_EQ(renderers[0].renderer, platform::gl::Info().renderer);
}

TEST_F(DxgiTest, WithoutDisplaysThereIsNoOutput) {
    // An empty list is an override that says there are no displays. That differs from
    // std::nullopt, which TearDown passes to remove the override.
    platform::dxgi::OverrideDisplays(std::vector<Display>{});
    IDXGIOutput* output = reinterpret_cast<IDXGIOutput*>(1);
    EXPECT_EQ(Adapter(0)->EnumOutputs(0, &output), DXGI_ERROR_NOT_FOUND);
    EXPECT_EQ(output, nullptr);
}

// The modes are out of order on purpose for the list test: five have 32 bits and one has 16, one
// of the five is interlaced, and 800x600 at 60 appears twice. For a 32-bit format that leaves
// three distinct progressive modes, or four with the interlaced one.
std::vector<Display> OneDisplay() {
    Display display;
    display.name = "test";
    display.bounds = RECT{0, 0, 1920, 1080};
    display.modes = {
        DisplayMode{1024, 768, 75, 32, false}, DisplayMode{800, 600, 60, 32, false},
        DisplayMode{1024, 768, 60, 32, false}, DisplayMode{1920, 1080, 30, 32, true},
        DisplayMode{640, 480, 60, 16, false},  DisplayMode{800, 600, 60, 32, false},  // a duplicate
    };
    return {display};
}

TEST_F(DxgiTest, DisplayModeListsFollowFormatAndInterlacing) {
    platform::dxgi::OverrideDisplays(OneDisplay());
    IDXGIOutput* output = nullptr;
    ASSERT_EQ(Adapter(0)->EnumOutputs(0, &output), S_OK);
    DXGI_OUTPUT_DESC outputDesc;
    ASSERT_EQ(output->GetDesc(&outputDesc), S_OK);
    EXPECT_EQ(outputDesc.DesktopCoordinates.right, 1920);

    // Both 8-bit RGBA orders match the 32-bit modes, so they give the same count. The float format
    // matches no mode, and that is still S_OK with a count of zero.
    struct Case {
        DXGI_FORMAT format;
        UINT flags;
        UINT expected;
    } cases[] = {{DXGI_FORMAT_R8G8B8A8_UNORM, 0, 3},
                 {DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED, 4},
                 {DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_ENUM_MODES_INTERLACED, 4},
                 {DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_ENUM_MODES_INTERLACED, 0}};
    for (const Case& c : cases) {
        // A starting value that no case expects exposes a call that leaves the count unwritten,
        // which matters most for the case expecting zero.
        UINT count = 12345;
        // With a null array the call reports how many modes there are and writes no descriptions.
        EXPECT_EQ(output->GetDisplayModeList(c.format, c.flags, &count, nullptr), S_OK);
        EXPECT_EQ(count, c.expected) << "format " << c.format << " flags " << c.flags;
    }

    // With an array, the count is the capacity on the way in, so it must match the array's length.
    UINT count = 4;
    DXGI_MODE_DESC modes[4];
    ASSERT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED, &count, modes), S_OK);
    // The list is ordered by size first and refresh rate second: 800x600 at 60, 1024x768 at 60,
    // 1024x768 at 75, then 1920x1080 at 30. The largest mode comes last although its rate is the
    // lowest.
    EXPECT_EQ(modes[0].Width, 800u);
    EXPECT_EQ(modes[1].RefreshRate.Numerator, 60u);
    EXPECT_EQ(modes[2].RefreshRate.Numerator, 75u);
    EXPECT_EQ(modes[3].Width, 1920u);
    EXPECT_NE(modes[3].ScanlineOrdering, DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE);
    EXPECT_EQ(modes[0].Format, DXGI_FORMAT_R8G8B8A8_UNORM);

    DXGI_MODE_DESC two[2] = {};
    count = 2;
    testsupport::ForgetReasons();
    // Room for two out of four modes still fills both entries, with 800 and 1024 wide, but the
    // result says that more exist. The count stays at 2 and does not become the number needed.
    EXPECT_TRUE(testsupport::Refused(
        output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_ENUM_MODES_INTERLACED, &count, two),
        DXGI_ERROR_MORE_DATA, "GetDisplayModeList: *pNumModes 2 is less than the 4 modes; the first 2 are written"));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(two[1].Width, 1024u);
    // This is a raw pointer without a wrapper, so it has to be released by hand or TearDown would
    // count a leaked output.
    output->Release();
}

// ---- Swap chain -----------------------------------------------------------------------------------

struct Chain {
    Com<IDXGISwapChain> swapChain;
    // Members are destroyed in reverse order of declaration, so this device reference is dropped
    // before the swap chain's.
    Com<ID3D10Device> device;
};

// Creates a device with its swap chain and checks the result, the reason and the outputs in one
// place. Success must give both objects and failure neither. The checks only record failures, so a
// test that goes on to use the chain has to assert swapChain first. The description is taken by
// value, which leaves the caller's copy as it was.
Chain MakeChain(DXGI_SWAP_CHAIN_DESC sd, HRESULT expected = S_OK, const char* reason = "",
                D3D10_DRIVER_TYPE driverType = D3D10_DRIVER_TYPE_HARDWARE) {
    IDXGISwapChain* swapChain = nullptr;
    ID3D10Device* device = nullptr;
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(
        D3D10CreateDeviceAndSwapChain(nullptr, driverType, nullptr, 0, D3D10_SDK_VERSION, &sd, &swapChain, &device),
        expected, reason));
    EXPECT_EQ(swapChain != nullptr, expected == S_OK);
    EXPECT_EQ(device != nullptr, expected == S_OK);
    return {Com<IDXGISwapChain>::Adopt(swapChain), Com<ID3D10Device>::Adopt(device)};
}

// GetBuffer adds a reference, which the returned wrapper owns. While that wrapper lives,
// ResizeBuffers refuses, so callers that resize keep it in an inner scope or use it as a
// temporary.
Com<ID3D10Texture2D> BackBuffer(IDXGISwapChain* swapChain) {
    ID3D10Texture2D* buffer = nullptr;
    EXPECT_EQ(swapChain->GetBuffer(0, IID_ID3D10Texture2D, reinterpret_cast<void**>(&buffer)), S_OK);
    return Com<ID3D10Texture2D>::Adopt(buffer);
}

TEST_F(DxgiTest, SwapChainDescriptionsAreValidated) {
    TestWindow window(64, 48);
    // Each case breaks one field of a description that is otherwise valid, so the reason must name
    // that field. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers. The width case shows that a failure inside texture creation keeps the outer call's
    // name in front.
    struct Case {
        const char* name;
        void (*change)(DXGI_SWAP_CHAIN_DESC&);
        const char* reason;
    } cases[] = {
        {"no window", [](DXGI_SWAP_CHAIN_DESC& d) { d.OutputWindow = nullptr; },
         "D3D10CreateDeviceAndSwapChain: OutputWindow is null"},
        {"no buffers", [](DXGI_SWAP_CHAIN_DESC& d) { d.BufferCount = 0; },
         "D3D10CreateDeviceAndSwapChain: BufferCount 0 is not 1 to 16"},
        {"depth format", [](DXGI_SWAP_CHAIN_DESC& d) { d.BufferDesc.Format = DXGI_FORMAT_D32_FLOAT; },
         "D3D10CreateDeviceAndSwapChain: BufferDesc.Format D32_FLOAT is not a back-buffer format"},
        {"multisampled", [](DXGI_SWAP_CHAIN_DESC& d) { d.SampleDesc.Count = 4; },
         "D3D10CreateDeviceAndSwapChain: SampleDesc Count 4 Quality 0: only Count 1 Quality 0 is supported"},
        {"unknown swap effect", [](DXGI_SWAP_CHAIN_DESC& d) { d.SwapEffect = DXGI_SWAP_EFFECT(7); },
         "D3D10CreateDeviceAndSwapChain: SwapEffect 7 is not DISCARD or SEQUENTIAL"},
        {"unknown usage", [](DXGI_SWAP_CHAIN_DESC& d) { d.BufferUsage = 0x1000; },
         "D3D10CreateDeviceAndSwapChain: BufferUsage 0x1000 has bits other than"},
        {"too wide", [](DXGI_SWAP_CHAIN_DESC& d) { d.BufferDesc.Width = 9000; },
         "D3D10CreateDeviceAndSwapChain: CreateTexture2D: Width 9000 x Height 48: each must be 1 to 8192"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, so that one case's broken field does not carry over into the
        // next.
        DXGI_SWAP_CHAIN_DESC sd = testsupport::WindowedChainDesc(window.handle, 64, 48);
        c.change(sd);
        MakeChain(sd, E_INVALIDARG, c.reason);
    }
    // The device's own arguments are checked under the call's name.
    MakeChain(testsupport::WindowedChainDesc(window.handle, 64, 48), E_INVALIDARG,
              "D3D10CreateDeviceAndSwapChain: DriverType 4 is not HARDWARE, REFERENCE, WARP or NULL",
              D3D10_DRIVER_TYPE(4));
    // The handle keeps its non-null value but names no window any more, which takes a different
    // check from the null window in the table.
    DestroyWindow(window.handle);
    MakeChain(testsupport::WindowedChainDesc(window.handle, 64, 48), E_INVALIDARG,
              "is not a window");  // a window that no longer exists
    // The window is already destroyed, so the stale handle is taken out of the TestWindow before
    // it goes out of scope.
    window.handle = nullptr;
}

TEST_F(DxgiTest, BackBufferIsAnOrdinaryTextureAndGetBufferAddsAReference) {
    TestWindow window(64, 48);
    Chain chain = MakeChain(testsupport::WindowedChainDesc(window.handle, 0, 0));  // zero takes the client size
    ASSERT_TRUE(chain.swapChain);
    auto buffer = BackBuffer(chain.swapChain.get());
    D3D10_TEXTURE2D_DESC desc;
    buffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 48u);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(desc.BindFlags, UINT(D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE));
    // The swap chain's reference, plus ours, plus the one AddRef adds.
    EXPECT_EQ(buffer->AddRef(), 3u);
    buffer->Release();
    DXGI_SWAP_CHAIN_DESC sd;
    chain.swapChain->GetDesc(&sd);
    // The description reports the size that was worked out from the window, not the zeros that
    // were passed in.
    EXPECT_EQ(sd.BufferDesc.Width, 64u);
    EXPECT_EQ(sd.Windowed, TRUE);
    void* other = nullptr;
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(chain.swapChain->GetBuffer(1, IID_ID3D10Texture2D, &other),
                                     DXGI_ERROR_INVALID_CALL,
                                     "IDXGISwapChain::GetBuffer: Buffer 1: only buffer 0 is accessible"));
}

TEST_F(DxgiTest, ResizeBuffersRefusesWhileTheBufferIsHeld) {
    TestWindow window(64, 48);
    Chain chain = MakeChain(testsupport::WindowedChainDesc(window.handle, 64, 48));
    ASSERT_TRUE(chain.swapChain);
    {
        // The inner scope ends the life of this reference, which the successful resize after the
        // block depends on.
        auto buffer = BackBuffer(chain.swapChain.get());
        testsupport::ForgetReasons();
        // The count in the reason leaves out the swap chain's own reference: the wrapper above is
        // the single one reported.
        EXPECT_TRUE(testsupport::Refused(chain.swapChain->ResizeBuffers(1, 32, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0),
                                         DXGI_ERROR_INVALID_CALL,
                                         "IDXGISwapChain::ResizeBuffers: the back buffer still has 1 references"));
        // The buffer is still held here, yet the reason names the bad argument, so the arguments
        // are checked before the references.
        EXPECT_TRUE(testsupport::Refused(chain.swapChain->ResizeBuffers(17, 32, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0),
                                         DXGI_ERROR_INVALID_CALL,
                                         "IDXGISwapChain::ResizeBuffers: BufferCount 17 exceeds 16"));
        EXPECT_TRUE(testsupport::Refused(chain.swapChain->ResizeBuffers(1, 32, 16, DXGI_FORMAT_BC1_UNORM, 0),
                                         DXGI_ERROR_INVALID_CALL,
                                         "IDXGISwapChain::ResizeBuffers: NewFormat BC1_UNORM is not a back-buffer "
                                         "format"));
        ID3D10RenderTargetView* view = nullptr;
        ASSERT_EQ(chain.device->CreateRenderTargetView(buffer.get(), nullptr, &view), S_OK);
        // Bound on the device but released by the caller: that binding does not hold the buffer back.
        chain.device->OMSetRenderTargets(1, &view, nullptr);
        view->Release();
    }
    EXPECT_EQ(chain.swapChain->ResizeBuffers(1, 32, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0), S_OK);
    D3D10_TEXTURE2D_DESC desc;
    // The wrapper is a temporary that dies at the end of this statement. Kept in a variable, it
    // would make the next ResizeBuffers fail.
    BackBuffer(chain.swapChain.get())->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    // Zero width and height take the window's client size again, and DXGI_FORMAT_UNKNOWN keeps the
    // format the buffer already has.
    EXPECT_EQ(chain.swapChain->ResizeBuffers(1, 0, 0, DXGI_FORMAT_UNKNOWN, 0), S_OK);
    BackBuffer(chain.swapChain.get())->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 64u);  // the window's client size
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
}

struct Presented {
    int frames = 0;
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgba;
};
// The observer receives nothing but the frame, so what it sees is kept at namespace scope. A test
// has to reset this before it installs RecordPresent.
Presented presented;

void RecordPresent(const platform::win32::PresentedFrame& frame) {
    ++presented.frames;
    presented.width = frame.width;
    presented.height = frame.height;
    // Four bytes per pixel, so a 4x3 frame needs 48. Converting the width first makes the whole
    // product std::size_t arithmetic.
    presented.rgba.resize(std::size_t(frame.width) * frame.height * 4);
    EXPECT_TRUE(frame.Read(presented.rgba.data()));
}

TEST_F(DxgiTest, PresentHandsObserversTheBackBufferTopRowFirst) {
    TestWindow window(4, 3);
    Chain chain = MakeChain(testsupport::WindowedChainDesc(window.handle, 4, 3));
    ASSERT_TRUE(chain.swapChain);
    // Row y of the source holds the value 10 * (y + 1) in red.
    std::vector<std::uint32_t> rows(12);
    // Red is the lowest byte, so row 0 holds 0xFF00000A. Three different rows make a flip visible:
    // 30, 20, 10 would come out in place of 10, 20, 30.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) rows[y * 4 + x] = 0xFF000000u | std::uint32_t(10 * (y + 1));
    D3D10_TEXTURE2D_DESC desc{
        4, 3, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    D3D10_SUBRESOURCE_DATA data{rows.data(), 16, 0};
    ID3D10Texture2D* source = nullptr;
    ASSERT_EQ(chain.device->CreateTexture2D(&desc, &data, &source), S_OK);
    // A copy fills the back buffer without any draw, so no viewport or projection can affect which
    // row ends up on top.
    chain.device->CopyResource(BackBuffer(chain.swapChain.get()).get(), source);
    source->Release();

    presented = {};
    platform::win32::SetPresentObserver(RecordPresent);
    EXPECT_EQ(chain.swapChain->Present(0, 0), S_OK);
    // The count is checked directly after Present returns, so the observer has to be called within
    // Present.
    EXPECT_EQ(presented.frames, 1);
    ASSERT_EQ(presented.width, 4u);
    ASSERT_EQ(presented.height, 3u);
    // A row is 4 pixels of 4 bytes, so its first red byte is at 0, 16 and 32 for the three rows.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(presented.rgba[std::size_t(y) * 16], 10 * (y + 1)) << "row " << y;
    EXPECT_EQ(platform::gl::ErrorCount(), 0u) << platform::gl::LastError();
}

struct Completions {
    // The three vectors grow together, so one index describes the same completed frame in all of
    // them.
    std::vector<unsigned long long> serials;
    std::vector<std::chrono::steady_clock::time_point> done;
    std::vector<long long> fragments;
};
Completions completions;
std::vector<unsigned long long> presentSerials;

void RecordSerial(const platform::win32::PresentedFrame& frame) { presentSerials.push_back(frame.serial); }
void RecordCompletion(const platform::win32::CompletedFrame& frame) {
    completions.serials.push_back(frame.serial);
    completions.done.push_back(frame.done);
    completions.fragments.push_back(frame.fragmentInvocations);
}

// Every present is reported done once, in present order, after it was submitted; no more than three
// frames are ever in flight, and the rest are reported when the swap chain goes.
TEST_F(DxgiTest, EveryPresentIsReportedDoneInOrderWithAtMostThreeInFlight) {
    TestWindow window(64, 48);
    // These globals are not cleared by the fixture, so the test empties them before its observers
    // can add anything.
    completions = {};
    presentSerials.clear();
    platform::win32::SetPresentObserver(RecordSerial);
    platform::win32::SetPresentDoneObserver(RecordCompletion);
    std::vector<std::chrono::steady_clock::time_point> submitted;
    {
        // Leaving this scope destroys the chain, which reports the frames still in flight. The
        // checks on all eight completions therefore have to come after the block.
        Chain chain = MakeChain(testsupport::WindowedChainDesc(window.handle, 64, 48));
        ASSERT_TRUE(chain.swapChain);
        const FLOAT red[4] = {1, 0, 0, 1};
        ID3D10RenderTargetView* view = nullptr;
        ASSERT_EQ(chain.device->CreateRenderTargetView(BackBuffer(chain.swapChain.get()).get(), nullptr, &view), S_OK);
        for (int i = 0; i < 8; ++i) {
            chain.device->ClearRenderTargetView(view, red);
            // Taken before Present, so the comparison further down holds even when a frame is
            // finished by the time Present returns.
            submitted.push_back(std::chrono::steady_clock::now());
            EXPECT_EQ(chain.swapChain->Present(0, 0), S_OK);
            // Adding on the left avoids an unsigned subtraction that could wrap. After the fifth
            // present, for example, at least two frames must have been reported done.
            EXPECT_GE(completions.serials.size() + 3, presentSerials.size()) << "more than three frames in flight";
        }
        view->Release();
    }
    ASSERT_EQ(presentSerials.size(), 8u);
    // Asserted along with the size above, because the loop indexes these vectors up to 7 without
    // further checks.
    ASSERT_EQ(completions.serials, presentSerials);
    for (std::size_t i = 0; i < 8; ++i) {
        if (i > 0) {
            // Serials are compared with their neighbours, not with fixed numbers, so presents made
            // earlier in the process do not matter.
            EXPECT_EQ(presentSerials[i], presentSerials[i - 1] + 1);
            EXPECT_GE(completions.done[i], completions.done[i - 1]) << "frame " << i;
        }
        EXPECT_GE(completions.done[i], submitted[i]) << "frame " << i << " done before it was presented";
        EXPECT_EQ(completions.fragments[i], -1) << "counted without PLATFORM_PIPELINE_STATS";
    }
    EXPECT_EQ(platform::gl::ErrorCount(), 0u) << platform::gl::LastError();
}

TEST_F(DxgiTest, FullscreenDescriptionIsReported) {
    TestWindow window(16, 16);
    DXGI_SWAP_CHAIN_DESC sd = testsupport::WindowedChainDesc(window.handle, 16, 16);
    sd.Windowed = FALSE;
    Chain chain = MakeChain(sd);
    ASSERT_TRUE(chain.swapChain);
    DXGI_SWAP_CHAIN_DESC back;
    chain.swapChain->GetDesc(&back);
    EXPECT_EQ(back.Windowed, FALSE);
    // The two queries have opposite senses: Windowed is FALSE where the fullscreen state is TRUE.
    // Starting from FALSE shows that the call wrote the value.
    BOOL fullscreen = FALSE;
    chain.swapChain->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_EQ(fullscreen, TRUE);
}

}  // namespace
