// Stream output of a pass in its GLSL: the stage that streams out gets one capture output per
// declaration entry, with transform-feedback buffer and offset qualifiers, copied from the output it
// names (masked) just before each vertex is emitted. Gaps are offsets left unwritten.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d10/common/stream_output_program.h"
#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/reflection.h"

namespace spirv_cross {
class CompilerGLSL;
}

namespace platform::effect {

// What the builder asks of the emitter for a pass that streams out.
struct StreamOutputRequest {
    std::vector<StreamOutputEntry> entries;
    Location where;                             // the declaration string
    ShaderStage stage = ShaderStage::Geometry;  // the stage whose outputs are streamed
    bool rasterize = true;                      // false when the pass has no pixel shader
};

class StreamOutputCapture {
public:
    // Before the stage's GLSL is emitted: resolves the entries against its outputs and names those it
    // reads. False (with a message) for a declaration that the shader cannot serve.
    bool Prepare(spirv_cross::CompilerGLSL& compiler, const StageInterface& interface,
                 const StreamOutputRequest& request, const std::string& passLabel, Diagnostics& diagnostics);
    // After: adds the capture outputs and their copies to the stage's GLSL. False when a vertex
    // shader's GLSL has no main to end (the translation changed shape).
    bool Insert(std::string& glsl) const;
    // What the device needs to know to capture the pass's draws.
    const d3d10::StreamOutputProgram& Program() const { return program_; }

private:
    struct Copy {
        std::string declaration;  // the capture output
        std::string statement;    // the copy into it
    };
    std::vector<Copy> copies_;
    std::vector<std::string> bufferDeclarations_;
    bool geometry_ = true;
    d3d10::StreamOutputProgram program_;
};

}  // namespace platform::effect
