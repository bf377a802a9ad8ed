/*
 * Turns effect source text into a BuiltEffect by preprocessing, parsing, laying out the constant
 * buffers and emitting a program per pass, in that order because each step reads what earlier ones
 * left in the description or the builder. The layout comes from one compile of the whole source,
 * while the passes compile their entry points separately and share the modules through a map. A
 * cache hit replaces both kinds of compile, but preprocessing, parsing and filling the buffers
 * still run. Problems are collected in one Diagnostics object, whose error state ends the build
 * between steps.
 */
#include "platform/d3dx10/effect/compiler/builder.h"

#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/d3dx10/effect/compiler/compiler_thread.h"
#include "platform/d3dx10/effect/compiler/front_end.h"
#include "platform/d3dx10/effect/compiler/glsl_emitter.h"
#include "platform/d3dx10/effect/compiler/numbers.h"
#include "platform/d3dx10/effect/compiler/shader_compiler.h"
#include "platform/d3dx10/effect/compiler/uniform_arguments.h"

namespace platform::effect {
namespace {

// Adding 15 and clearing the low four bits gives the next multiple of 16: 20 becomes 35 and then
// 32, while 32 stays 32.
std::uint32_t RoundUp16(std::uint32_t n) { return (n + 15u) & ~15u; }

// Walks the type depth first. `next` is shared by the whole recursion, so nested structs and array
// elements draw from one flat list of numbers. The caller must first match the length of that list
// to TotalScalars; with `splat` only values[0] is read.
void WriteScalars(const TypeLayout& type, const std::vector<double>& values, std::size_t& next, bool splat,
                  std::uint32_t offset, std::vector<std::uint8_t>& bytes) {
    // A type that is not an array has zero elements and is still written once.
    std::uint32_t count = std::max<std::uint32_t>(type.elements, 1);
    const TypeLayout& one = type.element ? *type.element : type;
    for (std::uint32_t e = 0; e < count; ++e) {
        // Element 2 of an array at offset 32 with a stride of 16 starts at 32 + 2 * 16 = 64.
        std::uint32_t base = offset + e * type.arrayStride;
        if (one.typeClass == D3D10_SVC_STRUCT) {
            for (const auto& m : one.members) WriteScalars(*m.type, values, next, splat, base + m.offset, bytes);
            continue;
        }
        // Initial values list a matrix row by row, as HLSL reads them.
        for (std::uint32_t r = 0; r < one.rows; ++r) {
            for (std::uint32_t c = 0; c < one.columns; ++c) {
                // The number is taken before the bounds test below, so a component that is skipped
                // does not shift the later ones.
                double v = splat ? values[0] : values[next++];
                std::uint32_t at = base + one.ComponentOffset(0, r, c);
                if (at + 4 <= bytes.size()) StoreNumber(one.type, v, bytes.data() + at);
            }
        }
    }
}

// How many numbers a full initializer lists: 3 * 2 = 6 for a float3 array of two elements, 3 for a
// plain float3.
std::uint32_t TotalScalars(const TypeLayout& type) {
    return type.ScalarCount() * std::max<std::uint32_t>(type.elements, 1);
}

// Serves a single Run: the modules, the reported messages and the cached compile gather in members
// that nothing resets. Options and diagnostics are held by reference and must outlive it.
class Builder {
public:
    Builder(const BuildOptions& options, Diagnostics& diagnostics) : options_(options), diagnostics_(diagnostics) {}

