// What the hostile-input tests share: a scratch folder with a FIFO and a folder in it, the paths that
// are not regular files, and the peak memory of the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostiletest {

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string Path(const std::string& name) const;
    std::string Write(const std::string& name, const std::string& contents) const;
    // "/dev/zero", a folder and a FIFO without a writer.
    const std::vector<std::string>& NotRegular() const { return notRegular_; }

private:
    std::string dir_;
    std::vector<std::string> notRegular_;
};

// Writes a compressed X file ("tzip") whose header declares `declared` inflated bytes and whose
// `blocks` blocks each inflate to 65535 zero bytes (some 80 bytes apiece on disk).
std::string CompressedXBomb(std::uint32_t declared, unsigned blocks);

// The process's peak resident size so far, in MB.
long PeakMegabytes();

// "cannot read '<path>': not a regular file"
std::string NotRegularLine(const std::string& path);

}  // namespace hostiletest
