// VertexBuffer on a device: the descriptions it asks for, its draws and bindings, its failures.
#include <gtest/gtest.h>

#include "drawing.h"
#include "geometry/vertex_buffer.h"
#include "platform/testing.h"

namespace {

using geometrytest::Input;

using VertexBufferTest = testsupport::WrapperTest;

// A triangle over the upper-left half of clip space, wound clockwise.
const float kTriangle[9] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f};

// Creates the same 3-vertex, 12-byte-stride buffer through both creation calls and reads the
// description back from the device, so the check covers what the platform was asked for as well as
// the wrapper's own fields.
TEST_F(VertexBufferTest, DescriptionsOfBothForms) {
    struct Row {
        bool dynamic;
        D3D10_USAGE usage;
        UINT cpuAccess;
    };
    // Direct3D 10 lets the CPU map a dynamic buffer only with write access, while a default one
    // takes no CPU access flag, so usage and access change together.
    for (Row row : {Row{false, D3D10_USAGE_DEFAULT, 0}, Row{true, D3D10_USAGE_DYNAMIC, D3D10_CPU_ACCESS_WRITE}}) {
        SCOPED_TRACE(row.dynamic ? "dynamic" : "default");
        VertexBuffer vb{};
        ASSERT_TRUE(row.dynamic ? vb.CreateDynamic(graphics, 3, 12, kTriangle) : vb.Create(graphics, 3, 12, kTriangle));
        ASSERT_NE(vb.GetBuffer(), nullptr);
        D3D10_BUFFER_DESC bd;
        vb.GetBuffer()->GetDesc(&bd);
        // 3 vertices of 12 bytes each make 36.
        EXPECT_EQ(bd.ByteWidth, 36u);
        EXPECT_EQ(bd.Usage, row.usage);
        EXPECT_EQ(bd.BindFlags, D3D10_BIND_VERTEX_BUFFER);
        EXPECT_EQ(bd.CPUAccessFlags, row.cpuAccess);
        EXPECT_EQ(bd.MiscFlags, 0u);
        EXPECT_EQ(vb.stride, 12u);
        EXPECT_EQ(vb.offset, 0u);
        EXPECT_EQ(vb.vertexCount, 3u);
        vb.Release();
        EXPECT_EQ(vb.GetBuffer(), nullptr);
    }
}

TEST_F(VertexBufferTest, DrawBindsTheBufferAndTheTopology) {
    // The pass declares one three-component POSITION input. It has to agree with the element below
    // in name and index, or the input layout is refused, as in RefusedCreationAndLayout.
    geometrytest::Pass pass({Input("POSITION", 0, 0, 3)});
    const D3D10_INPUT_ELEMENT_DESC element = {
        "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
    VertexBuffer vb{};
    ASSERT_TRUE(vb.Create(graphics, 3, 12, kTriangle));
    vb.CreateInputLayout(graphics, &element, 1, pass.desc);
    ASSERT_NE(vb.inputLayout, nullptr);

    unsigned program = testsupport::CompileProgram(geometrytest::kPositionVertex, geometrytest::kWhiteFragment);
    auto target = MakeTarget(32, 32);
    Bind(target);
    device->ClearRenderTargetView(target.view.get(), geometrytest::kBlack);
    platform::d3d10::SetProgram(device, program);
    vb.Draw(graphics);
    testsupport::Image image = testsupport::Read(target.texture.get());
    // Pixel (3, 3) has its centre near (-0.78, 0.78) in clip space, inside the half where y
    // exceeds x; pixel (28, 28) lies near (0.78, -0.78), outside it.
    EXPECT_TRUE(geometrytest::IsWhite(image, 3, 3));
    EXPECT_TRUE(geometrytest::IsBlack(image, 28, 28));
    D3D10_PRIMITIVE_TOPOLOGY topology = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    device->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    ID3D10InputLayout* bound = nullptr;
    device->IAGetInputLayout(&bound);
    EXPECT_EQ(bound, vb.inputLayout);
    // IAGetInputLayout adds a reference to what it returns, so it is given back here.
    if (bound) bound->Release();

    // The second form sets exactly the topology it is given: as points, the triangle fills nothing.
    device->ClearRenderTargetView(target.view.get(), geometrytest::kBlack);
    // Pixel (8, 4) is inside the filled triangle, so finding it black after the clear shows that
    // just the corners were drawn.
    vb.Draw(graphics, D3D10_PRIMITIVE_TOPOLOGY_POINTLIST);
    device->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D10_PRIMITIVE_TOPOLOGY_POINTLIST);
    image = testsupport::Read(target.texture.get());
    EXPECT_TRUE(geometrytest::IsBlack(image, 8, 4));

    // Unbinds the pipeline first, so that the device holds no references to the layout and buffer
    // released below.
    device->ClearState();
    testsupport::DeleteProgram(program);
    vb.Release();
    EXPECT_EQ(vb.inputLayout, nullptr);
    // A second Release on an already emptied buffer has to be harmless.
    vb.Release();
}

TEST_F(VertexBufferTest, RefusedCreationAndLayout) {
    platform::InjectFault("CreateBuffer", E_OUTOFMEMORY);
    VertexBuffer vb{};
    EXPECT_FALSE(vb.Create(graphics, 3, 12, kTriangle));
    EXPECT_EQ(vb.GetBuffer(), nullptr);
    EXPECT_EQ(vb.stride, 12u) << "set before the platform call";
    EXPECT_EQ(vb.vertexCount, 3u);

    // Succeeds without clearing the fault, which was spent on the one refused call. The same
    // object can be created again after a failure.
    ASSERT_TRUE(vb.Create(graphics, 3, 12, kTriangle));
    geometrytest::Pass pass({Input("NORMAL", 0, 0, 3)});
    const D3D10_INPUT_ELEMENT_DESC element = {
        "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
    vb.CreateInputLayout(graphics, &element, 1, pass.desc);
    EXPECT_EQ(vb.inputLayout, nullptr) << "the shader's input is not among the elements";
    vb.Release();

    // Release also has to cope with a zeroed object on which nothing was created.
    VertexBuffer never{};
    never.Release();
    EXPECT_EQ(never.GetBuffer(), nullptr);
}

}  // namespace