    bool Run(const std::string& fileName, const std::string& contents, BuiltEffect& out) {
        source_ = Preprocess(fileName, contents, options_.defines, options_.open, diagnostics_);
        if (diagnostics_.HasErrors()) return false;
        FrontEndOptions frontEnd;
        frontEnd.strict = options_.strict;
        out.description = ParseEffect(source_, frontEnd, diagnostics_);
        if (diagnostics_.HasErrors()) return false;
        const bool caching = !options_.cacheDirectory.empty();
        if (caching) {
            EffectCacheKeyParts parts;
            parts.compilerInput = &out.description.hlsl;
            // Many lines come from the same file, so the set names each file once in the key, in
            // index order.
            std::set<std::uint32_t> files;
            for (const auto& l : source_.lines) files.insert(l.file);
            for (auto f : files) parts.files.push_back(diagnostics_.FileName(f));
            parts.macros = options_.defines;
            parts.strict = options_.strict;
            parts.rowMajorDefault = options_.rowMajorDefault;
            out.cacheKey = MakeEffectCacheKey(parts);
            out.cacheDirectory = options_.cacheDirectory;
            cached_ = LoadCachedCompile(options_.cacheDirectory, out.cacheKey, out.description, compile_);
        }
        // Counted after preprocessing and parsing, whose warnings come again even on a cache hit.
        // Only warnings raised from here on keep the result out of the cache.
        const unsigned warnings = diagnostics_.WarningCount();
        // Needed on a cache hit too: types, offsets and initial bytes are worked out again from
        // the cached block layouts.
        if (!Layout(out)) return false;
        if (cached_) {
            out.passes = std::move(compile_.passes);
            return true;
        }
        if (!Passes(out)) return false;
        // Only a build without messages of the compiler's own is kept: a hit gives none.
        if (caching && diagnostics_.WarningCount() == warnings) {
            // Copied, not moved, because the caller still needs out.passes.
            compile_.passes = out.passes;
            StoreCachedCompile(options_.cacheDirectory, out.cacheKey, compile_);
        }
        return true;
    }

private:
    // Compiles the whole source once with every uniform kept, and lays the buffers out from it.
    bool Layout(BuiltEffect& out) {
        auto& d = out.description;
        std::string probe = WithReflectionEntry(d.hlsl);
        CompileRequest request;
        request.hlsl = &probe;
        request.source = &source_;
        request.entry = kReflectionEntry;
        request.stage = ShaderStage::Vertex;
        request.optimize = false;
        request.rowMajorDefault = options_.rowMajorDefault;
        request.fallback = source_.Where(1, 1);
        request.reported = &reported_;
        if (!cached_) {
            std::vector<std::uint32_t> spirv;
            if (!CompileHlsl(request, diagnostics_, spirv)) return false;
            compile_.blocks = ReflectBlocks(spirv);
        }
        const auto& blocks = compile_.blocks;
        // These lists run parallel to those of the description: entry n of types and offsets
        // belongs to variable n. A null type marks a variable that has no layout yet.
        out.types.assign(d.variables.size(), nullptr);
        out.offsets.assign(d.variables.size(), 0);
        out.buffers.assign(d.constantBuffers.size(), {});
        // Looked up by name, so that the layout costs the same per variable however many there are.
        std::unordered_map<std::string_view, const BlockLayout*> blocksByName;
        // The keys are views of names held in compile_.blocks, so the blocks must not change while
        // these maps are in use.
        for (const auto& candidate : blocks) blocksByName[candidate.name] = &candidate;
        std::unordered_map<std::string_view, const MemberLayout*> members;
        for (std::size_t b = 0; b < d.constantBuffers.size(); ++b) {
            const auto& cb = d.constantBuffers[b];
            auto found = blocksByName.find(cb.name);
            const BlockLayout* block = found == blocksByName.end() ? nullptr : found->second;
            if (!block) {
                // A buffer that declares no variables may be absent without an error; its byte
                // vector then stays empty.
                if (!cb.variables.empty()) {
                    diagnostics_.Error(cb.where, "the compiler dropped constant buffer '" + cb.name + "'");
                }
                continue;
            }
            // Emptied for each buffer, so that a name is found only among the members of its own
            // buffer.
            members.clear();
            for (const auto& m : block->members) members[m.name] = &m;
            if (block->size > kMaxConstantBufferBytes) {
                // Said at the first variable that does not fit.
                Location where = cb.where;
                for (std::size_t v : cb.variables) {
                    auto at = members.find(d.variables[v].name);
                    // The limit is 65536 bytes: a member of 16 bytes at offset 65520 ends exactly
                    // there and fits, while one at 65524 would end at 65540 and is the one
                    // reported.
                    if (at != members.end() && at->second->offset + at->second->type->size > kMaxConstantBufferBytes) {
                        where = d.variables[v].where;
                        break;
                    }
                }
                diagnostics_.Error(where, "constant buffer '" + cb.name + "' takes " + std::to_string(block->size) +
                                              " bytes, more than the " + std::to_string(kMaxConstantBufferBytes) +
                                              " (4096 registers) a constant buffer may hold");
                // Goes on with the next buffer, so one build can report several that are too
                // large.
                continue;
            }
            out.buffers[b].assign(RoundUp16(block->size), 0);
            for (std::size_t v : cb.variables) {
                const Variable& var = d.variables[v];
                auto at = members.find(var.name);
                const MemberLayout* member = at == members.end() ? nullptr : at->second;
                if (!member) {
                    diagnostics_.Error(var.where, "the compiler has no layout for '" + var.name + "'");
                    continue;
                }
                // Has to come before the initial value is written, because StoreNumber is given
                // the scalar type found in this layout.
                out.types[v] = WithDeclaredBool(member->type, var.typeName);
                out.offsets[v] = member->offset;
                if (var.initializer) {
                    std::string error;
                    if (!WriteInitialValue(*out.types[v], *var.initializer, member->offset, out.buffers[b], error)) {
                        diagnostics_.Error(var.initializer->where, error);
                    }
                }
            }
        }
        // Whatever got no layout above, such as textures, samplers and state objects, is given an
        // object type, so no entry is null afterwards.
        for (std::size_t v = 0; v < d.variables.size(); ++v) {
            if (!out.types[v]) out.types[v] = ObjectType(d.variables[v].typeName, d.variables[v].kind);
        }
        return !diagnostics_.HasErrors();
    }

