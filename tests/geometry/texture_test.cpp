// Image files as shader-resource views: PNG, JPEG, BMP, TGA and DDS (uncompressed in several byte
// orders, BC1 and BC3, given mip levels, cube maps), the generated mip chains, failures, and the
// Texture wrapper.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "drawing.h"
#include "geometry/texture.h"
#include "platform/d3dx10/texture/image_prefetch.h"
#include "platform/d3dx10tex.h"
#include "platform/gl/state_cache.h"
#include "platform/testing.h"
#include "tests/support/reasons.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

using testsupport::Image;

// Writes image files to a scratch folder, loads them as shader-resource views and compares
// descriptions, pixels and error texts with what the file should give. Dds and SolidPng build file
// contents in memory, WriteFile stores them, and the fixture's Load gathers the result codes, the
// view and its texture. Uncompressed levels are read back directly, while compressed ones are
// drawn through Sample first. BoxAverage derives the expected mip level from the level above it as
// read back. The last test covers the Texture wrapper over the same load function.
std::string TempPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(BINARY_DIR) / "geometry-tmp";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Replaces a file of the same name, which the prefetch test uses to change a file under the
// loader. The stream is closed on return, so the file is complete before anyone loads it.
std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = TempPath(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A DDS file: header, optional DX10 header, then the given data.
struct DdsSpec {
    // The tests fill this struct by position, so the order of its fields matters: {4, 4, 3, ...}
    // is width, height, mips.
    std::uint32_t width, height, mips = 1;
    // The specs use 0x41 when they give an alpha mask, 0x40 when they give colour masks only, and
    // 0x4 together with a fourCC.
    std::uint32_t pixelFlags = 0x40, fourCC = 0, bitCount = 32;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::uint32_t caps2 = 0;
    // Written only when fourCC is kDx10; otherwise the file has no such header and these two are
    // ignored.
    std::uint32_t dx10Format = 0, dx10Misc = 0;
};

// Nothing is checked against the spec: the data is appended as it comes, so a test can build files
// that are too short or contradict their own header.
std::vector<std::uint8_t> Dds(const DdsSpec& s, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> f = {'D', 'D', 'S', ' '};
    // DDS fields are little-endian, so the lowest byte goes first: 124 becomes 7C 00 00 00
    // whatever the host's byte order.
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The commas run the calls from left to right, which is the order of the fields in the file.
    // Height comes before width, and the mip-count flag is added only when there is more than one
    // level.
    put(124), put(0x1007 | (s.mips > 1 ? 0x20000 : 0)), put(s.height), put(s.width), put(0), put(0), put(s.mips);
    for (int i = 0; i < 11; ++i) put(0);
    // Opens the 32-byte pixel format: these four fields and the four masks. With 7 fields before
    // it, 11 zeros and 5 fields after it, the header comes to 31 fields, the 124 bytes it claims.
    put(32), put(s.pixelFlags), put(s.fourCC), put(s.bitCount);
    for (std::uint32_t m : s.masks) put(m);
    put(0x1000), put(s.caps2), put(0), put(0), put(0);
    // The if governs the whole chain of commas, so either all five fields are written or none.
    // Pixel data starts at byte 128 without them and at byte 148 with them.
    if (s.fourCC == 0x30315844u) put(s.dx10Format), put(3), put(s.dx10Misc), put(1), put(0);  // "DX10"
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Four characters packed with the first in the lowest byte: put writes 0x31545844 as 44 58 54 31,
// which is "DXT1".
constexpr std::uint32_t kDxt1 = 0x31545844u, kDxt5 = 0x35545844u, kDx10 = 0x30315844u;

// Bytes that climb by 7 and wrap at 256: from 1 they run 1, 8, 15 and so on. As 7 is odd, no value
// repeats within 256 bytes, so swapped channels or a wrong offset show up.
std::vector<std::uint8_t> Sequence(std::size_t n, int start) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(start + i * 7);
    return v;
}

// A BC1 block of one colour (RGB 5:6:5 in both end points, every index 0).
std::vector<std::uint8_t> SolidBlock(std::uint16_t rgb565) {
    // The colour is stored low byte first, twice: 0xF800 gives 00 F8 00 F8 and then four zero
    // index bytes. Index 0 picks the first end point for all 16 texels.
    return {
        std::uint8_t(rgb565), std::uint8_t(rgb565 >> 8), std::uint8_t(rgb565), std::uint8_t(rgb565 >> 8), 0, 0, 0, 0};
}

// Adds loading with full inspection of the result, and drawing for textures whose levels cannot be
// compared as plain RGBA bytes.
class TextureTest : public testsupport::WrapperTest {
protected:
    struct Loaded {
        HRESULT hr = E_FAIL;
        // A value that no test expects, so a load that forgets to report its result through the
        // last parameter is noticed.
        HRESULT reported = 12345;
        testsupport::Com<ID3D10ShaderResourceView> view;
        D3D10_SHADER_RESOURCE_VIEW_DESC viewDesc{};
        D3D10_TEXTURE2D_DESC desc{};
        testsupport::Com<ID3D10Texture2D> texture;
    };

    // Collects everything for the caller to check and asserts nothing itself, so failing loads can
    // use it too; the descriptions and the texture are filled in only when there is a view.
    Loaded Load(const std::string& path, D3DX10_IMAGE_LOAD_INFO* info = nullptr) {
        Loaded l;
        // Starts as a non-null address that is no object, so a failing load has to write null
        // itself. Left alone, the 8 would pass the test below and be used as a view.
        ID3D10ShaderResourceView* view = reinterpret_cast<ID3D10ShaderResourceView*>(8);
        l.hr = D3DX10CreateShaderResourceViewFromFileA(device, path.c_str(), info, nullptr, &view, &l.reported);
        l.view = testsupport::Com<ID3D10ShaderResourceView>::Adopt(view);
        if (view) {
            view->GetDesc(&l.viewDesc);
            ID3D10Resource* resource = nullptr;
            // GetResource and QueryInterface each add a reference. The one on resource is dropped
            // at once, and the one on texture goes into the result.
            view->GetResource(&resource);
            ID3D10Texture2D* texture = nullptr;
            resource->QueryInterface(IID_ID3D10Texture2D, reinterpret_cast<void**>(&texture));
            resource->Release();
            l.texture = testsupport::Com<ID3D10Texture2D>::Adopt(texture);
            texture->GetDesc(&l.desc);
        }
        return l;
    }

    // Draws the texture's top level texel for texel into an RGBA8 target and reads it back: the way to
    // see compressed levels.
    Image Sample(ID3D10ShaderResourceView* view, UINT width, UINT height) {
        // Needs no vertex buffer: vertices 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), one
        // triangle that covers the whole target.
        static const char* kVertex = R"(#version 450
void main() { gl_Position = vec4(vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0), 0.5, 1.0); })";
        // texelFetch reads level 0 by pixel position without filtering, so width and height must
        // be the texture's own size for the copy to be one to one.
        static const char* kFragment = R"(#version 450
layout(binding = 0) uniform sampler2D image;
layout(location = 0) out vec4 result;
void main() { result = texelFetch(image, ivec2(gl_FragCoord.xy), 0); })";
        unsigned program = testsupport::CompileProgram(kVertex, kFragment);
        auto target = MakeTarget(width, height);
        Bind(target);
        // Culling is off, so the winding of the generated triangle does not matter.
        D3D10_RASTERIZER_DESC rd{D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
        ID3D10RasterizerState* noCulling = nullptr;
        device->CreateRasterizerState(&rd, &noCulling);
        device->RSSetState(noCulling);
        platform::d3d10::SetProgram(device, program);
        // The program is plain GLSL with its sampler at binding 0, so the view's GL texture is
        // bound to unit 0 directly instead of through the device's shader resources.
        platform::gl::State().BindTexture(0, platform::d3d10::GLTextureOf(view).name);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        device->Draw(3, 0);
        Image image = testsupport::Read(target.texture.get());
        // Unbound here through the same cache it was bound with, so the texture does not stay on
        // the unit after the caller drops its view.
        platform::gl::State().BindTexture(0, 0);
        // Makes the device let go of the rasterizer state and the target before the state object
        // is released.
        device->ClearState();
        noCulling->Release();
        testsupport::DeleteProgram(program);
        return image;
    }
};

