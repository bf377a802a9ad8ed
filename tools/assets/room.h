// The room the object mirrors, seen from inside.
#pragma once

#include "tools/assets/geometry.h"

namespace assets {

// 160 units across (x and z from -80 to 80), floor at y = -20, ceiling at y = 60. Every side differs so
// that a mirror image shows which way it is turned: a window and "E" on +X, a door and "W" on -X, a
// picture and "N" on +Z, a clock and "S" on -Z; a table in the +X+Z corner, crates in the -X+Z corner, a
// plain pillar in the -X-Z corner, a lamp in the +X-Z corner, and a rug with an arrow towards +Z.
Mesh BuildRoom();

}  // namespace assets
