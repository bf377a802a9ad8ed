// The teapot as its classic 32 bicubic Bezier patches over 306 control points, in the data's own
// coordinates: right-handed, z up, 3.15 tall from the bottom's centre to the knob's tip, the spout towards +x
// and the handle towards -x. Along a patch's rows the surface runs down (or, on the bottom, outwards), along its
// columns it turns round; (d/d row) x (d/d column) then points into the teapot on every patch.
#pragma once

#include <array>

#include "tools/assets/geometry.h"

namespace assets {

enum class TeapotPart { Body, Lid, Handle, Spout };

// Each part is textured as one grid of patches; a patch whose parameters run against the grid's direction
// says so, so that the texture coordinates meet along every seam inside the part.
struct PatchPlacement {
    int column, row;
    bool columnsReversed, rowsReversed;
};

struct BezierPatch {
    TeapotPart part;
    std::array<int, 16> controlPoints;  // row by row, indices into kTeapotControlPoints
    PatchPlacement placement;
};

constexpr int kTeapotControlPointCount = 306;
constexpr int kTeapotPatchCount = 32;

extern const std::array<Vec3, kTeapotControlPointCount> kTeapotControlPoints;
extern const std::array<BezierPatch, kTeapotPatchCount> kTeapotPatches;

}  // namespace assets
