/*
 * Converts between a double and the four bytes of one component, branching on the variable type
 * and copying with memcpy so that the byte pointer needs no alignment.
 */
#include "platform/d3dx10/effect/compiler/numbers.h"

#include <cmath>
#include <cstring>

namespace platform::effect {

void StoreNumber(D3D10_SHADER_VARIABLE_TYPE type, double value, std::uint8_t* at) {
    if (type == D3D10_SVT_FLOAT) {
        float f = static_cast<float>(value);
        std::memcpy(at, &f, 4);
    } else if (type == D3D10_SVT_BOOL) {
        std::uint32_t b = value != 0 ? 1u : 0u;
        std::memcpy(at, &b, 4);
    } else if (type == D3D10_SVT_UINT) {
        // Clamped first because casting an out-of-range double to an integer is undefined: -3.0
        // becomes 0, 5e9 becomes 4294967295 and NaN becomes 0.
        double clamped = std::isnan(value) ? 0.0 : std::fmin(std::fmax(value, 0.0), 4294967295.0);
        auto u = static_cast<std::uint32_t>(clamped);
        std::memcpy(at, &u, 4);
    } else {
        double clamped = std::isnan(value) ? 0.0 : std::fmin(std::fmax(value, -2147483648.0), 2147483647.0);
        auto i = static_cast<std::int32_t>(clamped);
        std::memcpy(at, &i, 4);
    }
}

double LoadNumber(D3D10_SHADER_VARIABLE_TYPE type, const std::uint8_t* at) {
    if (type == D3D10_SVT_FLOAT) {
        float f;
        std::memcpy(&f, at, 4);
        return f;
    }
    if (type == D3D10_SVT_INT) {
        std::int32_t i;
        std::memcpy(&i, at, 4);
        return i;
    }
    std::uint32_t u;
    std::memcpy(&u, at, 4);
    // Any non-zero bit pattern reads as 1.0, so stored bits of 7 load as 1.
    if (type == D3D10_SVT_BOOL) return u != 0 ? 1.0 : 0.0;
    return u;
}

}  // namespace platform::effect
