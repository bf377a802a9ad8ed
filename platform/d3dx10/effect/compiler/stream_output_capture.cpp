/*
 * Adds transform-feedback capture to the GLSL that SPIRV-Cross emits for the stage that streams
 * out. The work is split around that emission: Prepare gives the outputs known names in the
 * compiler, resolves the declaration and stores the GLSL lines to add, and Insert then splices
 * those lines into the finished text. Both must run on the same object in that order, because the
 * stored copies refer to the outputs by the names set before emission. Prepare also fills in the
 * program that describes the captured layout.
 */
#include "platform/d3dx10/effect/compiler/stream_output_capture.h"

#include <spirv_cross/spirv_glsl.hpp>

namespace platform::effect {
namespace {

// Indexed by the numeric value of ShaderStage, so the order here must follow that enum.
const char* const kStageNames[] = {"vertex", "geometry", "pixel"};

std::string CaptureType(std::uint32_t components, d3d10::SignatureComponent type) {
    const char* prefix = type == d3d10::SignatureComponent::Int    ? "i"
                         : type == d3d10::SignatureComponent::Uint ? "u"
                                                                   : "";
    if (components == 1)
        return type == d3d10::SignatureComponent::Int    ? "int"
               : type == d3d10::SignatureComponent::Uint ? "uint"
                                                         : "float";
    return std::string(prefix) + "vec" + std::to_string(components);
}

// The range must lie within four components: start 1 and count 2 give ".yz".
std::string Swizzle(std::uint32_t start, std::uint32_t count) {
    static const char kLetters[] = "xyzw";
    return std::string(".") + std::string(kLetters + start, count);
}

// Inserts `text` before every occurrence of `marker` in [begin, end), with the marker's indentation.
void InsertBefore(std::string& glsl, const std::string& marker, std::size_t begin, std::size_t& end,
                  const std::string& text) {
    // The search resumes behind the inserted block and its marker, or the same marker would be
    // found again forever. The end moves along with each insertion, so it still bounds the same
    // code and stays usable by the caller.
    for (std::size_t at = glsl.find(marker, begin); at != std::string::npos && at < end; at = glsl.find(marker, at)) {
        std::size_t lineStart = glsl.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        const std::string indent = glsl.substr(lineStart, at - lineStart);
        std::string block;
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t nl = text.find('\n', from);
            // The first line takes over the indentation already in front of the marker; the
            // indentation added after each newline serves the next line and finally the marker
            // itself. The text must end in a newline for this loop to finish.
            block += text.substr(from, nl - from) + "\n" + indent;
            from = nl + 1;
        }
        glsl.insert(at, block);
        at += block.size() + marker.size();
        end += block.size();
    }
}

}  // namespace

