// Mesh and InstancedMesh on a device: what a load makes, the order of the material colours, drawing
// one subset, drawing instances, failures at every step and what Release leaves behind.
#include <gtest/gtest.h>

#include "drawing.h"
#include "geometry/instanced_mesh.h"
#include "geometry/mesh.h"
#include "geometry/texture.h"
#include "geometry/vertex_buffer.h"
#include "platform/testing.h"

namespace {

using geometrytest::Input;
using geometrytest::kFixtures;
using testsupport::DeviceTest;

// Loads small .x fixtures through Mesh and InstancedMesh on a test device, then checks the
// buffers, materials and pixels that result. MeshTest supplies the device and a position-only
// pass, and its tests reach into the meshes' public pointers to see what a load set and what
// Release cleared. Direct3D9Objects is compared with zero after loads, since the Direct3D 9
// objects behind a load must not outlive it. Drawing tests bind a target and a program themselves,
// clear to black, draw in white and read pixels back. Failures are injected by function name and
// cleared again within the same test.
void ExpectColor(const D3DXCOLOR& c, float r, float g, float b, float a, const char* what) {
    EXPECT_FLOAT_EQ(c.r, r) << what;
    EXPECT_FLOAT_EQ(c.g, g) << what;
    EXPECT_FLOAT_EQ(c.b, b) << what;
    EXPECT_FLOAT_EQ(c.a, a) << what;
}

// The tests compare this sum only with zero, so it shows that something is still alive but not
// which of the four interfaces it is.
int Direct3D9Objects() {
    return platform::LiveObjectCount("IDirect3D9") + platform::LiveObjectCount("IDirect3DDevice9") +
           platform::LiveObjectCount("ID3DXMesh") + platform::LiveObjectCount("ID3DXBuffer");
}

class MeshTest : public testsupport::WrapperTest {
protected:
    // Its desc points into its own signature vector, so the Pass has to live as long as desc is in
    // use; as a fixture member it lasts for the whole test.
    geometrytest::Pass pass{{Input("POSITION", 0, 0, 3)}};
};

TEST_F(MeshTest, LoadCopiesTheMeshAndItsMaterials) {
    Mesh mesh{};
    ASSERT_TRUE(mesh.Load((kFixtures + "cube.x").c_str(), pass.desc, graphics));
    EXPECT_EQ(Direct3D9Objects(), 0) << "every Direct3D 9 object is gone once the load returns";
    ASSERT_NE(mesh.mesh, nullptr);
    EXPECT_NE(mesh.inputLayout, nullptr);
    EXPECT_EQ(mesh.stride, 32u);
    EXPECT_EQ(mesh.mesh->GetVertexCount(), 24u);
    EXPECT_EQ(mesh.mesh->GetFaceCount(), 12u);
    ASSERT_NE(mesh.vertexBuffer, nullptr);
    ASSERT_NE(mesh.indexBuffer, nullptr);
    D3D10_BUFFER_DESC bd;
    mesh.vertexBuffer->GetDesc(&bd);
    // 24 vertices of 32 bytes make 768 bytes, so the buffer holds exactly the mesh's vertices with
    // no padding.
    EXPECT_EQ(bd.ByteWidth, 24u * 32u);
    EXPECT_EQ(bd.BindFlags, D3D10_BIND_VERTEX_BUFFER);
    mesh.indexBuffer->GetDesc(&bd);
    EXPECT_EQ(bd.ByteWidth, 12u * 3u * 2u) << "16-bit indices, three per face";
    EXPECT_EQ(bd.BindFlags, D3D10_BIND_INDEX_BUFFER);

    ASSERT_EQ(mesh.GetMaterialCount(), 2u);
    Material textured = mesh.GetMaterial(0);
    // An .x material stores no ambient colour, and here it comes back as zero in all four
    // channels. Specular and emissive are stored without alpha and come back with alpha 1; diffuse
    // has an alpha of its own.
    ExpectColor(textured.ambient, 0, 0, 0, 0, "ambient");
    ExpectColor(textured.diffuse, 1.0f, 0.9f, 0.8f, 1.0f, "diffuse");
    ExpectColor(textured.specular, 0.5f, 0.5f, 0.5f, 1.0f, "specular");
    ExpectColor(textured.emissive, 0, 0, 0, 1.0f, "emissive");
    EXPECT_FLOAT_EQ(textured.power, 30.0f);
    ASSERT_NE(textured.texture, nullptr);
    EXPECT_EQ(textured.texture, mesh.materials[0].texture) << "the copy points at the mesh's texture";
    EXPECT_NE(textured.texture->GetShaderResourceView(), nullptr);
    Material plain = mesh.GetMaterial(1);
    ExpectColor(plain.diffuse, 0.2f, 0.4f, 0.6f, 0.8f, "second diffuse");
    ExpectColor(plain.emissive, 0.01f, 0.02f, 0.03f, 1.0f, "second emissive");
    EXPECT_EQ(plain.texture, nullptr);

    // Every pointer must be null and the count zero afterwards, so that the second Release below
    // finds nothing left to free.
    mesh.Release();
    EXPECT_EQ(mesh.mesh, nullptr);
    EXPECT_EQ(mesh.inputLayout, nullptr);
    EXPECT_EQ(mesh.vertexBuffer, nullptr);
    EXPECT_EQ(mesh.indexBuffer, nullptr);
    EXPECT_EQ(mesh.materials, nullptr);
    EXPECT_EQ(mesh.GetMaterialCount(), 0u);
    mesh.Release();  // the fixture's tear-down checks that nothing is left alive
}

TEST_F(MeshTest, MissingTextureAndFewerRangesThanMaterials) {
    Mesh mesh{};
    ASSERT_TRUE(mesh.Load((kFixtures + "quad.x").c_str(), pass.desc, graphics));
    ASSERT_EQ(mesh.GetMaterialCount(), 3u);
    ASSERT_NE(mesh.GetMaterial(0).texture, nullptr) << "the material names a texture";
    EXPECT_EQ(mesh.GetMaterial(0).texture->GetShaderResourceView(), nullptr) << "which is missing";
    EXPECT_EQ(mesh.GetMaterial(1).texture, nullptr);
    UINT ranges = 0;
    // Called with a null table, this only reports the number of ranges; the second call fills an
    // array of that size.
    ASSERT_EQ(mesh.mesh->GetAttributeTable(nullptr, &ranges), S_OK);
    ASSERT_EQ(ranges, 2u);
    D3DX10_ATTRIBUTE_RANGE table[2];
    ASSERT_EQ(mesh.mesh->GetAttributeTable(table, &ranges), S_OK);
    EXPECT_EQ(table[0].AttribId, 0u);
    // The ids jump from 0 to 2 because material 1 has no faces. A position in this table is
    // therefore not a subset number: subset 2 sits at index 1.
    EXPECT_EQ(table[1].AttribId, 2u);
    EXPECT_EQ(table[1].FaceStart, 1u);
    EXPECT_EQ(table[1].FaceCount, 1u);
    mesh.Release();
}

// The quad's lower-right triangle is material 0, its upper-left one material 2, and material 1 has none.
TEST_F(MeshTest, DrawSubsetDrawsOnlyItsMaterialsFaces) {
    Mesh mesh{};
    ASSERT_TRUE(mesh.Load((kFixtures + "quad.x").c_str(), pass.desc, graphics));
    unsigned program = testsupport::CompileProgram(geometrytest::kPositionVertex, geometrytest::kWhiteFragment);
    auto target = MakeTarget(32, 32);
    Bind(target);
    // The program is set directly, without applying an effect pass, so the draw depends on
    // DrawSubset for the mesh's input layout, which is checked after the loop.
    platform::d3d10::SetProgram(device, program);
    struct Row {
        UINT subset;
        bool lowerRight, upperLeft;
    };
    for (Row row : {Row{0, true, false}, Row{1, false, false}, Row{2, false, true}}) {
        SCOPED_TRACE("subset " + std::to_string(row.subset));
        // Cleared for each row, or the triangle drawn for subset 0 would still be white when
        // subset 2 is checked.
        device->ClearRenderTargetView(target.view.get(), geometrytest::kBlack);
        mesh.DrawSubset(graphics, row.subset);
        testsupport::Image image = testsupport::Read(target.texture.get());
        EXPECT_EQ(geometrytest::IsWhite(image, 28, 28), row.lowerRight);
        EXPECT_EQ(geometrytest::IsWhite(image, 3, 3), row.upperLeft);
        // Rules out in-between colours, so a pixel that is not white here really is untouched
        // background.
        EXPECT_TRUE(geometrytest::IsWhite(image, 28, 28) || geometrytest::IsBlack(image, 28, 28));
    }
    ID3D10InputLayout* bound = nullptr;
    // IAGetInputLayout adds a reference, which the Release below gives back; otherwise the layout
    // would outlive the mesh.
    device->IAGetInputLayout(&bound);
    EXPECT_EQ(bound, mesh.inputLayout);
    if (bound) bound->Release();
    // The device holds references to what is bound, so the state is cleared before the program is
    // deleted and the mesh released.
    device->ClearState();
    testsupport::DeleteProgram(program);
    mesh.Release();
}

TEST_F(MeshTest, MissingFileLeavesTheMeshEmpty) {
    Mesh mesh{};
    EXPECT_FALSE(mesh.Load((kFixtures + "no_such.x").c_str(), pass.desc, graphics));
    EXPECT_EQ(mesh.mesh, nullptr);
    EXPECT_EQ(mesh.GetMaterialCount(), 0u);
    // Drawing and releasing after a failed load must both be harmless, as a caller may ignore the
    // result of Load.
    mesh.DrawSubset(graphics, 0);
    mesh.Release();
    EXPECT_EQ(Direct3D9Objects(), 0);
}

// Names the function that is made to fail and says whether Load should still succeed without it.
struct FailingStep {
    const char* function;
    bool meshLoads;
};

TEST_F(MeshTest, FailuresAtEachStepReleaseEverything) {
    // The first four steps are needed to get a mesh at all, so their failure fails the load. A
    // missing input layout or texture leaves a mesh that still counts as loaded.
    const FailingStep steps[] = {{"Direct3DCreate9", false},    {"CreateDevice", false},
                                 {"D3DXLoadMeshFromXA", false}, {"D3DX10CreateMesh", false},
                                 {"CreateInputLayout", true},   {"D3DX10CreateShaderResourceViewFromFileA", true}};
    for (const FailingStep& step : steps) {
        SCOPED_TRACE(step.function);
        platform::InjectFault(step.function, E_FAIL);
        Mesh mesh{};
        EXPECT_EQ(mesh.Load((kFixtures + "cube.x").c_str(), pass.desc, graphics), step.meshLoads);
        // Exactly one call also holds for the texture step, because only the first of the cube's
        // two materials names a texture.
        EXPECT_EQ(platform::CallCount(step.function), 1u) << "the step was reached";
        EXPECT_EQ(Direct3D9Objects(), 0);
        if (step.meshLoads) {
            EXPECT_NE(mesh.mesh, nullptr);
        } else {
            EXPECT_EQ(mesh.mesh, nullptr);
            EXPECT_EQ(mesh.materials, nullptr);
            EXPECT_EQ(mesh.GetMaterialCount(), 0u);
            EXPECT_EQ(platform::LiveObjectCount("ID3DX10Mesh"), 0);
        }
        mesh.Release();
        // Clears this row's fault, so that the next row fails at its own step alone.
        platform::ClearFaults();
    }
}

TEST_F(MeshTest, AFailingInputLayoutFailsOnlyTheInstancedLoad) {
    // The shader reads an input that neither the mesh nor the instances provide.
    geometrytest::Pass needsMore({Input("POSITION", 0, 0, 3), Input("TANGENT", 0, 1, 3)});
    // Mesh accepts a null input layout, while InstancedMesh below treats the same mismatch as a
    // failed load and must give back whatever it had already made.
    Mesh mesh{};
    EXPECT_TRUE(mesh.Load((kFixtures + "quad.x").c_str(), needsMore.desc, graphics));
    EXPECT_EQ(mesh.inputLayout, nullptr);
    mesh.Release();

    // Slot 1 keeps the instance data apart from the mesh's vertices in slot 0, and the step rate
    // of 1 moves on one record per instance.
    const D3D10_INPUT_ELEMENT_DESC offset = {
        "TEXCOORD", 1, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, D3D10_INPUT_PER_INSTANCE_DATA, 1};
    const float records[3] = {0, 0, 0};
    InstancedMesh instanced{};
    EXPECT_FALSE(instanced.Load((kFixtures + "quad.x").c_str(), needsMore.desc, graphics, &offset, 1, records, 12, 1));
    EXPECT_EQ(instanced.mesh, nullptr);
    EXPECT_EQ(instanced.instanceBuffer, nullptr);
    EXPECT_EQ(instanced.GetMaterialCount(), 0u);
    EXPECT_EQ(platform::LiveObjectCount("ID3DX10Mesh"), 0);
    EXPECT_EQ(Direct3D9Objects(), 0);
    instanced.Release();
}

// Five copies of a small square in one call, placed by a per-instance offset; the sixth record of the
// buffer is not drawn.
TEST_F(MeshTest, InstancedMeshDrawsFiveInstancesInOneCall) {
    static const char* kVertex = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 offset;
void main() { gl_Position = vec4(position.xy * 0.1 + offset.xy, 0.5, 1.0); })";
    // Location 1 matches the shader's offset input, and TEXCOORD with index 1 matches the element
    // described below.
    geometrytest::Pass instancedPass({Input("POSITION", 0, 0, 3), Input("TEXCOORD", 1, 1, 3)});
    const D3D10_INPUT_ELEMENT_DESC offset = {
        "TEXCOORD", 1, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, D3D10_INPUT_PER_INSTANCE_DATA, 1};
    const float records[6][3] = {{-0.8f, 0, 0}, {-0.4f, 0, 0}, {0, 0, 0}, {0.4f, 0, 0}, {0.8f, 0, 0}, {0, 0.6f, 0}};
    InstancedMesh instanced{};
    ASSERT_TRUE(
        instanced.Load((kFixtures + "quad.x").c_str(), instancedPass.desc, graphics, &offset, 1, records, 12, 6));
    EXPECT_EQ(instanced.stride, 12u);
    EXPECT_EQ(instanced.instanceStride, 12u);
    EXPECT_EQ(instanced.GetMaterialCount(), 3u);
    ASSERT_NE(instanced.instanceBuffer, nullptr);
    ASSERT_NE(instanced.instanceBuffer->GetBuffer(), nullptr);
    D3D10_BUFFER_DESC bd;
    instanced.instanceBuffer->GetBuffer()->GetDesc(&bd);
    // Six records of 12 bytes make 72: the buffer holds all the records given to Load, although
    // only five are drawn.
    EXPECT_EQ(bd.ByteWidth, 72u);
    EXPECT_EQ(bd.Usage, D3D10_USAGE_DYNAMIC);
    EXPECT_EQ(bd.CPUAccessFlags, D3D10_CPU_ACCESS_WRITE);
    const D3D10_INPUT_ELEMENT_DESC* elements = nullptr;
    UINT elementCount = 0;
    ASSERT_EQ(instanced.mesh->GetVertexDescription(&elements, &elementCount), S_OK);
    ASSERT_EQ(elementCount, 2u) << "the mesh's position and the caller's element";
    EXPECT_STREQ(elements[1].SemanticName, "TEXCOORD");
    EXPECT_EQ(elements[1].InputSlot, 1u);

