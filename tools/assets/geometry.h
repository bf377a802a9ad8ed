// Triangle meshes for the asset generator: positions, normals, texture coordinates, one material per face.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Vec3 {
    double x = 0, y = 0, z = 0;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
};

inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }
inline Vec3 Normalize(const Vec3& v) {
    const double length = Length(v);
    return length > 0 ? v * (1 / length) : Vec3{};
}

struct Vertex {
    Vec3 position;
    Vec3 normal;
    double u = 0, v = 0;
};

struct TextureRect {
    double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct Material {
    std::string name;
    std::array<double, 4> diffuse;  // the X file's face colour, alpha last
    double power;
    std::array<double, 3> specular;
    std::array<double, 3> emissive;
    std::string texture;  // empty: the material has no texture
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<uint32_t> faceMaterials;
    std::vector<Material> materials;

    uint32_t AddVertex(const Vertex& v);
    // Orders the corners so that the face is clockwise seen from the side its normals point to: in this
    // left-handed system that is (b - a) x (c - a) pointing the same way as the normals.
    void AddTriangle(uint32_t material, uint32_t a, uint32_t b, uint32_t c);
    // A flat rectangle seen from the side of `normal`, `up` along its height; the viewer sees texture
    // coordinates (u0, v0) at its top-left and (u1, v1) at its bottom-right.
    void AddPanel(uint32_t material, Vec3 centre, Vec3 normal, Vec3 up, double halfWidth, double halfHeight,
                  const TextureRect& texture = {});
};

}  // namespace assets
