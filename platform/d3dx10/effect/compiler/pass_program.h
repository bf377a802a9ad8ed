// One pass made ready for GL: GLSL 4.50 per stage with its inputs and outputs placed by semantic,
// the texture units it samples through and the constant buffers it reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d10/common/stream_output_program.h"
#include "platform/d3dx10/effect/compiler/description.h"

namespace platform::effect {

// A combined sampler of the GLSL: the texture variable and sampler state that feed a texture unit.
struct TextureBinding {
    std::uint32_t unit = 0;
    std::size_t texture = 0;  // variable index
    int sampler = -1;         // variable index; -1 when the shader only loads texels
};

struct PassProgram {
    std::array<std::string, kStageCount> glsl;  // empty for a stage without a shader
    std::vector<TextureBinding> textures;
    // Constant buffers the program reads; each is bound at the binding point of its own index.
    std::vector<std::uint32_t> constantBuffers;
    std::vector<std::uint8_t> inputSignature;  // of the vertex shader; empty without one
    d3d10::StreamOutputProgram streamOutput;   // what the pass streams out, when it does
};

}  // namespace platform::effect
