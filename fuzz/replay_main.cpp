// The main of a fuzz target built without libFuzzer: hands every file of the folders given (not their
// subfolders), and every file given, to LLVMFuzzerTestOneInput once, in name order. A seed that crashes
// the target fails the run as it would fail the fuzzer; a missing or empty folder fails it too, so a
// fixture folder that moves cannot leave the replay with nothing to do.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER|FILE...\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path seed(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(seed, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(seed, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
            if (error || files.empty()) {
                std::fprintf(stderr, "%s: no seeds in %s\n", argv[0], argv[i]);
                return 1;
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (std::filesystem::is_regular_file(seed, error)) {
            inputs.push_back(seed);
        } else {
            std::fprintf(stderr, "%s: no seed at %s\n", argv[0], argv[i]);
            return 1;
        }
    }
    std::vector<std::uint8_t> bytes;
    for (const std::filesystem::path& input : inputs) {
        if (!ReadFile(input, bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
            return 1;
        }
        // Named before it runs, so that a crash names its input.
        std::fprintf(stderr, "Running: %s\n", input.c_str());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
