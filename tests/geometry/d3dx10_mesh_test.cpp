// The utility library's mesh on a device: creation checks, device buffers, and DrawSubset from the
// attribute table or from per-face attributes.
#include <gtest/gtest.h>

#include "drawing.h"
#include "platform/d3dx10mesh.h"
#include "platform/testing.h"
#include "tests/support/reasons.h"

namespace {

using geometrytest::Input;

// Three floats at offset 0 of slot 0. Used alone, as QuadMesh does, this gives a vertex of 12
// bytes.
const D3D10_INPUT_ELEMENT_DESC kPosition = {
    "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
// Offset 12 puts the normal right behind the position's three floats, so the two elements can
// share slot 0 without overlapping.
const D3D10_INPUT_ELEMENT_DESC kNormal = {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D10_INPUT_PER_VERTEX_DATA,
                                          0};

class D3DX10MeshTest : public testsupport::DeviceTest {};

TEST_F(D3DX10MeshTest, CreationChecksItsArguments) {
    // This and the next two declarations each spoil a single field of an otherwise valid position
    // element, so a refusal can only come from that field.
    const D3D10_INPUT_ELEMENT_DESC unknownFormat = {
        "POSITION", 0, DXGI_FORMAT_UNKNOWN, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
    // Slots count from 0, so 16 is the first one past the 16 available.
    const D3D10_INPUT_ELEMENT_DESC badSlot = {
        "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 16, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
    const D3D10_INPUT_ELEMENT_DESC noName = {nullptr, 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA,
                                             0};
    const D3D10_INPUT_ELEMENT_DESC both[] = {kPosition, kNormal};
    // One call of D3DX10CreateMesh and its outcome. Rows that succeed leave `reason` empty.
    struct Row {
        const char* what;
        bool withDevice;
        const D3D10_INPUT_ELEMENT_DESC* elements;
        UINT count;
        const char* position;
        UINT vertices, faces, options;
        HRESULT expected;
        const char* reason = "";
    };
    // Refused rows depart from a valid call in one respect. The two rows with 65536 vertices
    // differ only in D3DX10_MESH_32_BIT, which shows that the limit belongs to the index size and
    // not to the mesh.
    const Row rows[] = {
        {"position and normal", true, both, 2, "POSITION", 4, 2, 0, S_OK},
        {"position semantic in other case", true, both, 2, "position", 4, 2, 0, S_OK},
        {"no device", false, both, 2, "POSITION", 4, 2, 0, E_INVALIDARG, "D3DX10CreateMesh: pDevice is null"},
        {"no elements", true, nullptr, 0, "POSITION", 4, 2, 0, E_INVALIDARG, "D3DX10CreateMesh: pDeclaration is null"},
        {"no position element", true, &kNormal, 1, "POSITION", 4, 2, 0, E_INVALIDARG,
         "D3DX10CreateMesh: pPositionSemantic 'POSITION' (index 0) names no element of the declaration"},
        {"no position semantic", true, both, 2, nullptr, 4, 2, 0, E_INVALIDARG,
         "D3DX10CreateMesh: pPositionSemantic is null"},
        {"no vertices", true, both, 2, "POSITION", 0, 2, 0, E_INVALIDARG,
         "D3DX10CreateMesh: VertexCount 0: a mesh has vertices"},
        {"no faces", true, both, 2, "POSITION", 4, 0, 0, E_INVALIDARG, "D3DX10CreateMesh: FaceCount 0 is not 1 to"},
        {"65536 vertices with 16-bit indices", true, both, 2, "POSITION", 65536, 2, 0, E_INVALIDARG,
         "D3DX10CreateMesh: VertexCount 65536 exceeds the 65535 that 16-bit indices reach"},
        {"65536 vertices with 32-bit indices", true, both, 2, "POSITION", 65536, 2, D3DX10_MESH_32_BIT, S_OK},
        {"unknown options", true, both, 2, "POSITION", 4, 2, 0x100, E_INVALIDARG,
         "D3DX10CreateMesh: Options 0x100 has bits other than 32_BIT and GS_ADJACENCY"},
        {"element without a format", true, &unknownFormat, 1, "POSITION", 4, 2, 0, E_INVALIDARG,
         "D3DX10CreateMesh: element 0: Format UNKNOWN is not a vertex format"},
        {"element in slot 16", true, &badSlot, 1, "POSITION", 4, 2, 0, E_INVALIDARG,
         "D3DX10CreateMesh: element 0: InputSlot 16 exceeds the 16 input slots"},
        {"element without a name", true, &noName, 1, "POSITION", 4, 2, 0, E_INVALIDARG,
         "D3DX10CreateMesh: element 0: SemanticName is null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A made-up non-null pointer: the null check after a refusal passes only if the call
        // itself cleared the output. It is never dereferenced, since a successful call overwrites
        // it.
        ID3DX10Mesh* mesh = reinterpret_cast<ID3DX10Mesh*>(8);
        // Drops what earlier rows left behind, so that a reason recorded for one row cannot
        // satisfy the next.
        testsupport::ForgetReasons();
        EXPECT_TRUE(testsupport::Refused(D3DX10CreateMesh(row.withDevice ? device : nullptr, row.elements, row.count,
                                                          row.position, row.vertices, row.faces, row.options, &mesh),
                                         row.expected, row.reason));
        if (row.expected == S_OK) {
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->GetVertexCount(), row.vertices);
            EXPECT_EQ(mesh->GetFaceCount(), row.faces);
            mesh->Release();
        } else {
            EXPECT_EQ(mesh, nullptr);
        }
    }
    // The arguments are those of the first row, which succeeds, so S_FALSE comes from the null
    // output pointer alone.
    EXPECT_EQ(D3DX10CreateMesh(device, both, 2, "POSITION", 4, 2, 0, nullptr), S_FALSE) << "validation only";
}

// Two triangles: face 0 the upper-left half of clip space, face 1 the lower-right half.
struct QuadMesh {
    // Fills the mesh but does not commit it, so each test chooses when device buffers come into
    // being. The checks are EXPECTs because gtest's ASSERT macros cannot be used in a constructor.
    explicit QuadMesh(ID3D10Device* device) {
        EXPECT_EQ(D3DX10CreateMesh(device, &kPosition, 1, "POSITION", 4, 2, 0, &mesh), S_OK);
        // Corners in the order lower left, upper left, upper right, lower right. Both faces share
        // the diagonal from vertex 0 to vertex 2, and both run clockwise, which Direct3D's default
        // state takes as front-facing.
        const float positions[12] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f};
        // 16-bit values, because the mesh was created without D3DX10_MESH_32_BIT.
        const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_EQ(mesh->SetVertexData(0, positions), S_OK);
        EXPECT_EQ(mesh->SetIndexData(indices, 6), S_OK);
    }
    // Gives up the reference from creation when the test body ends, before the fixture's TearDown
    // runs.
    ~QuadMesh() { mesh->Release(); }
    ID3DX10Mesh* mesh = nullptr;
};

TEST_F(D3DX10MeshTest, DeviceBuffersExistAfterTheCommit) {
    QuadMesh quad(device);
    ID3D10Buffer* buffer = reinterpret_cast<ID3D10Buffer*>(8);
    using testsupport::Refused;
    testsupport::ForgetReasons();
    EXPECT_TRUE(Refused(quad.mesh->GetDeviceVertexBuffer(0, &buffer), E_FAIL,
                        "ID3DX10Mesh::GetDeviceVertexBuffer: buffer 0 has no device buffer (not committed to the "
                        "device)"));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(Refused(quad.mesh->DrawSubset(0), E_FAIL,
                        "ID3DX10Mesh::DrawSubset: the mesh has no device buffers before CommitToDevice"));
    // Nine indices would make three faces, one more than the mesh was created with.
    const std::uint16_t tooMany[9] = {};
    EXPECT_TRUE(Refused(quad.mesh->SetIndexData(tooMany, 9), E_INVALIDARG,
                        "ID3DX10Mesh::SetIndexData: cIndices 9 exceeds the 6 of 2 faces"));
    // The array only serves as a non-null pointer here. The sole element is in slot 0, so buffer 1
    // does not exist.
    EXPECT_TRUE(Refused(quad.mesh->SetVertexData(1, tooMany), E_INVALIDARG,
                        "ID3DX10Mesh::SetVertexData: iBuffer 1 exceeds the mesh's 1 vertex buffers"));
    // A device refusal inside the commit names the commit.
    platform::InjectFault("CreateBuffer", E_OUTOFMEMORY);
    EXPECT_TRUE(Refused(quad.mesh->CommitToDevice(), E_OUTOFMEMORY,
                        "ID3DX10Mesh::CommitToDevice: CreateBuffer: fault injected by a test"));

    // The injected fault was used up by the failed commit, so the same mesh can now be committed.
    ASSERT_EQ(quad.mesh->CommitToDevice(), S_OK);
    ASSERT_EQ(quad.mesh->GetDeviceVertexBuffer(0, &buffer), S_OK);
    ASSERT_NE(buffer, nullptr);
    D3D10_BUFFER_DESC bd;
    buffer->GetDesc(&bd);
    // Four vertices of 12 bytes.
    EXPECT_EQ(bd.ByteWidth, 48u);
    EXPECT_EQ(bd.BindFlags, D3D10_BIND_VERTEX_BUFFER);
    ID3D10Buffer* indexBuffer = nullptr;
    ASSERT_EQ(quad.mesh->GetDeviceIndexBuffer(&indexBuffer), S_OK);
    indexBuffer->GetDesc(&bd);
    // Six indices of 2 bytes.
    EXPECT_EQ(bd.ByteWidth, 12u);
    EXPECT_EQ(bd.BindFlags, D3D10_BIND_INDEX_BUFFER);
    // Each getter's reference is the caller's: releasing them leaves the mesh its own.
    buffer->Release();
    indexBuffer->Release();
    // The mesh's vertex buffer and index buffer. The count goes by type name, so another live
    // buffer in this test would change it.
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Buffer"), 2);

    // The final 1 lets one CreateBuffer call through, so the vertex buffer is made and the index
    // buffer fails.
    platform::InjectFault("CreateBuffer", E_OUTOFMEMORY, 1);
    EXPECT_EQ(quad.mesh->CommitToDevice(), E_OUTOFMEMORY) << "a failed index buffer fails the commit";
    // A leaked new vertex buffer would make this 3, and dropping the old pair before the new one
    // was complete would make it less than 2.
    EXPECT_EQ(platform::LiveObjectCount("ID3D10Buffer"), 2) << "the earlier buffers stay";
}

TEST_F(D3DX10MeshTest, DrawSubsetFromTableOrAttributes) {
    geometrytest::Pass pass({Input("POSITION", 0, 0, 3)});
    ID3D10InputLayout* layout = nullptr;
    ASSERT_EQ(
        device->CreateInputLayout(&kPosition, 1, pass.desc.pIAInputSignature, pass.desc.IAInputSignatureSize, &layout),
        S_OK);
    unsigned program = testsupport::CompileProgram(geometrytest::kPositionVertex, geometrytest::kWhiteFragment);
    auto target = MakeTarget(32, 32);
    QuadMesh quad(device);
    ASSERT_EQ(quad.mesh->CommitToDevice(), S_OK);

    // Draws one attribute on a cleared target and reports whether face 0 and face 1 appeared, in
    // that order. Pixel (3, 3) lies well above the shared diagonal and (28, 28) well below it. The
    // clear keeps white from an earlier call out of the result.
    auto draw = [&](UINT attribute) {
        Bind(target);
        device->ClearRenderTargetView(target.view.get(), geometrytest::kBlack);
        platform::d3d10::SetProgram(device, program);
        device->IASetInputLayout(layout);
        EXPECT_EQ(quad.mesh->DrawSubset(attribute), S_OK);
        testsupport::Image image = testsupport::Read(target.texture.get());
        return std::make_pair(geometrytest::IsWhite(image, 3, 3), geometrytest::IsWhite(image, 28, 28));
    };

    // Without a table: the per-face attributes.
    const UINT attributes[2] = {7, 3};
    // One attribute per face: face 0 gets 7, face 1 gets 3.
    ASSERT_EQ(quad.mesh->SetAttributeData(attributes), S_OK);
    EXPECT_EQ(draw(7), std::make_pair(true, false));
    EXPECT_EQ(draw(3), std::make_pair(false, true));
    // An attribute that no face carries is no error: DrawSubset still returns S_OK and the target
    // stays black.
    EXPECT_EQ(draw(0), std::make_pair(false, false));

    // A table wins over the attributes; generating from it rewrites them.
    const D3DX10_ATTRIBUTE_RANGE table[2] = {{5, 0, 1, 0, 3}, {9, 1, 1, 0, 4}};
    // Attribute 5 covers face 0 and attribute 9 face 1. Face 1 uses vertices 0, 2 and 3, so its
    // vertex range must span all four.
    ASSERT_EQ(quad.mesh->SetAttributeTable(table, 2), S_OK);
    EXPECT_EQ(draw(9), std::make_pair(false, true));
    // Face 1 still has 3 as its per-face attribute, but the table has no such entry.
    EXPECT_EQ(draw(3), std::make_pair(false, false));
    // Must come before the table is removed, as the table is its source: the faces' 7 and 3 become
    // 5 and 9.
    ASSERT_EQ(quad.mesh->GenerateAttributeBufferFromTable(), S_OK);
    // Without a table DrawSubset goes back to the per-face attributes, which makes the rewritten
    // values visible.
    ASSERT_EQ(quad.mesh->SetAttributeTable(nullptr, 0), S_OK);
    EXPECT_EQ(draw(5), std::make_pair(true, false)) << "the attributes now come from the table";
    EXPECT_EQ(draw(7), std::make_pair(false, false));

    // Starting at face 1, two faces would end at 3, past the mesh's 2.
    const D3DX10_ATTRIBUTE_RANGE beyond = {1, 1, 2, 0, 4};
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(quad.mesh->SetAttributeTable(&beyond, 1), E_INVALIDARG,
                                     "ID3DX10Mesh::SetAttributeTable: range 0 (FaceStart 1, FaceCount 2) exceeds the 2 "
                                     "faces"));

    // Unbinds the layout and buffers first, so the device no longer holds them when they are
    // released.
    device->ClearState();
    layout->Release();
    testsupport::DeleteProgram(program);
}

}  // namespace
