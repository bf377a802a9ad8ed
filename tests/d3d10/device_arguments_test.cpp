// Arguments that select something: Present's sync interval and test flag, the adapter and the driver
// type of device creation. Each changes what happens, or is refused with its reason.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gl/context.h"
#include "platform/testing.h"
#include "platform/win32/window_system.h"
#include "tests/support/device.h"
#include "tests/support/reasons.h"

namespace {

using testsupport::Com;
using testsupport::Refused;
using testsupport::TestWindow;

class DeviceArgumentsTest : public testing::Test {
protected:
    // The live objects are counted by type before and after each test, so an object left behind
    // fails the test and shows its type. The test body's locals are gone by the time TearDown
    // runs; a Com kept in a global or in the fixture would still count as alive.
    void SetUp() override { before_ = platform::LiveObjectsByType(); }
    void TearDown() override {
        // An observer installed by a test must not be called by the presents of later ones.
        platform::win32::SetPresentObserver(nullptr);
        EXPECT_EQ(platform::LiveObjectsByType(), before_);
    }

private:
    std::map<std::string, int> before_;
};

struct Chain {
    Com<IDXGISwapChain> swapChain;
    Com<ID3D10Device> device;
};

// Earlier reasons are dropped just before the call, so a following Refused judges this creation
// alone. The chain is replaced even when creation fails; the pointers start as null, so it is then
// empty unless the call filled them in.
HRESULT MakeChain(HWND window, Chain& chain, IDXGIAdapter* adapter = nullptr,
                  D3D10_DRIVER_TYPE driverType = D3D10_DRIVER_TYPE_HARDWARE) {
    DXGI_SWAP_CHAIN_DESC sd = testsupport::WindowedChainDesc(window, 32, 16);
    IDXGISwapChain* swapChain = nullptr;
    ID3D10Device* device = nullptr;
    testsupport::ForgetReasons();
    HRESULT hr =
        D3D10CreateDeviceAndSwapChain(adapter, driverType, nullptr, 0, D3D10_SDK_VERSION, &sd, &swapChain, &device);
    chain = {Com<IDXGISwapChain>::Adopt(swapChain), Com<ID3D10Device>::Adopt(device)};
    return hr;
}

// Works like MakeChain: out loses its earlier device whether or not the new one is made.
HRESULT MakeDevice(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, Com<ID3D10Device>& out) {
    ID3D10Device* device = nullptr;
    testsupport::ForgetReasons();
    HRESULT hr = D3D10CreateDevice(adapter, driverType, nullptr, 0, D3D10_SDK_VERSION, &device);
    out = Com<ID3D10Device>::Adopt(device);
    return hr;
}

// Returns an empty Com when there is no adapter at that index, which callers use to test whether
// one exists. The factory is released before the adapter is used, so the adapter has to work
// without the caller's reference to it.
Com<IDXGIAdapter> Adapter(UINT index) {
    IDXGIFactory* factory = nullptr;
    EXPECT_EQ(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IDXGIAdapter* adapter = nullptr;
    HRESULT hr = factory->EnumAdapters(index, &adapter);
    factory->Release();
    return SUCCEEDED(hr) ? Com<IDXGIAdapter>::Adopt(adapter) : Com<IDXGIAdapter>();
}

// The observer is a plain function and cannot carry state, so the count is a global that a test
// must reset before using it.
int presents = 0;
void CountPresent(const platform::win32::PresentedFrame&) { ++presents; }

TEST_F(DeviceArgumentsTest, PresentTakesSyncIntervalsUpToFourAndOnlyTheTestFlag) {
    TestWindow window(32, 16);
    Chain chain;
    ASSERT_EQ(MakeChain(window.handle, chain), S_OK);
    // Success is checked with an empty reason. The largest interval asked for is 4, yet the swap
    // interval read further down must still be 0.
    for (UINT interval = 0; interval <= 4; ++interval)
        EXPECT_TRUE(Refused(chain.swapChain->Present(interval, 0), S_OK, "")) << interval;
    EXPECT_TRUE(Refused(chain.swapChain->Present(5, 0), DXGI_ERROR_INVALID_CALL,
                        "IDXGISwapChain::Present: SyncInterval 5 exceeds 4"));
    EXPECT_TRUE(Refused(chain.swapChain->Present(0, 0x2), DXGI_ERROR_INVALID_CALL,
                        "IDXGISwapChain::Present: Flags 0x2 has bits other than TEST"));
    // Headless there is no vertical blank to wait for; the interval is kept for a window only.
    EXPECT_EQ(platform::gl::SwapInterval(), 0);
    chain.swapChain->Present(0, 0);
}

TEST_F(DeviceArgumentsTest, PresentTestReportsOcclusionWithoutPresenting) {
    TestWindow window(32, 16);
    Chain chain;
    ASSERT_EQ(MakeChain(window.handle, chain), S_OK);
    // Reset after the chain is made and before the observer is installed, so only the presents
    // below are counted.
    presents = 0;
    platform::win32::SetPresentObserver(CountPresent);
    ShowWindow(window.handle, SW_SHOW);
    EXPECT_EQ(chain.swapChain->Present(0, DXGI_PRESENT_TEST), S_OK) << "visible: a present would be seen";
    ShowWindow(window.handle, SW_MINIMIZE);
    // DXGI_STATUS_OCCLUDED is a success code, so SUCCEEDED could not tell it from S_OK; the exact
    // value has to be compared.
    EXPECT_EQ(chain.swapChain->Present(0, DXGI_PRESENT_TEST), DXGI_STATUS_OCCLUDED);
    ShowWindow(window.handle, SW_RESTORE);
    EXPECT_EQ(chain.swapChain->Present(0, DXGI_PRESENT_TEST), S_OK);
    EXPECT_EQ(presents, 0) << "a test presents nothing";
    // A real present must reach the observer. Otherwise the count of 0 above could simply mean
    // that it was never connected.
    EXPECT_EQ(chain.swapChain->Present(0, 0), S_OK);
    EXPECT_EQ(presents, 1);
}

// An adapter of no factory of ours: it may only be refused, never trusted.
class ForeignAdapter final : public IDXGIAdapter {
public:
    // No interface is offered, not even the class's own, and the out pointer is set to null as COM
    // requires on failure.
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack, so its references are not counted and Release never
    // deletes it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetParent(REFIID, void** parent) override { return QueryInterface(IID_IDXGIObject, parent); }
    HRESULT EnumOutputs(UINT, IDXGIOutput** output) override {
        if (output) *output = nullptr;
        return DXGI_ERROR_NOT_FOUND;
    }
    HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) override {
        if (desc) *desc = {};
        return S_OK;
    }
};

TEST_F(DeviceArgumentsTest, TheAdapterArgumentMustBeTheRendererOfTheProcess) {
    Com<IDXGIAdapter> first = Adapter(0);
    ASSERT_TRUE(first);
    Com<ID3D10Device> device;
    EXPECT_TRUE(Refused(MakeDevice(first.get(), D3D10_DRIVER_TYPE_HARDWARE, device), S_OK, ""));
    EXPECT_TRUE(device);
    // Drops the device just made, so the refusals that follow start without one and the
    // EXPECT_FALSE below concerns them.
    device = {};
    // The 5 in the message is the numeric value of D3D10_DRIVER_TYPE_WARP.
    EXPECT_TRUE(Refused(MakeDevice(first.get(), D3D10_DRIVER_TYPE_WARP, device), E_INVALIDARG,
                        "D3D10CreateDevice: pAdapter goes with DriverType HARDWARE only, not 5"));
    ForeignAdapter foreign;
    EXPECT_TRUE(Refused(MakeDevice(&foreign, D3D10_DRIVER_TYPE_HARDWARE, device), E_INVALIDARG,
                        "D3D10CreateDevice: pAdapter is not an adapter of this platform's DXGI factory"));
    EXPECT_FALSE(device);
    TestWindow window(32, 16);
    Chain chain;
    EXPECT_TRUE(Refused(MakeChain(window.handle, chain, &foreign), E_INVALIDARG,
                        "D3D10CreateDeviceAndSwapChain: pAdapter is not an adapter of this platform's DXGI factory"));
    // The same adapter that worked for a plain device must also work together with a swap chain.
    EXPECT_TRUE(Refused(MakeChain(window.handle, chain, first.get()), S_OK, ""));
    chain = {};
    // Another renderer of the machine is listed, but devices draw in the process's one context.
    if (Com<IDXGIAdapter> second = Adapter(1)) {
        // Runs only where a second adapter is listed. The expected text stops at the bracket,
        // since only the beginning of the reason is fixed by the test.
        EXPECT_TRUE(Refused(MakeDevice(second.get(), D3D10_DRIVER_TYPE_HARDWARE, device), E_INVALIDARG,
                            "D3D10CreateDevice: pAdapter is adapter 1 ("));
    }
}

Com<ID3D10Texture2D> RedTarget(ID3D10Device* device) {
    // The texels are stored as bytes R, G, B, A, so on a little-endian machine 0xFF0000FF is red
    // 255, green 0, blue 0, alpha 255.
    std::vector<std::uint32_t> red(4 * 4, 0xFF0000FFu);
    D3D10_TEXTURE2D_DESC desc{4,
                              4,
                              1,
                              1,
                              DXGI_FORMAT_R8G8B8A8_UNORM,
                              {1, 0},
                              D3D10_USAGE_DEFAULT,
                              D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
                              0,
                              0};
    // The row pitch is 16 bytes: 4 texels of 4 bytes each.
    D3D10_SUBRESOURCE_DATA data{red.data(), 16, 0};
    ID3D10Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&desc, &data, &texture), S_OK);
    return Com<ID3D10Texture2D>::Adopt(texture);
}