// The sizes are compared first, because the loop indexes both arrays by the expected length. Only
// the largest difference is reported, so a wrong image gives one failure rather than one per byte.
void ExpectPixels(const Image& image, const std::vector<std::uint8_t>& rgba, unsigned tolerance, const char* what) {
    ASSERT_EQ(image.rgba.size(), rgba.size()) << what;
    unsigned worst = 0;
    for (std::size_t i = 0; i < rgba.size(); ++i)
        worst = std::max(worst, unsigned(std::abs(int(image.rgba[i]) - int(rgba[i]))));
    EXPECT_LE(worst, tolerance) << what;
}

// Each level the rounded 2 x 2 average of the one above.
std::vector<std::uint8_t> BoxAverage(const Image& above) {
    // Sizes halve but never drop below 1, so a 2 x 1 level is followed by 1 x 1.
    unsigned w = std::max(1u, above.width / 2), h = std::max(1u, above.height / 2);
    std::vector<std::uint8_t> out(w * h * 4);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                // Coordinates past the edge are clamped, so in a level one pixel high the same row
                // counts twice: pixels a and b of a 2 x 1 level sum to 2a + 2b, and dividing by 4
                // still gives their average.
                unsigned sum = 0;
                for (unsigned dy = 0; dy < 2; ++dy)
                    for (unsigned dx = 0; dx < 2; ++dx)
                        sum +=
                            above.At(std::min(x * 2 + dx, above.width - 1), std::min(y * 2 + dy, above.height - 1))[c];
                // Adding 2 before dividing rounds to nearest. In the checker's red channel, two
                // texels of 255 and two of 32 sum to 574, and 576 / 4 gives 144.
                out[(y * w + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

TEST_F(TextureTest, PngGetsAFullMipChainOfBoxAverages) {
    Loaded l = Load(geometrytest::kFixtures + "textures/checker.png");
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.reported, S_OK);
    ASSERT_TRUE(l.view);
    EXPECT_EQ(l.viewDesc.ViewDimension, D3D10_SRV_DIMENSION_TEXTURE2D);
    // A 4 x 4 image has levels of 4, 2 and 1 pixels, so three in all.
    EXPECT_EQ(l.viewDesc.Texture2D.MipLevels, 3u);
    EXPECT_EQ(l.desc.Width, 4u);
    EXPECT_EQ(l.desc.Height, 4u);
    EXPECT_EQ(l.desc.MipLevels, 3u);
    EXPECT_EQ(l.desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(l.desc.BindFlags, D3D10_BIND_SHADER_RESOURCE);
    Image top = testsupport::Read(l.texture.get(), 0, 0);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            const std::uint8_t* p = top.At(x, y);
            // Texel (0, 0) is white and the colours alternate from there, so a shift by a single
            // row or column would turn every check round.
            bool white = (x + y) % 2 == 0;
            EXPECT_EQ(p[0], white ? 255 : 0x20) << x << "," << y;
            EXPECT_EQ(p[2], white ? 255 : 0x80) << x << "," << y;
        }
    Image middle = testsupport::Read(l.texture.get(), 0, 1);
    ExpectPixels(middle, BoxAverage(top), 0, "level 1");
    // Built from level 1 as read back, not from the top: each level averages values that are
    // already rounded, and with tolerance 0 that difference could matter.
    ExpectPixels(testsupport::Read(l.texture.get(), 0, 2), BoxAverage(middle), 0, "level 2");
}

// A PNG of one colour, width x height, in memory.
std::vector<std::uint8_t> SolidPng(int width, int height, std::uint8_t red) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    // The buffer starts zeroed, so blue, which is not set here, stays 0.
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = red, pixels[i + 1] = 40, pixels[i + 3] = 255;
    std::vector<std::uint8_t> png;
    // The encoder hands its output to the callback, which appends, so the result is right even if
    // it arrives in several pieces.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &png, width, height, 4, pixels.data(), width * 4);
    return png;
}

// A prefetched image stands in for its load only while the file is the one that was read, and only
// once; what the prefetch does not take on (not a PNG, too large, missing) loads as it always did.
TEST_F(TextureTest, PrefetchedImagesServeTheirLoadOnceAndOnlyWhileTheFileIsUnchanged) {
    const std::string kept = WriteFile("prefetch-kept.png", SolidPng(8, 4, 200));
    const std::string changed = WriteFile("prefetch-changed.png", SolidPng(8, 4, 10));
    const std::string missing = TempPath("prefetch-missing.png");
    // Clears away a file left by an earlier run; it is no error if there is none.
    std::filesystem::remove(missing);
    // kept is listed twice on purpose: the duplicate must not leave a second copy that could be
    // handed out after the first load.
    platform::d3dx10::PrefetchImages({kept, changed, missing, kept});

    platform::d3dx10::DecodedImage image;
    // Rewritten after the prefetch (another size, so that the file's identity differs): the load sees
    // the new file.
    WriteFile("prefetch-changed.png", SolidPng(16, 8, 90));
    Loaded second = Load(changed);
    ASSERT_EQ(second.hr, S_OK);
    EXPECT_EQ(second.desc.Width, 16u);
    // Red is 90 in the rewritten file and was 10 in the prefetched one, so this tells which of the
    // two was loaded.
    EXPECT_EQ(testsupport::Read(second.texture.get(), 0, 0).At(0, 0)[0], 90);

    Loaded first = Load(kept);
    ASSERT_EQ(first.hr, S_OK);
    EXPECT_EQ(first.desc.Width, 8u);
    // 8 x 4, 4 x 2, 2 x 1 and 1 x 1 are the four levels.
    EXPECT_EQ(first.desc.MipLevels, 4u) << "the mip chain is made after the prefetch as before";
    EXPECT_EQ(testsupport::Read(first.texture.get(), 0, 0).At(3, 2)[0], 200);
    // The load above has already used up the prefetched image, so taking it directly has to fail.
    EXPECT_FALSE(platform::d3dx10::TakePrefetchedImage(kept, image)) << "handed over twice";
    EXPECT_EQ(Load(kept).hr, S_OK) << "a second load decodes the file itself";

    Loaded absent = Load(missing);
    EXPECT_EQ(absent.hr, D3D10_ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(absent.view);
    // Leaves no prefetched image behind for the tests that follow.
    platform::d3dx10::DropPrefetchedImages();
}

TEST_F(TextureTest, JpegBmpAndTgaDecodeTopRowFirst) {
    const int w = 8, h = 8;
    // rgb is what the writers are given, and rgba is the same picture with alpha 255, as the
    // loaded texture should hold it.
    std::vector<std::uint8_t> rgb(w * h * 3), rgba(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red grows to the right and green downwards, so a mirrored or upside-down image
            // cannot match: the top row has green 0, the bottom one 224.
            std::uint8_t c[3] = {std::uint8_t(x * 32), std::uint8_t(y * 32), 128};
            std::memcpy(&rgb[(y * w + x) * 3], c, 3);
            std::memcpy(&rgba[(y * w + x) * 4], c, 3);
            rgba[(y * w + x) * 4 + 3] = 255;
        }
    struct Row {
        const char* name;
        std::function<int(const char*)> write;
        // JPEG loses detail even at quality 100, so it alone is allowed a difference per channel;
        // the other two must match exactly.
        unsigned tolerance;
    };
    const Row rows[] = {
        {"image.bmp", [&](const char* p) { return stbi_write_bmp(p, w, h, 3, rgb.data()); }, 0},
        {"image.tga", [&](const char* p) { return stbi_write_tga(p, w, h, 3, rgb.data()); }, 0},
        {"image.jpg", [&](const char* p) { return stbi_write_jpg(p, w, h, 3, rgb.data(), 100); }, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = TempPath(row.name);
        // The stb writers return 0 on failure; without this check the load would be blamed for a
        // file that was never written.
        ASSERT_NE(row.write(path.c_str()), 0);
        Loaded l = Load(path);
        ASSERT_EQ(l.hr, S_OK);
        EXPECT_EQ(l.desc.MipLevels, 4u);
        ExpectPixels(testsupport::Read(l.texture.get()), rgba, row.tolerance, row.name);
    }
}

TEST_F(TextureTest, UncompressedDdsInEveryByteOrder) {
    struct Row {
        const char* what;
        DdsSpec spec;
        std::vector<std::uint8_t> data;
        // A file with a single level still gets a full chain, so the 2 x 1 images expect 2 levels;
        // the first row brings its own three.
        UINT mips;                         // levels of the texture
        std::vector<std::uint8_t> top;     // its first level as RGBA
        std::vector<std::uint8_t> second;  // its second level when the file gives it, else empty
    };
    // 64 bytes for 4 x 4, 16 for 2 x 2 and 4 for 1 x 1, one after another, so the second level is
    // bytes 64 to 79.
    std::vector<std::uint8_t> rgbaMips = Sequence(4 * 4 * 4 + 2 * 2 * 4 + 4, 1);
    // Expected bytes follow from the masks. With red in 0xFF0000, the third byte of a texel is
    // red, so 1, 2, 3, 4 becomes 3, 2, 1, 4. Without an alpha mask alpha must be 255, and the 9s
    // in the BGRX data are there to show if the unused byte leaks into it.
    const Row rows[] = {
        {"RGBA with its own mip levels",
         {4, 4, 3, 0x41, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}},
         rgbaMips,
         3,
         std::vector<std::uint8_t>(rgbaMips.begin(), rgbaMips.begin() + 64),
         std::vector<std::uint8_t>(rgbaMips.begin() + 64, rgbaMips.begin() + 80)},
        {"BGRA",
         {2, 1, 1, 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}},
         {1, 2, 3, 4, 5, 6, 7, 8},
         2,
         {3, 2, 1, 4, 7, 6, 5, 8},
         {}},
        {"BGR in 24 bits",
         {2, 1, 1, 0x40, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}},
         {1, 2, 3, 4, 5, 6},
         2,
         {3, 2, 1, 255, 6, 5, 4, 255},
         {}},
        {"BGRX",
         {1, 2, 1, 0x40, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}},
         {1, 2, 3, 9, 5, 6, 7, 9},
         2,
         {3, 2, 1, 255, 7, 6, 5, 255},
         {}},
        {"DX10 header, R8G8B8A8",
         {2, 1, 1, 0x4, kDx10, 0, {}, 0, DXGI_FORMAT_R8G8B8A8_UNORM},
         {10, 20, 30, 40, 50, 60, 70, 80},
         2,
         {10, 20, 30, 40, 50, 60, 70, 80},
         {}},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The counter gives each row a file of its own, so no row can load what another one wrote.
        Loaded l = Load(WriteFile("dds" + std::to_string(index++) + ".dds", Dds(row.spec, row.data)));
        ASSERT_EQ(l.hr, S_OK);
        EXPECT_EQ(l.desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(l.desc.MipLevels, row.mips);
        EXPECT_EQ(l.desc.Width, row.spec.width);
        EXPECT_EQ(l.desc.Height, row.spec.height);
        Image top = testsupport::Read(l.texture.get(), 0, 0);
        ExpectPixels(top, row.top, 0, "first level");
        // The file's own level differs clearly from an average: its first byte is 193, while
        // averaging the level above would give 71. A loader that regenerated it would be caught.
        if (!row.second.empty()) {
            ExpectPixels(testsupport::Read(l.texture.get(), 0, 1), row.second, 0, "the file's second level");
        } else {
            ExpectPixels(testsupport::Read(l.texture.get(), 0, 1), BoxAverage(top), 0, "generated second level");
        }
    }
}