    // The compiler stores bool as uint; the declared type says which it was.
    static std::shared_ptr<const TypeLayout> WithDeclaredBool(std::shared_ptr<const TypeLayout> type,
                                                              const std::string& declared) {
        // The prefix test accepts bool4 as well as bool. A layout that needs no change is returned
        // as it is, without a copy.
        if (declared.rfind("bool", 0) != 0 || type->type != D3D10_SVT_UINT) return type;
        auto fix = [](TypeLayout& t) {
            t.type = D3D10_SVT_BOOL;
            // Both words have four letters, so uint3 becomes bool3 and the dimensions stay in
            // place.
            t.name.replace(0, 4, "bool");
        };
        // The reflected layout is const and shared, so the change is made in a copy. An array's
        // element type is copied and changed as well, since WriteScalars takes the scalar type
        // from the element.
        auto copy = std::make_shared<TypeLayout>(*type);
        fix(*copy);
        if (copy->element) {
            auto element = std::make_shared<TypeLayout>(*copy->element);
            fix(*element);
            copy->element = element;
        }
        return copy;
    }

    // Compiles an entry point once per stage and argument list, and returns null on failure. VS
    // called with gWorld and 3 gets the key text VS(gWorld,3), so passes that make the same call
    // share a module, while other arguments get their own.
    const std::vector<std::uint32_t>* Module(const ShaderReference& ref, ShaderStage stage) {
        std::string call = ref.entry;
        for (std::size_t i = 0; i < ref.arguments.size(); ++i) call += (i ? "," : "(") + ref.arguments[i];
        if (!ref.arguments.empty()) call += ")";
        auto key = std::make_pair(static_cast<int>(stage), call);
        auto it = modules_.find(key);
        // An empty vector records an earlier failure: the same call then yields null again without
        // a second compile or message.
        if (it != modules_.end()) return it->second.empty() ? nullptr : &it->second;
        CompileRequest request;
        request.hlsl = &description_->hlsl;
        request.source = &source_;
        request.entry = ref.entry;
        // Declared outside the block below because request.hlsl may point to it until CompileHlsl
        // returns.
        std::string wrapped;
        if (!ref.arguments.empty()) {
            // Appended after the last line, so that no line of the source moves.
            std::string wrapper, error;
            // Each new key adds one entry to the map, failures included, so the count gives every
            // wrapper a different name.
            request.entry = "fx_bound_entry_" + std::to_string(modules_.size());
            if (!UniformArgumentWrapper(*description_, ref, request.entry, wrapper, error)) {
                diagnostics_.Error(ref.where, error);
                modules_[key] = {};
                return nullptr;
            }
            wrapped = description_->hlsl + wrapper;
            request.hlsl = &wrapped;
        }
        request.stage = stage;
        request.optimize = true;
        request.rowMajorDefault = options_.rowMajorDefault;
        request.fallback = ref.where;
        request.reported = &reported_;
        std::vector<std::uint32_t> spirv;
        CompileHlsl(request, diagnostics_, spirv);
        auto& stored = modules_[key] = std::move(spirv);
        return stored.empty() ? nullptr : &stored;
    }