// What a clear to blue leaves in the top-left texel of a red target.
std::uint32_t AfterClear(ID3D10Device* device) {
    // The target starts red and is cleared to blue, so the result tells a clear that drew from one
    // that did nothing.
    Com<ID3D10Texture2D> target = RedTarget(device);
    ID3D10RenderTargetView* view = nullptr;
    EXPECT_EQ(device->CreateRenderTargetView(target.get(), nullptr, &view), S_OK);
    const float blue[4] = {0, 0, 1, 1};
    device->ClearRenderTargetView(view, blue);
    view->Release();
    testsupport::Image image = testsupport::Read(target.get());
    // An empty image would have no texel to point at. The 0 returned matches none of the expected
    // values, so the caller's comparison fails instead.
    if (image.rgba.size() < 4) return 0;
    const std::uint8_t* p = image.At(0, 0);
    // Packs the bytes in the same order as RedTarget: blue is 0, 0, 255, 255 and gives 0xFFFF0000.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

TEST_F(DeviceArgumentsTest, ReferenceAndWarpDrawOnTheSoftwareRendererAndNullDrawsNothing) {
    struct Case {
        D3D10_DRIVER_TYPE type;
        std::uint32_t cleared;  // the texel after a clear to blue
    };
    // Three types must really draw, so the texel turns blue. NULL accepts the same calls but
    // leaves the texture's initial contents in place.
    const Case cases[] = {
        {D3D10_DRIVER_TYPE_HARDWARE, 0xFFFF0000u},
        {D3D10_DRIVER_TYPE_REFERENCE, 0xFFFF0000u},
        {D3D10_DRIVER_TYPE_WARP, 0xFFFF0000u},
        {D3D10_DRIVER_TYPE_NULL, 0xFF0000FFu},  // the red it was made with
    };
    for (const Case& c : cases) {
        Com<ID3D10Device> device;
        HRESULT hr = MakeDevice(nullptr, c.type, device);
        // Which branch runs depends on the machine's renderer. HARDWARE must succeed everywhere;
        // on a GPU the other three, NULL included, must be refused, and there is then no device to
        // test further.
        if (c.type != D3D10_DRIVER_TYPE_HARDWARE && !platform::gl::IsSoftwareRenderer(platform::gl::Info().renderer)) {
            // One context per process: on a GPU the software types are refused, and say why.
            EXPECT_TRUE(Refused(hr, E_FAIL, "needs a software renderer")) << c.type;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.type;
        EXPECT_EQ(AfterClear(device.get()), c.cleared) << "driver type " << c.type;
        // Validation is the same on every driver type.
        D3D10_TEXTURE2D_DESC bad{0, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, 0, 0, 0};
        ID3D10Texture2D* texture = nullptr;
        // Device creation and AfterClear may have left reasons behind; they must not be taken for
        // the answer to the next call.
        testsupport::ForgetReasons();
        EXPECT_TRUE(Refused(device->CreateTexture2D(&bad, nullptr, &texture), E_INVALIDARG, "Width 0")) << c.type;
        // The topology is set so that the missing shader program is what remains for Draw to
        // report.
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Drops the reason of the refused texture, so the note checked below has to come from
        // Draw.
        testsupport::ForgetReasons();
        // Draw returns nothing, so the recorded reason is the only sign that it was turned down.
        // It must appear on the NULL device too, although that one would not draw in any case.
        device->Draw(3, 0);
        EXPECT_TRUE(testsupport::Noted("Draw: no shader program is bound")) << c.type;
    }
    // A device that draws nothing has nothing to present.
    TestWindow window(32, 16);
    Chain chain;
    // This holds on every machine, since it stands outside the loop and its renderer check. The
    // refusal must also hand out no swap chain.
    EXPECT_TRUE(Refused(MakeChain(window.handle, chain, nullptr, D3D10_DRIVER_TYPE_NULL), E_INVALIDARG,
                        "D3D10CreateDeviceAndSwapChain: DriverType NULL makes a device that draws nothing"));
    EXPECT_FALSE(chain.swapChain);
}

}  // namespace
