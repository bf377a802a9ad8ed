// A small reader of text X files, enough to check the meshes that tools/assets writes: one Mesh with
// normals, texture coordinates and a material list. Independent of the layer's own reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xtext {

struct Vec3 {
    double x, y, z;
};

struct Material {
    std::array<double, 4> diffuse;
    double power;
    std::string texture;  // empty when the material has none
};

struct Mesh {
    std::string header;                    // the first line
    std::vector<std::string> templates;    // names of the declared templates
    std::vector<std::string> objectTypes;  // every data object's type, nested ones included
    std::vector<Vec3> positions;
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<Vec3> normals;
    std::vector<std::array<uint32_t, 3>> normalFaces;
    std::vector<std::array<double, 2>> texcoords;
    std::vector<uint32_t> faceMaterials;
    std::vector<Material> materials;
};

// Throws std::runtime_error naming what is wrong.
Mesh ReadFile(const std::string& path);

}  // namespace xtext
