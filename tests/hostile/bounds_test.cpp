// Small files that claim much: image headers beyond a texture's size or beyond what their bytes hold,
// a BMP size the decoder cannot negate, a PNG stream that inflates past its image, and a compressed
// X file whose blocks inflate past the total its header declares. Each is refused with its reason
// before the memory it asks for is taken.
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <fstream>

#include "platform/d3d9.h"
#include "platform/d3d9/x_load.h"
#include "platform/d3dx10.h"
#include "platform/testing.h"
#include "tests/hostile/hostile_files.h"
#include "tests/support/device.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

using Bytes = std::string;
using hostiletest::PeakMegabytes;

// What any of these would cost decoded is 256 MB or more; a refusal takes next to nothing.
constexpr long kAllowedGrowthMB = 64;

void Put16(Bytes& b, std::uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }
void PutBe32(Bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b += char((v >> (8 * i)) & 0xFF);
}

// An uncompressed (type 2) or run-length (type 10) 32-bit TGA header followed by `data` bytes.
Bytes Tga(unsigned type, unsigned width, unsigned height, std::size_t data) {
    Bytes b = {0, 0, char(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, width), Put16(b, height);
    b += char(32), b += char(8);
    return b + Bytes(data, '\x7F');
}

// A 24-bit BMP with a 40-byte info header followed by `data` bytes.
Bytes Bmp(std::int32_t width, std::int32_t height, std::size_t data) {
    Bytes b = "BM";
    Put32(b, std::uint32_t(54 + data)), Put32(b, 0), Put32(b, 54);
    Put32(b, 40), Put32(b, std::uint32_t(width)), Put32(b, std::uint32_t(height));
    Put16(b, 1), Put16(b, 24), Put32(b, 0), Put32(b, 0), Put32(b, 2835), Put32(b, 2835), Put32(b, 0), Put32(b, 0);
    return b + Bytes(data, '\x40');
}

void Chunk(Bytes& png, const Bytes& type, const Bytes& data) {
    PutBe32(png, std::uint32_t(data.size()));
    Bytes body = type + data;
    png += body;
    PutBe32(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit RGBA PNG whose image data is `raw` deflated.
Bytes Png(unsigned width, unsigned height, const Bytes& raw) {
    Bytes png = "\x89PNG\r\n\x1a\n", header;
    PutBe32(header, width), PutBe32(header, height);
    header += Bytes{8, 6, 0, 0, 0};
    Chunk(png, "IHDR", header);
    uLongf size = compressBound(uLong(raw.size()));
    Bytes deflated(size, '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    deflated.resize(size);
    Chunk(png, "IDAT", deflated);
    Chunk(png, "IEND", "");
    return png;
}

// A 1 x 1 PNG with a critical chunk whose type starts with a zero byte: the decoder's reason for
// refusing it came out empty (found by fuzz_image).
Bytes PngWithZeroChunk() {
    Bytes png = "\x89PNG\r\n\x1a\n", header;
    PutBe32(header, 1), PutBe32(header, 1);
    header += Bytes{8, 6, 0, 0, 0};
    Chunk(png, "IHDR", header);
    Chunk(png, Bytes("\0ABC", 4), "");
    return png;
}

// A real 16 x 16 baseline JPEG whose frame header is rewritten to claim `width` x `height`.
Bytes Jpeg(unsigned width, unsigned height) {
    Bytes jpeg;
    std::string pixels(16 * 16 * 3, '\x80');
    stbi_write_jpg_to_func(
        [](void* out, void* data, int size) { static_cast<Bytes*>(out)->append(static_cast<char*>(data), size); },
        &jpeg, 16, 16, 3, pixels.data(), 90);
    std::size_t frame = jpeg.find("\xFF\xC0");
    if (frame == Bytes::npos) return {};
    jpeg[frame + 5] = char(height >> 8), jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8), jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

// That JPEG with its AC table 0 renamed to 1: the scan then uses a table nothing defines, which the
// decoder read from memory it never cleared (found by fuzz_image).
Bytes JpegWithoutItsAcTable() {
    Bytes jpeg = Jpeg(16, 16);
    std::size_t at = jpeg.find("\xFF\xC4");
    if (at == Bytes::npos) return {};
    std::size_t end = at + 2 + ((std::uint8_t(jpeg[at + 2]) << 8) | std::uint8_t(jpeg[at + 3]));
    for (std::size_t j = at + 4; j + 17 <= end;) {
        std::size_t symbols = 0;
        for (int i = 1; i <= 16; ++i) symbols += std::uint8_t(jpeg[j + i]);
        if (jpeg[j] == 0x10) jpeg[j] = 0x11;
        j += 17 + symbols;
    }
    return jpeg;
}

class SmallFileClaimingMuch : public testsupport::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        platform::TakeDiagnostics();
    }
    HRESULT LoadTexture(const std::string& path) {
        ID3D10ShaderResourceView* view = nullptr;
        HRESULT hr = D3DX10CreateShaderResourceViewFromFileA(device, path.c_str(), nullptr, nullptr, &view, nullptr);
        if (view) view->Release();
        return hr;
    }
    hostiletest::Scratch scratch;
};

TEST_F(SmallFileClaimingMuch, ImageHeadersAreHeldToTheTextureSizeAndTheirData) {
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    const Case cases[] = {
        {"lying.tga", Tga(2, 8192, 8192, 100),
         "TGA header claims 8192 x 8192 pixels, uncompressed, which take 268435456 bytes, but the file holds 100"},
        {"lying_rle.tga", Tga(10, 8192, 8192, 1000),
         "TGA header claims 8192 x 8192 pixels, run-length coded in no fewer than 2621440 bytes, but the file holds "
         "1000"},
        {"wide.tga", Tga(2, 8193, 1, 8193 * 4),
         "TGA image of 8193 x 1 pixels is larger than the 8192 x 8192 a 2D texture may be"},
        {"lying.bmp", Bmp(8192, 8192, 300),
         "BMP header claims 8192 x 8192 pixels, whose rows take 201326592 bytes, but the file holds 300"},
        {"int_min.bmp", Bmp(16, INT_MIN, 16 * 16 * 3), "BMP size 16 x -2147483648 is out of range"},
        {"int_min_wide.bmp", Bmp(INT_MIN, 16, 16 * 16 * 3), "BMP size -2147483648 x 16 is out of range"},
        {"tall.bmp", Bmp(1, -9000, 9000 * 4),
         "BMP image of 1 x 9000 pixels is larger than the 8192 x 8192 a 2D texture may be"},
        {"lying.png", Png(8192, 8192, Bytes(1000, '\0')),
         "PNG header claims 8192 x 8192 pixels, which inflate from no fewer than 1/1032 of 268443648 bytes, but "
         "the file holds 74"},
        {"lying.jpg", Jpeg(8192, 8192),
         "JPEG header claims 8192 x 8192 pixels, whose 8 x 8 blocks take at least 131072 bytes, but the file holds "},
        {"tall.jpg", Jpeg(16, 8193),
         "JPEG image of 16 x 8193 pixels is larger than the 8192 x 8192 a 2D texture may be"},
        // A PNG whose stream inflates to 64 MB for a 16 x 16 image: the decoder would grow its buffer for it.
        {"bomb.png", Png(16, 16, Bytes(64 << 20, '\0')), "image data decodes to more than its header claims"},
        {"zero_chunk.png", PngWithZeroChunk(), "undecodable image data"},
        {"no_ac_table.jpg", JpegWithoutItsAcTable(),
         "JPEG scan uses AC Huffman table 0, which no segment before it defines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = scratch.Write(c.name, c.file);
        long before = PeakMegabytes();
        EXPECT_EQ(LoadTexture(path), E_FAIL);
        EXPECT_LT(PeakMegabytes() - before, kAllowedGrowthMB);
        std::string expected = "D3DX10CreateShaderResourceViewFromFileA: '" + path + "': " + c.reason;
        EXPECT_EQ(platform::LastDiagnostic().substr(0, expected.size()), expected);
    }
}

TEST_F(SmallFileClaimingMuch, HonestFilesAtTheirExactSizesStillLoad) {
    const std::pair<const char*, Bytes> cases[] = {
        {"exact.tga", Tga(2, 16, 8, 16 * 8 * 4)},
        {"exact.bmp", Bmp(5, -3, 16 * 2 + 15)},  // the last row without its padding
        {"honest.png", Png(4, 4, Bytes(4 * (1 + 16), '\0'))},
        {"honest.jpg", Jpeg(16, 16)},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadTexture(scratch.Write(name, file)), S_OK) << platform::LastDiagnostic();
    }
}

class CompressedXBomb : public testing::Test {
protected:
    HRESULT Load(const std::string& path) {
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = pp.BackBufferCount = 1;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        IDirect3DDevice9* device = nullptr;
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_NULLREF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  S_OK);
        ID3DXMesh* mesh = nullptr;
        HRESULT hr =
            D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr, nullptr, &mesh);
        if (mesh) mesh->Release();
        device->Release();
        d3d->Release();
        return hr;
    }
    hostiletest::Scratch scratch;
};