    unsigned program = testsupport::CompileProgram(kVertex, geometrytest::kWhiteFragment);
    auto target = MakeTarget(64, 64);
    Bind(target);
    device->ClearRenderTargetView(target.view.get(), geometrytest::kBlack);
    platform::d3d10::SetProgram(device, program);
    instanced.Draw(graphics, 5);
    testsupport::Image image = testsupport::Read(target.texture.get());
    for (int i = 0; i < 5; ++i) {
        // Maps clip space to the 64-pixel target: x = -0.8 gives (-0.8 + 1) * 32 = 6.4, so pixel
        // 6. Centres lie 12.8 pixels apart, so x + 6 falls about halfway to the next square, and
        // for the last one at 57 it is 63, still inside the image.
        unsigned x = unsigned((records[i][0] + 1) * 32);
        EXPECT_TRUE(geometrytest::IsWhite(image, x, 32)) << "instance " << i;
        EXPECT_TRUE(geometrytest::IsBlack(image, x + 6, 32)) << "gap after instance " << i;
    }
    // Image rows run downwards while clip y runs upwards, hence 1 - y: 0.6 gives 12.8, so row 12.
    EXPECT_TRUE(geometrytest::IsBlack(image, 32, unsigned((1 - 0.6f) * 32))) << "no sixth instance";
    device->ClearState();
    testsupport::DeleteProgram(program);
    instanced.Release();
    EXPECT_EQ(instanced.instanceBuffer, nullptr);
    instanced.Release();
}

// Covers an object that was never loaded: Release and then Draw with a non-zero count must cope
// with null pointers.
TEST_F(MeshTest, ReleaseOfAnUnloadedInstancedMeshDoesNothing) {
    InstancedMesh instanced{};
    instanced.Release();
    EXPECT_EQ(instanced.mesh, nullptr);
    instanced.Draw(graphics, 3);
}

}  // namespace
