// The CPU side of an effect build: preprocess, parse the effect-level syntax, compile every entry
// point with glslang, lay out the constant buffers from reflection, fill in the initial values and
// emit the GLSL of every pass. Nothing here touches GL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/effect_cache.h"
#include "platform/d3dx10/effect/compiler/pass_program.h"
#include "platform/d3dx10/effect/compiler/preprocessor.h"
#include "platform/d3dx10/effect/compiler/reflection.h"

namespace platform::effect {

// A D3D10 constant buffer holds 4096 registers of 16 bytes.
inline constexpr std::uint32_t kMaxConstantBufferBytes = 4096 * 16;

struct BuildOptions {
    bool strict = false;
    bool rowMajorDefault = false;
    MacroDefinitions defines;
    IncludeOpener open = OpenIncludeFromFileSystem;
    // Where compiled effects are kept between runs (effect_cache.h); empty: no cache.
    std::string cacheDirectory;
};

struct BuiltEffect {
    EffectDescription description;
    std::vector<std::shared_ptr<const TypeLayout>> types;  // per variable
    std::vector<std::uint32_t> offsets;                    // per variable: byte offset in its buffer
    std::vector<std::vector<std::uint8_t>> buffers;        // per constant buffer: its bytes with initial values
    std::vector<std::vector<PassProgram>> passes;          // per technique, per pass
    // Where the GL program binaries of the passes are kept; an empty directory: nowhere.
    std::string cacheDirectory;
    EffectCacheKey cacheKey;
};

// False when the effect has errors; `diagnostics` then holds them.
bool BuildEffect(const std::string& fileName, const std::string& contents, const BuildOptions& options,
                 Diagnostics& diagnostics, BuiltEffect& out);

// The type of an object variable (texture, sampler, state, shader, string) or annotation.
std::shared_ptr<const TypeLayout> ObjectType(const std::string& typeName, VariableKind kind);
// The type an annotation's type name describes (float, float4, int, bool, string, ...), an array of
// `elements` of them when that is not 0.
std::shared_ptr<const TypeLayout> AnnotationType(const std::string& typeName, std::uint32_t elements = 0);

// Writes `value` into `bytes` at `offset` for a value of type `type`. False (with `error`) when the
// count of numbers does not fit: one number fills every component, otherwise the counts must match.
bool WriteInitialValue(const TypeLayout& type, const ConstantValue& value, std::uint32_t offset,
                       std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace platform::effect
