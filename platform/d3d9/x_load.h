// What the layer's tools and tests may ask of the X-file loader beyond its public entry point.
#pragma once

#include <string>

namespace platform::d3d9 {

// Why the last D3DXLoadMeshFromXA on this thread failed; empty after a success.
const std::string& LastXFileError();

}  // namespace platform::d3d9
