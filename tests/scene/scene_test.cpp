// The scene's set-up, frame and shutdown run in-process on a headless window, with a fixture effect
// that shows what each draw received.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "device/graphics_device.h"
#include "platform/testing.h"
#include "platform/win32/backend.h"
#include "tests/support/device.h"
#include "tests/support/image.h"

#include "tests/scene/allocation_count.h"

namespace {

namespace fs = std::filesystem;

// Pass 1 paints the object's subsets by the `face` it was given; pass 2 paints a room subset magenta when
// `diffuseMap` holds a texture and cyan when it is null (a null texture reads as zero).
const char* kFixtureEffect = R"(
float4x4 transformMatrix;
float4x4 worldMatrix;
float4x4 transformMatrixArr[6];
float4 lightDirection;
float4 eyePosition;
Texture2D diffuseMap;
TextureCube diffuseMapArray;
int face;

SamplerState pointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
RasterizerState noCulling { CullMode = NONE; };
DepthStencilState noDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState noBlending { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 0x0F; };

struct VertexIn { float3 position : POSITION; float3 normal : NORMAL; float2 texcoord : TEXCOORD0; };
struct VertexOut { float4 position : SV_POSITION; float2 texcoord : TEXCOORD0; };

VertexOut VS(VertexIn input)
{
    VertexOut output;
    output.position = mul(float4(input.position, 1.0f), transformMatrix);
    output.texcoord = input.texcoord + input.normal.xz * 0.0f;
    return output;
}

float4 FacePS(VertexOut input) : SV_Target
{
    return float4(face == 0 ? 1.0f : 0.0f, face == 1 ? 1.0f : 0.0f, face == 2 ? 1.0f : 0.0f, 1.0f);
}

float4 RoomPS(VertexOut input) : SV_Target
{
    float4 texel = diffuseMap.Sample(pointClamp, input.texcoord);
    return texel.a > 0.5f ? float4(1.0f, 0.0f, 1.0f, 1.0f) : float4(0.0f, 1.0f, 1.0f, 1.0f);
}

technique10 Fixture
{
    pass Cube
    {
        SetVertexShader(CompileShader(vs_4_0, VS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, RoomPS()));
        SetRasterizerState(noCulling);
        SetDepthStencilState(noDepth, 0);
        SetBlendState(noBlending, float4(0.0f, 0.0f, 0.0f, 0.0f), 0xFFFFFFFF);
    }
    pass Object
    {
        SetVertexShader(CompileShader(vs_4_0, VS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, FacePS()));
        SetRasterizerState(noCulling);
        SetDepthStencilState(noDepth, 0);
        SetBlendState(noBlending, float4(0.0f, 0.0f, 0.0f, 0.0f), 0xFFFFFFFF);
    }
    pass Room
    {
        SetVertexShader(CompileShader(vs_4_0, VS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, RoomPS()));
        SetRasterizerState(noCulling);
        SetDepthStencilState(noDepth, 0);
        SetBlendState(noBlending, float4(0.0f, 0.0f, 0.0f, 0.0f), 0xFFFFFFFF);
    }
}
)";

// x0 and z0 give the corner with the smallest x and z, and the square grows from there towards +x
// and +z. {-12, 4, 8} covers x from -12 to -4 and z from 4 to 12.
struct Square {
    float x0, z0, size;
};

