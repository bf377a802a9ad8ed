// One 32-bit component of a constant buffer, converted to and from the variable's component type.
#pragma once

#include <cstdint>

#include "platform/d3dx10effect.h"

namespace platform::effect {

// Floats convert to whole numbers by truncation (saturating); bool stores 1 for any non-zero value.
void StoreNumber(D3D10_SHADER_VARIABLE_TYPE type, double value, std::uint8_t* at);
double LoadNumber(D3D10_SHADER_VARIABLE_TYPE type, const std::uint8_t* at);

}  // namespace platform::effect
