// HLSL to SPIR-V through glslang, one entry point and stage at a time, with glslang's messages mapped
// back to the effect's own files and lines.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/preprocessor.h"

namespace platform::effect {

struct CompileRequest {
    const std::string* hlsl = nullptr;           // the front end's output: one line per preprocessed line
    const PreprocessedSource* source = nullptr;  // maps those lines back to files
    std::string entry;
    ShaderStage stage = ShaderStage::Vertex;
    bool optimize = true;          // legalises HLSL; off keeps every uniform for reflection
    bool rowMajorDefault = false;  // the row-major packing flag
    Location fallback;             // where messages without a line of their own go
    // Messages already given by earlier compiles of the same effect: a fault in a helper that several
    // entry points call is reported once. Null to report everything.
    std::set<std::string>* reported = nullptr;
};

// False (with messages in `diagnostics`) when the entry point does not compile for its stage.
bool CompileHlsl(const CompileRequest& request, Diagnostics& diagnostics, std::vector<std::uint32_t>& spirv);

// An entry point that touches nothing, appended after the source so that a compile keeps every
// declaration for reflection without moving any line.
inline constexpr const char* kReflectionEntry = "fx_reflection_entry_";
std::string WithReflectionEntry(const std::string& hlsl);

}  // namespace platform::effect
