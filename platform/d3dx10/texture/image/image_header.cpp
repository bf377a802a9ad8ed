// What an image file claims, checked against what a texture may be and what its bytes can hold before
// the decoder sees it: the decoder pads truncated data with zeros, so a 118-byte file claiming
// 8192 x 8192 pixels would otherwise cost a quarter of a gigabyte.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/d3dx10/texture/image/failure.h"
#include "platform/d3dx10/texture/image/image_header.h"

namespace platform::d3dx10 {
namespace {

constexpr std::uint32_t kMaxSide = D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION;
// Deflate cannot expand data more than about 1032 times.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool CheckSize(const char* format, std::uint64_t width, std::uint64_t height, ImageClaim& claim, std::string& error) {
    if (width == 0 || height == 0)
        return Fail(error, "%s image of %llu x %llu pixels is empty", format, (unsigned long long)width,
                    (unsigned long long)height);
    if (width > kMaxSide || height > kMaxSide)
        return Fail(error, "%s image of %llu x %llu pixels is larger than the %u x %u a 2D texture may be", format,
                    (unsigned long long)width, (unsigned long long)height, kMaxSide, kMaxSide);
    claim.width = std::uint32_t(width);
    claim.height = std::uint32_t(height);
    return true;
}

bool ShortOfData(std::string& error, const char* format, const ImageClaim& c, std::uint64_t needed, std::uint64_t held,
                 const char* what) {
    return Fail(error, "%s header claims %u x %u pixels, %s %llu bytes, but the file holds %llu", format, c.width,
                c.height, what, (unsigned long long)needed, (unsigned long long)held);
}

bool CheckPng(const std::uint8_t* data, std::size_t size, ImageClaim& claim, std::string& error) {
    if (size < 33 || Be32(data + 8) != 13 || std::string(reinterpret_cast<const char*>(data + 12), 4) != "IHDR")
        return Fail(error, "PNG file without its header");
    if (!CheckSize("PNG", Be32(data + 16), Be32(data + 20), claim, error)) return false;
    unsigned depth = data[24], channels;
    switch (data[25]) {
        case 0:
        case 3:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return Fail(error, "PNG colour type %u is unknown", data[25]);
    }
    // Every row inflates to a filter byte and its pixels; interlacing only adds filter bytes.
    std::uint64_t rowBytes = (std::uint64_t(claim.width) * channels * depth + 7) / 8;
    std::uint64_t inflated = std::uint64_t(claim.height) * (1 + rowBytes);
    if (inflated > std::uint64_t(size) * kMaxDeflateRatio)
        return ShortOfData(error, "PNG", claim, inflated, size, "which inflate from no fewer than 1/1032 of");
    return true;
}

std::uint32_t Be16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }

bool IsRestart(unsigned marker) { return marker >= 0xD0 && marker <= 0xD7; }

