// xinfo FILE.x...: loads each file through D3DXLoadMeshFromXA and prints its vertex declaration, its
// vertex and face counts, its attribute ranges and its materials, or why it did not load. Exits 0
// when every file loaded, 1 otherwise.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9/x_load.h"
#include "tools/common/command_line.h"

namespace {

const tools::ToolUsage kUsage{"xinfo", R"(Usage: xinfo [OPTIONS] FILE.x...

Loads each X file as the program does and prints its vertex declaration, counts, subsets (attribute
ranges) and materials, or why it did not load. Exits with 0 when every file loaded, 1 otherwise, 2 on a
wrong command line.

  --help     print this text
  --version  print the version
)"};

const char* TypeName(BYTE type) {
    static const char* const names[] = {"FLOAT1",   "FLOAT2", "FLOAT3",  "FLOAT4",    "D3DCOLOR",  "UBYTE4",
                                        "SHORT2",   "SHORT4", "UBYTE4N", "SHORT2N",   "SHORT4N",   "USHORT2N",
                                        "USHORT4N", "UDEC3",  "DEC3N",   "FLOAT16_2", "FLOAT16_4", "UNUSED"};
    return type < sizeof names / sizeof *names ? names[type] : "?";
}

const char* UsageName(BYTE usage) {
    static const char* const names[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",     "PSIZE",
                                        "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                        "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
    return usage < sizeof names / sizeof *names ? names[usage] : "?";
}

void PrintColor(const char* name, const D3DCOLORVALUE& c) {
    std::printf(" %s (%g, %g, %g, %g)", name, c.r, c.g, c.b, c.a);
}

void Print(const char* file, ID3DXMesh* mesh, ID3DXBuffer* materials, DWORD materialCount) {
    std::printf("%s: %u vertices, %u faces, %u bytes per vertex, %s indices\n", file, mesh->GetNumVertices(),
                mesh->GetNumFaces(), mesh->GetNumBytesPerVertex(),
                (mesh->GetOptions() & D3DXMESH_32BIT) ? "32-bit" : "16-bit");
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    mesh->GetDeclaration(declaration);
    std::printf("  declaration:");
    for (const D3DVERTEXELEMENT9& e : declaration) {
        if (e.Stream == 0xFF) break;
        std::printf(" %s%u %s @%u", UsageName(e.Usage), e.UsageIndex, TypeName(e.Type), e.Offset);
    }
    std::printf("\n");

    DWORD rangeCount = 0;
    mesh->GetAttributeTable(nullptr, &rangeCount);
    std::vector<D3DXATTRIBUTERANGE> ranges(rangeCount);
    mesh->GetAttributeTable(ranges.data(), &rangeCount);
    std::printf("  attribute ranges: %u\n", rangeCount);
    for (const D3DXATTRIBUTERANGE& r : ranges)
        std::printf("    id %u: faces %u + %u, vertices %u + %u\n", r.AttribId, r.FaceStart, r.FaceCount, r.VertexStart,
                    r.VertexCount);

    std::printf("  materials: %u\n", materialCount);
    const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    for (DWORD i = 0; i < materialCount; ++i) {
        const D3DMATERIAL9& m = records[i].MatD3D;
        std::printf("    %u:", i);
        PrintColor("diffuse", m.Diffuse);
        PrintColor("ambient", m.Ambient);
        PrintColor("specular", m.Specular);
        PrintColor("emissive", m.Emissive);
        std::printf(" power %g", m.Power);
        if (records[i].pTextureFilename) {
            std::printf(" texture \"%s\"\n", records[i].pTextureFilename);
        } else {
            std::printf(" no texture\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    tools::CommandLine line;
    if (int status = tools::ReadCommandLine(argc, argv, kUsage, {}, 1, SIZE_MAX, line); status >= 0) return status;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return 1;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1;
    pp.BackBufferHeight = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_NULLREF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &pp, &device))) {
        d3d->Release();
        return 1;
    }
    int status = 0;
    for (const std::string& file : line.operands) {
        const char* name = file.c_str();
        ID3DXBuffer* materials = nullptr;
        DWORD materialCount = 0;
        ID3DXMesh* mesh = nullptr;
        HRESULT hr =
            D3DXLoadMeshFromXA(name, D3DXMESH_SYSTEMMEM, device, nullptr, &materials, nullptr, &materialCount, &mesh);
        if (FAILED(hr)) {
            std::printf("%s: not loaded (0x%08X): %s\n", name, static_cast<unsigned>(hr),
                        platform::d3d9::LastXFileError().c_str());
            status = 1;
            continue;
        }
        Print(name, mesh, materials, materialCount);
        mesh->Release();
        materials->Release();
    }
    device->Release();
    d3d->Release();
    return status;
}