// Flat squares on the floor plane y = 0, one material each, seen from above by the start camera.
std::string SquaresX(const std::vector<Square>& squares, const std::vector<std::string>& textures) {
    // Builds a text-format .x mesh. Vertices go straight into x, while normals, coordinates, faces
    // and materials are gathered in the same loop and appended later, because the format wants
    // each list whole in its own section. textures needs one entry per square, and an empty entry
    // means no texture.
    std::string x = "xof 0303txt 0032\nMesh Squares {\n";
    x += std::to_string(squares.size() * 4) + ";\n";
    std::string normals, coords, faces, materials;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const Square& s = squares[i];
        // The corners run far left, far right, near right, near left, clockwise when seen from
        // above with +z pointing up the picture. The face indices below rely on this order. {-12,
        // 4, 8} gives (-12, 12), (-4, 12), (-4, 4), (-12, 4).
        const float corners[4][2] = {{s.x0, s.z0 + s.size}, {s.x0 + s.size, s.z0 + s.size},
                                     {s.x0 + s.size, s.z0}, {s.x0, s.z0}};
        for (int c = 0; c < 4; ++c) {
            // List items are separated by commas and the list is closed by a semicolon, so the
            // very last corner of the last square needs a different ending.
            bool last = i + 1 == squares.size() && c == 3;
            x += std::to_string(corners[c][0]) + ";0.0;" + std::to_string(corners[c][1]) + ";" + (last ? ";\n" : ",\n");
            normals += std::string("0.0;1.0;0.0;") + (last ? ";\n" : ",\n");
            // Corners 0 to 3 get (0,0), (1,0), (1,1) and (0,1), so the whole texture covers the
            // square once with its top edge on the far side.
            coords += std::string(c == 1 || c == 2 ? "1.0;" : "0.0;") + (c >= 2 ? "1.0;" : "0.0;") + (last ? ";\n" : ",\n");
        }
        // Squares share no vertices, so square i starts at vertex 4i. For square 1 the two
        // triangles are 4,5,6 and 4,6,7.
        unsigned b = unsigned(i * 4);
        bool last = i + 1 == squares.size();
        faces += "3;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + ";,\n";
        faces += "3;" + std::to_string(b) + "," + std::to_string(b + 2) + "," + std::to_string(b + 3) + ";" +
                 (last ? ";\n" : ",\n");
        // One material index per triangle: both halves of square i name material i, so square 2
        // adds "2,2". This ties each subset to its square.
        materials += std::to_string(i) + "," + std::to_string(i) + (last ? ";\n" : ",\n");
    }
    std::size_t faceCount = squares.size() * 2;
    x += std::to_string(faceCount) + ";\n" + faces;
    x += "MeshNormals {\n" + std::to_string(squares.size() * 4) + ";\n" + normals;
    x += std::to_string(faceCount) + ";\n";
    // The normals have a face list of their own. There is one normal per vertex, so it must repeat
    // the indices used in faces: f = 3 gives b = 4 and the triangle 4,6,7.
    for (std::size_t f = 0; f < faceCount; ++f) {
        unsigned b = unsigned((f / 2) * 4);
        std::string tri = f % 2 == 0 ? std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2)
                                     : std::to_string(b) + "," + std::to_string(b + 2) + "," + std::to_string(b + 3);
        x += "3;" + tri + ";" + (f + 1 == faceCount ? ";\n" : ",\n");
    }
    x += "}\nMeshTextureCoords {\n" + std::to_string(squares.size() * 4) + ";\n" + coords + "}\n";
    x += "MeshMaterialList {\n" + std::to_string(squares.size()) + ";\n" + std::to_string(faceCount) + ";\n" +
         materials;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        x += "Material {\n1.0;1.0;1.0;1.0;;\n10.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n";
        if (!textures[i].empty()) x += "TextureFilename { \"" + textures[i] + "\"; }\n";
        x += "}\n";
    }
    x += "}\n}\n";
    return x;
}

// A clock that stands still, so nothing timed by this tick source moves between frames or runs.
DWORD FixedUptime() { return 0; }

// A headless window with the GraphicsDevice of the program, started as WinMain starts it.
class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        // Headless mode and the fixed clock are set first, so that the window and the device are
        // created under them.
        platform::win32::SetHeadless(true);
        platform::win32::SetTickSource(&FixedUptime);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"SceneTest";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, L"SceneTest", L"scene", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800,
                                 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // The 800 by 600 passed to CreateWindowExW is the outer size, frame included, so the
        // device takes its size from the client rectangle instead.
        RECT rect = {};
        GetClientRect(window, &rect);
        graphicsDevice = new GraphicsDevice();
        ASSERT_TRUE(graphicsDevice->Create(window, UINT(rect.right), UINT(rect.bottom), false));
        previousDirectory = fs::current_path();
    }
    void TearDown() override {
        // The working directory belongs to the whole process and the tests change it, so it is put
        // back for whatever runs next. The graphics device is not released here: each test calls
        // ReleaseAll and then expects no live platform objects.
        fs::current_path(previousDirectory);
        DestroyWindow(window);
        // A class can be unregistered only once its windows are gone, and the next SetUp registers
        // the same name again.
        UnregisterClassW(L"SceneTest", nullptr);
        platform::win32::SetTickSource(nullptr);
    }

    // Call this before ReleaseAll, while the swap chain exists. GetBuffer hands out a reference,
    // which is released after the pixels are copied so that it does not show up in the live object
    // count.
    testsupport::Image BackBuffer() {
        ID3D10Texture2D* buffer = nullptr;
        graphicsDevice->swapChain->GetBuffer(0, IID_ID3D10Texture2D, reinterpret_cast<void**>(&buffer));
        testsupport::Image image = testsupport::Read(buffer);
        buffer->Release();
        return image;
    }

    HWND window = nullptr;
    fs::path previousDirectory;
};

