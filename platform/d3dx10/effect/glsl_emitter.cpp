/*
 * Turns the SPIR-V modules of one pass into GLSL text with SPIRV-Cross and records what the pass
 * needs at draw time: its input signature, constant buffers, texture units and stream output. Each
 * stage present is first reflected, then vertex inputs are numbered and neighbouring stages are
 * joined by semantic, and last each stage gets its resource bindings and is compiled. The
 * decorations must be set before compilation, since that is when they are written into the text.
 * Texture units are shared by all stages of the pass, and problems are reported as diagnostics at
 * the place of the pass.
 */
#include "platform/d3dx10/effect/glsl_emitter.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <map>
#include <memory>

#include "platform/d3d10/input_signature.h"
#include "platform/d3dx10/effect/front_end.h"
#include "platform/d3dx10/effect/reflection.h"

namespace platform::effect {
namespace {

// Indexed by stage, in the order of the module array; index 0 must stay the vertex stage, which
// Run treats specially.
const char* const kStageNames[] = {"vertex", "geometry", "pixel"};

// The key by which stages are matched. The index is written even when it is 0, so COLOR with index
// 0 becomes "COLOR0".
std::string SemanticText(const InterfaceVariable& v) { return v.semanticName + std::to_string(v.semanticIndex); }

// Where a producer wrote a semantic. The pointer borrows from the producer's StageInterface, which
// must outlive it unchanged.
struct Output {
    std::uint32_t location;
    const InterfaceVariable* variable;
};

// Holds references to the effect and the diagnostics, and a stream-output pointer that may be
// null; all of them must outlive the emitter.
class PassEmitter {
public:
    PassEmitter(const EffectDescription& effect, const std::string& label, const Location& where,
                Diagnostics& diagnostics, const StreamOutputRequest* streamOutput)
        : effect_(effect), label_(label), where_(where), diagnostics_(diagnostics), streamOutput_(streamOutput) {}

    // On false the program may be partly filled, because inputs, buffers and textures are recorded
    // as the work goes on.
    bool Run(const StageModules& modules, PassProgram& out) {
        std::array<std::unique_ptr<spirv_cross::CompilerGLSL>, kStageCount> compilers;
        std::array<StageInterface, kStageCount> interfaces;
        for (std::size_t s = 0; s < kStageCount; ++s) {
            if (!modules[s]) continue;
            compilers[s] = std::make_unique<spirv_cross::CompilerGLSL>(*modules[s]);
            interfaces[s] = ReflectInterface(*compilers[s]);
        }
        bool ok = true;
        if (compilers[0]) PlaceVertexInputs(*compilers[0], interfaces[0], out);
        // Remembers the last stage present, so that with no geometry shader the vertex stage (0)
        // connects straight to the pixel stage (2).
        int producer = -1;
        for (int s = 0; s < static_cast<int>(kStageCount); ++s) {
            if (!compilers[static_cast<std::size_t>(s)]) continue;
            if (producer >= 0) {
                // Connect stands to the left of && so that it runs even after an earlier pair has
                // failed, and one build reports the mismatches of every pair.
                ok = Connect(producer, s, *compilers[static_cast<std::size_t>(producer)],
                             interfaces[static_cast<std::size_t>(producer)], *compilers[static_cast<std::size_t>(s)],
                             interfaces[static_cast<std::size_t>(s)]) &&
                     ok;
            }
            producer = s;
        }
        if (!ok) return false;
        // Maps a texture and sampler pair to its unit. It lives outside the stage loop so that a
        // pair read by two stages takes one unit.
        std::map<std::pair<std::size_t, int>, std::uint32_t> units;
        for (std::size_t s = 0; s < kStageCount; ++s) {
            if (!compilers[s]) continue;
            try {
                if (!BindResources(*compilers[s], units, out)) return false;
                spirv_cross::CompilerGLSL::Options options;
                options.version = 450;
                options.es = false;
                options.enable_420pack_extension = true;
                // The platform's instance id counts from 0 whatever the first instance of the draw.
                options.vertex.support_nonzero_base_instance = false;
                compilers[s]->set_common_options(options);
                const bool streams = streamOutput_ && s == static_cast<std::size_t>(streamOutput_->stage);
                StreamOutputCapture capture;
                // Prepare needs the compiler before it produces text, while Insert below works on
                // the finished text; the two cannot change places.
                if (streams && !capture.Prepare(*compilers[s], interfaces[s], *streamOutput_, label_, diagnostics_))
                    return false;
                out.glsl[s] = compilers[s]->compile();
                if (streams) {
                    capture.Insert(out.glsl[s]);
                    out.streamOutput = capture.Program();
                }
            } catch (const spirv_cross::CompilerError& e) {
                // SPIRV-Cross throws on a construct it cannot express in GLSL; here that becomes
                // an ordinary build error naming the stage.
                diagnostics_.Error(where_,
                                   label_ + ": the " + kStageNames[s] + " shader cannot be translated: " + e.what());
                return false;
            }
        }
        return true;
    }

private:
    // Numbers the inputs in reflection order and records the same numbers in the signature,
    // through which vertex data finds its shader input by semantic. Built-ins take no number:
    // POSITION, SV_VertexID, TEXCOORD0 gives locations 0 and 1.
    void PlaceVertexInputs(spirv_cross::CompilerGLSL& c, const StageInterface& in, PassProgram& out) {
        std::vector<d3d10::SignatureElement> signature;
        std::uint32_t location = 0;
        for (const auto& v : in.inputs) {
            if (v.builtin) continue;
            c.set_decoration(v.id, spv::DecorationLocation, location);
            d3d10::SignatureElement e;
            e.semanticName = v.semanticName;
            e.semanticIndex = v.semanticIndex;
            e.location = location;
            e.components = v.components;
            e.type = v.componentType;
            signature.push_back(std::move(e));
            ++location;
        }
        out.inputSignature = d3d10::EncodeInputSignature(signature);
    }

