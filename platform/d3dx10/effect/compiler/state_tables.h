// The names an effect file uses for state values (Filter = MIN_MAG_MIP_LINEAR, SrcBlend = SRC_ALPHA, ...)
// and the default descriptions state blocks start from.
#pragma once

#include <optional>
#include <string>

#include "platform/d3d10.h"
#include "platform/d3d10/common/default_states.h"

namespace platform::effect {

// Each lookup ignores case and answers nothing for a name it does not know.
std::optional<D3D10_FILTER> FilterByName(const std::string& name);
std::optional<D3D10_TEXTURE_ADDRESS_MODE> AddressModeByName(const std::string& name);
std::optional<D3D10_COMPARISON_FUNC> ComparisonByName(const std::string& name);
std::optional<D3D10_BLEND> BlendByName(const std::string& name);
std::optional<D3D10_BLEND_OP> BlendOpByName(const std::string& name);
std::optional<D3D10_DEPTH_WRITE_MASK> DepthWriteMaskByName(const std::string& name);
std::optional<D3D10_STENCIL_OP> StencilOpByName(const std::string& name);
std::optional<D3D10_FILL_MODE> FillModeByName(const std::string& name);
std::optional<D3D10_CULL_MODE> CullModeByName(const std::string& name);

// What a state block starts from before its fields are applied: the device's own defaults.
using d3d10::DefaultBlendDesc;
using d3d10::DefaultDepthStencilDesc;
using d3d10::DefaultRasterizerDesc;
using d3d10::DefaultSamplerDesc;

}  // namespace platform::effect