    // What a pass streams out, when its geometry shader comes from ConstructGSWithSO.
    static std::optional<StreamOutputRequest> StreamOutputOf(const PassDecl& pass) {
        const auto& gs = pass.shaders[static_cast<std::size_t>(ShaderStage::Geometry)];
        if (!gs || gs->null || !gs->streamOut) return std::nullopt;
        StreamOutputRequest request;
        request.entries = gs->streamOutput;
        request.where = gs->streamOutputWhere;
        // A profile such as vs_4_0 means a vertex shader passed through; any other profile is
        // treated as a geometry shader.
        request.stage = gs->profile.rfind("vs_", 0) == 0 ? ShaderStage::Vertex : ShaderStage::Geometry;
        const auto& ps = pass.shaders[static_cast<std::size_t>(ShaderStage::Pixel)];
        // Rasterizing is asked for only when the pass names a pixel shader that is not NULL.
        request.rasterize = ps && !ps->null;
        return request;
    }

    bool Passes(BuiltEffect& out) {
        // Module reads the HLSL and the signatures through this pointer, so it is set before the
        // first shader is compiled.
        description_ = &out.description;
        for (const auto& technique : out.description.techniques) {
            out.passes.emplace_back();
            for (const auto& pass : technique.passes) {
                std::string label = "pass '" + pass.name + "' of technique '" + technique.name + "'";
                StageModules modules = {nullptr, nullptr, nullptr};
                bool compiled = true;
                std::optional<StreamOutputRequest> streamOutput = StreamOutputOf(pass);
                for (std::size_t s = 0; s < kStageCount; ++s) {
                    auto ref = pass.shaders[s];
                    if (s == static_cast<std::size_t>(ShaderStage::Geometry) && streamOutput &&
                        streamOutput->stage == ShaderStage::Vertex) {
                        // A vertex shader made into a geometry shader passes its outputs straight through;
                        // it stands in for the pass's vertex shader when the pass sets none.
                        if (!pass.shaders[0] || pass.shaders[0]->null) modules[0] = Module(*ref, ShaderStage::Vertex);
                        // Stage 0 comes first in the loop, so modules[0] already holds the pass's
                        // own vertex shader if it sets one. The geometry slot stays null, and the
                        // stream output request carries the entries instead.
                        compiled = compiled && modules[0];
                        continue;
                    }
                    // A stage that is left out or set to NULL is no failure: its module stays null
                    // and `compiled` keeps its value.
                    if (!ref || ref->null) continue;
                    modules[s] = Module(*ref, static_cast<ShaderStage>(s));
                    compiled = compiled && modules[s];
                }
                PassProgram program;
                if (compiled)
                    EmitPass(modules, out.description, label, pass.where, diagnostics_, program,
                             streamOutput ? &*streamOutput : nullptr);
                // Added even when a shader failed, so that programs keep the same index as their
                // passes.
                out.passes.back().push_back(std::move(program));
            }
        }
        return !diagnostics_.HasErrors();
    }

