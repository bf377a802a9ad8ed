// The layer's X-file loader reads the generated meshes as the program will: the same materials, texture
// names and faces as this folder's own reader finds, one attribute range per material, and the vertex
// channels the effect's input needs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/d3d9.h"
#include "tests/assets/x_text.h"
#include "tests/support/names.h"

namespace {

// Loads each mesh twice, with D3DXLoadMeshFromXA and with xtext::ReadFile, and requires both to
// agree on faces, materials and texture names. The fixture makes the device that the loader asks
// for and holds every interface as a member, so that TearDown can release them even when an ASSERT
// leaves the test early.
const std::string kData = SOURCE_DIR "/data/";

class LayerLoad : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), S_OK);
        D3DPRESENT_PARAMETERS pp{};
        // Nothing is drawn, so the smallest back buffer and a NULLREF device are enough to load a
        // mesh into system memory.
        pp.BackBufferWidth = 1;
        pp.BackBufferHeight = 1;
        pp.BackBufferFormat = mode.Format;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_NULLREF,
                                    static_cast<HWND>(GetStdHandle(STD_OUTPUT_HANDLE)),
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  S_OK);
    }
    // Runs even after a fatal failure in SetUp, hence the null checks. What was made from the
    // device is released before it, and the device before the Direct3D object.
    void TearDown() override {
        if (materials) materials->Release();
        if (mesh) mesh->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXMesh* mesh = nullptr;
};

TEST_P(LayerLoad, AgreesWithTheFileAndGivesTheEffectsInputs) {
    const std::string path = kData + GetParam();
    const xtext::Mesh expected = xtext::ReadFile(path);
    DWORD materialCount = 0;
    ASSERT_EQ(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, &materials, nullptr, &materialCount,
                                 &mesh),
              S_OK);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNumFaces(), expected.faces.size());
    // Vertex numbers have to fit 16-bit indices, which the clear D3DXMESH_32BIT option below
    // confirms.
    EXPECT_LE(mesh->GetNumVertices(), 0xFFFFu);
    EXPECT_EQ(mesh->GetOptions() & D3DXMESH_32BIT, 0u);

    ASSERT_EQ(materialCount, expected.materials.size());
    ASSERT_NE(materials, nullptr);
    const auto* loaded = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    for (DWORD i = 0; i < materialCount; ++i) {
        // A material without a texture may have a null name here, while the reader gives an empty
        // string; both are compared as empty.
        const std::string name = loaded[i].pTextureFilename ? loaded[i].pTextureFilename : "";
        EXPECT_EQ(name, expected.materials[i].texture) << "material " << i;
        EXPECT_FLOAT_EQ(loaded[i].MatD3D.Diffuse.r, float(expected.materials[i].diffuse[0])) << "material " << i;
    }

    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(mesh->GetDeclaration(declaration), S_OK);
    const struct {
        BYTE usage, type;
    } channels[] = {{D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3},
                    {D3DDECLUSAGE_NORMAL, D3DDECLTYPE_FLOAT3},
                    {D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2}};
    // The order counts as well as the content: position, normal and texture coordinate must be the
    // first three elements. Later elements are not checked.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(declaration[i].Usage, channels[i].usage) << "element " << i;
        EXPECT_EQ(declaration[i].Type, channels[i].type) << "element " << i;
        EXPECT_EQ(declaration[i].UsageIndex, 0) << "element " << i;
    }

    // Counts the faces of each material from the reader's list: face materials 0, 0, 1 give 2 for
    // material 0 and 1 for material 1.
    std::map<DWORD, DWORD> facesPerMaterial;
    for (uint32_t m : expected.faceMaterials) ++facesPerMaterial[m];
    DWORD ranges = 0;
    // With a null table the call only reports the number of ranges, which sizes the vector for the
    // second call. One range per material means that a material's faces lie together and can be
    // drawn in one go.
    ASSERT_EQ(mesh->GetAttributeTable(nullptr, &ranges), S_OK);
    ASSERT_EQ(ranges, materialCount);
    std::vector<D3DXATTRIBUTERANGE> table(ranges);
    ASSERT_EQ(mesh->GetAttributeTable(table.data(), &ranges), S_OK);
    for (const D3DXATTRIBUTERANGE& r : table)
        EXPECT_EQ(r.FaceCount, facesPerMaterial[r.AttribId]) << "material " << r.AttribId;
}

// Named after the file: room_x, teapot_x.
INSTANTIATE_TEST_SUITE_P(Data, LayerLoad, testing::Values("room.x", "teapot.x"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name, so the dot of the file name cannot stay.
                             return testsupport::CaseName(info.param);
                         });

}  // namespace
