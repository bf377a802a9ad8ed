// The fields of SamplerState, BlendState, DepthStencilState and RasterizerState blocks.
#pragma once

#include <optional>
#include <string>

#include "platform/d3dx10/effect/compiler/description.h"

namespace platform::effect {

// Applies `field[index] = value` to the state of `variable` (chosen by its kind). Returns an error
// text, or an empty string when the field was applied.
std::string ApplyStateField(Variable& variable, const std::string& field, std::optional<std::uint32_t> index,
                            const ConstantValue& value);

// The filters a D3D9 sampler_state names one by one (MinFilter, MagFilter, MipFilter), gathered so that
// they become one D3D10 filter when the block ends.
struct LegacyFilters {
    enum Mode { Unset, Point, Linear, Anisotropic, None };
    Mode min = Unset, mag = Unset, mip = Unset;
};

// Applies a D3D9 sampler field (MinFilter, MagFilter, MipFilter, MaxMipLevel, MipMapLodBias, SRGBTexture,
// BorderColor as 0xAARRGGBB, AddressU = MirrorOnce). Sets `handled` when the field is one of them;
// returns an error text or "".
std::string ApplyLegacySamplerField(D3D10_SAMPLER_DESC& desc, LegacyFilters& filters, const std::string& field,
                                    const ConstantValue& value, bool& handled);
// Folds the gathered filters into desc.Filter: a component not named keeps the default's choice; an
// anisotropic one makes the whole filter anisotropic; MipFilter = None samples the top level only.
void FinishLegacyFilters(D3D10_SAMPLER_DESC& desc, const LegacyFilters& filters);

// Starts the state of a state-object variable from its kind's default description.
void ResetState(Variable& variable);

}  // namespace platform::effect