TEST_F(CompressedXBomb, BlocksThatInflatePastTheDeclaredTotalAreRefusedBeforeTheyAreInflated) {
    // 20,000 blocks: 1.6 MB on disk that would inflate to 1.3 GB.
    std::string path = scratch.Write("bomb.x", hostiletest::CompressedXBomb(1000, 20000));
    long before = PeakMegabytes();
    EXPECT_EQ(Load(path), D3DXERR_INVALIDDATA);
    EXPECT_LT(PeakMegabytes() - before, kAllowedGrowthMB);
    EXPECT_EQ(platform::d3d9::LastXFileError(), "compressed blocks inflate past the 1000 bytes the header declares");
}

TEST_F(CompressedXBomb, ADeclaredTotalBeyondWhatAnXFileMayBeIsRefusedAtTheHeader) {
    std::string path = scratch.Write("declared.x", hostiletest::CompressedXBomb(0xFFFFFFFFu, 20000));
    long before = PeakMegabytes();
    EXPECT_EQ(Load(path), D3DXERR_INVALIDDATA);
    EXPECT_LT(PeakMegabytes() - before, kAllowedGrowthMB);
    EXPECT_EQ(platform::d3d9::LastXFileError(),
              "compressed file declares 4 GB inflated, more than the 1 GB an X file may be");
}

}  // namespace
