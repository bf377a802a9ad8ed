// fxcheck FILE.fx...: builds each effect headlessly with the strictness flag and prints its techniques,
// passes (with their stages) and variables, or the compiler's messages. Exits 0 when all built.
#include <cstdio>
#include <string>

#include "platform/core/file_read.h"
#include "platform/d3dx10.h"
#include "platform/d3dx10/effect/builder.h"

namespace {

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
    static const char* const kNames[] = {"vertex", "geometry", "pixel"};
    std::string out;
    for (std::size_t s = 0; s < platform::effect::kStageCount; ++s) {
        if (!pass.shaders[s] || pass.shaders[s]->null) continue;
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

void PrintEffect(ID3D10Effect* effect, const platform::effect::EffectDescription& description) {
    D3D10_EFFECT_DESC desc;
    effect->GetDesc(&desc);
    for (UINT t = 0; t < desc.Techniques; ++t) {
        D3D10_TECHNIQUE_DESC td;
        effect->GetTechniqueByIndex(t)->GetDesc(&td);
        std::printf("  technique %u '%s': %u pass(es)\n", t, td.Name, td.Passes);
        for (UINT p = 0; p < td.Passes; ++p) {
            D3D10_PASS_DESC pd;
            effect->GetTechniqueByIndex(t)->GetPassByIndex(p)->GetDesc(&pd);
            std::printf("    pass %u '%s': %s; input signature %zu bytes\n", p, pd.Name,
                        Stages(description.techniques[t].passes[p]).c_str(), pd.IAInputSignatureSize);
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
        if (type.Class != D3D10_SVC_OBJECT) std::printf(", %u bytes at offset %u", type.UnpackedSize, vd.BufferOffset);
        std::printf("\n");
    }
}

bool Check(ID3D10Device* device, const char* fileName) {
    ID3D10Effect* effect = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT hr = D3DX10CreateEffectFromFileA(fileName, nullptr, nullptr, "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS, 0,
                                             device, nullptr, nullptr, &effect, &errors, nullptr);
    if (hr != S_OK) {
        std::printf("%s: failed (0x%08X)\n", fileName, static_cast<unsigned>(hr));
        if (errors) {
            std::printf("%s", static_cast<const char*>(errors->GetBufferPointer()));
            errors->Release();
        }
        if (effect) effect->Release();
        return false;
    }
    // Read again the way the layer read it, for the description the public interface does not give.
    std::string contents, why;
    platform::ReadWholeFile(fileName, platform::FileKind::EffectSource, contents, why);
    platform::effect::BuildOptions options;
    options.strict = true;
    platform::effect::Diagnostics diagnostics;
    platform::effect::BuiltEffect built;
    platform::effect::BuildEffect(fileName, contents, options, diagnostics, built);
    std::printf("%s: built\n", fileName);
    PrintEffect(effect, built.description);
    effect->Release();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fxcheck FILE.fx...\n");
        return 2;
    }
    ID3D10Device* device = nullptr;
    if (D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &device) != S_OK) {
        std::fprintf(stderr, "fxcheck: no Direct3D 10 device (no GL 4.5 context)\n");
        return 1;
    }
    bool all = true;
    for (int i = 1; i < argc; ++i) all = Check(device, argv[i]) && all;
    device->Release();
    return all ? 0 : 1;
}