    // Joins two stages by semantic, not by order of declaration. If the producer writes TEXCOORD0
    // and COLOR0 at locations 0 and 1, a consumer that reads just COLOR0 gets location 1. Outputs
    // nobody reads keep their number and cause no error.
    bool Connect(int from, int to, spirv_cross::CompilerGLSL& producer, const StageInterface& outputs,
                 spirv_cross::CompilerGLSL& consumer, const StageInterface& inputs) {
        std::map<std::string, Output> written;
        std::uint32_t location = 0;
        for (const auto& v : outputs.outputs) {
            if (v.builtin) continue;
            producer.set_decoration(v.id, spv::DecorationLocation, location);
            written[SemanticText(v)] = Output{location, &v};
            ++location;
        }
        bool ok = true;
        for (const auto& v : inputs.inputs) {
            if (v.builtin) continue;
            auto it = written.find(SemanticText(v));
            if (it == written.end()) {
                diagnostics_.Error(where_, label_ + ": the " + kStageNames[to] + " shader reads " + SemanticText(v) +
                                               ", which the " + kStageNames[from] + " shader does not write");
                ok = false;
                continue;
            }
            const InterfaceVariable& w = *it->second.variable;
            // The match is exact: a float4 written and a float3 read under one semantic is an
            // error. The loop goes on, so the remaining inputs are still checked.
            if (w.components != v.components || w.componentType != v.componentType) {
                diagnostics_.Error(where_, label_ + ": " + SemanticText(v) + " has " + std::to_string(w.components) +
                                               " components in the " + kStageNames[from] + " shader and " +
                                               std::to_string(v.components) + " in the " + kStageNames[to] +
                                               " shader, or another component type");
                ok = false;
                continue;
            }
            consumer.set_decoration(v.id, spv::DecorationLocation, it->second.location);
        }
        return ok;
    }

    // The kind takes part in the search, so a name of another kind is not accepted. Gives an index
    // into the effect's variables, or -1.
    int VariableIndex(const std::string& name, VariableKind kind) const {
        for (std::size_t i = 0; i < effect_.variables.size(); ++i) {
            if (effect_.variables[i].name == name && effect_.variables[i].kind == kind) return static_cast<int>(i);
        }
        return -1;
    }

