// Regenerates the binary and compressed fixtures from a text X file:
//   xencode cube.x cube_bin.x cube_tzip.x cube_bzip.x
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "x_encoder.h"

namespace {

// Creates or truncates the file and writes the whole buffer; binary mode keeps newline bytes from
// being translated on platforms that do so.
void Write(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: xencode TEXT.x BINARY.x TEXT_COMPRESSED.x BINARY_COMPRESSED.x\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened sets the fail bit without the end-of-file bit, so it ends
        // up here instead of passing as empty text.
        if (!in && !in.eof()) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        // Converted before the first Write, so an exception from the conversion leaves all three
        // output paths untouched.
        std::vector<std::uint8_t> binary = xencode::TextToBinary(text);
        Write(argv[2], binary);
        Write(argv[3], xencode::Compress(std::vector<std::uint8_t>(text.begin(), text.end())));
        Write(argv[4], xencode::Compress(binary));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xencode: %s\n", e.what());
        return 1;
    }
    return 0;
}
