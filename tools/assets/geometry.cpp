/*
 * Grows a mesh by vertices, triangles and flat rectangles. AddVertex returns the index that
 * AddTriangle takes, so corners and materials must be in the mesh before a face uses them.
 * AddPanel builds on both, adding four vertices and two triangles.
 */
#include "tools/assets/geometry.h"

#include <stdexcept>

namespace assets {

uint32_t Mesh::AddVertex(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
}

void Mesh::AddTriangle(uint32_t material, uint32_t a, uint32_t b, uint32_t c) {
    if (material >= materials.size()) throw std::logic_error("face names a material the mesh lacks");
    const Vec3& pa = vertices[a].position;
    const Vec3 facing = Cross(vertices[b].position - pa, vertices[c].position - pa);
    const Vec3 normals = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    // Corners (0,0,0), (1,0,0), (0,1,0) give facing (0,0,1); with normals of (0,0,-1) the dot
    // product is negative, so b and c trade places.
    if (Dot(facing, normals) < 0) std::swap(b, c);
    // faces and faceMaterials grow together, so one index serves both.
    faces.push_back({a, b, c});
    faceMaterials.push_back(material);
}

void Mesh::AddPanel(uint32_t material, Vec3 centre, Vec3 normal, Vec3 up, double halfWidth, double halfHeight,
                    const TextureRect& texture) {
    normal = Normalize(normal);
    up = Normalize(up);
    // The viewer looks along -normal; with up above, the right hand side is normal x up.
    const Vec3 right = Cross(normal, up);
    const Vec3 w = right * halfWidth, h = up * halfHeight;
    const uint32_t topLeft = AddVertex({centre - w + h, normal, texture.u0, texture.v0});
    const uint32_t topRight = AddVertex({centre + w + h, normal, texture.u1, texture.v0});
    const uint32_t bottomRight = AddVertex({centre + w - h, normal, texture.u1, texture.v1});
    const uint32_t bottomLeft = AddVertex({centre - w - h, normal, texture.u0, texture.v1});
    AddTriangle(material, topLeft, topRight, bottomRight);
    AddTriangle(material, topLeft, bottomRight, bottomLeft);
}

}  // namespace assets
