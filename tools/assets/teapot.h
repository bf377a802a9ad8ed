// The reflecting object: the teapot tessellated from its Bezier patches.
#pragma once

#include "tools/assets/geometry.h"

namespace assets {

// About 12 units tall, centred on the origin, the body's axis vertical, the spout towards +x and the handle
// towards -x. One subset per part: 0 body (with the bottom), 1 lid (with the knob), 2 handle, 3 spout.
// `steps` quads along each side of every patch; vertices are shared along the seams between patches.
Mesh BuildTeapot(int steps = 8);

}  // namespace assets
