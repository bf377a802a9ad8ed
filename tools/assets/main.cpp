// make_assets OUTPUT_DIR: writes room.x, teapot.x, the room's images and icon.png. The output depends on
// nothing but this program, so running it again gives the same bytes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/assets/room.h"
#include "tools/assets/teapot.h"
#include "tools/assets/textures.h"
#include "tools/assets/x_writer.h"
#include "tools/common/command_line.h"

namespace {

const tools::ToolUsage kUsage{"make_assets", R"(Usage: make_assets [OPTIONS] OUTPUT_DIR

Writes the demonstration's data into OUTPUT_DIR (made when missing): room.x, teapot.x, the room's
images and icon.png. The same program always writes the same bytes; Shader.fx is not generated.

  --help     print this text
  --version  print the version
)"};

void WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
    // Binary mode prevents newline translation, which would make the bytes differ between
    // platforms.
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed open shows up here too, since the stream stays in its failed state through the
    // write.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    tools::CommandLine line;
    // A status of zero or more ends the program with that exit code; only a negative one lets the
    // run go on.
    if (int status = tools::ReadCommandLine(argc, argv, kUsage, {}, 1, 1, line); status >= 0) return status;
    try {
        const std::filesystem::path dir = line.operands[0];
        // An existing directory is no error, and missing parents are made as well.
        std::filesystem::create_directories(dir);
        // Both meshes are built before the loop body first runs, so a failure in either leaves no
        // model file half done. The spelled-out first pair sets the element type for the braced
        // second one.
        for (const auto& [name, mesh] :
             {std::pair{"room.x", assets::BuildRoom()}, {"teapot.x", assets::BuildTeapot()}}) {
            const std::string text = assets::WriteXFile(mesh);
            WriteFile(dir / name, text.data(), text.size());
        }
        for (const assets::NamedImage& named : assets::BuildImages()) {
            // Only images marked as textures have their darkest colours lifted; the others keep
            // true black.
            const auto png = named.image.EncodePng(named.isTexture);
            WriteFile(dir / named.fileName, png.data(), png.size());
        }
    } catch (const std::exception& e) {
        // Files finished before the failure stay in the directory.
        std::fprintf(stderr, "make_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