TEST_F(TextureTest, CubeMapDdsHasSixFaces) {
    std::vector<std::uint8_t> data;
    // The faces follow one another in the file, 16 texels each, with red at 0, 40, 80, 120, 160
    // and 200, so a face in the wrong slot is recognised by its red value.
    for (std::uint8_t face = 0; face < 6; ++face)
        for (int p = 0; p < 16; ++p) data.insert(data.end(), {std::uint8_t(face * 40), 0, 255, 255});
    DdsSpec spec{4, 4, 1, 0x41, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, 0xFE00};
    Loaded l = Load(WriteFile("cube.dds", Dds(spec, data)));
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.viewDesc.ViewDimension, D3D10_SRV_DIMENSION_TEXTURECUBE);
    EXPECT_EQ(l.desc.ArraySize, 6u);
    EXPECT_EQ(l.desc.MiscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE, D3D10_RESOURCE_MISC_TEXTURECUBE);
    // The file gives one level per face, so the other two were generated.
    EXPECT_EQ(l.desc.MipLevels, 3u);
    for (UINT face = 0; face < 6; ++face) {
        // The face number is used as the array slice of the texture, in the order the file stores
        // the faces.
        Image image = testsupport::Read(l.texture.get(), face, 0);
        EXPECT_EQ(image.At(1, 1)[0], face * 40) << "face " << face;
        EXPECT_EQ(image.At(1, 1)[2], 255) << "face " << face;
    }
}

