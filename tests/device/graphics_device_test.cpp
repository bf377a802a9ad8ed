// GraphicsDevice: creation, clearing, resizing (including to nothing), full screen, failure at each
// creation step and release.
#include <gtest/gtest.h>

#include "device/graphics_device.h"
#include "platform/testing.h"
#include "tests/support/device.h"

namespace {

using testsupport::TestWindow;

// Shared fixture that turns each test into a leak check as well: it counts live platform objects
// by type before the body and expects the same counts afterwards. Every device a test creates
// therefore has to be released inside the body. The window is a member, so it is built before
// SetUp and destroyed after TearDown, and whatever it holds falls on both sides of the comparison.
class GraphicsDeviceTest : public testing::Test {
protected:
    // Faults and call counts are process-wide, so they are cleared first to keep an earlier test
    // from affecting this one.
    void SetUp() override {
        platform::ClearFaults();
        before_ = platform::LiveObjectsByType();
    }
    void TearDown() override {
        platform::ClearFaults();
        EXPECT_EQ(platform::LiveObjectsByType(), before_) << "platform objects left alive";
    }

    // GetResource and QueryInterface each add a reference, so both pointers are released here; a
    // missed one would show up in TearDown as a live object. The description is a plain copy and
    // stays valid after that.
    D3D10_TEXTURE2D_DESC TextureOf(ID3D10View* view) {
        ID3D10Resource* resource = nullptr;
        view->GetResource(&resource);
        ID3D10Texture2D* texture = nullptr;
        EXPECT_EQ(resource->QueryInterface(IID_ID3D10Texture2D, reinterpret_cast<void**>(&texture)), S_OK);
        D3D10_TEXTURE2D_DESC desc{};
        texture->GetDesc(&desc);
        texture->Release();
        resource->Release();
        return desc;
    }