// The size stands in the frame header. The decoder reads its Huffman and quantisation tables from
// memory it never clears: a scan that uses a table no segment defined before it would index with
// whatever that memory holds, so every table a scan uses must have been defined.
bool CheckJpeg(const std::uint8_t* data, std::size_t size, ImageClaim& claim, std::string& error) {
    bool huffman[2][4] = {}, quantisation[4] = {};
    bool frame = false, progressive = false;
    std::vector<std::pair<unsigned, unsigned>> components;  // id, quantisation table
    std::size_t at = 2;
    while (at + 2 <= size) {
        if (data[at] != 0xFF) return Fail(error, "JPEG marker expected at byte %zu", at);
        unsigned marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || marker == 0xD8 || IsRestart(marker)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9) break;
        if (at + 4 > size) return Fail(error, "truncated JPEG segment at byte %zu", at);
        std::size_t length = Be16(data + at + 2);
        if (length < 2 || at + 2 + length > size) return Fail(error, "truncated JPEG segment at byte %zu", at);
        const std::uint8_t* segment = data + at + 4;
        std::size_t n = length - 2;
        if (marker == 0xC4) {
            for (std::size_t j = 0; j < n;) {
                if (j + 17 > n) return Fail(error, "truncated JPEG Huffman table");
                unsigned tableClass = segment[j] >> 4, table = segment[j] & 15;
                if (tableClass > 1 || table > 3)
                    return Fail(error, "JPEG Huffman table %u of class %u is out of range", table, tableClass);
                std::size_t symbols = 0;
                for (int i = 1; i <= 16; ++i) symbols += segment[j + i];
                if (symbols > 256 || j + 17 + symbols > n) return Fail(error, "truncated JPEG Huffman table");
                huffman[tableClass][table] = true;
                j += 17 + symbols;
            }
        } else if (marker == 0xDB) {
            for (std::size_t j = 0; j < n;) {
                unsigned precision = segment[j] >> 4, table = segment[j] & 15;
                if (table > 3) return Fail(error, "JPEG quantisation table %u is out of range", table);
                std::size_t entries = precision ? 128 : 64;
                if (j + 1 + entries > n) return Fail(error, "truncated JPEG quantisation table");
                quantisation[table] = true;
                j += 1 + entries;
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC && !frame) {
            if (n < 6) return Fail(error, "truncated JPEG frame header");
            if (!CheckSize("JPEG", Be16(segment + 3), Be16(segment + 1), claim, error)) return false;
            // Each 8 x 8 block of the fullest component costs at least one bit in its first scan.
            std::uint64_t blocks = std::uint64_t((claim.width + 7) / 8) * ((claim.height + 7) / 8);
            if ((blocks + 7) / 8 > size)
                return ShortOfData(error, "JPEG", claim, (blocks + 7) / 8, size, "whose 8 x 8 blocks take at least");
            unsigned count = segment[5];
            if (n < 6 + 3 * std::size_t(count)) return Fail(error, "truncated JPEG frame header");
            for (unsigned i = 0; i < count; ++i) components.emplace_back(segment[6 + 3 * i], segment[8 + 3 * i] & 15);
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            frame = true;
        } else if (marker == 0xDA) {
            if (!frame) return Fail(error, "JPEG scan before its frame header");
            unsigned count = n ? segment[0] : 0;
            if (n < 1 + 2 * std::size_t(count) + 3) return Fail(error, "truncated JPEG scan header");
            unsigned spectralStart = segment[1 + 2 * count], approximationHigh = segment[3 + 2 * count] >> 4;
            // A progressive scan codes DC values first or AC values, never both; a DC refinement no table.
            bool usesDc = !progressive || (spectralStart == 0 && approximationHigh == 0);
            bool usesAc = !progressive || spectralStart > 0;
            for (unsigned k = 0; k < count; ++k) {
                unsigned id = segment[1 + 2 * k], dc = segment[2 + 2 * k] >> 4, ac = segment[2 + 2 * k] & 15;
                if (dc > 3 || ac > 3)
                    return Fail(error, "JPEG scan names Huffman table %u, out of range", dc > 3 ? dc : ac);
                if (usesDc && !huffman[0][dc])
                    return Fail(error, "JPEG scan uses DC Huffman table %u, which no segment before it defines", dc);
                if (usesAc && !huffman[1][ac])
                    return Fail(error, "JPEG scan uses AC Huffman table %u, which no segment before it defines", ac);
                for (const auto& [componentId, table] : components)
                    if (componentId == id && (table > 3 || !quantisation[table]))
                        return Fail(error, "JPEG scan uses quantisation table %u, which no segment before it defines",
                                    table);
            }
            // The entropy-coded data runs to the next marker that is not a stuffed zero or a restart.
            at += 2 + length;
            while (at + 1 < size && !(data[at] == 0xFF && data[at + 1] != 0 && !IsRestart(data[at + 1]))) ++at;
            if (at + 1 >= size) break;
            continue;
        }
        at += 2 + length;
    }
    if (!frame) return Fail(error, "JPEG without a frame header");
    return true;
}

