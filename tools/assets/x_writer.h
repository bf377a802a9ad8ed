// Writes a mesh as a text X file ("xof 0303txt 0032") with the template declarations it uses.
#pragma once

#include <string>

#include "tools/assets/geometry.h"

namespace assets {

// The whole file as text; faces are written grouped by material, in a stable order.
std::string WriteXFile(const Mesh& mesh);

}  // namespace assets
