// SPIR-V of a pass's stages to GLSL 4.50 through SPIRV-Cross. Vertex inputs take consecutive
// locations (recorded in the input signature); each stage's outputs are matched to the next stage's
// inputs by semantic; separate textures and samplers become combined samplers on texture units.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/pass_program.h"
#include "platform/d3dx10/effect/compiler/stream_output_capture.h"

namespace platform::effect {

using StageModules = std::array<const std::vector<std::uint32_t>*, kStageCount>;  // null for an absent stage

// False (with messages) when the stages do not fit together or cannot be translated. With
// `streamOutput`, the pass streams out what that request declares.
bool EmitPass(const StageModules& modules, const EffectDescription& effect, const std::string& passLabel,
              const Location& where, Diagnostics& diagnostics, PassProgram& out,
              const StreamOutputRequest* streamOutput = nullptr);

}  // namespace platform::effect
