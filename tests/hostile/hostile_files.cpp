/*
 * Builds the inputs the hostile tests feed to the loaders and measures what loading them costs. A
 * Scratch makes its own folder, holding a FIFO and a subfolder, when constructed and deletes the
 * whole tree when destroyed, so paths taken from it are good only while it lives. The X file
 * builder deflates one block and repeats it. The peak reading covers the whole process, so callers
 * compare two readings.
 */
#include "tests/hostile/hostile_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace hostiletest {

Scratch::Scratch() {
    static int counter = 0;
    // The process id keeps concurrent test processes apart, and the counter keeps apart the
    // Scratch objects within one process.
    dir_ = std::string(BINARY_DIR) + "/hostile-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // A leftover folder under the same name must go first, since mkfifo fails on a path that
    // exists.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "/folder");
    if (mkfifo(Path("fifo").c_str(), 0600) != 0) throw std::runtime_error("cannot make a FIFO");
    notRegular_ = {"/dev/zero", Path("folder"), Path("fifo")};
}

Scratch::~Scratch() { std::filesystem::remove_all(dir_); }

std::string Scratch::Path(const std::string& name) const { return dir_ + "/" + name; }

std::string Scratch::Write(const std::string& name, const std::string& contents) const {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

std::string CompressedXBomb(std::uint32_t declared, unsigned blocks) {
    std::string zeros(65535, '\0');
    std::string deflated(256, '\0');
    // Negative window bits give a raw deflate stream without the zlib header and checksum; the
    // block carries its own 'CK' mark instead.
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_out = uInt(deflated.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("cannot deflate");
    deflateEnd(&z);
    // Bytes after the end of a block's stream are ignored: the padding keeps each block within the
    // ratio deflate can reach, so that only the declared total stands in its way.
    std::size_t compressed = std::max<std::size_t>(z.total_out, 78);
    // Both sizes are 16-bit, low byte first: 65535 inflated, then the compressed size including
    // 'CK'. With 78 bytes of data that is 80, stored as 0x50 0x00.
    std::string block = {char(0xFF), char(0xFF), char((compressed + 2) & 0xFF), char((compressed + 2) >> 8), 'C', 'K'};
    block += deflated.substr(0, compressed);
    std::string file = "xof 0303tzip0032";
    // Low byte first: 1000 is written as E8 03 00 00.
    for (int i = 0; i < 4; ++i) file += char((declared >> (8 * i)) & 0xFF);
    file.reserve(file.size() + block.size() * blocks);
    for (unsigned i = 0; i < blocks; ++i) file += block;
    return file;
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark and never falls, even after
    // memory is freed.
    return usage.ru_maxrss / 1024;
}

std::string NotRegularLine(const std::string& path) { return "cannot read '" + path + "': not a regular file"; }

}  // namespace hostiletest