    const BuildOptions& options_;
    Diagnostics& diagnostics_;
    PreprocessedSource source_;
    std::set<std::string> reported_;  // the compiler's messages so far
    bool cached_ = false;             // compile_ came from the cache
    CachedCompile compile_;
    // Points into the caller's BuiltEffect and is null until Passes sets it.
    const EffectDescription* description_ = nullptr;
    // A std::map keeps its values in place as it grows, which the pointers returned by Module rely
    // on: a pass holds up to three while further modules are added.
    std::map<std::pair<int, std::string>, std::vector<std::uint32_t>> modules_;
};

D3D10_SHADER_VARIABLE_TYPE ObjectTypeCode(const std::string& typeName, VariableKind kind) {
    // Drops the template argument, so Texture2D<float4> is looked up as Texture2D; a name without
    // one is kept whole.
    std::string base = typeName.substr(0, typeName.find('<'));
    static const std::pair<const char*, D3D10_SHADER_VARIABLE_TYPE> kTextures[] = {
        {"Texture", D3D10_SVT_TEXTURE},
        {"Texture1D", D3D10_SVT_TEXTURE1D},
        {"Texture1DArray", D3D10_SVT_TEXTURE1DARRAY},
        {"Texture2D", D3D10_SVT_TEXTURE2D},
        {"Texture2DArray", D3D10_SVT_TEXTURE2DARRAY},
        {"Texture2DMS", D3D10_SVT_TEXTURE2DMS},
        {"Texture2DMSArray", D3D10_SVT_TEXTURE2DMSARRAY},
        {"Texture3D", D3D10_SVT_TEXTURE3D},
        {"TextureCube", D3D10_SVT_TEXTURECUBE},
        {"Buffer", D3D10_SVT_BUFFER},
    };
    switch (kind) {
        case VariableKind::Sampler:
            return D3D10_SVT_SAMPLER;
        case VariableKind::BlendState:
            return D3D10_SVT_BLEND;
        case VariableKind::DepthStencilState:
            return D3D10_SVT_DEPTHSTENCIL;
        case VariableKind::RasterizerState:
            return D3D10_SVT_RASTERIZER;
        case VariableKind::VertexShader:
            return D3D10_SVT_VERTEXSHADER;
        case VariableKind::GeometryShader:
            return D3D10_SVT_GEOMETRYSHADER;
        case VariableKind::PixelShader:
            return D3D10_SVT_PIXELSHADER;
        case VariableKind::String:
            return D3D10_SVT_STRING;
        default:
            break;
    }
    // Whole names are compared, so Texture2D cannot match Texture2DArray and the order of the
    // table does not matter.
    for (const auto& [name, code] : kTextures) {
        if (base == name) return code;
    }
    // Names outside the table, the lowercase texture among them, count as a texture of no
    // particular dimension.
    return D3D10_SVT_TEXTURE;
}

}  // namespace

std::shared_ptr<const TypeLayout> ObjectType(const std::string& typeName, VariableKind kind) {
    auto t = std::make_shared<TypeLayout>();
    t->name = typeName;
    t->typeClass = D3D10_SVC_OBJECT;
    t->type = ObjectTypeCode(typeName, kind);
    return t;
}

std::shared_ptr<const TypeLayout> AnnotationType(const std::string& typeName, std::uint32_t elements) {
    if (typeName == "string") return ObjectType(typeName, VariableKind::String);
    auto t = std::make_shared<TypeLayout>();
    t->name = typeName;
    static const std::pair<const char*, D3D10_SHADER_VARIABLE_TYPE> kBases[] = {
        {"float", D3D10_SVT_FLOAT}, {"half", D3D10_SVT_FLOAT}, {"double", D3D10_SVT_FLOAT}, {"int", D3D10_SVT_INT},
        {"uint", D3D10_SVT_UINT},   {"dword", D3D10_SVT_UINT}, {"bool", D3D10_SVT_BOOL}};
    std::string dims;
    // No base name is the start of another, so at most one entry matches and the loop needs no
    // early exit. What follows the base is the dimensions: 4x3 for float4x3.
    for (const auto& [name, code] : kBases) {
        std::string b = name;
        if (typeName.rfind(b, 0) == 0) {
            t->type = code;
            dims = typeName.substr(b.size());
        }
    }
    if (dims.size() == 1 && dims[0] >= '1' && dims[0] <= '4') {
        t->columns = static_cast<std::uint32_t>(dims[0] - '0');
        t->typeClass = t->columns > 1 ? D3D10_SVC_VECTOR : D3D10_SVC_SCALAR;
    } else if (dims.size() == 3 && dims[1] == 'x' && dims[0] >= '1' && dims[0] <= '4' && dims[2] >= '1' &&
               dims[2] <= '4') {
        // For float4x3 this gives 4 rows, 3 columns and a stride of 12 bytes, and below a size of
        // 4 * 4 * 3 = 48.
        t->rows = static_cast<std::uint32_t>(dims[0] - '0');
        t->columns = static_cast<std::uint32_t>(dims[2] - '0');
        t->typeClass = D3D10_SVC_MATRIX_ROWS;
        t->matrixStride = 4 * t->columns;
    }
    // Annotations are stored tightly, one component after another.
    t->elementSize = t->size = 4 * t->rows * t->columns;
    if (elements == 0) return t;
    // The array starts as a copy of its element type and then gets its own extent: two elements of
    // 48 bytes give a stride of 48 and a size of 96.
    auto array = std::make_shared<TypeLayout>(*t);
    array->element = t;
    array->elements = elements;
    array->arrayStride = t->elementSize;
    array->size = t->elementSize * elements;
    return array;
}

bool WriteInitialValue(const TypeLayout& type, const ConstantValue& value, std::uint32_t offset,
                       std::vector<std::uint8_t>& bytes, std::string& error) {
    // Strings and bare names are refused here, before the numbers are counted.
    if (value.kind != ConstantValue::Kind::Numbers) {
        error = "initial value does not fit type '" + type.name + "'";
        return false;
    }
    std::uint32_t needed = TotalScalars(type);
    bool splat = value.numbers.size() == 1;
    if (!splat && value.numbers.size() != needed) {
        std::string shown = type.name;
        if (type.elements) {
            shown += '[';
            shown += std::to_string(type.elements);
            shown += ']';
        }
        error = "initial value has " + std::to_string(value.numbers.size()) + " number(s); type '";
        error += shown;
        error += "' takes " + std::to_string(needed);
        return false;
    }
    // An empty list gets this far only when the type takes no numbers at all, so there is nothing
    // to write.
    if (value.numbers.empty()) return true;
    std::size_t next = 0;
    WriteScalars(type, value.numbers, next, splat, offset, bytes);
    return true;
}

bool BuildEffect(const std::string& fileName, const std::string& contents, const BuildOptions& options,
                 Diagnostics& diagnostics, BuiltEffect& out) {
    bool built = false;
    // Captures by reference, which works because RunOnCompilerStack waits for the thread before it
    // returns. `built` carries the result back.
    auto build = [&] {
        try {
            built = Builder(options, diagnostics).Run(fileName, contents, out);
        } catch (const BuildAborted&) {
            // Adds no message of its own, unlike the handler below.
            built = false;
        } catch (const std::exception& e) {
            // glslang's and SPIRV-Cross's own refusals (an invalid module, a limit of theirs): an error
            // of the build, never an end of the program.
            diagnostics.FileError(fileName, std::string("the shader compiler failed: ") + e.what());
            built = false;
        }
    };
    // False here means that the build never ran. A build that ran and failed returns true here and
    // leaves `built` false.
    if (!RunOnCompilerStack(build)) {
        diagnostics.FileError(fileName, "cannot start the shader compiler's thread");
        return false;
    }
    return built;
}

}  // namespace platform::effect
