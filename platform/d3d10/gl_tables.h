// Direct3D 10 enumerations in GL terms. Each returns kInvalidEnum for a value outside the enumeration
// (0 cannot serve: it is GL_ZERO).
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d10.h"

namespace platform::d3d10 {

constexpr GLenum kInvalidEnum = GL_INVALID_ENUM;

GLenum BlendFactor(D3D10_BLEND blend);
// Factors that name colour channels are not allowed for alpha.
bool IsColorOnlyBlendFactor(D3D10_BLEND blend);
GLenum BlendEquation(D3D10_BLEND_OP op);
GLenum ComparisonFunc(D3D10_COMPARISON_FUNC func);
GLenum StencilOp(D3D10_STENCIL_OP op);
GLenum AddressMode(D3D10_TEXTURE_ADDRESS_MODE mode);
GLenum Topology(D3D10_PRIMITIVE_TOPOLOGY topology);
GLenum FillMode(D3D10_FILL_MODE mode);

}  // namespace platform::d3d10