bool CheckBmp(const std::uint8_t* data, std::size_t size, ImageClaim& claim, std::string& error) {
    if (size < 26) return Fail(error, "truncated BMP header");
    std::uint32_t offset = Le32(data + 10), headerSize = Le32(data + 14);
    std::int64_t width, height;
    std::uint32_t bitCount, compression = 0;
    if (headerSize == 12) {
        width = Le16(data + 18);
        height = Le16(data + 20);
        bitCount = Le16(data + 24);
    } else if (headerSize == 40 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (size < 14 + std::size_t(headerSize)) return Fail(error, "truncated BMP header");
        // Signed 32-bit values: the most negative one has no magnitude of its own and stays refused
        // before the decoder negates it.
        std::int32_t w = std::int32_t(Le32(data + 18)), h = std::int32_t(Le32(data + 22));
        if (w == INT_MIN || h == INT_MIN || w < 0)
            return Fail(error, "BMP size %d x %d is out of range", int(w), int(h));
        width = w;
        height = h < 0 ? -std::int64_t(h) : h;  // negative: rows stored top first
        bitCount = Le16(data + 28);
        compression = Le32(data + 30);
    } else {
        return Fail(error, "BMP header of %u bytes is unknown", headerSize);
    }
    if (!CheckSize("BMP", std::uint64_t(width), std::uint64_t(height), claim, error)) return false;
    if (bitCount == 0 || bitCount > 32) return Fail(error, "BMP of %u bits per pixel is unknown", bitCount);
    // Uncompressed rows (plain or with channel masks) are padded to four bytes; the last may stop short.
    if (compression == 0 || compression == 3) {
        std::uint64_t row = (std::uint64_t(claim.width) * bitCount + 31) / 32 * 4;
        std::uint64_t needed = row * (claim.height - 1) + (std::uint64_t(claim.width) * bitCount + 7) / 8;
        std::uint64_t held = offset <= size ? size - offset : 0;
        if (needed > held) return ShortOfData(error, "BMP", claim, needed, held, "whose rows take");
    }
    return true;
}

bool CheckTga(const std::uint8_t* data, std::size_t size, ImageClaim& claim, std::string& error) {
    if (size < 18) return Fail(error, "not an image of a known format (PNG, JPEG, BMP, TGA, DDS)");
    unsigned idLength = data[0], mapType = data[1], type = data[2];
    std::uint64_t mapEntries = Le16(data + 5), mapBits = data[7];
    unsigned bits = data[16];
    if (mapType > 1 || (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11))
        return Fail(error, "not an image of a known format (PNG, JPEG, BMP, TGA, DDS)");
    if (!CheckSize("TGA", Le16(data + 12), Le16(data + 14), claim, error)) return false;
    std::uint64_t pixelBytes = (bits + 7) / 8;
    if (pixelBytes == 0 || pixelBytes > 4) return Fail(error, "TGA of %u bits per pixel is unknown", bits);
    std::uint64_t header = 18 + idLength + (mapType ? mapEntries * ((mapBits + 7) / 8) : 0);
    std::uint64_t held = header <= size ? size - header : 0;
    std::uint64_t pixels = std::uint64_t(claim.width) * claim.height;
    if (type < 9) {
        if (pixels * pixelBytes > held)
            return ShortOfData(error, "TGA", claim, pixels * pixelBytes, held, "uncompressed, which take");
    } else {
        // A run-length packet is a count byte and at least one pixel, and stands for at most 128 pixels.
        std::uint64_t needed = (pixels + 127) / 128 * (1 + pixelBytes);
        if (needed > held) return ShortOfData(error, "TGA", claim, needed, held, "run-length coded in no fewer than");
    }
    return true;
}

}  // namespace

bool CheckImageHeader(const std::uint8_t* data, std::size_t size, D3DX10_IMAGE_FILE_FORMAT kind, ImageClaim& claim,
                      std::string& error) {
    switch (kind) {
        case D3DX10_IFF_PNG:
            return CheckPng(data, size, claim, error);
        case D3DX10_IFF_JPG:
            return CheckJpeg(data, size, claim, error);
        case D3DX10_IFF_BMP:
            return CheckBmp(data, size, claim, error);
        case D3DX10_IFF_TGA:
            return CheckTga(data, size, claim, error);
        default:
            return Fail(error, "not an image of a known format (PNG, JPEG, BMP, TGA, DDS)");
    }
}

}  // namespace platform::d3dx10
