#include "geometry/vertex_declaration.h"

#include <iterator>

namespace {

const char* const kSemanticNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",     "PSIZE",
                                      "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                      "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
// Usages beyond the table do not occur in a Direct3D 9 declaration; such an element gets an empty
// name, which no shader input matches.
const char* const kNoSemantic = "";

struct TypeFormat {
    DXGI_FORMAT format;
    UINT size;
};

// Indexed by D3DDECLTYPE. The four float types are the ones every declaration of a mesh uses; the
// others get the Direct3D 10 format with the same bytes and count their size, so that the elements
// after them keep the offsets of the Direct3D 9 vertex (a coloured X-file mesh stays drawable).
const TypeFormat kTypeFormats[] = {
    {DXGI_FORMAT_R32_FLOAT, 4},            // FLOAT1
    {DXGI_FORMAT_R32G32_FLOAT, 8},         // FLOAT2
    {DXGI_FORMAT_R32G32B32_FLOAT, 12},     // FLOAT3
    {DXGI_FORMAT_R32G32B32A32_FLOAT, 16},  // FLOAT4
    {DXGI_FORMAT_B8G8R8A8_UNORM, 4},       // D3DCOLOR: bytes B, G, R, A in memory
    {DXGI_FORMAT_R8G8B8A8_UINT, 4},        // UBYTE4
    {DXGI_FORMAT_R16G16_SINT, 4},          // SHORT2
    {DXGI_FORMAT_R16G16B16A16_SINT, 8},    // SHORT4
    {DXGI_FORMAT_R8G8B8A8_UNORM, 4},       // UBYTE4N
    {DXGI_FORMAT_R16G16_SNORM, 4},         // SHORT2N
    {DXGI_FORMAT_R16G16B16A16_SNORM, 8},   // SHORT4N
    {DXGI_FORMAT_R16G16_UNORM, 4},         // USHORT2N
    {DXGI_FORMAT_R16G16B16A16_UNORM, 8},   // USHORT4N
    {DXGI_FORMAT_R10G10B10A2_UINT, 4},     // UDEC3
    {DXGI_FORMAT_UNKNOWN, 4},              // DEC3N: no signed 10:10:10:2 format; its four bytes still count
    {DXGI_FORMAT_R16G16_FLOAT, 4},         // FLOAT16_2
    {DXGI_FORMAT_R16G16B16A16_FLOAT, 8},   // FLOAT16_4
    {DXGI_FORMAT_UNKNOWN, 0},              // UNUSED
};

}  // namespace

ConvertedDeclaration ConvertVertexDeclaration(const D3DVERTEXELEMENT9* decla) {
    UINT count = 0;
    while (count < MAX_FVF_DECL_SIZE && decla[count].Stream != 0xFF) ++count;

    ConvertedDeclaration result;
    result.elements.resize(count);
    UINT offset = 0;
    for (UINT i = 0; i < count; ++i) {
        const D3DVERTEXELEMENT9& source = decla[i];
        D3D10_INPUT_ELEMENT_DESC& element = result.elements[i];
        element.InputSlot = 0;
        element.InputSlotClass = D3D10_INPUT_PER_VERTEX_DATA;
        element.InstanceDataStepRate = 0;
        element.SemanticIndex = source.UsageIndex;
        element.AlignedByteOffset = offset;
        element.SemanticName = source.Usage < std::size(kSemanticNames) ? kSemanticNames[source.Usage] : kNoSemantic;
        TypeFormat type =
            source.Type < std::size(kTypeFormats) ? kTypeFormats[source.Type] : TypeFormat{DXGI_FORMAT_UNKNOWN, 0};
        element.Format = type.format;
        offset += type.size;
    }
    result.stride = offset;
    return result;
}