bool StreamOutputCapture::Prepare(spirv_cross::CompilerGLSL& c, const StageInterface& interface,
                                  const StreamOutputRequest& request, const std::string& label,
                                  Diagnostics& diagnostics) {
    geometry_ = request.stage == ShaderStage::Geometry;
    const std::string stageName = kStageNames[static_cast<int>(request.stage)];
    // The outputs a declaration may name: the user outputs and the position.
    std::vector<InterfaceVariable> outputs;
    // Runs parallel to the outputs: the same index gives the GLSL name to copy from.
    std::vector<std::string> sources;
    for (const auto& v : interface.outputs) {
        if (v.builtin) continue;
        outputs.push_back(v);
        sources.push_back("fx_streamed_" + std::to_string(outputs.size() - 1));
        c.set_name(v.id, sources.back());
    }
    for (const auto& b : c.get_shader_resources().builtin_outputs) {
        bool position = b.builtin == spv::BuiltInPosition;
        // Position can be a variable of its own or a member of a built-in block, so the block's
        // members are searched too.
        if (!position) {
            const auto& type = c.get_type(b.resource.base_type_id);
            for (std::uint32_t m = 0; m < type.member_types.size(); ++m)
                position = position || (c.has_member_decoration(b.resource.base_type_id, m, spv::DecorationBuiltIn) &&
                                        c.get_member_decoration(b.resource.base_type_id, m, spv::DecorationBuiltIn) ==
                                            spv::BuiltInPosition);
        }
        if (!position) continue;
        InterfaceVariable v;
        v.semanticName = "SV_POSITION";
        v.components = 4;
        outputs.push_back(v);
        sources.push_back("gl_Position");
        break;
    }
    // Works on a copy because resolving fills in component counts, which the strides and offsets
    // below depend on.
    std::vector<StreamOutputEntry> entries = request.entries;
    std::string error;
    if (!ResolveStreamOutput(entries, outputs, stageName, error)) {
        diagnostics.Error(request.where, label + ": stream-output declaration: " + error);
        return false;
    }
    program_ = {};
    program_.strides = StreamOutputStrides(entries);
    program_.rasterize = request.rasterize;
    program_.geometryShader = geometry_;
    if (geometry_) {
        const auto& modes = c.get_execution_mode_bitset();
        program_.primitive = modes.get(spv::ExecutionModeOutputTriangleStrip) ? d3d10::StreamPrimitive::Triangles
                             : modes.get(spv::ExecutionModeOutputLineStrip)   ? d3d10::StreamPrimitive::Lines
                                                                              : d3d10::StreamPrimitive::Points;
    }
    // Next free byte in each slot. With POSITION.xyz; $SKIP.xy; SIZE.x in slot 0, the position
    // lands at offset 0, the gap moves the offset from 12 to 20 without a copy, and the size lands
    // at 20, for a stride of 24.
    std::array<std::uint32_t, kStreamOutputSlots> offsets{};
    for (std::uint32_t slot = 0; slot < kStreamOutputSlots; ++slot)
        if (program_.strides[slot])
            bufferDeclarations_.push_back("layout(xfb_buffer = " + std::to_string(slot) +
                                          ", xfb_stride = " + std::to_string(program_.strides[slot]) + ") out;");
    for (const auto& e : entries) {
        const std::uint32_t offset = offsets[e.slot];
        offsets[e.slot] += 4 * e.componentCount;
        if (e.semanticName.empty()) continue;  // a gap
        std::size_t output = 0;
        // Needs no bound: ResolveStreamOutput has already failed for a semantic missing from the
        // outputs.
        while (outputs[output].semanticName != e.semanticName || outputs[output].semanticIndex != e.semanticIndex)
            ++output;
        const InterfaceVariable& v = outputs[output];
        const std::string name = "fx_capture_" + std::to_string(copies_.size());
        // Integers cannot be interpolated, hence the flat qualifier on their captures.
        const bool integer = v.componentType != d3d10::SignatureComponent::Float;
        Copy copy;
        copy.declaration = "layout(xfb_buffer = " + std::to_string(e.slot) +
                           ", xfb_offset = " + std::to_string(offset) + ") " + (integer ? "flat " : "") + "out " +
                           CaptureType(e.componentCount, v.componentType) + " " + name + ";";
        // A scalar output is swizzled like a vector of one.
        copy.statement = name + " = " + sources[output] + Swizzle(e.startComponent, e.componentCount) + ";";
        copies_.push_back(std::move(copy));
    }
    return true;
}

bool StreamOutputCapture::Insert(std::string& glsl) const {
    std::string declarations, statements;
    for (const auto& d : bufferDeclarations_) declarations += d + "\n";
    for (const auto& c : copies_) {
        declarations += c.declaration + "\n";
        statements += c.statement + "\n";
    }
    // After the #version and #extension lines.
    std::size_t at = 0;
    while (at < glsl.size() && glsl[at] == '#') {
        std::size_t nl = glsl.find('\n', at);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    glsl.insert(at, declarations);
    // Taken after the declarations went in, so that it covers the lengthened text.
    std::size_t end = glsl.size();
    if (geometry_) {
        // A geometry shader that appends nothing streams nothing out, as on the platform.
        InsertBefore(glsl, "EmitVertex();", at, end, statements);
        return true;
    }
    // A vertex shader streams out what its outputs hold when main returns.
    std::size_t main = glsl.find("\nvoid main()\n{\n", at);
    if (main == std::string::npos) return false;
    // Relies on the emitted layout: nested blocks are indented, so the first brace alone at the
    // start of a line closes main.
    std::size_t close = glsl.find("\n}\n", main + 1);
    if (close == std::string::npos) return false;
    // Early returns need the copies as well. The call also shifts close, which keeps the insertion
    // before the final brace correct.
    InsertBefore(glsl, "return;", main, close, statements);
    std::string last;
    std::size_t from = 0;
    while (from < statements.size()) {
        std::size_t nl = statements.find('\n', from);
        last += "    " + statements.substr(from, nl - from) + "\n";
        from = nl + 1;
    }
    glsl.insert(close + 1, last);
    return true;
}

}  // namespace platform::effect
