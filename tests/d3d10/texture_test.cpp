// Texture contents: initial data with row pitches, mips, compressed blocks, cube sampling, mip
// generation, copies and mapping.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/gl/state_cache.h"
#include "tests/d3d10/drawing.h"
#include "tests/support/reasons.h"

namespace {

using testsupport::Com;
using testsupport::DeviceTest;
using testsupport::Image;

// Makes a texture the test needs to succeed and wraps its one reference in a Com. It uses EXPECT
// because gtest's ASSERT cannot be used in a function that returns a value, so after a failure the
// caller still runs on.
Com<ID3D10Texture2D> Create(ID3D10Device* device, const D3D10_TEXTURE2D_DESC& desc,
                            const D3D10_SUBRESOURCE_DATA* data) {
    ID3D10Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&desc, data, &texture), S_OK);
    return Com<ID3D10Texture2D>::Adopt(texture);
}

// The parameters are not in the order of the structure: format comes before mips and array here,
// after them in the braces. A mips of 0 asks for the full chain down to 1 x 1.
D3D10_TEXTURE2D_DESC Desc(UINT w, UINT h, DXGI_FORMAT format, UINT mips = 1, UINT array = 1,
                          UINT bind = D3D10_BIND_SHADER_RESOURCE, UINT misc = 0) {
    return {w, h, mips, array, format, {1, 0}, D3D10_USAGE_DEFAULT, bind, 0, misc};
}

struct PitchCase {
    UINT pitch;  // bytes between rows of a 3 x 2 RGBA8 image
};

class PitchTest : public DeviceTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, InitialDataHonoursTheRowPitch) {
    const UINT pitch = GetParam().pitch;
    // 0xEE is 238, and the largest texel byte written below is 1 * 100 + 2 * 10 + 3 = 123, so a
    // padding byte read as a texel cannot match.
    std::vector<unsigned char> bytes(pitch * 2, 0xEE);  // padding bytes must not show up
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 3; ++x)
            for (UINT c = 0; c < 4; ++c)
                bytes[y * pitch + x * 4 + c] = static_cast<unsigned char>(y * 100 + x * 10 + c);
    // The last field, the slice pitch, has no meaning for a 2D texture and stays 0.
    D3D10_SUBRESOURCE_DATA data{bytes.data(), pitch, 0};
    auto texture = Create(device, Desc(3, 2, DXGI_FORMAT_R8G8B8A8_UNORM), &data);
    Image image = testsupport::Read(texture.get());
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 3; ++x)
            for (UINT c = 0; c < 4; ++c) EXPECT_EQ(image.At(x, y)[c], y * 100 + x * 10 + c) << x << "," << y;
}

// A row holds 3 * 4 = 12 bytes, so 12 is tightly packed and 16 leaves one whole texel of padding.
// 13 starts the second row at an odd address and is not a whole number of texels, which an upload
// that counts row length in texels cannot express.
INSTANTIATE_TEST_SUITE_P(Pitches, PitchTest, testing::Values(PitchCase{12}, PitchCase{16}, PitchCase{13}),
                         [](const testing::TestParamInfo<PitchCase>& info) {
                             return "Pitch_" + std::to_string(info.param.pitch);
                         });

TEST_F(DeviceTest, TooShortPitchIsRefused) {
    std::vector<unsigned char> bytes(64);
    // Three RGBA8 texels take 12 bytes, so with a pitch of 8 the rows would overlap.
    D3D10_SUBRESOURCE_DATA data{bytes.data(), 8, 0};
    auto desc = Desc(3, 2, DXGI_FORMAT_R8G8B8A8_UNORM);
    ID3D10Texture2D* texture = nullptr;
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(device->CreateTexture2D(&desc, &data, &texture), E_INVALIDARG,
                                     "CreateTexture2D: pInitialData[0].SysMemPitch 8 is less than the 12 bytes of a "
                                     "row of mip 0"));
}

