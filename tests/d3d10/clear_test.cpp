// Clearing render targets and depth buffers and reading them back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/device.h"

namespace {

using testsupport::DeviceTest;
using testsupport::Image;

// The expected values are the 8-bit RGBA that testsupport::Read returns, whatever the texture's
// format. Channels that the format lacks read as 0 for colour and 255 for alpha.
struct ClearCase {
    DXGI_FORMAT format;
    float color[4];
    unsigned char expected[4];
};

// The result becomes part of a test name, so it may hold only letters, digits and underscores and
// must differ between the cases. The fallback with the number keeps to that as well.
std::string FormatName(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return "R8G8B8A8_UNORM";
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            return "B8G8R8A8_UNORM";
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            return "R16G16B16A16_FLOAT";
        case DXGI_FORMAT_R32G32B32A32_FLOAT:
            return "R32G32B32A32_FLOAT";
        case DXGI_FORMAT_R32_FLOAT:
            return "R32_FLOAT";
        case DXGI_FORMAT_R8_UNORM:
            return "R8_UNORM";
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
            return "R8G8B8A8_UNORM_SRGB";
        default:
            return "Format_" + std::to_string(int(format));
    }
}

class ClearTest : public DeviceTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(ClearTest, EveryPixelTakesTheColour) {
    const ClearCase& c = GetParam();
    auto target = MakeTarget(64, 64, c.format);
    ASSERT_TRUE(target.view);
    device->ClearRenderTargetView(target.view.get(), c.color);
    Image image = testsupport::Read(target.texture.get());
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 64u);
    // Steps of 7 and 5 sample 130 of the 4096 pixels, spread over rows 0 to 63 and columns 0 to
    // 60. The tolerance of 1 allows for rounding: 0.5 * 255 is 127.5.
    for (unsigned y = 0; y < 64; y += 7)
        for (unsigned x = 0; x < 64; x += 5)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_NEAR(image.At(x, y)[ch], c.expected[ch], 1) << "pixel " << x << "," << y << " channel " << ch;
}

// For the linear formats the expected value is the colour clamped to 0..1 and multiplied by 255:
// 0.6 gives 153 and 0.2 gives 51. The R32G32B32A32_FLOAT case has 2 and -1 to show the clamping to
// 255 and 0.
INSTANTIATE_TEST_SUITE_P(Formats, ClearTest,
                         testing::Values(ClearCase{DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0.5f, 0, 0.25f}, {255, 128, 0, 64}},
                                         // BGRA storage still reads back as RGBA.
                                         ClearCase{DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0, 0.25f, 1}, {255, 0, 64, 255}},
                                         ClearCase{DXGI_FORMAT_R16G16B16A16_FLOAT, {0, 1, 0.5f, 1}, {0, 255, 128, 255}},
                                         ClearCase{DXGI_FORMAT_R32G32B32A32_FLOAT, {2, -1, 0.2f, 0}, {255, 0, 51, 0}},
                                         ClearCase{DXGI_FORMAT_R32_FLOAT, {0.6f, 1, 1, 1}, {153, 0, 0, 255}},
                                         ClearCase{DXGI_FORMAT_R8_UNORM, {0.2f, 1, 1, 1}, {51, 0, 0, 255}},
                                         // Linear 0.5 is stored sRGB-encoded as 188.
                                         ClearCase{
                                             DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, {0.5f, 0, 1, 1}, {188, 0, 255, 255}}),
                         [](const testing::TestParamInfo<ClearCase>& info) { return FormatName(info.param.format); });

// Both clears are done before either target is read, so a second clear that reached the first
// target would show up as green in it.
TEST_F(DeviceTest, ClearingOneTargetLeavesAnotherAlone) {
    auto a = MakeTarget(16, 16), b = MakeTarget(16, 16);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    device->ClearRenderTargetView(a.view.get(), red);
    device->ClearRenderTargetView(b.view.get(), green);
    EXPECT_EQ(testsupport::Read(a.texture.get()).At(8, 8)[0], 255);
    EXPECT_EQ(testsupport::Read(a.texture.get()).At(8, 8)[1], 0);
    EXPECT_EQ(testsupport::Read(b.texture.get()).At(8, 8)[1], 255);
}

TEST_F(DeviceTest, ClearingAnArrayViewClearsEverySlice) {
    // The last argument is the number of array slices; the view made with the texture covers all
    // six.
    auto target = MakeTarget(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 6);
    const float blue[4] = {0, 0, 1, 1};
    device->ClearRenderTargetView(target.view.get(), blue);
    for (UINT slice = 0; slice < 6; ++slice) EXPECT_EQ(testsupport::Read(target.texture.get(), slice).At(4, 4)[2], 255);
}

TEST_F(DeviceTest, DepthClearsToTheValueGiven) {
    // One mip level, one slice and one sample, bound as a depth buffer only.
    D3D10_TEXTURE2D_DESC desc{
        32, 32, 1, 1, DXGI_FORMAT_D32_FLOAT, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
    ID3D10Texture2D* texture = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
    ID3D10DepthStencilView* view = nullptr;
    ASSERT_EQ(device->CreateDepthStencilView(texture, nullptr, &view), S_OK);
    device->ClearDepthStencilView(view, D3D10_CLEAR_DEPTH, 0.4f, 0);
    // Depth comes back in the first channel, scaled like a colour: 0.4 * 255 = 102.
    EXPECT_EQ(testsupport::Read(texture).At(10, 20)[0], 102);
    // A second clear to another value shows that the first result was not left over from the
    // texture's creation.
    device->ClearDepthStencilView(view, D3D10_CLEAR_DEPTH, 1.0f, 0);
    EXPECT_EQ(testsupport::Read(texture).At(10, 20)[0], 255);
    // These are plain pointers without a Com holder, so the test gives up its references itself.
    view->Release();
    texture->Release();
}

}  // namespace