    bool BindResources(spirv_cross::CompilerGLSL& c, std::map<std::pair<std::size_t, int>, std::uint32_t>& units,
                       PassProgram& out) {
        auto resources = c.get_shader_resources();
        for (const auto& ubo : resources.uniform_buffers) {
            // A buffer without an instance name is looked up by the name of its block type.
            // "$Global", the block of loose globals, goes by the effect's own name for it.
            std::string name = c.get_name(ubo.id);
            if (name.empty()) name = c.get_name(ubo.base_type_id);
            if (name == "$Global") name = kGlobalsBufferName;
            // The binding point is the buffer's index in the effect, not in the stage, so every
            // stage that reads a buffer finds it at the same point.
            std::uint32_t index = 0;
            while (index < effect_.constantBuffers.size() && effect_.constantBuffers[index].name != name) ++index;
            if (index == effect_.constantBuffers.size()) {
                diagnostics_.Error(where_, label_ + ": the shaders read an unknown constant buffer '" + name + "'");
                return false;
            }
            c.set_decoration(ubo.id, spv::DecorationBinding, index);
            // OpenGL has no descriptor sets, so just the binding may remain.
            c.unset_decoration(ubo.id, spv::DecorationDescriptorSet);
            // Several stages can read one buffer; the pass lists it once.
            bool known = false;
            for (auto b : out.constantBuffers) known = known || b == index;
            if (!known) out.constantBuffers.push_back(index);
        }
        // HLSL keeps textures and samplers apart while OpenGL GLSL joins them. The dummy stands in
        // for the sampler of a texture that is fetched without one, and must exist before the
        // pairs are built.
        std::uint32_t dummy = c.build_dummy_sampler_for_combined_images();
        c.build_combined_image_samplers();
        for (const auto& combined : c.get_combined_image_samplers()) {
            std::string textureName = c.get_name(combined.image_id);
            int texture = VariableIndex(textureName, VariableKind::Texture);
            // Stays -1 for a fetch without a sampler.
            int sampler = -1;
            if (combined.sampler_id != dummy) {
                std::string samplerName = c.get_name(combined.sampler_id);
                sampler = VariableIndex(samplerName, VariableKind::Sampler);
                if (sampler < 0) {
                    diagnostics_.Error(where_, label_ + ": '" + samplerName + "' is not a sampler of this effect");
                    return false;
                }
            }
            if (texture < 0) {
                diagnostics_.Error(where_, label_ + ": '" + textureName + "' is not a texture of this effect");
                return false;
            }
            // Pair (5, 7) takes unit 0, (5, -1) takes unit 1, and (5, 7) met again in a later
            // stage reuses unit 0 without a second entry in the texture list.
            auto key = std::make_pair(static_cast<std::size_t>(texture), sampler);
            auto it = units.find(key);
            if (it == units.end()) {
                std::uint32_t unit = static_cast<std::uint32_t>(units.size());
                it = units.emplace(key, unit).first;
                out.textures.push_back(TextureBinding{unit, static_cast<std::size_t>(texture), sampler});
            }
            c.set_decoration(combined.combined_id, spv::DecorationBinding, it->second);
            // GL merges uniforms of equal name across the stages of a program. Naming by unit
            // makes the same pair share a name and keeps different pairs apart.
            c.set_name(combined.combined_id, "fx_texture" + std::to_string(it->second));
        }
        return true;
    }

    const EffectDescription& effect_;
    std::string label_;
    Location where_;
    Diagnostics& diagnostics_;
    const StreamOutputRequest* streamOutput_;
};

}  // namespace

// Each pass gets a fresh emitter and a fresh unit map, so units count from 0 in every pass.
bool EmitPass(const StageModules& modules, const EffectDescription& effect, const std::string& passLabel,
              const Location& where, Diagnostics& diagnostics, PassProgram& out,
              const StreamOutputRequest* streamOutput) {
    return PassEmitter(effect, passLabel, where, diagnostics, streamOutput).Run(modules, out);
}

}  // namespace platform::effect
