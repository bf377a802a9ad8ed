// Solid shapes seen from outside, made of panels and rings.
#pragma once

#include "tools/assets/geometry.h"

namespace assets {

// Which faces of a box to leave out: those against the floor or the ceiling are never seen.
enum class Against { Nothing, Floor, FloorAndCeiling };

// An axis-aligned box; its texture repeats once per `textureSize` units (0: once per face).
void AddBox(Mesh& mesh, uint32_t material, Vec3 low, Vec3 high, double textureSize = 0,
            Against against = Against::Nothing);

// A ring of quads about the vertical axis through `base`, from radius `bottomRadius` at the base to
// `topRadius` `height` above it, smooth-shaded. `inward` makes it face the axis (the inside of a shade).
// A closed cylinder adds flat caps.
struct Ring {
    Vec3 base;
    double bottomRadius = 1, topRadius = 1, height = 1;
    int segments = 24;
    bool inward = false;
    bool capTop = false, capBottom = false;
};
void AddRing(Mesh& mesh, uint32_t material, const Ring& ring);

}  // namespace assets
