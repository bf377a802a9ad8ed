// An X file read into what the mesh loader needs: every mesh of the file with the transform of the
// frames around it, its channels and its materials.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/xfile/x_reader.h"

namespace platform::d3d9 {

struct XMaterial {
    float faceColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};  // red, green, blue, alpha
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    bool hasTexture = false;
    std::string textureFileName;  // exactly as stored
};

struct XMesh {
    std::vector<float> positions;            // x, y, z per vertex
    std::vector<std::uint32_t> faceSizes;    // corner count per face (at least 3)
    std::vector<std::uint32_t> faceIndices;  // position index per corner, faces one after another

    bool hasNormals = false;
    std::vector<float> normals;                    // x, y, z per normal
    std::vector<std::uint32_t> faceNormalIndices;  // normal index per corner, shaped as faceIndices

    bool hasTextureCoords = false;
    std::vector<float> textureCoords;  // u, v per vertex

    bool hasColors = false;
    std::vector<std::uint32_t> colors;  // per vertex, 0xAARRGGBB

    bool hasMaterialList = false;
    std::vector<std::uint32_t> faceMaterials;  // per face
    std::vector<XMaterial> materials;

    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row vectors
};

// A frame of the file, in file order, for those who describe the file.
struct XFrame {
    std::string name;        // may be empty
    unsigned depth = 0;      // 0 at the top level
    std::size_t meshes = 0;  // meshes inside it, nested frames included
};

// A data object the parser does not read, skipped whole with what it holds.
struct XSkippedObject {
    std::string type;
    std::string name;   // may be empty
    std::string where;  // "line 4, column 12" in a text file, "byte 310" in a binary one
};

struct XScene {
    std::vector<XMesh> meshes;
    std::vector<XFrame> frames;
    std::vector<XSkippedObject> skipped;
    std::vector<std::string> skippedTemplates;  // their names, in file order
};

// The 16-byte header, and the body behind it inflated when the file is compressed.
struct XSource {
    bool binary = false;
    bool doubles = false;
    std::vector<std::uint8_t> inflated;  // empty unless the file is compressed
    const std::uint8_t* body = nullptr;
    std::size_t bodySize = 0;
};
// `data` must outlive the result when the file is not compressed.
XSource OpenXSource(const std::uint8_t* data, std::size_t size);

XScene ParseXFile(const std::uint8_t* data, std::size_t size);

}  // namespace platform::d3d9