TEST_F(TextureTest, CompressedDdsKeepsItsBlocks) {
    // Four solid blocks: red, green / blue, white.
    std::vector<std::uint8_t> blocks;
    for (std::uint16_t c :
         {std::uint16_t(0xF800), std::uint16_t(0x07E0), std::uint16_t(0x001F), std::uint16_t(0xFFFF)}) {
        std::vector<std::uint8_t> b = SolidBlock(c);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    // 8 x 8 texels are four BC1 blocks of 8 bytes, exactly the 32 bytes collected above.
    DdsSpec bc1{8, 8, 1, 0x4, kDxt1};
    Loaded l = Load(WriteFile("bc1.dds", Dds(bc1, blocks)));
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.desc.Format, DXGI_FORMAT_BC1_UNORM);
    EXPECT_EQ(l.desc.MipLevels, 1u) << "compressed levels are not generated";
    // The level holds blocks, not RGBA texels, so it is drawn and the drawn image is read instead.
    Image image = Sample(l.view.get(), 8, 8);
    const std::uint8_t expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int b = 0; b < 4; ++b) {
        // Looks one texel inside each 4 x 4 block, counted row by row: block 2 is at (1, 5).
        const std::uint8_t* p = image.At((b % 2) * 4 + 1, (b / 2) * 4 + 1);
        EXPECT_EQ(std::vector<int>(p, p + 3), std::vector<int>(expected[b], expected[b] + 3)) << "block " << b;
    }

    DdsSpec bc3{4, 4, 3, 0x4, kDxt5};
    // BC3 blocks take 16 bytes, and the levels of 4, 2 and 1 pixels each need one whole block,
    // hence 48 bytes. Levels that the file brings are kept even though compressed ones are not
    // generated.
    Loaded withMips = Load(WriteFile("bc3.dds", Dds(bc3, std::vector<std::uint8_t>(48, 0))));
    ASSERT_EQ(withMips.hr, S_OK);
    EXPECT_EQ(withMips.desc.Format, DXGI_FORMAT_BC3_UNORM);
    EXPECT_EQ(withMips.desc.MipLevels, 3u);
}