// Matches exactly and ignores alpha. That is enough because the fixture shaders write only 0 or 1
// to each channel, with blending off.
std::size_t CountColour(const testsupport::Image& image, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::size_t(image.width) * image.height; ++i)
        if (image.rgba[i * 4] == r && image.rgba[i * 4 + 1] == g && image.rgba[i * 4 + 2] == b) ++n;
    return n;
}

// The fixture turns what each draw received into a colour: red, green and blue for face 0, 1 and
// 2, magenta for a bound texture and cyan for a null one. Counting pixels of each colour then
// shows which values reached which subset.
TEST_F(SceneTest, EachObjectSubsetGetsItsIndexAndAnUntexturedRoomSubsetAGoodNullTexture) {
    const std::string dir = std::string(BINARY_DIR) + "/scene-fixture";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each ofstream is a temporary that is flushed and closed at the end of its statement, so the
    // files are complete before CreateScene reads them.
    std::ofstream(dir + "/Shader.fx") << kFixtureEffect;
    // The room: a textured square at the back left, an untextured one at the back right.
    std::ofstream(dir + "/room.x") << SquaresX({{-12, 4, 8}, {4, 4, 8}}, {"white.png", ""});
    // The object: three squares of growing size, so each subset's share of the picture tells it apart.
    std::ofstream(dir + "/teapot.x") << SquaresX({{-12, -12, 2}, {-6, -12, 4}, {2, -12, 8}}, {"", "", ""});
    testsupport::Image white;
    white.width = white.height = 4;
    // 4 by 4 pixels of 4 bytes, all 255. The alpha matters: RoomPS paints magenta only where the
    // sampled alpha is above 0.5.
    white.rgba.assign(4 * 4 * 4, 255);
    ASSERT_TRUE(testsupport::SavePng(dir + "/white.png", white));
    fs::current_path(dir);

    // Recording starts before CreateScene, so that an error it reports in a message box is
    // captured and fails the check below.
    platform::RecordMessageBoxes(true);
    CreateOverlayFont();
    ASSERT_TRUE(CreateScene());
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty());
    RenderCubeMap();
    // Makes the clear and RenderScene draw to the back buffer, which is what BackBuffer reads.
    // Cleared pixels are black and count towards none of the colours below.
    graphicsDevice->SetDefaultRenderTarget();
    graphicsDevice->Clear(0, 0, 0, 0);
    RenderScene();
    testsupport::Image image = BackBuffer();
    ReleaseAll();

    std::size_t face0 = CountColour(image, 255, 0, 0);
    std::size_t face1 = CountColour(image, 0, 255, 0);
    std::size_t face2 = CountColour(image, 0, 0, 255);
    // The floor of 20 keeps the ratios below meaningful, since twice zero would be passed by a
    // single pixel.
    EXPECT_GT(face0, 20u);
    // The squares have areas 4, 16 and 64, so each subset should cover about four times the one
    // before. Asking for only twice leaves room for perspective. If every subset got face 0, there
    // would be no green at all.
    EXPECT_GT(face1, face0 * 2) << "subset 1 drawn with face 1";
    EXPECT_GT(face2, face1 * 2) << "subset 2 drawn with face 2";
    EXPECT_GT(CountColour(image, 255, 0, 255), 200u) << "the textured subset sees its texture";
    // If the first subset's texture stayed bound for the second, both would turn magenta and cyan
    // would be missing.
    EXPECT_GT(CountColour(image, 0, 255, 255), 200u) << "the untextured subset sees a null texture";
    EXPECT_EQ(platform::LiveObjectCount(), 0);
}

TEST_F(SceneTest, AFrameOfTheDemonstrationAllocatesNothingOnceWarm) {
    fs::current_path(std::string(SOURCE_DIR) + "/data");
    CreateOverlayFont();
    ASSERT_TRUE(CreateScene());
    // Warm-up frames, so that work done only in the first frames is not counted.
    for (int i = 0; i < 5; ++i) RenderFrame();
    // The counter is reset before counting is switched on, and counting is switched off before the
    // check, so that only the 20 frames are measured and not what gtest allocates. Direct calls to
    // malloc are not seen, only operator new.
    testscene::allocations = 0;
    testscene::countAllocations = true;
    for (int i = 0; i < 20; ++i) RenderFrame();
    testscene::countAllocations = false;
    EXPECT_EQ(testscene::allocations.load(), 0) << "heap allocations in 20 frames";
    // Platform objects are compared over frames of their own: a frame that made an object and kept
    // it would raise the count.
    int liveWhileRunning = platform::LiveObjectCount();
    for (int i = 0; i < 5; ++i) RenderFrame();
    EXPECT_EQ(platform::LiveObjectCount(), liveWhileRunning) << "frames make no platform objects";
    ReleaseAll();
    EXPECT_EQ(platform::LiveObjectCount(), 0);
}

}  // namespace