TEST_F(DeviceTest, EveryMipAndSliceTakesItsOwnInitialData) {
    // Subresources in the platform's order: all mips of slice 0, then slice 1.
    std::array<std::vector<std::uint32_t>, 6> levels;
    // These entries point into the vectors of levels, which must therefore outlive the creation
    // call and not be reallocated before it.
    std::vector<D3D10_SUBRESOURCE_DATA> data;
    for (UINT slice = 0; slice < 2; ++slice)
        for (UINT mip = 0; mip < 3; ++mip) {
            // The sizes are 4, 2 and 1.
            UINT size = 4 >> mip;
            auto& level = levels[slice * 3 + mip];
            // Red tells the mip and green the slice, so swapped subresources are caught. For slice
            // 1, mip 2 the value is 0xFF008090: red 2 * 0x40 + 0x10 = 0x90, green 0x80.
            level.assign(size * size, 0xFF000000u | (slice * 0x80u) << 8 | (mip * 0x40u + 0x10u));
            data.push_back({level.data(), size * 4, 0});
        }
    // MipLevels 0 becomes 3 levels for 4 x 4, so two slices need the six entries built above;
    // fewer entries would be read past their end.
    auto texture = Create(device, Desc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 2), data.data());
    D3D10_TEXTURE2D_DESC back;
    texture->GetDesc(&back);
    // The description read back holds the resolved count and not the 0 that was asked for.
    EXPECT_EQ(back.MipLevels, 3u);
    for (UINT slice = 0; slice < 2; ++slice)
        for (UINT mip = 0; mip < 3; ++mip) {
            Image image = testsupport::Read(texture.get(), slice, mip);
            EXPECT_EQ(image.width, 4u >> mip);
            EXPECT_EQ(image.At(0, 0)[0], mip * 0x40 + 0x10);
            EXPECT_EQ(image.At(0, 0)[1], slice * 0x80);
        }
}

TEST_F(DeviceTest, CompressedBlocksUploadAndDecode) {
    // Two BC1 blocks: colour 0 pure red, colour 1 pure blue; the first block uses index 0 everywhere, the
    // second index 1.
    const std::uint8_t blocks[16] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
    // For a compressed format the pitch is the bytes of one row of blocks: 8 texels are 2 blocks
    // of 8 bytes, hence 16.
    D3D10_SUBRESOURCE_DATA data{blocks, 16, 0};
    auto texture = Create(device, Desc(8, 4, DXGI_FORMAT_BC1_UNORM), &data);
    Image image = testsupport::Read(texture.get());
    EXPECT_EQ(image.At(1, 1)[0], 255);
    EXPECT_EQ(image.At(1, 1)[2], 0);
    // Column 6 lies in the second block, since 6 / 4 = 1, while column 1 above lies in the first.
    EXPECT_EQ(image.At(6, 2)[0], 0);
    EXPECT_EQ(image.At(6, 2)[2], 255);
}

TEST_F(DeviceTest, CubeViewSamplesFacesInDirect3DOrderAndOrientation) {
    // Faces +X, -X, +Y, -Y, +Z, -Z in distinct colours; the top half of +X is brighter than its bottom.
    const std::uint32_t colours[6] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00};
    std::array<std::vector<std::uint32_t>, 6> faces;
    std::vector<D3D10_SUBRESOURCE_DATA> data;
    for (int f = 0; f < 6; ++f) {
        // One face is 4 x 4 = 16 texels, and its row pitch is 4 * 4 = 16 bytes.
        faces[f].assign(16, colours[f]);
        if (f == 0)
            for (int i = 8; i < 16; ++i) faces[f][i] = 0xFF000080;  // rows 2 and 3: darker red
        data.push_back({faces[f].data(), 16, 0});
    }
    auto cube = Create(
        device,
        Desc(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 1, 6, D3D10_BIND_SHADER_RESOURCE, D3D10_RESOURCE_MISC_TEXTURECUBE),
        data.data());
    ID3D10ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(cube.get(), nullptr, &view), S_OK);
    // Point filtering makes a probe return one exact texel, so the colours can be compared for
    // equality. Linear filtering could blend the two shades of red.
    D3D10_SAMPLER_DESC samplerDesc{D3D10_FILTER_MIN_MAG_MIP_POINT,
                                   D3D10_TEXTURE_ADDRESS_CLAMP,
                                   D3D10_TEXTURE_ADDRESS_CLAMP,
                                   D3D10_TEXTURE_ADDRESS_CLAMP,
                                   0,
                                   1,
                                   D3D10_COMPARISON_NEVER,
                                   {0, 0, 0, 0},
                                   0,
                                   D3D10_FLOAT32_MAX};
    ID3D10SamplerState* sampler = nullptr;
    ASSERT_EQ(device->CreateSamplerState(&samplerDesc, &sampler), S_OK);

    static const char* kFragment = R"(#version 450