    TestWindow window{200, 150};

private:
    std::map<std::string, int> before_;
};

TEST_F(GraphicsDeviceTest, CreateFillsEveryFieldAndBindsTheTargets) {
    GraphicsDevice gd{};
    EXPECT_EQ(gd.GetDevice(), nullptr);
    ASSERT_TRUE(gd.Create(window.handle, 200, 150, false));
    ASSERT_NE(gd.GetDevice(), nullptr);
    EXPECT_EQ(gd.GetDevice(), gd.GetDevice());
    EXPECT_EQ(gd.width, 200u);
    EXPECT_EQ(gd.height, 150u);
    EXPECT_FALSE(gd.IsFullscreen());

    D3D10_TEXTURE2D_DESC back = TextureOf(gd.renderTargetView);
    EXPECT_EQ(back.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(back.Width, 200u);
    D3D10_TEXTURE2D_DESC depth = TextureOf(gd.depthStencilView);
    EXPECT_EQ(depth.Format, DXGI_FORMAT_D32_FLOAT);
    EXPECT_EQ(depth.Height, 150u);
    EXPECT_EQ(depth.SampleDesc.Count, 1u);

    // OMGetRenderTargets adds a reference to each view it returns. Comparing the pointers shows
    // that Create bound its own views, and the two releases below bring the counts back.
    ID3D10RenderTargetView* bound = nullptr;
    ID3D10DepthStencilView* boundDepth = nullptr;
    gd.device->OMGetRenderTargets(1, &bound, &boundDepth);
    EXPECT_EQ(bound, gd.renderTargetView);
    EXPECT_EQ(boundDepth, gd.depthStencilView);
    bound->Release();
    boundDepth->Release();
    // In and out parameter: it goes in as the room in vp and comes back as the number of viewports
    // bound.
    UINT count = 1;
    D3D10_VIEWPORT vp{};
    gd.device->RSGetViewports(&count, &vp);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(vp.Width, 200u);
    EXPECT_EQ(vp.MaxDepth, 1.0f);

    DXGI_SWAP_CHAIN_DESC sd;
    gd.swapChain->GetDesc(&sd);
    EXPECT_EQ(sd.Windowed, TRUE);
    EXPECT_EQ(sd.BufferCount, 1u);
    EXPECT_EQ(sd.BufferDesc.RefreshRate.Numerator, 60u);
    gd.Release();
    EXPECT_EQ(gd.GetDevice(), nullptr);
    EXPECT_EQ(gd.swapChain, nullptr);
    gd.Release();  // a second release does nothing
}

TEST_F(GraphicsDeviceTest, ClearPaintsTheBackBufferAndResetsDepth) {
    GraphicsDevice gd{};
    ASSERT_TRUE(gd.Create(window.handle, 200, 150, false));
    // Depth starts at 0.0, the opposite of the expected result, so the 1.0 read back below can
    // only come from Clear.
    gd.device->ClearDepthStencilView(gd.depthStencilView, D3D10_CLEAR_DEPTH, 0.0f, 0);
    gd.Clear(0, 0, 1, 0);
    ID3D10Resource* resource = nullptr;
    gd.renderTargetView->GetResource(&resource);
    testsupport::Image image = testsupport::Read(static_cast<ID3D10Texture2D*>(resource));
    resource->Release();
    // Clear(0, 0, 1, 0) in R8G8B8A8 byte order: the third argument, 1, becomes 255 in the third
    // byte. The pixel compared is the last one of the 200 by 150 buffer.
    const unsigned char blue[4] = {0, 0, 255, 0};
    EXPECT_EQ(std::memcmp(image.At(199, 149), blue, 4), 0);
    gd.depthStencilView->GetResource(&resource);
    image = testsupport::Read(static_cast<ID3D10Texture2D*>(resource));
    resource->Release();
    EXPECT_EQ(image.At(0, 0)[0], 255);  // depth 1.0
    gd.Present();
    gd.Release();
}

TEST_F(GraphicsDeviceTest, ResizeToNothingDropsTheDepthViewAndTheNextSizeRestoresBoth) {
    GraphicsDevice gd{};
    ASSERT_TRUE(gd.Create(window.handle, 200, 150, false));
    // A size of zero counts as success, but leaves no depth view. The three calls that follow must
    // cope with that state, as they would for a window with no client area.
    EXPECT_TRUE(gd.Resize(0, 0));
    EXPECT_EQ(gd.depthStencilView, nullptr);
    EXPECT_EQ(gd.width, 0u);
    gd.SetDefaultRenderTarget();
    gd.Clear(0, 0, 1, 0);
    gd.Present();
    EXPECT_TRUE(gd.Resize(320, 240));
    ASSERT_NE(gd.renderTargetView, nullptr);
    ASSERT_NE(gd.depthStencilView, nullptr);
    EXPECT_EQ(TextureOf(gd.renderTargetView).Width, 320u);
    EXPECT_EQ(TextureOf(gd.depthStencilView).Height, 240u);
    EXPECT_EQ(gd.width, 320u);
    gd.Release();
}

// A size the swap chain refuses must not leave a viewport larger than the buffers (a magnified corner)
// nor lose the views: everything stays at the size the buffers still have.
TEST_F(GraphicsDeviceTest, ARefusedResizeKeepsTheBuffersViewsAndViewportOfTheOldSize) {
    struct Case {
        const char* why;
        UINT width, height;
        HRESULT injected;  // S_OK: the size itself is refused
    };
    // The first two cases exceed the limit on one axis each, 8193 against 8192, with the other
    // axis valid. The third uses a valid size and fails only through the injected error.
    const Case cases[] = {
        {"wider than the largest texture", D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION + 1, 561, S_OK},
        {"taller than the largest texture", 784, D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION + 1, S_OK},
        {"out of memory", 320, 240, E_OUTOFMEMORY},
    };
    for (const Case& c : cases) {
        GraphicsDevice gd{};
        ASSERT_TRUE(gd.Create(window.handle, 200, 150, false));
        // The fault is not cleared before the 320 by 240 resize at the end of the loop, which
        // expects success, so this relies on an injected fault not outliving the call it hits.
        if (c.injected != S_OK) platform::InjectFault("ResizeBuffers", c.injected);
        // Resize returns true even when the size is refused, so the result does not tell a caller
        // which size is in force; width and height do.
        EXPECT_TRUE(gd.Resize(c.width, c.height)) << c.why;
        ASSERT_NE(gd.renderTargetView, nullptr) << c.why;
        ASSERT_NE(gd.depthStencilView, nullptr) << c.why;
        EXPECT_EQ(TextureOf(gd.renderTargetView).Width, 200u) << c.why;
        EXPECT_EQ(TextureOf(gd.renderTargetView).Height, 150u) << c.why;
        EXPECT_EQ(TextureOf(gd.depthStencilView).Width, 200u) << c.why;
        EXPECT_EQ(TextureOf(gd.depthStencilView).Height, 150u) << c.why;
        EXPECT_EQ(gd.width, 200u) << c.why;
        EXPECT_EQ(gd.height, 150u) << c.why;
        // Binding again sets the viewport from the stored size. Had the refused 320 by 240 been
        // stored, the viewport read below would be 320 wide over a 200 wide buffer.
        gd.SetDefaultRenderTarget();
        UINT count = 1;
        D3D10_VIEWPORT vp{};
        gd.device->RSGetViewports(&count, &vp);
        EXPECT_EQ(vp.Width, 200u) << c.why;
        EXPECT_EQ(vp.Height, 150u) << c.why;
        // The next good size still takes.
        EXPECT_TRUE(gd.Resize(320, 240));
        EXPECT_EQ(TextureOf(gd.renderTargetView).Width, 320u) << c.why;
        EXPECT_EQ(TextureOf(gd.depthStencilView).Height, 240u) << c.why;
        gd.Release();
    }
}

TEST_F(GraphicsDeviceTest, FullscreenChainIsNotWindowedAndResizeChangesNothing) {
    GraphicsDevice gd{};
    ASSERT_TRUE(gd.Create(window.handle, 200, 150, true));
    EXPECT_TRUE(gd.IsFullscreen());
    DXGI_SWAP_CHAIN_DESC sd;
    gd.swapChain->GetDesc(&sd);
    EXPECT_EQ(sd.Windowed, FALSE);
    // Kept to compare by pointer: the same view afterwards means it was not rebuilt, which equal
    // sizes alone would not show.
    ID3D10RenderTargetView* view = gd.renderTargetView;
    EXPECT_TRUE(gd.Resize(640, 480));
    EXPECT_EQ(gd.renderTargetView, view);
    EXPECT_EQ(gd.width, 200u);
    EXPECT_EQ(platform::CallCount("ResizeBuffers"), 0u);
    gd.Release();
}

TEST_F(GraphicsDeviceTest, ResizeAfterReleaseOrBeforeCreateMakesNoPlatformCall) {
    GraphicsDevice never{};
    EXPECT_TRUE(never.Resize(100, 100));
    GraphicsDevice gd{};
    ASSERT_TRUE(gd.Create(window.handle, 200, 150, false));
    gd.Release();
    // Create itself goes through GetBuffer and CreateTexture2D, so without this reset the zero
    // counts below could not hold.
    platform::ClearFaults();  // resets the call counts
    EXPECT_TRUE(gd.Resize(100, 100));
    EXPECT_EQ(platform::CallCount("ResizeBuffers"), 0u);
    EXPECT_EQ(platform::CallCount("GetBuffer"), 0u);
    EXPECT_EQ(platform::CallCount("CreateTexture2D"), 0u);
    // Release clears the pointers but leaves the last size in place, and the ignored Resize does
    // not overwrite it with 100.
    EXPECT_EQ(gd.width, 200u);
}

struct FailureCase {
    const char* function;
    HRESULT injected;
    bool expectCreated;       // Create still succeeds (a success code that made something)
    // deviceSet covers the swap chain too, since one call makes both.
    bool deviceSet, viewSet;  // fields holding something after the failure
};

class CreateFailure : public GraphicsDeviceTest, public testing::WithParamInterface<FailureCase> {};

// The fault is set before Create, which must stop there and leave earlier results in their fields
// for Release to free. Width and height stay 0 in every case, so a nonzero size implies that
// creation finished. TearDown then confirms that the half-built device left nothing alive.
TEST_P(CreateFailure, StopsAtTheFailingStepAndReleaseFreesWhatExists) {
    const FailureCase& c = GetParam();
    platform::InjectFault(c.function, c.injected);
    GraphicsDevice gd{};
    EXPECT_EQ(gd.Create(window.handle, 200, 150, false), c.expectCreated);
    EXPECT_EQ(gd.device != nullptr, c.deviceSet);
    EXPECT_EQ(gd.swapChain != nullptr, c.deviceSet);
    EXPECT_EQ(gd.renderTargetView != nullptr, c.viewSet);
    EXPECT_EQ(gd.depthStencilView, nullptr);
    EXPECT_EQ(gd.width, 0u);
    EXPECT_EQ(gd.height, 0u);
    gd.Release();
    EXPECT_EQ(gd.device, nullptr);
    EXPECT_EQ(gd.renderTargetView, nullptr);
}

// Rows follow the order of creation, so viewSet turns true once CreateRenderTargetView has passed.
// S_FALSE is a success code, so SUCCEEDED alone would accept it although nothing was made; those
// rows require Create to stop there as well.
INSTANTIATE_TEST_SUITE_P(Steps, CreateFailure,
                         testing::Values(FailureCase{"D3D10CreateDeviceAndSwapChain", E_FAIL, false, false, false},
                                         FailureCase{"D3D10CreateDeviceAndSwapChain", S_FALSE, false, false, false},
                                         FailureCase{"GetBuffer", DXGI_ERROR_INVALID_CALL, false, true, false},
                                         FailureCase{"GetBuffer", S_FALSE, false, true, false},
                                         FailureCase{"CreateRenderTargetView", E_OUTOFMEMORY, false, true, false},
                                         FailureCase{"CreateTexture2D", E_OUTOFMEMORY, false, true, true},
                                         FailureCase{"CreateTexture2D", S_FALSE, false, true, true},
                                         FailureCase{"CreateDepthStencilView", E_INVALIDARG, false, true, true}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             // Test names must be unique within the suite. Some functions appear
                             // twice, so the suffix separates GetBuffer_Error from
                             // GetBuffer_SFalse.
                             return std::string(info.param.function) +
                                    (info.param.injected == S_FALSE ? "_SFalse" : "_Error");
                         });

}  // namespace