TEST_F(TextureTest, FailuresMakeNoView) {
    std::string text = WriteFile("not_an_image.png", {'h', 'e', 'l', 'l', 'o'});
    DdsSpec rgba{4, 4, 1, 0x41, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}};
    // 4 x 4 texels of 4 bytes need 64, so the data is exactly one byte short.
    std::string shortDds = WriteFile("short.dds", Dds(rgba, std::vector<std::uint8_t>(63)));
    // The data is far too short for this size as well, yet the expected message is about the size,
    // so the size has to be checked first.
    DdsSpec huge{0x7FFFFFFF, 0x7FFFFFFF, 1, 0x41, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}};
    std::string hugeDds = WriteFile("huge.dds", Dds(huge, std::vector<std::uint8_t>(64)));
    // Plenty of data for nine levels, so only the level count can be the reason for refusal: a 4 x
    // 4 texture has three.
    DdsSpec tooManyMips{4, 4, 9, 0x41, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}};
    std::string mipsDds = WriteFile("mips.dds", Dds(tooManyMips, std::vector<std::uint8_t>(4096)));
    // Data for all six faces is present although only two are flagged, so a lack of bytes cannot
    // be what stops the load.
    DdsSpec partialCube{4, 4, 1, 0x41, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, 0x600};
    std::string cubeDds = WriteFile("partial_cube.dds", Dds(partialCube, std::vector<std::uint8_t>(6 * 64)));
    DdsSpec oddMasks{4, 4, 1, 0x41, 0, 32, {0xF0, 0xFF00, 0xFF0000, 0xFF000000u}};
    std::string masksDds = WriteFile("masks.dds", Dds(oddMasks, std::vector<std::uint8_t>(64)));
    // The PNG signature and a header chunk of 13 bytes with both sides 0x7FFFFFFF. No pixel data
    // follows, so the claimed size has to be refused before any decoding.
    std::vector<std::uint8_t> png = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0, 0, 13, 'I', 'H', 'D',
                                     'R',  0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 8, 6, 0,  0,   0};
    png.resize(png.size() + 4);  // the header chunk's CRC: a whole header, so the size is what refuses it
    std::string hugePng = WriteFile("huge.png", png);
    // Whole to the reader, but not in whole 4 x 4 blocks: the device refuses it inside the load.
    DdsSpec partBlocks{6, 8, 1, 0x4, kDxt1};
    // Rounded up to whole blocks, 6 x 8 is 2 x 2 blocks of 8 bytes, so 32 bytes satisfy the check
    // on data length.
    std::string blocksDds = WriteFile("part_blocks.dds", Dds(partBlocks, std::vector<std::uint8_t>(32)));

    struct Row {
        const char* what;
        std::string path;
        HRESULT expected;
        std::string reason;  // after "D3DX10CreateShaderResourceViewFromFileA: "
    };
    const std::string missing = geometrytest::kFixtures + "textures/none.png";
    const Row rows[] = {
        {"missing file", missing, D3D10_ERROR_FILE_NOT_FOUND, "cannot open '" + missing + "'"},
        {"not an image", text, E_FAIL, "'" + text + "': not an image of a known format"},
        {"DDS shorter than its header says", shortDds, E_FAIL,
         "'" + shortDds + "': DDS data shorter than its header says: 63 bytes for the 64 it describes"},
        {"DDS of 2^31 pixels a side", hugeDds, E_FAIL, "'" + hugeDds + "': DDS size 2147483647 x 2147483647"},
        {"DDS with more mip levels than its size allows", mipsDds, E_FAIL,
         "'" + mipsDds + "': DDS dwMipMapCount 9 exceeds the 3 levels of a 4 x 4 texture"},
        {"DDS with two faces of a cube", cubeDds, E_FAIL,
         "'" + cubeDds + "': DDS dwCaps2 0x600: partial cube maps are not supported"},
        {"DDS with channel masks across bytes", masksDds, E_FAIL,
         "'" + masksDds + "': unsupported DDS channel mask 0xF0: each channel must be one whole byte"},
        {"PNG claiming 2^31 pixels a side", hugePng, E_FAIL,
         "'" + hugePng + "': PNG image of 2147483647 x 2147483647 pixels is larger than the 8192 x 8192"},
        {"DDS the device refuses", blocksDds, E_INVALIDARG,
         "'" + blocksDds +
             "': CreateTexture2D: Format BC1_UNORM needs Width and Height in whole 4 x 4 blocks (6 x 8 given)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Drops reasons noted earlier, so that the text compared below comes from this load.
        testsupport::ForgetReasons();
        Loaded l = Load(row.path);
        EXPECT_TRUE(testsupport::Refused(l.hr, row.expected, "D3DX10CreateShaderResourceViewFromFileA: " + row.reason));
        // The same code must come back both as the return value and through the result parameter.
        EXPECT_EQ(l.reported, row.expected);
        EXPECT_FALSE(l.view);
    }
}

