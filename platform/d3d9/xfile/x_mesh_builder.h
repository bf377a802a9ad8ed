// Turns the meshes of an X file into one indexed triangle mesh in the fixed-function vertex order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9/xfile/x_file.h"

namespace platform::d3d9 {

struct BuiltMesh {
    std::vector<D3DVERTEXELEMENT9> declaration;  // the elements, then the end marker
    std::uint32_t stride = 0;
    std::uint32_t vertexCount = 0;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint32_t> indices;     // three per face
    std::vector<std::uint32_t> attributes;  // one per face; faces are sorted by it
    std::vector<D3DXATTRIBUTERANGE> ranges;
    std::vector<XMaterial> materials;
};

// One vertex stream: position FLOAT3, then normal FLOAT3, colour D3DCOLOR and texture coordinates
// FLOAT2 when any mesh has them. A position used with several normals becomes several vertices;
// polygons become triangle fans; frame transforms are applied. Throws XFileError when the mesh
// needs more than `maxVertices` vertices.
BuiltMesh BuildMesh(const XScene& scene, std::uint32_t maxVertices);

}  // namespace platform::d3d9
