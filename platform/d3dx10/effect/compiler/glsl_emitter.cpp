/*
 * Turns the shader modules of one pass into linked GLSL 4.50 texts and fills a PassProgram with
 * the vertex input signature, constant buffer indices, texture units and stream-output program
 * that go with them. Each present stage is loaded into its own SPIRV-Cross compiler. Locations are
 * then matched between neighbouring stages, and only when all links hold are resources bound and
 * the text produced. Decorations and names must be set before a stage is compiled, whereas the
 * stream-output copies and the pixel shader's input copies are edited into the finished text.
 * Errors go to the shared Diagnostics, and a false result stops the pass.
 */
#include "platform/d3dx10/effect/compiler/glsl_emitter.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/d3d10/common/input_signature.h"
#include "platform/d3dx10/effect/compiler/front_end.h"
#include "platform/d3dx10/effect/compiler/reflection.h"

namespace platform::effect {
namespace {

// Indexed by stage number, so the order has to agree with ShaderStage and with the module array,
// where index 0 is the vertex shader.
const char* const kStageNames[] = {"vertex", "geometry", "pixel"};

// Varying registers one stage hands to the next (the GL minimum of 128 components).
constexpr std::uint32_t kMaxVaryingLocations = 32;

std::string SemanticText(const InterfaceVariable& v) { return v.semanticName + std::to_string(v.semanticIndex); }

// Holds what the steps of one pass share. adapted_ is filled while stages are connected, read when
// the pixel shader's text is rewritten, and never cleared. It also points into arrays local to
// Run, so an emitter serves a single Run.
class PassEmitter {
public:
    PassEmitter(const EffectDescription& effect, const std::string& label, const Location& where,
                Diagnostics& diagnostics, const StreamOutputRequest* streamOutput)
        : effect_(effect), label_(label), where_(where), diagnostics_(diagnostics), streamOutput_(streamOutput) {}

    // `out` is filled as the steps proceed, so after a false return it can hold partial results.
    // The constant buffer and texture lists are appended to, not reset, while units count from 0
    // again on each call; the caller should therefore pass a PassProgram whose lists are empty.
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
        // Tracks the nearest earlier stage that is present, so without a geometry shader the
        // vertex outputs are matched directly against the pixel inputs.
        int producer = -1;
        for (int s = 0; s < static_cast<int>(kStageCount); ++s) {
            if (!compilers[static_cast<std::size_t>(s)]) continue;
            if (producer >= 0) {
                // Connect stands to the left of && so that it runs even when an earlier link
                // failed, and the errors of both links get reported.
                ok = Connect(producer, s, *compilers[static_cast<std::size_t>(producer)],
                             interfaces[static_cast<std::size_t>(producer)], *compilers[static_cast<std::size_t>(s)],
                             interfaces[static_cast<std::size_t>(s)]) &&
                     ok;
            }
            producer = s;
        }
        // No stage may be compiled before all links are made: a stage's output locations are set
        // when it is the producer, its input locations when it is the consumer, and compile()
        // writes both into the text.
        if (!ok) return false;
        // Shared by all stages of the pass. A texture and sampler pair first met in the vertex
        // shader keeps its unit when the pixel shader uses the same pair.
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
                // Prepare works on the compiler before compile(), Insert on the text that comes
                // out of it, so the same capture object has to span both.
                if (streams && !capture.Prepare(*compilers[s], interfaces[s], *streamOutput_, label_, diagnostics_))
                    return false;
                out.glsl[s] = compilers[s]->compile();
                if (streams) {
                    if (!capture.Insert(out.glsl[s])) {
                        diagnostics_.Error(streamOutput_->where,
                                           label_ + ": the " + kStageNames[s] +
                                               " shader's GLSL has no place for the stream-output copies");
                        return false;
                    }
                    out.streamOutput = capture.Program();
                }
                // Only the pixel shader can have adapted inputs, since Adapt refuses them for
                // other consumers. The rewrite searches the emitted text for names given before
                // compilation, so it has to come after compile().
                if (s == static_cast<std::size_t>(ShaderStage::Pixel) && !RewriteAdaptedInputs(out.glsl[s]))
                    return false;
            } catch (const spirv_cross::CompilerError& e) {
                diagnostics_.Error(where_,
                                   label_ + ": the " + kStageNames[s] + " shader cannot be translated: " + e.what());
                return false;
            }
        }
        return true;
    }

