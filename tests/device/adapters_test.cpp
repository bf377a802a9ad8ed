// The adapter functions: count, lookup by index and display modes, each giving back its temporaries.
#include <gtest/gtest.h>

#include "device/adapters.h"
#include "platform/dxgi/displays.h"
#include "platform/gl/context.h"
#include "platform/testing.h"

namespace {

using platform::dxgi::Display;
using platform::dxgi::DisplayMode;

// Runs a leak check after each test: whatever factory, adapter or output the adapter functions
// used along the way must be gone by TearDown.
class AdaptersTest : public testing::Test {
protected:
    void SetUp() override { platform::ClearFaults(); }
    void TearDown() override {
        // std::nullopt removes the override, whereas an empty vector would mean that there are no
        // displays. Without this line, one test's displays would carry over into the next.
        platform::dxgi::OverrideDisplays(std::nullopt);
        platform::ClearFaults();
        EXPECT_EQ(platform::LiveObjectCount("IDXGIFactory"), 0);
        EXPECT_EQ(platform::LiveObjectCount("IDXGIAdapter"), 0);
        EXPECT_EQ(platform::LiveObjectCount("IDXGIOutput"), 0);
    }
};

// Valid indices run from 0 to count - 1, so asking for index count is the first request that gives
// null.
TEST_F(AdaptersTest, CountIsWhereEnumerationStops) {
    const UINT count = GetAdapterCount();
    EXPECT_EQ(count, platform::gl::Renderers().size());
    EXPECT_GE(count, 1u);
    IDXGIAdapter* first = GetAdapter(0);
    ASSERT_NE(first, nullptr);
    DXGI_ADAPTER_DESC desc;
    ASSERT_EQ(first->GetDesc(&desc), S_OK);
    EXPECT_NE(desc.Description[0], 0);
    first->Release();
    EXPECT_EQ(GetAdapter(count), nullptr);
}

// Neither function returns an error code; a failed factory shows up as a count of 0 or a null
// adapter.
TEST_F(AdaptersTest, FactoryFailureGivesNothing) {
    platform::InjectFault("CreateDXGIFactory", E_FAIL);
    EXPECT_EQ(GetAdapterCount(), 0u);
    platform::InjectFault("CreateDXGIFactory", E_OUTOFMEMORY);
    EXPECT_EQ(GetAdapter(0), nullptr);
}

TEST_F(AdaptersTest, DisplayModesOfTheFirstOutput) {
    Display display;
    // Listed out of order on purpose of the checks below: widths 1280, 640 and 1920 come back as
    // 640, 1280, 1920, and the 16-bit 800 by 600 mode is dropped, leaving three.
    display.modes = {DisplayMode{1280, 720, 60, 32, false}, DisplayMode{640, 480, 60, 32, false},
                     DisplayMode{1920, 1080, 30, 32, true}, DisplayMode{800, 600, 60, 16, false}};
    platform::dxgi::OverrideDisplays(std::vector<Display>{display});
    IDXGIAdapter* adapter = GetAdapter(0);
    ASSERT_NE(adapter, nullptr);
    UINT count = 999;
    DXGI_MODE_DESC* modes = GetDisplayModes(adapter, &count);
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(count, 3u);  // interlaced included, 16-bit modes not
    EXPECT_EQ(modes[0].Width, 640u);
    EXPECT_EQ(modes[2].Width, 1920u);
    EXPECT_EQ(modes[1].Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    // The array belongs to the caller and is freed with delete[].
    delete[] modes;
    EXPECT_EQ(platform::LiveObjectCount("IDXGIOutput"), 0);
    adapter->Release();
}

// An output with no usable mode gives a non-null array of length 0, which still has to be freed,
// unlike the null given when there is no output.
TEST_F(AdaptersTest, OutputWithoutMatchingModesGivesAnEmptyArray) {
    Display display;
    display.modes = {DisplayMode{800, 600, 60, 16, false}};
    platform::dxgi::OverrideDisplays(std::vector<Display>{display});
    IDXGIAdapter* adapter = GetAdapter(0);
    ASSERT_NE(adapter, nullptr);
    UINT count = 999;
    DXGI_MODE_DESC* modes = GetDisplayModes(adapter, &count);
    EXPECT_NE(modes, nullptr);
    EXPECT_EQ(count, 0u);
    delete[] modes;
    adapter->Release();
}

TEST_F(AdaptersTest, AdapterWithoutOutputGivesNull) {
    platform::dxgi::OverrideDisplays(std::vector<Display>{});
    IDXGIAdapter* adapter = GetAdapter(0);
    ASSERT_NE(adapter, nullptr);
    // Starts at a value no result would have, so the 0 below must have been written by the call.
    UINT count = 999;
    EXPECT_EQ(GetDisplayModes(adapter, &count), nullptr);
    EXPECT_EQ(count, 0u);
    adapter->Release();
}

}  // namespace
