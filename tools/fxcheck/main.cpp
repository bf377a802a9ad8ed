// fxcheck [OPTION]... FILE.fx...: builds each effect headlessly (with the strictness flag unless
// --no-strict) and prints its techniques, passes (with their stages) and variables, or the compiler's
// messages. Exits 0 when all built, 1 when one did not, 2 on a usage error.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/d3dx10.h"
#include "platform/d3dx10/effect/runtime/create_effect.h"

namespace {

// Matrix classes are told apart by storage order because it decides how the variable's values are
// laid out. A class without a case of its own falls to the default and prints as "object".
const char* ClassName(D3D10_SHADER_VARIABLE_CLASS c) {
    switch (c) {
        case D3D10_SVC_SCALAR:
            return "scalar";
        case D3D10_SVC_VECTOR:
            return "vector";
        case D3D10_SVC_MATRIX_ROWS:
            return "row-major matrix";
        case D3D10_SVC_MATRIX_COLUMNS:
            return "column-major matrix";
        case D3D10_SVC_STRUCT:
            return "struct";
        default:
            return "object";
    }
}

// The stages each pass runs, from the CPU-side build (the public interface does not list them).
std::string Stages(const platform::effect::PassDecl& pass) {
    // Indexed by the same number as pass.shaders, so the names must stay in the order of its
    // slots, and kStageCount must not exceed the three entries here.
    static const char* const kNames[] = {"vertex", "geometry", "pixel"};
    std::string out;
    for (std::size_t s = 0; s < platform::effect::kStageCount; ++s) {
        // A stage is left out when its slot is empty or holds an entry marked null. The slot is
        // tested first because the second test dereferences it.
        if (!pass.shaders[s] || pass.shaders[s]->null) continue;
        // The separator depends on text already written, not on s, since earlier stages may have
        // been skipped: a pass with only a pixel shader gets no leading comma.
        if (!out.empty()) out += ", ";
        out += kNames[s];
        out += ' ';
        out += pass.shaders[s]->entry;
        out += " (";
        out += pass.shaders[s]->profile;
        out += ')';
    }
    return out.empty() ? "no shaders" : out;
}

// One annotation as the public interface reads it: "float UIMax = 128", "string UIName = "Gloss"".
std::string Annotation(ID3D10EffectVariable* a) {
    // The two descriptions supply different halves of the text: the variable's gives the name, the
    // type's gives the type name, the shape and the component type that picks the number format
    // below.
    D3D10_EFFECT_VARIABLE_DESC d;
    D3D10_EFFECT_TYPE_DESC t;
    if (FAILED(a->GetDesc(&d)) || FAILED(a->GetType()->GetDesc(&t))) return "?";
    std::string text = t.TypeName;
    text += ' ';
    text += d.Name;
    if (t.Elements) {
        text += '[';
        text += std::to_string(t.Elements);
        text += ']';
    }
    text += " = ";
    if (t.Type == D3D10_SVT_STRING) {
        LPCSTR value = nullptr;
        // Starting from null lets a string that could not be read print as an empty pair of
        // quotes.
        a->AsString()->GetString(&value);
        text += '"';
        text += platform::EscapeControl(value ? value : "");
        return text + '"';
    }
    // Counts the 32-bit components. Elements is 0 for a non-array and must count as 1, or the
    // product would vanish: a float4 gives 1 * 4 * 1 = 4, a float2[3] gives 1 * 2 * 3 = 6.
    UINT count = t.Rows * t.Columns * (t.Elements ? t.Elements : 1);
    std::vector<std::uint32_t> raw(count);
    a->GetRawValue(raw.data(), 0, count * 4);
    for (UINT i = 0; i < count; ++i) {
        char value[32];
        float f;
        // Copying the bytes reads the same 32 bits as a float without breaking the aliasing rules;
        // the result is used only when the type is float.
        std::memcpy(&f, &raw[i], 4);
        if (t.Type == D3D10_SVT_FLOAT) {
            std::snprintf(value, sizeof value, "%g", static_cast<double>(f));
        } else if (t.Type == D3D10_SVT_BOOL) {
            std::snprintf(value, sizeof value, "%s", raw[i] ? "true" : "false");
        } else if (t.Type == D3D10_SVT_UINT) {
            std::snprintf(value, sizeof value, "%u", raw[i]);
        } else {
            std::snprintf(value, sizeof value, "%d", static_cast<int>(raw[i]));
        }
        // Braces appear only around several values: one component prints as "5", three as "{1, 2,
        // 3}". The closing brace after the loop tests the same count.
        text += i ? ", " : count > 1 ? "{" : "";
        text += value;
    }
    return text + (count > 1 ? "}" : "");
}

// A template because techniques, passes and variables each offer GetAnnotationByIndex but share no
// base interface that declares it.
template <class T>
void PrintAnnotations(T* holder, UINT count, const char* indent) {
    for (UINT i = 0; i < count; ++i) {
        std::printf("%sannotation %s\n", indent, Annotation(holder->GetAnnotationByIndex(i)).c_str());
    }
}

// Walks the public interface and the CPU-side description in parallel. The indices t and p address
// both, so the two must come from the same build. Techniques, passes and variables belong to the
// effect and are not reference counted, so nothing here is released.
void PrintEffect(ID3D10Effect* effect, const platform::effect::EffectDescription& description) {
    D3D10_EFFECT_DESC desc;
    effect->GetDesc(&desc);
    for (UINT t = 0; t < desc.Techniques; ++t) {
        D3D10_TECHNIQUE_DESC td;
        effect->GetTechniqueByIndex(t)->GetDesc(&td);
        std::printf("  technique %u '%s': %u pass(es)\n", t, td.Name, td.Passes);
        PrintAnnotations(effect->GetTechniqueByIndex(t), td.Annotations, "    ");
        for (UINT p = 0; p < td.Passes; ++p) {
            D3D10_PASS_DESC pd;
            effect->GetTechniqueByIndex(t)->GetPassByIndex(p)->GetDesc(&pd);
            std::printf("    pass %u '%s': %s; input signature %zu bytes\n", p, pd.Name,
                        Stages(description.techniques[t].passes[p]).c_str(), pd.IAInputSignatureSize);
            PrintAnnotations(effect->GetTechniqueByIndex(t)->GetPassByIndex(p), pd.Annotations, "      ");
        }
    }
    for (UINT v = 0; v < desc.GlobalVariables; ++v) {
        ID3D10EffectVariable* variable = effect->GetVariableByIndex(v);
        D3D10_EFFECT_VARIABLE_DESC vd;
        D3D10_EFFECT_TYPE_DESC type;
        variable->GetDesc(&vd);
        variable->GetType()->GetDesc(&type);
        std::printf("  variable '%s': %s", vd.Name, type.TypeName);
        if (type.Elements) std::printf("[%u]", type.Elements);
        std::printf(" (%s)", ClassName(type.Class));
        if (vd.Semantic) std::printf(", semantic %s", vd.Semantic);
        // Objects such as textures and samplers have no place in a constant buffer, so a size and
        // offset would mean nothing for them.
        if (type.Class != D3D10_SVC_OBJECT) std::printf(", %u bytes at offset %u", type.UnpackedSize, vd.BufferOffset);
        std::printf("\n");
        PrintAnnotations(variable, vd.Annotations, "    ");
    }
}

constexpr const char* kUsage =
    "Usage: fxcheck [OPTION]... FILE.fx...\n"
    "Builds each effect (profile fx_4_0) on a headless device and prints its techniques, passes and\n"
    "variables, or the compiler's messages as FILE(LINE,COL): error: TEXT. Exits 0 when every effect\n"
    "built, 1 when one did not, 2 on a usage error.\n"
    "  -D NAME[=VALUE]  define a macro before the file is read (VALUE defaults to 1)\n"
    "  -I DIR           search DIR for included files, after the including file's folder\n"
    "  --no-strict      build without D3D10_SHADER_ENABLE_STRICTNESS (accepts the legacy syntax)\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "  --               end of options\n";

// Filled by ParseArguments and then read by Check for each file. The macro list built there points
// into these strings, so they must stay alive and unchanged during a build.
struct Options {
    std::vector<std::pair<std::string, std::string>> defines;
    std::vector<std::string> includeFolders;
    bool strict = true;
    std::vector<std::string> files;
};

int UsageError(const std::string& why) {
    std::fprintf(stderr, "fxcheck: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// Returns -1 to go on, or the exit code.
int ParseArguments(int argc, char** argv, Options& o) {
    // Turns false at "--". Building starts only after the whole line is read, so an option applies
    // to files named before it too: "a.fx --no-strict" builds a.fx without strictness.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!options || a.empty() || a[0] != '-' || a == "-") {
            o.files.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
        } else if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else if (a == "--version") {
            std::printf("fxcheck (mirror) %s, effect profile fx_4_0\n", MIRROR_VERSION);
            return 0;
        } else if (a == "--no-strict") {
            o.strict = false;
        } else if (a.rfind("-D", 0) == 0 || a.rfind("-I", 0) == 0) {
            std::string value = a.substr(2);
            // The value may be attached or be the next argument: "-DX=2" and "-D X=2" both give
            // "X=2". The next argument is taken as it stands, even if it begins with a dash.
            if (value.empty()) {
                if (i + 1 >= argc) return UsageError("option '" + a + "' needs a value");
                value = argv[++i];
            }
            if (a[1] == 'I') {
                o.includeFolders.push_back(value);
                continue;
            }
            // Splits at the first '=' only: "A=B=C" defines A as "B=C", "A=" defines it as empty,
            // and plain "A" as 1. "=3" has no name and is refused.
            auto equals = value.find('=');
            std::string name = value.substr(0, equals);
            if (name.empty()) return UsageError("option -D needs a macro name: '" + value + "'");
            o.defines.emplace_back(name, equals == std::string::npos ? "1" : value.substr(equals + 1));
        } else {
            return UsageError("unknown option '" + a + "'");
        }
    }
    // Tested after the loop, so --help and --version, which return from inside it, need no file.
    if (o.files.empty()) return UsageError("no effect file given");
    return -1;
}

bool Check(ID3D10Device* device, const std::string& fileName, const Options& o) {
    std::vector<D3D10_SHADER_MACRO> macros;
    // Binding by reference matters: the macros keep bare pointers, and copies of the strings would
    // be gone after each round of the loop.
    for (const auto& [name, value] : o.defines) macros.push_back({name.c_str(), value.c_str()});
    // The null pair marks the end of the array and is needed even without any -D. It is added
    // before data() is taken, as growing the vector could move its storage.
    macros.push_back({nullptr, nullptr});
    platform::effect::CreateRequest request;
    request.call = "fxcheck";
    request.fileName = fileName;
    request.defines = macros.data();
    request.includeFolders = o.includeFolders;
    request.profile = "fx_4_0";
    request.hlslFlags = o.strict ? D3D10_SHADER_ENABLE_STRICTNESS : 0;
    request.device = device;
    ID3D10Effect* effect = nullptr;
    ID3D10Blob* errors = nullptr;
    platform::effect::EffectDescription description;
    HRESULT hr = platform::effect::CreateEffect(request, &effect, &errors, &description);
    // Stricter than FAILED: a success code other than S_OK also counts as not built, which is why
    // an effect may still need releasing in this branch.
    if (hr != S_OK) {
        std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        // Without messages from the compiler, the file name and result code are printed instead,
        // so that a failure is not silent.
        if (text.empty()) text = fileName + ": error: the effect did not build (" + platform::HresultName(hr) + ")\n";
        std::printf("%s", text.c_str());
        if (errors) errors->Release();
        if (effect) effect->Release();
        return false;
    }
    std::printf("%s: built\n", fileName.c_str());
    PrintEffect(effect, description);
    effect->Release();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Both 0 (help or version) and 2 (usage error) end the tool here, before a device is created,
    // so neither needs a working Direct3D.
    if (int code = ParseArguments(argc, argv, options); code >= 0) return code;
    ID3D10Device* device = nullptr;
    if (D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &device) != S_OK) {
        std::fprintf(stderr, "fxcheck: no Direct3D 10 device (no GL 4.5 context)\n");
        return 1;
    }
    bool all = true;
    // Check stands before && so that it runs for every file; the other way round, the first
    // failure would skip the rest.
    for (const auto& file : options.files) all = Check(device, file, options) && all;
    device->Release();
    return all ? 0 : 1;
}
