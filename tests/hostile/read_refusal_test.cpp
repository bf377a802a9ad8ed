// Every loader of the layer, handed a device, a folder or a FIFO where a file belongs (as the effect,
// as an include, as the X file, as a texture an X file names): each fails at once with the line that
// says so, in its result, its message and the diagnostics channel, without reading anything.
#include <gtest/gtest.h>

#include "geometry/mesh.h"
#include "geometry/texture.h"
#include "platform/d3d9.h"
#include "platform/d3d9/x_load.h"
#include "platform/d3dx10.h"
#include "platform/testing.h"
#include "tests/geometry/drawing.h"
#include "tests/hostile/hostile_files.h"

namespace {

using hostiletest::NotRegularLine;
using hostiletest::PeakMegabytes;

// Reading any of these would take gigabytes (/dev/zero) or block (the FIFO): a refusal costs nothing.
constexpr long kAllowedGrowthMB = 64;

// Matches `text` anywhere within a diagnostic, so a caller may pass the refusal line alone,
// without the name of the function that reported it.
bool Recorded(const std::string& text) {
    for (const platform::Diagnostic& d : platform::TakeDiagnostics())
        if (d.text.find(text) != std::string::npos) return true;
    return false;
}

// Wraps each test in a memory check: SetUp notes the peak and TearDown fails the test if it grew
// by 64 MB or more. Because the peak never falls, a buffer that was taken and freed again during
// the test still counts. GoogleTest builds a new fixture per test, so each has its own scratch
// folder.
class ReadRefusal : public testsupport::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        platform::TakeDiagnostics();
        // Read after the base SetUp, so that what the device setup takes is not charged to the
        // refusals.
        peakBefore_ = PeakMegabytes();
    }
    void TearDown() override {
        EXPECT_LT(PeakMegabytes() - peakBefore_, kAllowedGrowthMB) << "memory was taken for a refused file";
        WrapperTest::TearDown();
    }

    // Compiles the file at `path` as an effect and hands back the error text, or an empty string
    // when there is no error blob. Both interfaces are released here, so callers have nothing to
    // clean up.
    HRESULT CreateEffect(const std::string& path, std::string& text) {
        ID3D10Effect* effect = nullptr;
        ID3D10Blob* errors = nullptr;
        HRESULT hr = D3DX10CreateEffectFromFileA(path.c_str(), nullptr, nullptr, "fx_4_0", 0, 0, device, nullptr,
                                                 nullptr, &effect, &errors, nullptr);
        // The text is copied before the blob is released, because the pointer is into the blob's
        // own buffer.
        text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors) errors->Release();
        if (effect) effect->Release();
        return hr;
    }

    hostiletest::Scratch scratch;
    long peakBefore_ = 0;
};

TEST_F(ReadRefusal, AnEffectSourceThatIsNoRegularFile) {
    for (const std::string& path : scratch.NotRegular()) {
        std::string text;
        EXPECT_EQ(CreateEffect(path, text), E_FAIL) << path;
        // When the source itself is refused there is no position to report, so the path is
        // followed directly by the error. Equality also rules out any further message after it.
        EXPECT_EQ(text, path + ": error: " + NotRegularLine(path) + "\n");
        EXPECT_TRUE(Recorded("D3DX10CreateEffectFromFileA: " + NotRegularLine(path))) << path;
    }
}

TEST_F(ReadRefusal, AnIncludeThatIsNoRegularFile) {
    for (const std::string& path : scratch.NotRegular()) {
        // The include stands on the second line, after the declaration, which is why the error
        // below is expected at (2,1) of main.fx. Each round overwrites the same main.fx with the
        // next path.
        std::string main = scratch.Write("main.fx", "float4 colour;\n#include \"" + path + "\"\n");
        std::string text;
        EXPECT_EQ(CreateEffect(main, text), E_FAIL) << path;
        // The message is placed in the including file but names the included path, so both paths
        // have to appear.
        EXPECT_NE(text.find(main + "(2,1): error: " + NotRegularLine(path) + "\n"), std::string::npos) << text;
        EXPECT_TRUE(Recorded(NotRegularLine(path))) << path;
    }
}

TEST_F(ReadRefusal, AnXFileThatIsNoRegularFile) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    // The loader needs a device but nothing is drawn, so a null reference device with a 1 x 1 back
    // buffer is enough. One device serves all the paths and is released after the loop.
    pp.BackBufferWidth = pp.BackBufferHeight = pp.BackBufferCount = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice9* device9 = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_NULLREF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device9),
              S_OK);
    for (const std::string& path : scratch.NotRegular()) {
        ID3DXMesh* mesh = nullptr;
        ID3DXBuffer* materials = nullptr;
        EXPECT_EQ(
            D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_SYSTEMMEM, device9, nullptr, &materials, nullptr, nullptr, &mesh),
            D3DXERR_INVALIDDATA)
            << path;
        // Neither output may be set on failure: the test releases neither, and a caller that tests
        // them for null must see null.
        EXPECT_EQ(mesh, nullptr);
        EXPECT_EQ(materials, nullptr);
        EXPECT_EQ(platform::d3d9::LastXFileError(), NotRegularLine(path));
        EXPECT_TRUE(Recorded("D3DXLoadMeshFromXA: " + NotRegularLine(path))) << path;
    }
    device9->Release();
    d3d->Release();
}

TEST_F(ReadRefusal, ATextureThatIsNoRegularFile) {
    for (const std::string& path : scratch.NotRegular()) {
        ID3D10ShaderResourceView* view = nullptr;
        // Starts as S_OK so that finding E_FAIL afterwards proves the call wrote its result
        // parameter as well as returning the code.
        HRESULT result = S_OK;
        EXPECT_EQ(D3DX10CreateShaderResourceViewFromFileA(device, path.c_str(), nullptr, nullptr, &view, &result),
                  E_FAIL)
            << path;
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(view, nullptr);
        EXPECT_TRUE(Recorded("D3DX10CreateShaderResourceViewFromFileA: " + NotRegularLine(path))) << path;
    }
}

// The room of the demonstration names its textures; a hostile one names a device, a folder or a FIFO.
TEST_F(ReadRefusal, ATextureNamedByAnXFileThatIsNoRegularFile) {
    geometrytest::Pass pass{{geometrytest::Input("POSITION", 0, 0, 3)}};
    for (const std::string& path : scratch.NotRegular()) {
        // One triangle with a single material, whose texture is the irregular path. The X file
        // itself is a regular file and valid, so only the texture can be refused.
        std::string room = scratch.Write("room.x",
                                         "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                                         " MeshMaterialList { 1; 1; 0;;\n"
                                         "  Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;;\n"
                                         "   TextureFilename { \"" +
                                             path + "\"; } } } }\n");
        Mesh mesh{};
        // An assertion rather than an expectation, since the steps after it read material 0 of the
        // loaded mesh.
        ASSERT_TRUE(mesh.Load(room.c_str(), pass.desc, graphics)) << "a texture that fails does not fail the load";
        ASSERT_EQ(mesh.GetMaterialCount(), 1u);
        Material material = mesh.GetMaterial(0);
        ASSERT_NE(material.texture, nullptr);
        // The texture object exists but has no view, so code that draws with such a material has
        // to allow for a null view.
        EXPECT_EQ(material.texture->GetShaderResourceView(), nullptr);
        // As the load succeeds, the diagnostic is where this test finds the reason for the missing
        // texture.
        EXPECT_TRUE(Recorded(NotRegularLine(path))) << path;
        mesh.Release();
    }
}

}  // namespace
