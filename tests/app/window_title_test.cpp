// The window title: adapter 0's description and its dedicated video memory in whole mebibytes.
#include <gtest/gtest.h>

#include <string>

#include "app/main.h"
#include "device/adapters.h"
#include "platform/testing.h"

namespace {

// Checks the title text that FormatWindowTitle builds from a description and a byte count, and the
// one ReadWindowTitle gives for the machine's adapter. The first two tests feed the formatter
// fixed values to cover rounding and length. The last two go through the adapter lookup, once with
// an adapter and once with factory creation made to fail.
TEST(WindowTitle, VideoMemoryShowsInWholeMebibytes) {
    struct Case {
        SIZE_T bytes;
        const wchar_t* title;
    };
    // Sizes are cut down, not rounded: 268435455 is one byte short of 256 MB and shows 255, and
    // 1048575 shows 0.
    const Case cases[] = {
        {268435456, L"Card VRAM: 256 MB"}, {1610612736, L"Card VRAM: 1536 MB"}, {3221225472u, L"Card VRAM: 3072 MB"},
        {268435455, L"Card VRAM: 255 MB"}, {1048575, L"Card VRAM: 0 MB"},       {0, L"Card VRAM: 0 MB"},
    };
    for (const Case& c : cases) {
        WCHAR title[kTitleLength];
        FormatWindowTitle(title, L"Card", c.bytes);
        EXPECT_STREQ(title, c.title) << c.bytes;
    }
}

TEST(WindowTitle, LongestDescriptionFitsTheBuffer) {
    // A DXGI description holds 128 characters with its terminator, so 127 is the longest possible.
    std::wstring description(127, L'W');
    WCHAR title[kTitleLength + 8];
    // The '#' filling reaches eight elements past kTitleLength, so an overrun shows as a changed
    // character.
    std::fill(std::begin(title), std::end(title), L'#');
    FormatWindowTitle(title, description.c_str(), 268435456);
    std::wstring expected = description + L" VRAM: 256 MB";
    EXPECT_EQ(std::wstring(title), expected);
    for (std::size_t i = expected.size() + 1; i < std::size(title); ++i) {
        ASSERT_EQ(title[i], L'#') << "written past the terminator at " << i;
    }
}

TEST(WindowTitle, NamesAdapterZero) {
    IDXGIAdapter* adapter = GetAdapter(0);
    ASSERT_NE(adapter, nullptr);
    DXGI_ADAPTER_DESC desc{};
    ASSERT_EQ(adapter->GetDesc(&desc), S_OK);
    // Released before ReadWindowTitle runs, so the live object count below reflects only what that
    // call leaves behind.
    adapter->Release();
    WCHAR title[kTitleLength];
    ReadWindowTitle(title);
    std::wstring expected = std::wstring(desc.Description) + L" VRAM: " +
                            std::to_wstring(desc.DedicatedVideoMemory / (1024 * 1024)) + L" MB";
    EXPECT_EQ(std::wstring(title), expected);
    EXPECT_EQ(platform::LiveObjectCount(), 0) << "the adapter was not released";
}

TEST(WindowTitle, WithoutAnAdapterTheTitleSaysSo) {
    platform::InjectFault("CreateDXGIFactory", E_FAIL);
    WCHAR title[kTitleLength];
    ReadWindowTitle(title);
    platform::ClearFaults();
    EXPECT_STREQ(title, L"No adapter VRAM: 0 MB");
}

}  // namespace
