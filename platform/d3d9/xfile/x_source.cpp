// The X file header and the compressed forms ("tzip", "bzip"): after the header a 32-bit size of the
// whole inflated file, then blocks of [16-bit inflated size][16-bit compressed size]["CK"][deflate
// data], each block a raw deflate stream that may refer back to the 32 KiB inflated before it.
#include <zlib.h>

#include <cstring>
#include <string>

#include "platform/core/file_read.h"
#include "platform/d3d9/xfile/x_file.h"

namespace platform::d3d9 {
namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMaxRatio = 1040;

std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::vector<std::uint8_t> Inflate(const std::uint8_t* p, std::size_t size) {
    if (size < 4) throw XFileError("truncated compressed file");
    std::uint32_t declared =
        std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    p += 4;
    size -= 4;
    // The inflated file is held whole: it may be no larger than a plain X file may be.
    if (declared > FileSizeCap(FileKind::XFile))
        throw XFileError("compressed file declares " + FormatByteSize(declared) + " inflated, more than the " +
                         FormatByteSize(FileSizeCap(FileKind::XFile)) + " an X file may be");

    std::vector<std::uint8_t> out;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) throw XFileError("cannot start inflating");
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};

    while (size != 0) {
        if (size < 4) throw XFileError("truncated compressed block header");
        std::size_t inflatedSize = Read16(p);
        std::size_t compressedSize = Read16(p + 2);
        p += 4;
        size -= 4;
        if (compressedSize < 2 || compressedSize > size) throw XFileError("compressed block exceeds the file");
        if (p[0] != 'C' || p[1] != 'K') throw XFileError("compressed block without its signature");
        // Deflate cannot expand data more than about 1032 times: a larger claim is a lie, refused before
        // anything is allocated for it.
        if (inflatedSize > (compressedSize - 2) * kMaxRatio + 64) throw XFileError("compressed block claims too much");
        // Nor may the blocks together inflate past the total the header declares (which may count the
        // header itself): checked before the block's memory is taken.
        if (out.size() + inflatedSize > declared)
            throw XFileError("compressed blocks inflate past the " + std::to_string(declared) +
                             " bytes the header declares");
        if (inflateReset(&z) != Z_OK) throw XFileError("cannot inflate");
        // Each block may copy from the data the blocks before it produced.
        if (!out.empty()) {
            std::size_t history = out.size() < kWindow ? out.size() : kWindow;
            if (inflateSetDictionary(&z, out.data() + out.size() - history, static_cast<uInt>(history)) != Z_OK)
                throw XFileError("cannot inflate");
        }
        std::size_t start = out.size();
        out.resize(start + inflatedSize);
        z.next_in = const_cast<Bytef*>(p + 2);
        z.avail_in = static_cast<uInt>(compressedSize - 2);
        z.next_out = out.data() + start;
        z.avail_out = static_cast<uInt>(inflatedSize);
        int rc = inflate(&z, Z_FINISH);
        if (rc != Z_STREAM_END || z.avail_out != 0) throw XFileError("broken compressed block");
        p += compressedSize;
        size -= compressedSize;
    }
    // Writers count the size with or without the 16-byte header.
    if (declared != out.size() && declared != out.size() + kHeaderSize)
        throw XFileError("compressed size does not match the data");
    return out;
}

}  // namespace

XSource OpenXSource(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) throw XFileError("truncated header");
    if (std::memcmp(data, "xof ", 4) != 0) throw XFileError("not an X file");
    if (std::memcmp(data + 4, "03", 2) != 0) throw XFileError("unknown major version");
    XSource source;
    const char* format = reinterpret_cast<const char*>(data + 8);
    bool compressed = false;
    if (std::memcmp(format, "txt ", 4) == 0) {
    } else if (std::memcmp(format, "bin ", 4) == 0) {
        source.binary = true;
    } else if (std::memcmp(format, "tzip", 4) == 0) {
        compressed = true;
    } else if (std::memcmp(format, "bzip", 4) == 0) {
        source.binary = true;
        compressed = true;
    } else {
        throw XFileError("unknown format type");
    }
    if (std::memcmp(data + 12, "0032", 4) == 0) {
        source.doubles = false;
    } else if (std::memcmp(data + 12, "0064", 4) == 0) {
        source.doubles = true;
    } else {
        throw XFileError("unknown float size");
    }
    if (compressed) {
        source.inflated = Inflate(data + kHeaderSize, size - kHeaderSize);
        source.body = source.inflated.data();
        source.bodySize = source.inflated.size();
    } else {
        source.body = data + kHeaderSize;
        source.bodySize = size - kHeaderSize;
    }
    return source;
}

}  // namespace platform::d3d9
