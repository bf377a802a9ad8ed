/*
 * Builds boxes and rings out of the mesh's panels and triangles. AddBox places up to six panels
 * around a centre, leaving out faces hidden by the floor or ceiling. AddRing lays pairs of
 * vertices round the axis, joins neighbouring pairs into quads and then adds the requested caps.
 * Neither cares about winding, since AddTriangle orders corners by their normals.
 */
#include "tools/assets/shapes.h"

#include <numbers>

namespace assets {

void AddBox(Mesh& mesh, uint32_t material, Vec3 low, Vec3 high, double textureSize, Against against) {
    const Vec3 centre = (low + high) * 0.5;
    const Vec3 half = (high - low) * 0.5;
    // A side 28 units long with a texture size of 14 gets 2 repeats.
    auto repeat = [&](double halfExtent) { return textureSize > 0 ? 2 * halfExtent / textureSize : 1.0; };
    struct Face {
        Vec3 normal, up;
        double halfWidth, halfHeight, depth;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, half.z, half.y, half.x}, {{-1, 0, 0}, {0, 1, 0}, half.z, half.y, half.x},
        {{0, 0, 1}, {0, 1, 0}, half.x, half.y, half.z}, {{0, 0, -1}, {0, 1, 0}, half.x, half.y, half.z},
        {{0, 1, 0}, {0, 0, 1}, half.x, half.z, half.y}, {{0, -1, 0}, {0, 0, 1}, half.x, half.z, half.y},
    };
    for (const Face& f : faces) {
        if (f.normal.y < 0 && against != Against::Nothing) continue;
        if (f.normal.y > 0 && against == Against::FloorAndCeiling) continue;
        mesh.AddPanel(material, centre + f.normal * f.depth, f.normal, f.up, f.halfWidth, f.halfHeight,
                      {0, 0, repeat(f.halfWidth), repeat(f.halfHeight)});
    }
}

void AddRing(Mesh& mesh, uint32_t material, const Ring& ring) {
    const double side = ring.inward ? -1 : 1;
    // The side's normal leans up by the slope of the cone.
    const double rise = ring.bottomRadius - ring.topRadius;
    // The mesh may already hold other shapes, so the ring's indices start from here.
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    // The last step returns to the starting angle with its own vertices, because the texture needs
    // u = 1 there and u = 0 at the start.
    for (int i = 0; i <= ring.segments; ++i) {
        const double angle = 2 * std::numbers::pi * i / ring.segments;
        const Vec3 radial{std::cos(angle), 0, std::sin(angle)};
        // Perpendicular to the slope: radii 9 and 5 with height 12 give 12 outwards and 4 up,
        // about (0.95, 0.32) once normalized. Negating it for an inward ring also turns the faces
        // round.
        const Vec3 normal = Normalize(radial * ring.height + Vec3{0, rise, 0}) * side;
        const double u = static_cast<double>(i) / ring.segments;
        mesh.AddVertex({ring.base + radial * ring.topRadius + Vec3{0, ring.height, 0}, normal, u, 0});
        mesh.AddVertex({ring.base + radial * ring.bottomRadius, normal, u, 1});
    }
    for (int i = 0; i < ring.segments; ++i) {
        // Each step added its top vertex and then its bottom one, so the next pair begins two
        // further on.
        const uint32_t top = first + 2 * i, bottom = top + 1, nextTop = top + 2, nextBottom = top + 3;
        mesh.AddTriangle(material, top, nextTop, nextBottom);
        mesh.AddTriangle(material, top, nextBottom, bottom);
    }
    // Caps get vertices of their own: sharing the side's would smooth the shading over the rim.
    auto cap = [&](double y, double radius, double facing) {
        const Vec3 normal{0, facing, 0};
        const uint32_t centre = mesh.AddVertex({ring.base + Vec3{0, y, 0}, normal, 0.5, 0.5});
        const uint32_t rim = static_cast<uint32_t>(mesh.vertices.size());
        for (int i = 0; i <= ring.segments; ++i) {
            const double angle = 2 * std::numbers::pi * i / ring.segments;
            mesh.AddVertex({ring.base + Vec3{radius * std::cos(angle), y, radius * std::sin(angle)}, normal,
                            0.5 + 0.5 * std::cos(angle), 0.5 - 0.5 * std::sin(angle)});
        }
        for (int i = 0; i < ring.segments; ++i) mesh.AddTriangle(material, centre, rim + i, rim + i + 1);
    };
    if (ring.capTop) cap(ring.height, ring.topRadius, 1);
    if (ring.capBottom) cap(0, ring.bottomRadius, -1);
}

}  // namespace assets
