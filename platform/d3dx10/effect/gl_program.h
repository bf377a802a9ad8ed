// Compiling and linking the GLSL of a pass into one GL program.
#pragma once

#include <array>
#include <string>

#include "platform/d3dx10/effect/description.h"

namespace platform::effect {

// The linked program, or 0 with the GL log in `log`. Empty stages are left out.
unsigned LinkProgram(const std::array<std::string, kStageCount>& glsl, std::string& log);

}  // namespace platform::effect
