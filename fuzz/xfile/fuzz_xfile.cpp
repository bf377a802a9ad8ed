// Feeds arbitrary bytes to the X-file reader and mesh builder. Input that does not start with an X
// header gets one chosen by its first byte, so that the fuzzer reaches every form's body quickly.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/xfile/x_file.h"
#include "platform/d3d9/xfile/x_mesh_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kHeaders[] = {"xof 0303txt 0032", "xof 0303bin 0032", "xof 0303tzip0032",
                                           "xof 0303bzip0032", "xof 0303txt 0064", "xof 0303bin 0064"};
    std::vector<std::uint8_t> file;
    if (size >= 4 && std::memcmp(data, "xof ", 4) == 0) {
        file.assign(data, data + size);
    } else if (size != 0) {
        const char* header = kHeaders[data[0] % 6];
        file.assign(header, header + 16);
        file.insert(file.end(), data + 1, data + size);
    }
    try {
        platform::d3d9::XScene scene = platform::d3d9::ParseXFile(file.data(), file.size());
        platform::d3d9::BuiltMesh mesh = platform::d3d9::BuildMesh(scene, 0xFFFF);
        // Every index must name a vertex: the loader hands them to the mesh unchecked.
        for (std::uint32_t index : mesh.indices)
            if (index >= mesh.vertexCount) __builtin_trap();
        if (mesh.vertices.size() != std::size_t(mesh.vertexCount) * mesh.stride) __builtin_trap();
    } catch (const platform::d3d9::XFileError&) {
    }
    return 0;
}