layout(location = 0) uniform vec4 direction;
layout(binding = 0) uniform samplerCube cube;
layout(location = 0) out vec4 result;
void main() { result = texture(cube, direction.xyz); })";
    unsigned program = testsupport::CompileProgram(d3d10test::kFlatVertex, kFragment);
    auto target = MakeTarget(2, 2);
    Bind(target);
    d3d10test::FlatPipeline pipeline(device);
    platform::d3d10::SetProgram(device, program);
    // Unit 0 for both texture and sampler matches binding = 0 in the fragment shader.
    platform::gl::State().BindTexture(0, platform::d3d10::GLTextureOf(view).name);
    platform::gl::State().BindSampler(0, platform::d3d10::GLSampler(sampler));
    // The first two probes test orientation. On +X a y of 0.5 gives v = (1 - 0.5) / 2 = 0.25,
    // which is row 1 and bright; a y of -0.5 gives v = 0.75, which is row 3 and dark. The others
    // hit the centres of the remaining faces.
    struct Probe {
        float x, y, z;
        std::uint32_t expected;
    } probes[] = {{1, 0.5f, 0, 0xFF0000FF}, {1, -0.5f, 0, 0xFF000080}, {-1, 0, 0, colours[1]}, {0, 1, 0, colours[2]},
                  {0, -1, 0, colours[3]},   {0, 0, 1, colours[4]},     {0, 0, -1, colours[5]}};
    for (const Probe& p : probes) {
        glProgramUniform4f(program, 0, p.x, p.y, p.z, 0);
        // The rectangle covers the whole target, so each draw replaces the previous probe's colour
        // and reading texel (0, 0) is enough.
        pipeline.Draw(d3d10test::Rectangle(-1, -1, 1, 1));
        Image image = testsupport::Read(target.texture.get());
        std::uint32_t got;
        std::memcpy(&got, image.At(0, 0), 4);
        EXPECT_EQ(got, p.expected) << "direction " << p.x << "," << p.y << "," << p.z;
    }
    // These were bound past the device, directly in the GL state, so they are unbound here before
    // the view and sampler are released.
    platform::gl::State().BindTexture(0, 0);
    platform::gl::State().BindSampler(0, 0);
    device->ClearState();
    testsupport::DeleteProgram(program);
    sampler->Release();
    view->Release();
}

TEST_F(DeviceTest, GenerateMipsFillsTheSmallerLevels) {
    auto texture =
        Create(device,
               Desc(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 1, D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET,
                    D3D10_RESOURCE_MISC_GENERATE_MIPS),
               nullptr);
    // Zeroed fields leave MipSlice at 0, so the clear below touches the largest level and the
    // others must come from GenerateMips.
    D3D10_RENDER_TARGET_VIEW_DESC rtvDesc{};
    rtvDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    rtvDesc.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2D;
    ID3D10RenderTargetView* rtv = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(texture.get(), &rtvDesc, &rtv), S_OK);
    ID3D10ShaderResourceView* srv = nullptr;
    ASSERT_EQ(device->CreateShaderResourceView(texture.get(), nullptr, &srv), S_OK);
    const float colour[4] = {0.25f, 0.5f, 1, 1};
    device->ClearRenderTargetView(rtv, colour);
    device->GenerateMips(srv);
    // An 8 x 8 chain has sizes 8, 4, 2 and 1, so mip 3 is the last.
    Image smallest = testsupport::Read(texture.get(), 0, 3);
    EXPECT_EQ(smallest.width, 1u);
    // 0.25 * 255 = 63.75 and 0.5 * 255 = 127.5; the tolerance of 1 allows either rounding at each
    // step of the chain.
    EXPECT_NEAR(smallest.At(0, 0)[0], 64, 1);
    EXPECT_NEAR(smallest.At(0, 0)[1], 128, 1);
    rtv->Release();
    srv->Release();
}

