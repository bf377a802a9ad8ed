// The teapot as 32 bicubic Bezier patches over 306 control points, in its own coordinates (z up, about
// 3.15 tall, the body's axis on z, the spout towards +x).
#pragma once

#include <array>
#include <vector>

#include "tools/assets/geometry.h"

namespace assets {

enum class TeapotPart { Body, Lid, Handle, Spout };

struct BezierPatch {
    TeapotPart part;
    std::array<int, 16> controlPoints;  // row by row, indices into the control points
};

struct TeapotPatchData {
    std::vector<Vec3> controlPoints;
    std::vector<BezierPatch> patches;
};

TeapotPatchData MakeTeapotPatches();

}  // namespace assets
