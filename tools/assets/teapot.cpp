#include "tools/assets/teapot.h"

#include "tools/assets/teapot_patches.h"

namespace assets {

namespace {

constexpr double kHeight = 3.15;  // of the patch data, lid knob to bottom
constexpr double kScale = 12 / kHeight;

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

// The rows run down the outside and the columns turn round it, so this cross product points outwards
// (in the patch data's right-handed coordinates). Where a row shrinks to a point (the knob's tip, the
// middle of the bottom) it vanishes; a point just inside the patch gives the direction there.
Vec3 Normal(const std::array<Vec3, 16>& p, double u, double v) {
    for (double nudge : {0.0, 1e-3, 1e-2}) {
        const double nu = u < 0.5 ? u + nudge : u - nudge;
        const double nv = v < 0.5 ? v + nudge : v - nudge;
        const SurfacePoint s = Evaluate(p, nu, nudge > 0 ? nv : v);
        const Vec3 n = Cross(s.alongRows, s.alongColumns);
        if (Length(n) > 1e-9) return Normalize(n);
    }
    return {0, 0, 1};
}

// From the patch data's z-up, right-handed coordinates to the scene's y-up, left-handed ones: swapping two
// axes changes the handedness and keeps the shape, so the teapot does not come out mirrored.
Vec3 ToScene(const Vec3& p) { return {p.x * kScale, (p.z - kHeight / 2) * kScale, p.y * kScale}; }
Vec3 NormalToScene(const Vec3& n) { return {n.x, n.z, n.y}; }

std::vector<Material> TeapotMaterials() {
    return {
        {"Body", {0.82, 0.82, 0.86, 1}, 40, {1, 1, 1}, {0, 0, 0}, ""},
        {"Lid", {0.9, 0.75, 0.35, 1}, 40, {1, 1, 1}, {0, 0, 0}, ""},
        {"Handle", {0.85, 0.5, 0.35, 1}, 30, {1, 1, 1}, {0, 0, 0}, ""},
        {"Spout", {0.6, 0.66, 0.78, 1}, 30, {1, 1, 1}, {0, 0, 0}, ""},
    };
}

}  // namespace

Mesh BuildTeapot(int steps) {
    const TeapotPatchData data = MakeTeapotPatches();
    Mesh mesh;
    mesh.name = "Teapot";
    mesh.materials = TeapotMaterials();
    for (const BezierPatch& patch : data.patches) {
        std::array<Vec3, 16> p;
        for (int i = 0; i < 16; ++i) p[i] = data.controlPoints[patch.controlPoints[i]];
        // The handle and spout halves come with either turn; the middle of each half bulges away from
        // the plane y = 0, which tells which way is out.
        const SurfacePoint middle = Evaluate(p, 0.5, 0.5);
        const bool round = patch.part == TeapotPart::Body || patch.part == TeapotPart::Lid;
        const double outwards = round || Dot(Normal(p, 0.5, 0.5), {0, middle.position.y, 0}) > 0 ? 1 : -1;

        const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j) {
                const double u = static_cast<double>(i) / steps, v = static_cast<double>(j) / steps;
                mesh.AddVertex({ToScene(Evaluate(p, u, v).position), NormalToScene(Normal(p, u, v) * outwards), v, u});
            }
        const uint32_t material = static_cast<uint32_t>(patch.part);
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j) {
                const uint32_t a = first + i * (steps + 1) + j, b = a + 1, c = a + steps + 1, d = c + 1;
                // Quads that collapse at a pole keep only their one real triangle.
                if (Length(mesh.vertices[a].position - mesh.vertices[b].position) > 1e-9)
                    mesh.AddTriangle(material, a, b, d);
                if (Length(mesh.vertices[c].position - mesh.vertices[d].position) > 1e-9)
                    mesh.AddTriangle(material, a, d, c);
            }
    }
    return mesh;
}

}  // namespace assets
