#include "tools/assets/teapot.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "tools/assets/teapot_patches.h"

namespace assets {

namespace {

constexpr double kHeight = 3.15;         // of the patch data, bottom to knob
constexpr double kScale = 20 / kHeight;  // about a quarter of the window wide from the start view

struct Bernstein {
    double value[4], slope[4];
    explicit Bernstein(double t) {
        const double s = 1 - t;
        value[0] = s * s * s;
        value[1] = 3 * t * s * s;
        value[2] = 3 * t * t * s;
        value[3] = t * t * t;
        slope[0] = -3 * s * s;
        slope[1] = 3 * s * s - 6 * t * s;
        slope[2] = 6 * t * s - 3 * t * t;
        slope[3] = 3 * t * t;
    }
};

struct SurfacePoint {
    Vec3 position, alongRows, alongColumns;  // the point and its derivatives in u (rows) and v (columns)
};

SurfacePoint Evaluate(const std::array<Vec3, 16>& p, double u, double v) {
    const Bernstein bu(u), bv(v);
    SurfacePoint s;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const Vec3& c = p[row * 4 + column];
            s.position = s.position + c * (bu.value[row] * bv.value[column]);
            s.alongRows = s.alongRows + c * (bu.slope[row] * bv.value[column]);
            s.alongColumns = s.alongColumns + c * (bu.value[row] * bv.slope[column]);
        }
    return s;
}

// Where a row of control points shrinks to one point (the knob's tip, the bottom's centre) the derivative
// along it vanishes; a point a little way into the patch gives the direction there, and averaging the
// samples that meet at the point then evens out their lean.
Vec3 OutwardNormal(const std::array<Vec3, 16>& p, double u, double v) {
    for (double nudge : {0.0, 1e-4, 1e-3}) {
        const SurfacePoint s = Evaluate(p, u < 0.5 ? u + nudge : u - nudge, v < 0.5 ? v + nudge : v - nudge);
        const Vec3 inwards = Cross(s.alongRows, s.alongColumns);
        if (Length(inwards) > 1e-10) return Normalize(-inwards);
    }
    throw std::logic_error("teapot patch without a surface direction");
}

// From the patch data's z-up, right-handed coordinates to the scene's y-up, left-handed ones: swapping two
// axes changes the handedness and keeps the shape, so the teapot does not come out mirrored.
Vec3 ToScene(const Vec3& p) { return {p.x * kScale, (p.z - kHeight / 2) * kScale, p.y * kScale}; }
Vec3 NormalToScene(const Vec3& n) { return {n.x, n.z, n.y}; }

struct TextureGrid {
    int columns, rows;
};

TextureGrid GridOf(TeapotPart part) {
    switch (part) {
        case TeapotPart::Body:
            return {4, 4};  // four quarters round; rim, upper and lower body, bottom
        case TeapotPart::Lid:
            return {4, 2};  // four quarters round; knob, lid
        case TeapotPart::Handle:
        case TeapotPart::Spout:
            break;
    }
    return {2, 2};  // two halves round; two sections along
}

std::vector<Material> TeapotMaterials() {
    return {
        {"Body", {0.82, 0.82, 0.86, 1}, 40, {1, 1, 1}, {0, 0, 0}, ""},
        {"Lid", {0.9, 0.75, 0.35, 1}, 40, {1, 1, 1}, {0, 0, 0}, ""},
        {"Handle", {0.85, 0.5, 0.35, 1}, 30, {1, 1, 1}, {0, 0, 0}, ""},
        {"Spout", {0.6, 0.66, 0.78, 1}, 30, {1, 1, 1}, {0, 0, 0}, ""},
    };
}

// Patches evaluated at their edges give the same values on both sides of a seam; rounding only absorbs
// differences in the last bits.
using PointKey = std::array<long long, 3>;
using TexKey = std::array<long long, 2>;
long long Quantize(double value) { return std::llround(value * 1e6); }
PointKey KeyOf(const Vec3& p) { return {Quantize(p.x), Quantize(p.y), Quantize(p.z)}; }

// At a pole every quad keeps one triangle, which leaves the last sample round the pole without a face.
void DropUnusedVertices(Mesh& mesh) {
    constexpr uint32_t kUnused = ~0u;
    std::vector<uint32_t> renumbered(mesh.vertices.size(), kUnused);
    for (const auto& face : mesh.faces)
        for (uint32_t k : face) renumbered[k] = 0;
    std::vector<Vertex> kept;
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        if (renumbered[i] != kUnused) {
            renumbered[i] = static_cast<uint32_t>(kept.size());
            kept.push_back(mesh.vertices[i]);
        }
    for (auto& face : mesh.faces)
        for (uint32_t& k : face) k = renumbered[k];
    mesh.vertices = std::move(kept);
}

}  // namespace

