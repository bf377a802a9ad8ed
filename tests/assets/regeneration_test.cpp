// data/ is what tools/assets makes: running the generator again gives the committed bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened gives an empty string.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetRegeneration, GeneratorReproducesTheCommittedFiles) {
    const fs::path out = fs::path(BINARY_DIR) / "tests" / "assets" / "regenerated";
    // Files left by an earlier run would otherwise be counted and compared as if this run had made
    // them.
    fs::remove_all(out);
    // The quotes keep a path with spaces as one shell argument.
    const std::string command = std::string("\"") + MAKE_ASSETS + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        ++files;
        const fs::path committed = fs::path(SOURCE_DIR) / "data" / entry.path().filename();
        ASSERT_TRUE(fs::exists(committed)) << committed << " is generated but not committed";
        EXPECT_TRUE(Contents(entry.path()) == Contents(committed))
            << entry.path().filename() << " differs: run build/tools/make_assets data";
    }
    // The loop above sees only what was generated, so a file the generator stops writing would go
    // unnoticed without this list.
    for (const char* expected : {"room.x", "teapot.x", "icon.png", "icon-32.png", "icon-16.png"})
        EXPECT_TRUE(fs::exists(out / expected)) << expected;
    EXPECT_GE(files, 9u);
}

}  // namespace
