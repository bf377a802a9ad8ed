// The reflecting object: the teapot tessellated from its Bezier patches.
#pragma once

#include "tools/assets/geometry.h"

namespace assets {

// About 12 units tall, centred on the origin, the body's axis vertical, the spout towards +x. One subset
// per part: 0 body, 1 lid, 2 handle, 3 spout. `steps` quads along each side of every patch.
Mesh BuildTeapot(int steps = 12);

}  // namespace assets