private:
    void PlaceVertexInputs(spirv_cross::CompilerGLSL& c, const StageInterface& in, PassProgram& out) {
        std::vector<d3d10::SignatureElement> signature;
        std::uint32_t location = 0;
        // Locations follow the reflected order and skip builtins. With a one-slot POSITION0
        // followed by a four-slot TEXCOORD0 matrix, POSITION0 gets location 0 and the matrix rows
        // become TEXCOORD0 to TEXCOORD3 at locations 1 to 4. The signature must list the same
        // locations as the decorations, because both come from this one counter.
        for (const auto& v : in.inputs) {
            if (v.builtin) continue;
            c.set_decoration(v.id, spv::DecorationLocation, location);
            // A matrix or array input takes one location, and one semantic index, per row or element.
            for (std::uint32_t k = 0; k < v.slots; ++k) {
                d3d10::SignatureElement e;
                e.semanticName = v.semanticName;
                e.semanticIndex = v.semanticIndex + k;
                e.location = location++;
                e.components = v.components;
                e.type = v.componentType;
                signature.push_back(std::move(e));
            }
        }
        out.inputSignature = d3d10::EncodeInputSignature(signature);
    }

    // What one location of the producer carries.
    struct Slot {
        std::uint32_t location;
        // Points into the interfaces array owned by Run, which outlives all uses of the slot.
        const InterfaceVariable* variable;
        std::uint32_t index;  // the slot within the variable
    };

    // A pixel-shader input whose shape differs from what feeds it (an array read from single
    // variables, fewer components than were written, a row of a matrix): GL links variables of one
    // type only, so the program declares the producer's variables and copies from them.
    struct Adapted {
        const InterfaceVariable* input;
        std::vector<Slot> sources;  // per slot of the input
    };

    // The producer's outputs take consecutive locations in semantic order, so that semantics with
    // consecutive indices sit at consecutive locations whichever variables wrote them; each input of
    // the consumer then takes the location of its first semantic.
    bool Connect(int from, int to, spirv_cross::CompilerGLSL& producer, const StageInterface& outputs,
                 spirv_cross::CompilerGLSL& consumer, const StageInterface& inputs) {
        // Example: outputs TEXCOORD1, COLOR0 and TEXCOORD0 of one slot each sort to COLOR0 at
        // location 0, TEXCOORD0 at 1 and TEXCOORD1 at 2. A two-element pixel input array starting
        // at TEXCOORD0 then gets location 1, with its two sources at locations 1 and 2.
        std::vector<const InterfaceVariable*> ordered;
        for (const auto& v : outputs.outputs) {
            if (!v.builtin) ordered.push_back(&v);
        }
        std::stable_sort(ordered.begin(), ordered.end(), [](const InterfaceVariable* a, const InterfaceVariable* b) {
            return a->semanticName != b->semanticName ? a->semanticName < b->semanticName
                                                      : a->semanticIndex < b->semanticIndex;
        });
        std::map<std::pair<std::string, std::uint32_t>, Slot> written;
        std::uint32_t location = 0;
        bool ok = true;
        for (const InterfaceVariable* v : ordered) {
            producer.set_decoration(v->id, spv::DecorationLocation, location);
            for (std::uint32_t k = 0; k < v->slots; ++k) {
                auto key = std::make_pair(v->semanticName, v->semanticIndex + k);
                // Keys are single semantics, not variables, so an overlap is caught too: a
                // two-slot output at TEXCOORD0 collides with a separate TEXCOORD1. The first
                // writer keeps the entry, and the loop goes on to report further duplicates.
                if (!written.emplace(key, Slot{location + k, v, k}).second) {
                    diagnostics_.Error(where_, label_ + ": the " + kStageNames[from] + " shader writes " + key.first +
                                                   std::to_string(key.second) + " twice");
                    ok = false;
                }
            }
            location += v->slots;
        }
        // After the loop `location` is the number of registers used, so a total of 32 still
        // passes, with 31 as the highest location.
        if (location > kMaxVaryingLocations) {
            diagnostics_.Error(where_, label_ + ": the " + kStageNames[from] + " shader writes " +
                                           std::to_string(location) + " varying registers; at most " +
                                           std::to_string(kMaxVaryingLocations) + " reach the next stage");
            return false;
        }
        std::vector<Adapted> reads;
        for (const auto& v : inputs.inputs) {
            if (v.builtin) continue;
            std::uint32_t first = 0;
            Adapted read{&v, {}};
            for (std::uint32_t k = 0; k < v.slots; ++k) {
                std::string semantic = v.semanticName + std::to_string(v.semanticIndex + k);
                auto it = written.find(std::make_pair(v.semanticName, v.semanticIndex + k));
                if (it == written.end()) {
                    diagnostics_.Error(where_, label_ + ": the " + kStageNames[to] + " shader reads " + semantic +
                                                   ", which the " + kStageNames[from] + " shader does not write");
                    ok = false;
                    break;
                }
                // The check is made per slot, because the slots of one input may come from
                // different output variables with different component counts.
                const InterfaceVariable& w = *it->second.variable;
                // Reading fewer components than were written is allowed; the rest are dropped.
                if (w.components < v.components || w.componentType != v.componentType) {
                    diagnostics_.Error(where_, label_ + ": " + semantic + " has " + std::to_string(w.components) +
                                                   " components in the " + kStageNames[from] + " shader and " +
                                                   std::to_string(v.components) + " in the " + kStageNames[to] +
                                                   " shader, or another component type");
                    ok = false;
                    break;
                }
                if (k == 0) first = it->second.location;
                read.sources.push_back(it->second);
            }
            consumer.set_decoration(v.id, spv::DecorationLocation, first);
            // An input that broke out of the slot loop has too few sources and is left out. `ok`
            // is already false then, so the location set just above for it never reaches compiled
            // text.
            if (read.sources.size() == v.slots) reads.push_back(std::move(read));
        }
        if (!ok) return false;
        return Adapt(from, to, consumer, reads);
    }

    // Compares everything that decides the GLSL type, but neither semantics nor locations, which
    // the caller has matched already.
    static bool SameShape(const InterfaceVariable& a, const InterfaceVariable& b) {
        return a.slots == b.slots && a.columns == b.columns && a.array == b.array && a.components == b.components &&
               a.componentType == b.componentType;
    }

    // Picks the inputs that cannot take their producer's variables as they are. An input that reads
    // exactly one variable of its own shape stays, unless another input reads part of that variable.
    bool Adapt(int from, int to, spirv_cross::CompilerGLSL& consumer, std::vector<Adapted>& reads) {
        std::vector<bool> adapt(reads.size(), false);
        std::map<const InterfaceVariable*, int> readers;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const auto& r = reads[i];
            // `only` survives the loop when the sources are slots 0, 1, 2 and so on of one
            // variable. It becomes null when a second variable appears or the input starts partway
            // in, such as a float4 read from row 2 of a matrix.
            const InterfaceVariable* only = r.sources[0].variable;
            for (std::size_t k = 0; k < r.sources.size(); ++k) {
                if (r.sources[k].variable != only || r.sources[k].index != k) only = nullptr;
                if (only == nullptr) break;
            }
            adapt[i] = !only || !SameShape(*only, *r.input);
            std::map<const InterfaceVariable*, bool> seen;
            for (const auto& source : r.sources) {
                // Counts each input once per producer variable, however many of its slots it
                // reads; `seen` prevents a four-row matrix read by one input from counting as four
                // readers.
                if (!seen[source.variable]) ++readers[source.variable];
                seen[source.variable] = true;
            }
        }
        for (std::size_t i = 0; i < reads.size(); ++i) {
            // Needs the complete reader counts, hence the second pass. If one input takes a whole
            // matrix and another takes only its row 2, the second is adapted and the matrix gets
            // declared again under a new name. Leaving the first as it is would put two
            // declarations on the same locations, so both are adapted. Looking at sources[0] is
            // enough, as an input not yet marked reads a single variable.
            if (!adapt[i] && readers[reads[i].sources[0].variable] > 1) adapt[i] = true;
        }
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (!adapt[i]) continue;
            // The copying is done only in the pixel shader's text. For a geometry shader even a
            // float3 read of a written float4, which Connect accepts, ends here as an error.
            if (to != static_cast<int>(ShaderStage::Pixel)) {
                diagnostics_.Error(where_, label_ + ": the " + kStageNames[to] + " shader reads " +
                                               SemanticText(*reads[i].input) + " in another shape than the " +
                                               kStageNames[from] + " shader writes it");
                return false;
            }
            // The name has to be set before compile() and must be spelled as in
            // RewriteAdaptedInputs, which finds the declaration by it. The id keeps it unique
            // within the shader.
            consumer.set_name(reads[i].input->id, "fx_in" + std::to_string(reads[i].input->id));
            adapted_.push_back(std::move(reads[i]));
        }
        return true;
    }

    // Gives the type without any array size, which the caller appends. GLSL names matrices by
    // columns, then rows, and `components` is the length of a column: 3 columns of 4 components
    // give mat3x4, 4 of 4 give mat4.
    static std::string GlslType(const InterfaceVariable& v) {
        const char* prefix = v.componentType == d3d10::SignatureComponent::Int    ? "i"
                             : v.componentType == d3d10::SignatureComponent::Uint ? "u"
                                                                                  : "";
        if (v.columns > 1) {
            std::string m = "mat" + std::to_string(v.columns);
            if (v.components != v.columns) m += "x" + std::to_string(v.components);
            return m;
        }
        if (v.components == 1)
            return v.componentType == d3d10::SignatureComponent::Int    ? "int"
                   : v.componentType == d3d10::SignatureComponent::Uint ? "uint"
                                                                        : "float";
        return std::string(prefix) + "vec" + std::to_string(v.components);
    }

    // Slot `k` of a variable named `name`: an element, a matrix column, or the variable itself.
    static std::string SlotExpression(const std::string& name, const InterfaceVariable& v, std::uint32_t k) {
        // For an array of matrices the slots run through the columns of one element before the
        // next element: with 4 columns, slot 5 is name[1][1].
        if (v.array && v.columns > 1) {
            return name + "[" + std::to_string(k / v.columns) + "][" + std::to_string(k % v.columns) + "]";
        }
        if (v.array || v.columns > 1) return name + "[" + std::to_string(k) + "]";
        return name;
    }

    // Rewrites the pixel shader's GLSL: each adapted input becomes a plain global, the producer's
    // variables it reads are declared at their locations, and main copies one into the other first.
    bool RewriteAdaptedInputs(std::string& glsl) {
        if (adapted_.empty()) return true;
        std::string declarations, copies;
        std::map<const InterfaceVariable*, std::string> mirrors;
        for (const auto& a : adapted_) {
            const std::string name = "fx_in" + std::to_string(a.input->id);
            // The declaration: the first "in" line that names it whole.
            std::size_t at = glsl.find(" " + name);
            // The character after the name must end it, otherwise a search for fx_in1 would stop
            // at fx_in12. Declarations precede uses in GLSL, so the first whole match is taken as
            // the declaration.
            while (at != std::string::npos && glsl[at + 1 + name.size()] != ';' && glsl[at + 1 + name.size()] != '[')
                at = glsl.find(" " + name, at + 1);
            std::size_t lineStart = at == std::string::npos ? at : glsl.rfind('\n', at);
            std::size_t lineEnd = at == std::string::npos ? at : glsl.find('\n', at);
            // An " in " found beyond the name belongs to some later text, so `in > at` counts as
            // no declaration found.
            std::size_t in = at == std::string::npos ? at : glsl.find(" in ", lineStart);
            if (at == std::string::npos || lineStart == std::string::npos || lineEnd == std::string::npos ||
                in == std::string::npos || in > at) {
                diagnostics_.Error(where_, label_ + ": the pixel shader's input " + SemanticText(*a.input) +
                                               " cannot be declared for GL");
                return false;
            }
            // For "layout(location = 3) flat in vec4 fx_in12;" this takes "layout(location = 3)
            // flat" and then keeps what follows the parenthesis, " flat". The replace below leaves
            // "vec4 fx_in12;", a global that the rest of the shader goes on reading unchanged.
            std::string qualifiers = glsl.substr(lineStart + 1, in - lineStart - 1);
            qualifiers = qualifiers.substr(qualifiers.find(')') == std::string::npos ? 0 : qualifiers.find(')') + 1);
            glsl.replace(lineStart + 1, in + 4 - lineStart - 1, "");  // a global of the same type and name
            for (std::uint32_t k = 0; k < a.sources.size(); ++k) {
                const Slot& source = a.sources[k];
                const InterfaceVariable& w = *source.variable;
                // One mirror per producer variable, shared by all inputs that read it; its
                // declaration is written on first use, with the interpolation qualifiers of the
                // input that came first. Subtracting the slot index gives the variable's first
                // location: slot 2 at location 5 belongs to fx_from3.
                auto& mirror = mirrors[&w];
                if (mirror.empty()) {
                    mirror = "fx_from" + std::to_string(source.location - source.index);
                    std::string interpolation = qualifiers;
                    // GLSL requires integer inputs of a fragment shader to be flat, so the
                    // qualifier is added where the input's own declaration lacked it.
                    bool integral = w.componentType != d3d10::SignatureComponent::Float;
                    if (integral && interpolation.find("flat") == std::string::npos) interpolation += " flat";
                    declarations += "layout(location = " + std::to_string(source.location - source.index) + ")" +
                                    interpolation + " in " + GlslType(w) + " " + mirror;
                    // Slots count matrix columns as well, so 8 slots of 4-column matrices make an
                    // array of 2.
                    if (w.array) declarations += "[" + std::to_string(w.slots / w.columns) + "]";
                    declarations += ";\n";
                }
                static const char* const kSwizzles[] = {"", ".x", ".xy", ".xyz", ""};
                std::string value = SlotExpression(mirror, w, source.index);
                // Connect has ensured that the input has no more components than the output. A
                // float2 input fed by a float4 gives "fx_in12 = fx_from1.xy;", while equal counts
                // need no swizzle.
                if (a.input->components < w.components) value += kSwizzles[a.input->components];
                copies += "    " + SlotExpression(name, *a.input, k) + " = " + value + ";\n";
            }
        }
        // Searched only now, because removing qualifiers above shifts the positions in the text.
        // The match relies on the exact line layout of main's opening.
        std::size_t main = glsl.find("\nvoid main()\n{\n");
        if (main == std::string::npos) {
            diagnostics_.Error(where_, label_ + ": the pixel shader has no main to adapt its inputs in");
            return false;
        }
        // The later position is edited first: inserting the declarations ahead of main would move
        // the place where the copies belong. The copies open main's body, so the globals are
        // filled before any other statement there reads them.
        glsl.insert(main + std::strlen("\nvoid main()\n{\n"), copies);
        glsl.insert(main + 1, declarations + "\n");
        return true;
    }

    // Both name and kind have to match, so a texture is not accepted where a sampler is wanted.
    // The result is an index into the effect's variables, or -1.
    int VariableIndex(const std::string& name, VariableKind kind) const {
        for (std::size_t i = 0; i < effect_.variables.size(); ++i) {
            if (effect_.variables[i].name == name && effect_.variables[i].kind == kind) return static_cast<int>(i);
        }
        return -1;
    }

    // Must run before the stage is compiled, as it sets bindings and names. `units` and `out`
    // carry over from stage to stage.
    bool BindResources(spirv_cross::CompilerGLSL& c, std::map<std::pair<std::size_t, int>, std::uint32_t>& units,
                       PassProgram& out) {
        auto resources = c.get_shader_resources();
        for (const auto& ubo : resources.uniform_buffers) {
            // The buffer's instance name is tried first, then the name of its block type. The
            // global buffer's name is mapped to the one the effect description uses.
            std::string name = c.get_name(ubo.id);
            if (name.empty()) name = c.get_name(ubo.base_type_id);
            if (name == "$Global") name = kGlobalsBufferName;
            std::uint32_t index = 0;
            while (index < effect_.constantBuffers.size() && effect_.constantBuffers[index].name != name) ++index;
            if (index == effect_.constantBuffers.size()) {
                diagnostics_.Error(where_, label_ + ": the shaders read an unknown constant buffer '" + name + "'");
                return false;
            }
            // The binding is the buffer's index in the effect, so all stages agree on it without
            // further bookkeeping. A buffer read by two stages is listed once in `out`.
            c.set_decoration(ubo.id, spv::DecorationBinding, index);
            c.unset_decoration(ubo.id, spv::DecorationDescriptorSet);
            bool known = false;
            for (auto b : out.constantBuffers) known = known || b == index;
            if (!known) out.constantBuffers.push_back(index);
        }
        // GL samples through combined objects, so each texture and sampler pair used together
        // becomes one. The dummy has to exist before the pairs are built: it stands in where a
        // texture is read without a sampler, and such a pair is recorded with sampler -1.
        std::uint32_t dummy = c.build_dummy_sampler_for_combined_images();
        c.build_combined_image_samplers();
        for (const auto& combined : c.get_combined_image_samplers()) {
            std::string textureName = c.get_name(combined.image_id);
            int texture = VariableIndex(textureName, VariableKind::Texture);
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
            auto key = std::make_pair(static_cast<std::size_t>(texture), sampler);
            auto it = units.find(key);
            if (it == units.end()) {
                // The map's size is the next free unit, so units run from 0 without gaps over the
                // whole pass. One texture used with two samplers takes two units.
                std::uint32_t unit = static_cast<std::uint32_t>(units.size());
                it = units.emplace(key, unit).first;
                out.textures.push_back(TextureBinding{unit, static_cast<std::size_t>(texture), sampler});
            }
            c.set_decoration(combined.combined_id, spv::DecorationBinding, it->second);
            // Naming by unit gives the same pair the same uniform name in each stage and different
            // pairs different names, which matters because uniforms of one name are shared across
            // a linked GL program.
            c.set_name(combined.combined_id, "fx_texture" + std::to_string(it->second));
        }
        return true;
    }

    // The effect and the diagnostics are held by reference and the stream-output request by
    // pointer, so they have to outlive the emitter; the label and location are copies.
    const EffectDescription& effect_;
    std::vector<Adapted> adapted_;  // inputs of the pixel shader
    std::string label_;
    Location where_;
    Diagnostics& diagnostics_;
    // Null when the pass has no stream output; Run tests it before use.
    const StreamOutputRequest* streamOutput_;
};

}  // namespace

// Builds a fresh emitter for each pass, so no adapted inputs carry over from the one before.
bool EmitPass(const StageModules& modules, const EffectDescription& effect, const std::string& passLabel,
              const Location& where, Diagnostics& diagnostics, PassProgram& out,
              const StreamOutputRequest* streamOutput) {
    return PassEmitter(effect, passLabel, where, diagnostics, streamOutput).Run(modules, out);
}

}  // namespace platform::effect
