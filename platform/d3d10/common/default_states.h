// The descriptions the device applies when no state object is bound, and that every state block of an
// effect starts from. GL-free, so the effect compiler can use them too.
#pragma once

#include "platform/d3d10.h"

namespace platform::d3d10 {

D3D10_BLEND_DESC DefaultBlendDesc();
D3D10_RASTERIZER_DESC DefaultRasterizerDesc();
D3D10_DEPTH_STENCIL_DESC DefaultDepthStencilDesc();
D3D10_SAMPLER_DESC DefaultSamplerDesc();

}  // namespace platform::d3d10
