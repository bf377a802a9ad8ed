#include "tools/assets/teapot_patches.h"

#include <map>
#include <tuple>

namespace assets {

namespace {

// The round parts are profiles (radius, height) swept about the z axis in four quarter turns; each quarter
// is one patch whose middle columns sit 0.56 of the radius along the tangent, close to a circle.
struct Profile {
    TeapotPart part;
    std::array<std::array<double, 2>, 4> points;  // along the outside, from the top down
};

constexpr double kCircle = 0.56;

const Profile kProfiles[] = {
    {TeapotPart::Body, {{{1.4, 2.4}, {1.3375, 2.53125}, {1.4375, 2.53125}, {1.5, 2.4}}}},  // rim
    {TeapotPart::Body, {{{1.5, 2.4}, {1.75, 1.875}, {2.0, 1.35}, {2.0, 0.9}}}},            // upper body
    {TeapotPart::Body, {{{2.0, 0.9}, {2.0, 0.45}, {1.5, 0.225}, {1.5, 0.15}}}},            // lower body
    {TeapotPart::Body, {{{1.5, 0.15}, {1.5, 0.075}, {1.425, 0.0}, {0.0, 0.0}}}},           // bottom
    {TeapotPart::Lid, {{{0.0, 3.15}, {0.8, 3.15}, {0.0, 2.85}, {0.2, 2.7}}}},              // knob
    {TeapotPart::Lid, {{{0.2, 2.7}, {0.4, 2.55}, {1.3, 2.55}, {1.3, 2.4}}}},               // lid
};

// Handle and spout: the half on the -y side, row by row (along the part), each row a half cross-section
// from the plane y = 0 round to it again; the +y half is its mirror image.
struct HalfPatch {
    TeapotPart part;
    std::array<std::array<double, 3>, 16> points;
};

const HalfPatch kHalfPatches[] = {
    {TeapotPart::Handle,
     {{{-1.6, 0, 2.025},
       {-1.6, -0.3, 2.025},
       {-1.5, -0.3, 2.25},
       {-1.5, 0, 2.25},
       {-2.3, 0, 2.025},
       {-2.3, -0.3, 2.025},
       {-2.5, -0.3, 2.25},
       {-2.5, 0, 2.25},
       {-2.7, 0, 2.025},
       {-2.7, -0.3, 2.025},
       {-3.0, -0.3, 2.25},
       {-3.0, 0, 2.25},
       {-2.7, 0, 1.8},
       {-2.7, -0.3, 1.8},
       {-3.0, -0.3, 1.8},
       {-3.0, 0, 1.8}}}},
    {TeapotPart::Handle,
     {{{-2.7, 0, 1.8},
       {-2.7, -0.3, 1.8},
       {-3.0, -0.3, 1.8},
       {-3.0, 0, 1.8},
       {-2.7, 0, 1.575},
       {-2.7, -0.3, 1.575},
       {-3.0, -0.3, 1.35},
       {-3.0, 0, 1.35},
       {-2.5, 0, 1.125},
       {-2.5, -0.3, 1.125},
       {-2.65, -0.3, 0.9375},
       {-2.65, 0, 0.9375},
       {-2.0, 0, 0.9},
       {-2.0, -0.3, 0.9},
       {-1.9, -0.3, 0.6},
       {-1.9, 0, 0.6}}}},
    {TeapotPart::Spout,
     {{{1.7, 0, 1.425},
       {1.7, -0.66, 1.425},
       {1.7, -0.66, 0.6},
       {1.7, 0, 0.6},
       {2.6, 0, 1.425},
       {2.6, -0.66, 1.425},
       {3.1, -0.66, 0.825},
       {3.1, 0, 0.825},
       {2.3, 0, 2.1},
       {2.3, -0.25, 2.1},
       {2.4, -0.25, 2.025},
       {2.4, 0, 2.025},
       {2.7, 0, 2.4},
       {2.7, -0.25, 2.4},
       {3.3, -0.25, 2.4},
       {3.3, 0, 2.4}}}},
    {TeapotPart::Spout,
     {{{2.7, 0, 2.4},
       {2.7, -0.25, 2.4},
       {3.3, -0.25, 2.4},
       {3.3, 0, 2.4},
       {2.8, 0, 2.475},
       {2.8, -0.25, 2.475},
       {3.525, -0.25, 2.49375},
       {3.525, 0, 2.49375},
       {2.9, 0, 2.475},
       {2.9, -0.15, 2.475},
       {3.45, -0.15, 2.5125},
       {3.45, 0, 2.5125},
       {2.8, 0, 2.4},
       {2.8, -0.15, 2.4},
       {3.2, -0.15, 2.4},
       {3.2, 0, 2.4}}}},
};

// Shares equal control points, as the patches do along their seams.
class PointTable {
public:
    explicit PointTable(std::vector<Vec3>& points) : points_(points) {}
    int Index(const Vec3& p) {
        const auto key = std::make_tuple(p.x, p.y, p.z);
        auto [it, added] = indices_.try_emplace(key, static_cast<int>(points_.size()));
        if (added) points_.push_back(p);
        return it->second;
    }

private:
    std::vector<Vec3>& points_;
    std::map<std::tuple<double, double, double>, int> indices_;
};

}  // namespace

TeapotPatchData MakeTeapotPatches() {
    TeapotPatchData data;
    PointTable table(data.controlPoints);
    // Exact unit directions of the quarter turns, so that shared points compare equal.
    const double axes[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (const Profile& profile : kProfiles) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double* from = axes[quarter];
            const double* to = axes[quarter + 1];
            BezierPatch patch{profile.part, {}};
            for (int row = 0; row < 4; ++row) {
                const double r = profile.points[row][0], z = profile.points[row][1];
                // The tangent at `from` is `to`, and at `to` it is -`from`.
                const Vec3 columns[4] = {
                    {r * from[0], r * from[1], z},
                    {r * (from[0] + kCircle * to[0]), r * (from[1] + kCircle * to[1]), z},
                    {r * (to[0] + kCircle * from[0]), r * (to[1] + kCircle * from[1]), z},
                    {r * to[0], r * to[1], z},
                };
                for (int column = 0; column < 4; ++column)
                    patch.controlPoints[row * 4 + column] = table.Index(columns[column]);
            }
            data.patches.push_back(patch);
        }
    }
    for (const HalfPatch& half : kHalfPatches) {
        BezierPatch near{half.part, {}}, mirrored{half.part, {}};
        for (int i = 0; i < 16; ++i) {
            const auto& p = half.points[i];
            near.controlPoints[i] = table.Index({p[0], p[1], p[2]});
            // Reversed columns keep the mirrored patch turning the same way round.
            const int row = i / 4, column = i % 4;
            mirrored.controlPoints[row * 4 + (3 - column)] = table.Index({p[0], -p[1], p[2]});
        }
        data.patches.push_back(near);
        data.patches.push_back(mirrored);
    }
    return data;
}

}  // namespace assets
