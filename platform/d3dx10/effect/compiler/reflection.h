// What the compiled SPIR-V says about an effect: the layout of its constant buffers and the inputs and
// outputs of each shader stage, with their HLSL semantics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d10/common/input_signature.h"
#include "platform/d3dx10effect.h"

namespace spirv_cross {
class Compiler;
}

namespace platform::effect {

struct TypeLayout;

struct MemberLayout {
    std::string name;
    std::uint32_t offset = 0;  // from the start of the enclosing struct or buffer
    std::shared_ptr<const TypeLayout> type;
};

// A type in HLSL terms: rows and columns as HLSL counts them, byte offsets as the compiler laid them out.
struct TypeLayout {
    std::string name;  // float4x4, int, Light, Texture2D, ...
    D3D10_SHADER_VARIABLE_CLASS typeClass = D3D10_SVC_SCALAR;
    D3D10_SHADER_VARIABLE_TYPE type = D3D10_SVT_FLOAT;
    std::uint32_t rows = 1;
    std::uint32_t columns = 1;
    std::uint32_t elements = 0;      // 0 when not an array
    std::uint32_t arrayStride = 0;   // bytes from one element to the next
    std::uint32_t matrixStride = 0;  // bytes from one register of a matrix to the next
    std::uint32_t elementSize = 0;   // bytes one element spans
    std::uint32_t size = 0;          // bytes the whole value spans (all elements)
    std::vector<MemberLayout> members;
    std::shared_ptr<const TypeLayout> element;  // the type of one element, for arrays

    // Byte offset of component (row, column) of element `index`, from the value's start.
    std::uint32_t ComponentOffset(std::uint32_t index, std::uint32_t row, std::uint32_t column) const;
    // Number of scalars in one element, for initial values.
    std::uint32_t ScalarCount() const;
};

struct BlockLayout {
    std::string name;  // the cbuffer's name; "$Globals" for the globals outside any cbuffer
    std::uint32_t size = 0;
    std::vector<MemberLayout> members;
};

// The constant buffers of a module compiled with every uniform kept.
std::vector<BlockLayout> ReflectBlocks(const std::vector<std::uint32_t>& spirv);

struct InterfaceVariable {
    std::uint32_t id = 0;
    std::string semanticName;  // upper case, without the index: TEXCOORD, SV_POSITION, ...
    std::uint32_t semanticIndex = 0;
    std::uint32_t location = 0;    // as the compiler chose it
    std::uint32_t components = 4;  // of one location
    // Locations it takes: one per array element and matrix row. Each has a semantic of its own,
    // counting up from the variable's (float4 t[3] : TEXCOORD1 is TEXCOORD1 to TEXCOORD3).
    std::uint32_t slots = 1;
    std::uint32_t columns = 1;  // the compiler's matrix columns (HLSL rows); 1 for a vector
    bool array = false;
    d3d10::SignatureComponent componentType = d3d10::SignatureComponent::Float;
    bool builtin = false;
};

struct StageInterface {
    std::vector<InterfaceVariable> inputs;
    std::vector<InterfaceVariable> outputs;
};

// The stage inputs and outputs of a module, with the semantics its UserSemantic decorations carry.
StageInterface ReflectInterface(const spirv_cross::Compiler& compiler);

// Splits "TEXCOORD12" into "TEXCOORD" and 12.
void SplitSemantic(const std::string& semantic, std::string& name, std::uint32_t& index);

}  // namespace platform::effect
