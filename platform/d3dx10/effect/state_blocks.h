// The fields of SamplerState, BlendState, DepthStencilState and RasterizerState blocks.
#pragma once

#include <optional>
#include <string>

#include "platform/d3dx10/effect/description.h"

namespace platform::effect {

// Applies `field[index] = value` to the state of `variable` (chosen by its kind). Returns an error
// text, or an empty string when the field was applied.
std::string ApplyStateField(Variable& variable, const std::string& field, std::optional<std::uint32_t> index,
                            const ConstantValue& value);

// Starts the state of a state-object variable from its kind's default description.
void ResetState(Variable& variable);

}  // namespace platform::effect