TEST_F(DeviceTest, CopyResourceCopiesEverySliceAndMapReadsIt) {
    auto source = MakeTarget(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 2);
    const float colour[4] = {0, 1, 0.5f, 1};
    device->ClearRenderTargetView(source.view.get(), colour);
    // Staging takes no bind flags, and size, format, mips and slices must equal the source's for
    // CopyResource.
    D3D10_TEXTURE2D_DESC stagingDesc{
        4, 4, 1, 2, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    auto staging = Create(device, stagingDesc, nullptr);
    device->CopyResource(staging.get(), source.texture.get());
    D3D10_MAPPED_TEXTURE2D mapped{};
    ASSERT_EQ(staging->Map(1, D3D10_MAP_READ, 0, &mapped), S_OK);  // subresource 1: slice 1
    ASSERT_NE(mapped.pData, nullptr);
    EXPECT_EQ(mapped.RowPitch, 16u);
    // The last texel, (3, 3): 3 * 16 + 3 * 4 = byte 60 of the slice.
    const auto* texel = static_cast<const unsigned char*>(mapped.pData) + 3 * mapped.RowPitch + 12;
    EXPECT_EQ(texel[0], 0);
    EXPECT_EQ(texel[1], 255);
    EXPECT_EQ(texel[2], 128);
    staging->Unmap(1);
    D3D10_MAPPED_TEXTURE2D again{};
    testsupport::ForgetReasons();
    // WRITE_DISCARD belongs to dynamic textures; this one was created for reading.
    EXPECT_TRUE(testsupport::Refused(staging->Map(0, D3D10_MAP_WRITE_DISCARD, 0, &again), E_INVALIDARG,
                                     "ID3D10Texture2D::Map: MapType WRITE_DISCARD is not allowed on a texture of Usage "
                                     "STAGING"));
}

TEST_F(DeviceTest, DynamicTextureTakesWhatIsWrittenThroughMap) {
    D3D10_TEXTURE2D_DESC desc{2,
                              2,
                              1,
                              1,
                              DXGI_FORMAT_R8G8B8A8_UNORM,
                              {1, 0},
                              D3D10_USAGE_DYNAMIC,
                              D3D10_BIND_SHADER_RESOURCE,
                              D3D10_CPU_ACCESS_WRITE,
                              0};
    auto texture = Create(device, desc, nullptr);
    D3D10_MAPPED_TEXTURE2D mapped{};
    ASSERT_EQ(texture->Map(0, D3D10_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    auto* bytes = static_cast<unsigned char*>(mapped.pData);
    // Writes the padding too, if there is any, because discarded contents are undefined until
    // written.
    for (UINT i = 0; i < 2 * mapped.RowPitch; ++i) bytes[i] = static_cast<unsigned char>(i * 9);
    texture->Unmap(0);
    Image image = testsupport::Read(texture.get());
    // Alpha of texel (1, 1) is byte RowPitch + 4 + 3. With a pitch of 8 that is byte 15, and 15 *
    // 9 = 135; the modulo repeats the wrap of the cast above.
    EXPECT_EQ(image.At(1, 1)[3], (mapped.RowPitch + 7) * 9 % 256);
}

}  // namespace