Mesh BuildTeapot(int steps) {
    if (steps < 2) throw std::invalid_argument("the teapot needs at least two steps per patch");
    Mesh mesh;
    mesh.name = "Teapot";
    mesh.materials = TeapotMaterials();
    // A vertex is shared where position and texture coordinates agree; where only the position does (the
    // texture's wrap-around seam, the poles) the vertices still get one normal, so shading stays smooth.
    std::map<std::pair<PointKey, TexKey>, uint32_t> shared;
    std::map<PointKey, Vec3> normalSums;
    std::vector<PointKey> vertexKeys;
    const int side = steps + 1;
    std::vector<uint32_t> grid(side * side);
    for (const BezierPatch& patch : kTeapotPatches) {
        std::array<Vec3, 16> p;
        for (int i = 0; i < 16; ++i) p[i] = kTeapotControlPoints[patch.controlPoints[i]];
        const TextureGrid texture = GridOf(patch.part);
        const PatchPlacement& place = patch.placement;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j) {
                const double u = static_cast<double>(i) / steps, v = static_cast<double>(j) / steps;
                const Vec3 position = ToScene(Evaluate(p, u, v).position);
                const Vec3 normal = NormalToScene(OutwardNormal(p, u, v));
                const double tu = (place.column + (place.columnsReversed ? 1 - v : v)) / texture.columns;
                const double tv = (place.row + (place.rowsReversed ? 1 - u : u)) / texture.rows;
                const PointKey key = KeyOf(position);
                normalSums[key] = normalSums[key] + normal;
                auto [it, added] = shared.try_emplace({key, {Quantize(tu), Quantize(tv)}}, 0);
                if (added) {
                    it->second = mesh.AddVertex({position, normal, tu, tv});
                    vertexKeys.push_back(key);
                }
                grid[i * side + j] = it->second;
            }
        const uint32_t material = static_cast<uint32_t>(patch.part);
        const auto addUnlessCollapsed = [&](uint32_t a, uint32_t b, uint32_t c) {
            if (vertexKeys[a] == vertexKeys[b] || vertexKeys[b] == vertexKeys[c] || vertexKeys[c] == vertexKeys[a])
                return;  // at a pole the quad keeps only its one real triangle
            mesh.AddTriangle(material, a, b, c);
        };
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j) {
                const uint32_t a = grid[i * side + j], b = grid[i * side + j + 1];
                const uint32_t c = grid[(i + 1) * side + j], d = grid[(i + 1) * side + j + 1];
                addUnlessCollapsed(a, b, d);
                addUnlessCollapsed(a, d, c);
            }
    }
    for (size_t i = 0; i < mesh.vertices.size(); ++i) mesh.vertices[i].normal = Normalize(normalSums[vertexKeys[i]]);
    DropUnusedVertices(mesh);
    if (mesh.vertices.size() > 0xFFFF) throw std::logic_error("teapot too fine for 16-bit indices");
    return mesh;
}

}  // namespace assets
