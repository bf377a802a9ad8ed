/*
 * Turns the bytes of a DDS file into a DecodedImage, and can extend an uncompressed image with a
 * full mip chain. ReadDds reduces the header to a size, a level count, a cube flag and either a
 * block format or a ByteLayout, totals the bytes these imply through SourceLevelBytes, and copies
 * only once the data proves long enough. Compressed blocks are copied unchanged, while other
 * pixels are rearranged to four bytes in red, green, blue, alpha order. LevelSize gives the output
 * layout of both kinds, and GenerateMipChain builds on the same tightly packed rows.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3dx10/texture/image/failure.h"
#include "platform/d3dx10/texture/image/image.h"

namespace platform::d3dx10 {
namespace {

constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kHeaderSize = 124;
constexpr std::size_t kDx10HeaderSize = 20;

constexpr std::uint32_t kFlagMipMapCount = 0x20000;
constexpr std::uint32_t kPixelAlpha = 0x1;
constexpr std::uint32_t kPixelFourCC = 0x4;
constexpr std::uint32_t kPixelRgb = 0x40;
constexpr std::uint32_t kCaps2Cube = 0x200;
constexpr std::uint32_t kCaps2AllFaces = 0xFC00;
constexpr std::uint32_t kDx10MiscCube = 0x4;
constexpr std::uint32_t kDx10Texture2D = 3;

// Builds the value lowest byte first, so neither the host's byte order nor the alignment of p
// matters. The caller must have checked that four bytes are there.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Puts the first character in the lowest byte, so the result compares directly with what U32 reads
// from the file.
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8) |
           (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24);
}

// Where each of red, green, blue and alpha sits in an uncompressed pixel: a byte index, or -1.
struct ByteLayout {
    int bytesPerPixel = 0;
    int channel[4] = {-1, -1, -1, -1};
};

// Accepts a mask only if it covers exactly one whole byte inside the pixel: 0x00FF0000 gives byte
// 2, while 0xFF000000 fails for a 3-byte pixel. A zero mask succeeds with -1, meaning the channel
// is absent.
bool ByteOfMask(std::uint32_t mask, int bytesPerPixel, int& byte) {
    if (mask == 0) {
        byte = -1;
        return true;
    }
    for (int b = 0; b < bytesPerPixel; ++b)
        if (mask == (0xFFu << (8 * b))) {
            byte = b;
            return true;
        }
    return false;
}

// Halves the size once per level but never goes below 1: 5 gives 5, 2, 1, 1. The shift needs mip
// below 32, which the level limit in ReadDds ensures.
UINT Level(UINT size, UINT mip) { return size >> mip ? size >> mip : 1; }

// Bytes of one level as the file stores it.
std::uint64_t SourceLevelBytes(DXGI_FORMAT format, const ByteLayout& layout, UINT width, UINT height, UINT mip);

std::string FourCCText(std::uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char c = char((code >> (8 * i)) & 0xFF);
        // Unprintable bytes become '?', since the code comes straight from the file and ends up in
        // an error message.
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

}  // namespace

namespace {

std::uint64_t SourceLevelBytes(DXGI_FORMAT format, const ByteLayout& layout, UINT width, UINT height, UINT mip) {
    UINT w = Level(width, mip), h = Level(height, mip);
    // Uncompressed levels are counted at the file's pixel size, not the image's: a 5 x 3 level of
    // 24 bits takes 45 bytes here but 60 from LevelSize. Rows are taken as unpadded.
    if (!BlockBytes(format)) return std::uint64_t(w) * h * layout.bytesPerPixel;
    UINT pitch;
    std::size_t size;
    LevelSize(format, w, h, pitch, size);
    return size;
}

}  // namespace

UINT BlockBytes(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_BC1_UNORM:
            return 8;
        case DXGI_FORMAT_BC2_UNORM:
        case DXGI_FORMAT_BC3_UNORM:
            return 16;
        default:
            return 0;
    }
}

void LevelSize(DXGI_FORMAT format, UINT width, UINT height, UINT& rowPitch, std::size_t& size) {
    if (UINT block = BlockBytes(format)) {
        // Partial blocks count as whole ones: a 5 x 5 BC1 level is 2 x 2 blocks, with a pitch of
        // 16 and a size of 32.
        UINT blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
        rowPitch = blocksWide * block;
        size = std::size_t(rowPitch) * blocksHigh;
    } else {
        rowPitch = width * 4;
        size = std::size_t(rowPitch) * height;
    }
}

UINT FullMipCount(UINT width, UINT height) {
    UINT levels = 1;
    // The longer side decides: 8 x 2 passes through 8, 4, 2, 1 and has 4 levels.
    for (UINT largest = width > height ? width : height; largest > 1; largest /= 2) ++levels;
    return levels;
}

bool ReadDds(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error) {
    if (size < kMagicSize + kHeaderSize || std::memcmp(data, "DDS ", 4) != 0) return Fail(error, "not a DDS file");
    const std::uint8_t* h = data + kMagicSize;
    if (U32(h) != kHeaderSize || U32(h + 72) != 32)
        return Fail(error, "malformed DDS header: dwSize %u and pixel-format size %u are not 124 and 32", U32(h),
                    U32(h + 72));
    // Offsets count from the end of the magic, and the size check above covers them all.
    std::uint32_t flags = U32(h + 4), height = U32(h + 8), width = U32(h + 12), mipCount = U32(h + 24);
    std::uint32_t pixelFlags = U32(h + 76), fourCC = U32(h + 80), bitCount = U32(h + 84);
    std::uint32_t caps2 = U32(h + 108);
    std::size_t at = kMagicSize + kHeaderSize;

    if (width == 0 || height == 0 || width > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
        height > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION)
        return Fail(error, "DDS size %u x %u: each side must be 1 to %u", width, height,
                    D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION);
    // The count is used only when its flag is set, and a count of zero means the top level alone.
    UINT levels = (flags & kFlagMipMapCount) && mipCount != 0 ? mipCount : 1;
    if (levels > FullMipCount(width, height))
        return Fail(error, "DDS dwMipMapCount %u exceeds the %u levels of a %u x %u texture", levels,
                    FullMipCount(width, height), width, height);

    bool cube = (caps2 & kCaps2Cube) != 0;
    if (cube && (caps2 & kCaps2AllFaces) != kCaps2AllFaces)
        return Fail(error, "DDS dwCaps2 0x%X: partial cube maps are not supported, all six faces are needed", caps2);
    ByteLayout layout;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    if (pixelFlags & kPixelFourCC) {
        if (fourCC == FourCC('D', 'X', 'T', '1')) {
            format = DXGI_FORMAT_BC1_UNORM;
        } else if (fourCC == FourCC('D', 'X', 'T', '2') || fourCC == FourCC('D', 'X', 'T', '3')) {
            // DXT2 and DXT4 use the same blocks as DXT3 and DXT5. They differ in colour being
            // premultiplied by alpha, which DecodedImage has no field for.
            format = DXGI_FORMAT_BC2_UNORM;
        } else if (fourCC == FourCC('D', 'X', 'T', '4') || fourCC == FourCC('D', 'X', 'T', '5')) {
            format = DXGI_FORMAT_BC3_UNORM;
        } else if (fourCC == FourCC('D', 'X', '1', '0')) {
            // The first size check keeps `at` within `size`, so this subtraction cannot wrap.
            if (size - at < kDx10HeaderSize)
                return Fail(error, "truncated DX10 header: %zu bytes of its %zu", size - at, kDx10HeaderSize);
            const std::uint8_t* x = data + at;
            at += kDx10HeaderSize;
            std::uint32_t dxgi = U32(x), dimension = U32(x + 4), misc = U32(x + 8), arraySize = U32(x + 12);
            if (dimension != kDx10Texture2D || arraySize != 1)
                return Fail(error, "DX10 header resourceDimension %u, arraySize %u: only single 2D DDS textures (3, 1)",
                            dimension, arraySize);
            // The extension's own flag replaces the one taken from dwCaps2.
            cube = (misc & kDx10MiscCube) != 0;
            switch (dxgi) {
                case DXGI_FORMAT_BC1_UNORM:
                case DXGI_FORMAT_BC2_UNORM:
                case DXGI_FORMAT_BC3_UNORM:
                    format = static_cast<DXGI_FORMAT>(dxgi);
                    break;
                case DXGI_FORMAT_R8G8B8A8_UNORM:
                    // Uncompressed cases fill only the layout and leave the format unknown, which
                    // is resolved after the branches.
                    layout = {4, {0, 1, 2, 3}};
                    break;
                case DXGI_FORMAT_B8G8R8A8_UNORM:
                    layout = {4, {2, 1, 0, 3}};
                    break;
                case DXGI_FORMAT_B8G8R8X8_UNORM:
                    layout = {4, {2, 1, 0, -1}};
                    break;
                default:
                    return Fail(error, "unsupported DXGI format %u in DDS (BC1 to BC3, R8G8B8A8, B8G8R8A8, B8G8R8X8)",
                                dxgi);
            }
        } else {
            return Fail(error, "unsupported DDS compression '%s' (DXT1 to DXT5 or DX10)", FourCCText(fourCC).c_str());
        }
    } else if (pixelFlags & kPixelRgb) {
        if (bitCount != 24 && bitCount != 32)
            return Fail(error, "unsupported DDS pixel size of %u bits (24 or 32)", bitCount);
        layout.bytesPerPixel = static_cast<int>(bitCount / 8);
        // Without the alpha flag the mask counts as zero, so the channel becomes -1 and the pixels
        // come out opaque.
        std::uint32_t masks[4] = {U32(h + 88), U32(h + 92), U32(h + 96),
                                  (pixelFlags & kPixelAlpha) ? U32(h + 100) : 0u};
        for (int c = 0; c < 4; ++c)
            if (!ByteOfMask(masks[c], layout.bytesPerPixel, layout.channel[c]))
                return Fail(error, "unsupported DDS channel mask 0x%X: each channel must be one whole byte", masks[c]);
    } else {
        return Fail(error, "unsupported DDS pixel format flags 0x%X (neither FOURCC nor RGB)", pixelFlags);
    }
    if (cube && width != height) return Fail(error, "cube map faces must be square (%u x %u given)", width, height);
    // Still unknown here means that a byte layout was filled in, and such pixels are always
    // written out as RGBA.
    if (format == DXGI_FORMAT_UNKNOWN) format = DXGI_FORMAT_R8G8B8A8_UNORM;

    // Everything the file must hold, checked before anything is copied.
    UINT slices = cube ? 6 : 1;
    std::uint64_t sourceBytes = 0;
    for (UINT mip = 0; mip < levels; ++mip)
        sourceBytes += SourceLevelBytes(format, layout, width, height, mip) * slices;
    // Extra bytes after the described data are accepted.
    if (sourceBytes > size - at)
        return Fail(error, "DDS data shorter than its header says: %zu bytes for the %llu it describes", size - at,
                    static_cast<unsigned long long>(sourceBytes));

    // Every failure returns before this point, so a refused file leaves the caller's image
    // untouched.
    image = DecodedImage{};
    image.format = format;
    image.width = width;
    image.height = height;
    image.mipLevels = levels;
    image.arraySize = slices;
    image.cube = cube;
    const std::uint8_t* source = data + at;
    // The file holds each face with its whole mip chain before the next face, so one forward pass
    // over `source` fills the subresources in order.
    for (UINT slice = 0; slice < slices; ++slice)
        for (UINT mip = 0; mip < levels; ++mip) {
            UINT w = Level(width, mip), h2 = Level(height, mip);
            Subresource sub;
            sub.offset = image.bytes.size();
            LevelSize(format, w, h2, sub.rowPitch, sub.size);
            image.bytes.resize(sub.offset + sub.size);
            // Taken after the resize, which may move the storage.
            std::uint8_t* out = image.bytes.data() + sub.offset;
            if (BlockBytes(format)) {
                std::memcpy(out, source, sub.size);
                source += sub.size;
            } else {
                // Missing colour channels become 0 and missing alpha 255: with layout {2, 1, 0,
                // -1}, the file bytes 10, 20, 30 become 30, 20, 10, 255.
                for (std::size_t p = 0; p < std::size_t(w) * h2; ++p, source += layout.bytesPerPixel)
                    for (int c = 0; c < 4; ++c)
                        out[p * 4 + c] = layout.channel[c] < 0 ? (c == 3 ? 255 : 0) : source[layout.channel[c]];
            }
            image.subresources.push_back(sub);
        }
    return true;
}

void GenerateMipChain(DecodedImage& image) {
    // Compressed blocks cannot be averaged byte by byte, and an image that already has several
    // levels keeps them.
    if (BlockBytes(image.format) || image.mipLevels != 1) return;
    UINT levels = FullMipCount(image.width, image.height);
    std::vector<std::uint8_t> bytes;
    std::vector<Subresource> subresources;
    for (UINT slice = 0; slice < image.arraySize; ++slice) {
        // With one level per slice, the slice number is also the subresource index.
        const Subresource& top = image.subresources[slice];
        std::size_t first = bytes.size();
        bytes.insert(bytes.end(), image.bytes.begin() + top.offset, image.bytes.begin() + top.offset + top.size);
        subresources.push_back({first, top.rowPitch, top.size});
        UINT w = image.width, h = image.height;
        for (UINT mip = 1; mip < levels; ++mip) {
            UINT nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
            // Kept as an offset rather than a pointer, because the resize below may move `bytes`.
            std::size_t above = subresources.back().offset;
            Subresource sub{bytes.size(), nw * 4, std::size_t(nw) * nh * 4};
            bytes.resize(sub.offset + sub.size);
            for (UINT y = 0; y < nh; ++y)
                for (UINT x = 0; x < nw; ++x)
                    for (int c = 0; c < 4; ++c) {
                        // Odd sizes clamp the second sample to the last row or column.
                        UINT x0 = x * 2 < w ? x * 2 : w - 1, x1 = x * 2 + 1 < w ? x * 2 + 1 : w - 1;
                        // A side of 1 reads its only row or column twice: in a 4 x 1 level, 10 and
                        // 20 give (10 + 20 + 10 + 20 + 2) / 4 = 15.
                        UINT y0 = y * 2 < h ? y * 2 : h - 1, y1 = y * 2 + 1 < h ? y * 2 + 1 : h - 1;
                        auto at = [&](UINT px, UINT py) {
                            return unsigned(bytes[above + (std::size_t(py) * w + px) * 4 + c]);
                        };
                        // Adding 2 before dividing rounds to nearest: 1, 2, 2, 2 gives 2 instead
                        // of 1.
                        bytes[sub.offset + (std::size_t(y) * nw + x) * 4 + c] =
                            static_cast<std::uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                    }
            subresources.push_back(sub);
            w = nw;
            h = nh;
        }
    }
    // Replaced only after the last slice, since each top level is read from the old arrays.
    image.bytes = std::move(bytes);
    image.subresources = std::move(subresources);
    image.mipLevels = levels;
}

}  // namespace platform::d3dx10
