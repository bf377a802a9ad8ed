// What the fx front end reads from an effect file: variables, constant buffers, state objects,
// techniques and passes, and the HLSL that remains for the shader compiler.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d10.h"
#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/stream_output_declaration.h"

namespace platform::effect {

// A constant from the file: numbers (constructors and lists flattened), a string or a bare name.
struct ConstantValue {
    enum class Kind { Numbers, String, Name };
    Kind kind = Kind::Numbers;
    std::vector<double> numbers;
    std::string text;  // the string's contents, or the name
    Location where;
};

struct Annotation {
    std::string typeName;  // as written: float, float4, int, bool, string, ...
    std::string name;
    std::uint32_t elements = 0;  // 0 when not an array
    ConstantValue value;
    Location where;
};

enum class VariableKind {
    Numeric,  // lives in a constant buffer
    Texture,
    Sampler,
    BlendState,
    DepthStencilState,
    RasterizerState,
    VertexShader,
    GeometryShader,
    PixelShader,
    String,
};

enum class ShaderStage { Vertex = 0, Geometry = 1, Pixel = 2 };
inline constexpr std::size_t kStageCount = 3;

// A shader a pass or a shader variable names: compiled from an entry point, or none (NULL).
struct ShaderReference {
    bool null = false;
    std::string profile;  // vs_4_0, gs_4_0, ps_4_0, ...
    std::string entry;
    // The call's arguments as written (CompileShader(vs_4_0, VS(gWorld, 3))): bound, in order, to the
    // entry point's uniform parameters.
    std::vector<std::string> arguments;
    Location where;
    // ConstructGSWithSO: a geometry shader (or a vertex shader passed through) that streams out these
    // entries, declared at `streamOutputWhere`.
    bool streamOut = false;
    std::vector<StreamOutputEntry> streamOutput;
    Location streamOutputWhere;
};

struct Variable {
    std::string name;
    std::string typeName;  // as written, for objects; numeric types are described by the compiler
    std::string semantic;
    VariableKind kind = VariableKind::Numeric;
    std::uint32_t elements = 0;  // 0 when not an array
    std::vector<Annotation> annotations;
    std::optional<ConstantValue> initializer;
    int constantBuffer = -1;  // index into EffectDescription::constantBuffers; -1 for objects
    std::optional<std::uint32_t> explicitRegister;
    Location where;

    // Object state, by kind.
    D3D10_SAMPLER_DESC sampler = {};
    D3D10_BLEND_DESC blend = {};
    D3D10_DEPTH_STENCIL_DESC depthStencil = {};
    D3D10_RASTERIZER_DESC rasterizer = {};
    ShaderReference shader;
    int boundTexture = -1;  // a sampler's "Texture = <t>" (legacy syntax): the texture's variable index
};

struct ConstantBufferDecl {
    std::string name;  // "$Globals" for the variables declared outside any cbuffer
    std::vector<Annotation> annotations;
    std::vector<std::size_t> variables;  // indices into EffectDescription::variables
    std::optional<std::uint32_t> explicitRegister;
    Location where;
};

struct PassDecl {
    std::string name;
    std::vector<Annotation> annotations;
    Location where;
    // A stage the pass does not mention stays unset; SetXShader(NULL) sets a null reference.
    std::array<std::optional<ShaderReference>, kStageCount> shaders;

    struct BlendSetting {
        bool set = false;
        int state = -1;  // variable index; -1 for NULL
        std::array<float, 4> factor = {0, 0, 0, 0};
        std::uint32_t sampleMask = 0xFFFFFFFF;
    } blend;
    struct DepthStencilSetting {
        bool set = false;
        int state = -1;
        std::uint32_t stencilRef = 0;
    } depthStencil;
    struct RasterizerSetting {
        bool set = false;
        int state = -1;
    } rasterizer;
};

struct TechniqueDecl {
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<PassDecl> passes;
    Location where;
};

struct EffectDescription {
    std::vector<Variable> variables;                  // in declaration order
    std::vector<ConstantBufferDecl> constantBuffers;  // [0] is "$Globals"
    std::vector<TechniqueDecl> techniques;
    std::vector<std::string> functions;  // names of the functions the HLSL defines
    // Their signatures as written, in the same order, for entry points called with arguments.
    struct Signature {
        std::string attributes;  // [maxvertexcount(3)] and the like before the declaration
        std::string returnType;  // with its modifiers
        std::string parameters;  // between the parentheses
        std::string semantic;    // after the parameters, ": SV_Target" or empty
    };
    std::vector<Signature> signatures;
    // The preprocessed text with every effect-level construct blanked out (newlines kept).
    std::string hlsl;
};

}  // namespace platform::effect