TEST_F(TextureTest, LoadInformation) {
    D3DX10_IMAGE_INFO source{};
    // Every setting is left at its default except the fifth, MipLevels, which asks for one level,
    // and the last, which points at the structure to fill with facts about the file.
    D3DX10_IMAGE_LOAD_INFO info{D3DX10_DEFAULT,
                                D3DX10_DEFAULT,
                                D3DX10_DEFAULT,
                                D3DX10_DEFAULT,
                                1,
                                D3D10_USAGE(D3DX10_DEFAULT),
                                D3DX10_DEFAULT,
                                D3DX10_DEFAULT,
                                D3DX10_DEFAULT,
                                DXGI_FORMAT(D3DX10_DEFAULT),
                                D3DX10_DEFAULT,
                                D3DX10_DEFAULT,
                                &source};
    Loaded one = Load(geometrytest::kFixtures + "textures/checker.png", &info);
    ASSERT_EQ(one.hr, S_OK);
    EXPECT_EQ(one.desc.MipLevels, 1u);
    EXPECT_EQ(source.Width, 4u);
    EXPECT_EQ(source.Height, 4u);
    EXPECT_EQ(source.MipLevels, 1u);
    EXPECT_EQ(source.ImageFileFormat, D3DX10_IFF_PNG);
    EXPECT_EQ(source.Format, DXGI_FORMAT_R8G8B8A8_UNORM);

    // Back to the default, so that the width is the only unusual request in the next load.
    info.MipLevels = D3DX10_DEFAULT;
    info.Width = 16;
    testsupport::ForgetReasons();
    Loaded resized = Load(geometrytest::kFixtures + "textures/checker.png", &info);
    EXPECT_TRUE(testsupport::Refused(resized.hr, E_NOTIMPL,
                                     "checker.png': pLoadInfo Width 16: the image is 4 wide, and images are not "
                                     "resized"))
        << "no resizing";
    EXPECT_FALSE(resized.view);

    ID3D10ShaderResourceView* view = nullptr;
    // The pump is just a non-null address of something else, so the call has to be refused before
    // anything is done through it.
    EXPECT_TRUE(testsupport::Refused(
        D3DX10CreateShaderResourceViewFromFileA(device, (geometrytest::kFixtures + "textures/checker.png").c_str(),
                                                nullptr, reinterpret_cast<ID3DX10ThreadPump*>(&info), &view, nullptr),
        E_NOTIMPL, "D3DX10CreateShaderResourceViewFromFileA: pPump: loading on a thread pump is not supported"))
        << "no thread pump";

    // Bindings the image's format cannot take are the device's refusal, named with the load.
    info.Width = D3DX10_DEFAULT;
    // Width is back at its default, so the load gets as far as creating the texture, and the
    // refusal comes from there with the file's name in front.
    info.BindFlags = D3D10_BIND_DEPTH_STENCIL;
    Loaded depth = Load(geometrytest::kFixtures + "textures/checker.png", &info);
    EXPECT_TRUE(testsupport::Refused(depth.hr, E_INVALIDARG,
                                     "checker.png': CreateTexture2D: Format R8G8B8A8_UNORM cannot be bound as "
                                     "DEPTH_STENCIL"));
    // Refers to the thread pump call above, which must not have produced a view.
    EXPECT_EQ(view, nullptr);
}

TEST_F(TextureTest, TextureWrapper) {
    Texture texture{};
    ASSERT_TRUE(texture.Create(graphics, (geometrytest::kFixtures + "textures/checker.png").c_str()));
    EXPECT_NE(texture.GetShaderResourceView(), nullptr);
    texture.Release();
    EXPECT_EQ(texture.GetShaderResourceView(), nullptr);
    // A second Release must find the view already null and do nothing.
    texture.Release();

    Texture missing{};
    EXPECT_FALSE(missing.Create(graphics, "tests/geometry/fixtures/textures/none.png"));
    EXPECT_EQ(missing.GetShaderResourceView(), nullptr);
    missing.Release();

    // Any result but S_OK fails, success codes included.
    platform::InjectFault("D3DX10CreateShaderResourceViewFromFileA", S_FALSE);
    Texture refused{};
    EXPECT_FALSE(refused.Create(graphics, (geometrytest::kFixtures + "textures/checker.png").c_str()));
    EXPECT_EQ(refused.GetShaderResourceView(), nullptr);
}

}  // namespace
