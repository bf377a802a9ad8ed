// The scene's set-up, frame and shutdown run in-process on a headless window, with a fixture effect
// that shows what each draw received.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "device/graphics_device.h"
#include "platform/d3dx10.h"
#include "platform/testing.h"
#include "platform/win32/window_system.h"
#include "targets/render_target_array.h"
#include "tests/support/device.h"
#include "tests/support/image.h"

#include "bench/support/allocation_counter.h"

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

// x0 and z0 are the smallest x and z of the square, which grows by size towards +x and +z: {4, 4,
// 8} covers 4 to 12 on both axes.
struct Square {
    float x0, z0, size;
};

// Flat squares on the floor plane y = 0, one material each, seen from above by the start camera.
std::string SquaresX(const std::vector<Square>& squares, const std::vector<std::string>& textures) {
    // The lists are gathered side by side in one loop and joined afterwards in the order the mesh
    // needs. textures is read at every index of squares, so it must be at least as long, and
    // squares must not be empty, since the last square writes the closing separators.
    std::string x = "xof 0303txt 0032\nMesh Squares {\n";
    x += std::to_string(squares.size() * 4) + ";\n";
    std::string normals, coords, faces, materials;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const Square& s = squares[i];
        // Corners run back left, back right, front right, front left: {4, 4, 8} gives (4, 12),
        // (12, 12), (12, 4), (4, 4). The texture coordinates and triangles below rely on this
        // order.
        const float corners[4][2] = {
            {s.x0, s.z0 + s.size}, {s.x0 + s.size, s.z0 + s.size}, {s.x0 + s.size, s.z0}, {s.x0, s.z0}};
        for (int c = 0; c < 4; ++c) {
            // Entries end in a comma, but the last of a list ends in a semicolon. With two squares
            // that is corner 3 of square 1, the eighth vertex.
            bool last = i + 1 == squares.size() && c == 3;
            x += std::to_string(corners[c][0]) + ";0.0;" + std::to_string(corners[c][1]) + ";" + (last ? ";\n" : ",\n");
            normals += std::string("0.0;1.0;0.0;") + (last ? ";\n" : ",\n");
            // u is 1 at the two right corners and v is 1 at the two front ones, so the texture
            // lies once on the square with its top edge at the back.
            coords +=
                std::string(c == 1 || c == 2 ? "1.0;" : "0.0;") + (c >= 2 ? "1.0;" : "0.0;") + (last ? ";\n" : ",\n");
        }
        // Squares share no vertices, so square i owns four indices from i * 4 on. Square 1 gives
        // the triangles 4,5,6 and 4,6,7.
        unsigned b = unsigned(i * 4);
        bool last = i + 1 == squares.size();
        faces += "3;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + ";,\n";
        faces += "3;" + std::to_string(b) + "," + std::to_string(b + 2) + "," + std::to_string(b + 3) + ";" +
                 (last ? ";\n" : ",\n");
        // Both triangles of square i take material i, which makes each square a subset of its own.
        materials += std::to_string(i) + "," + std::to_string(i) + (last ? ";\n" : ",\n");
    }
    std::size_t faceCount = squares.size() * 2;
    x += std::to_string(faceCount) + ";\n" + faces;
    x += "MeshNormals {\n" + std::to_string(squares.size() * 4) + ";\n" + normals;
    x += std::to_string(faceCount) + ";\n";
    for (std::size_t f = 0; f < faceCount; ++f) {
        // MeshNormals needs its own face list. With one normal per vertex it repeats the indices
        // of the mesh: f = 3 belongs to square 1, so b is 4, and as f is odd the triangle is
        // 4,6,7.
        unsigned b = unsigned((f / 2) * 4);
        std::string tri = f % 2 == 0 ? std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2)
                                     : std::to_string(b) + "," + std::to_string(b + 2) + "," + std::to_string(b + 3);
        x += "3;" + tri + ";" + (f + 1 == faceCount ? ";\n" : ",\n");
    }
    x += "}\nMeshTextureCoords {\n" + std::to_string(squares.size() * 4) + ";\n" + coords + "}\n";
    x +=
        "MeshMaterialList {\n" + std::to_string(squares.size()) + ";\n" + std::to_string(faceCount) + ";\n" + materials;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        x += "Material {\n1.0;1.0;1.0;1.0;;\n10.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n";
        // An empty name leaves the entry out, which gives a material without a texture rather than
        // one with an empty file name.
        if (!textures[i].empty()) x += "TextureFilename { \"" + textures[i] + "\"; }\n";
        x += "}\n";
    }
    x += "}\n}\n";
    return x;
}

// Pass 0 paints every point of the room with its direction from the origin, (0.5 + 0.5 * d) per channel,
// so each texel of a cube slice shows which direction it was rendered towards.
const char* kDirectionEffect = R"(
float4x4 transformMatrix;
float4x4 worldMatrix;
float4x4 transformMatrixArr[6];
float4 lightDirection;
float4 eyePosition;
Texture2D diffuseMap;
TextureCube diffuseMapArray;
int face;

RasterizerState noCulling { CullMode = NONE; };
DepthStencilState noDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState noBlending { BlendEnable[0] = FALSE; RenderTargetWriteMask[0] = 0x0F; };

struct VertexIn { float3 position : POSITION; float3 normal : NORMAL; float2 texcoord : TEXCOORD0; };
struct WorldVertex { float4 position : POSITION; float3 direction : TEXCOORD0; };
struct SlicePixel { float4 position : SV_POSITION; float3 direction : TEXCOORD0; uint slice : SV_RenderTargetArrayIndex; };
struct ScreenPixel { float4 position : SV_POSITION; };

WorldVertex WorldVS(VertexIn input)
{
    WorldVertex output;
    output.position = mul(float4(input.position, 1.0f), worldMatrix);
    output.direction = output.position.xyz + 0.0f * (input.normal + float3(input.texcoord, 0.0f));
    return output;
}

[maxvertexcount(18)]
void SliceGS(triangle WorldVertex input[3], inout TriangleStream<SlicePixel> stream)
{
    for (uint slice = 0; slice < 6; ++slice)
    {
        for (uint corner = 0; corner < 3; ++corner)
        {
            SlicePixel output;
            output.position = mul(input[corner].position, transformMatrixArr[slice]);
            output.direction = input[corner].direction;
            output.slice = slice;
            stream.Append(output);
        }
        stream.RestartStrip();
    }
}

float4 DirectionPS(SlicePixel input) : SV_Target { return float4(0.5f + 0.5f * normalize(input.direction), 1.0f); }

ScreenPixel ScreenVS(VertexIn input)
{
    ScreenPixel output;
    output.position = mul(float4(input.position, 1.0f), transformMatrix);
    return output;
}
float4 PlainPS(ScreenPixel input) : SV_Target { return float4(1.0f, 1.0f, 1.0f, 1.0f); }

technique10 Directions
{
    pass Cube
    {
        SetVertexShader(CompileShader(vs_4_0, WorldVS()));
        SetGeometryShader(CompileShader(gs_4_0, SliceGS()));
        SetPixelShader(CompileShader(ps_4_0, DirectionPS()));
        SetRasterizerState(noCulling);
        SetDepthStencilState(noDepth, 0);
        SetBlendState(noBlending, float4(0.0f, 0.0f, 0.0f, 0.0f), 0xFFFFFFFF);
    }
    pass Object
    {
        SetVertexShader(CompileShader(vs_4_0, ScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, PlainPS()));
    }
    pass Room
    {
        SetVertexShader(CompileShader(vs_4_0, ScreenVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_4_0, PlainPS()));
    }
}
)";

// A closed box of side 2 * half round the origin, one material, four corners per side.
std::string BoxX(float half) {
    // Each row names the axis a side stands on, then the two axes its corners run along. Even
    // sides lie at +half, odd ones at -half. Side 3 has axis y and sign -1, so it is the floor at
    // y = -half, spread over z and x.
    const int axes[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
    std::string vertices, faces, normals, coords;
    for (int side = 0; side < 6; ++side) {
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        const int* a = axes[side];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; ++c) {
            float p[3];
            p[a[0]] = sign * half;
            p[a[1]] = corners[c][0] * half;
            p[a[2]] = corners[c][1] * half;
            const bool last = side == 5 && c == 3;
            vertices += std::to_string(p[0]) + ";" + std::to_string(p[1]) + ";" + std::to_string(p[2]) + ";" +
                        (last ? ";\n" : ",\n");
            float n[3] = {0, 0, 0};
            // The normal points inwards, towards the viewer at the origin: side 0 at x = +half
            // gets (-1, 0, 0).
            n[a[0]] = -sign;
            normals += std::to_string(n[0]) + ";" + std::to_string(n[1]) + ";" + std::to_string(n[2]) + ";" +
                       (last ? ";\n" : ",\n");
            coords += std::string("0.5;0.5;") + (last ? ";\n" : ",\n");
        }
        const int b = side * 4;
        // Opposite sides use the same corner order, so seen from inside they wind in opposite
        // directions. The pass that draws the box must therefore not cull, and the Cube pass of
        // kDirectionEffect sets CullMode to NONE.
        faces += "3;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + ";,\n";
        faces += "3;" + std::to_string(b) + "," + std::to_string(b + 2) + "," + std::to_string(b + 3) + ";" +
                 (side == 5 ? ";\n" : ",\n");
    }
    std::string x = "xof 0303txt 0032\nMesh Box {\n24;\n" + vertices + "12;\n" + faces;
    // Normals are listed in vertex order, so the face text of the mesh serves again as the face
    // list of the normals.
    x += "MeshNormals {\n24;\n" + normals + "12;\n" + faces + "}\n";
    x += "MeshTextureCoords {\n24;\n" + coords + "}\n";
    x += "MeshMaterialList {\n1;\n12;\n";
    for (int f = 0; f < 12; ++f) x += std::string("0") + (f == 11 ? ";\n" : ",\n");
    x += "Material {\n1.0;1.0;1.0;1.0;;\n10.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n}\n}\n}\n";
    return x;
}

// Where a texel of a cube face looks: s runs left to right, t top to bottom, both over -1..1, as the
// cube-map convention of the platform lays out its faces (+X, -X, +Y, -Y, +Z, -Z).
D3DXVECTOR3 CubeDirection(int faceIndex, float s, float t) {
    // The result is not of unit length (at s = t = 1 it is sqrt(3) long), so a caller comparing
    // directions must normalise it. Neighbouring faces agree on their shared edge: the right edge
    // of face 0 (s = 1, t = 0) and the left edge of face 5 (s = -1, t = 0) both give (1, 0, -1).
    switch (faceIndex) {
        case 0:
            return {1.0f, -t, -s};
        case 1:
            return {-1.0f, -t, s};
        case 2:
            return {s, 1.0f, t};
        case 3:
            return {s, -1.0f, -t};
        case 4:
            return {s, -t, 1.0f};
        default:
            return {-s, -t, -1.0f};
    }
}

// The uptime the scene reads; tests that pin the object's rotation set it.
DWORD uptime = 0;
DWORD FixedUptime() { return uptime; }

// A headless window with the GraphicsDevice of the program, started as WinMain starts it.
class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        // Headless mode has to be on before the window is created, and the tick source in place
        // before a test sets up the scene. uptime goes back to 0 so that a value set by one test
        // cannot reach the next.
        platform::win32::SetHeadless(true);
        uptime = 0;
        platform::win32::SetTickSource(&FixedUptime);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"SceneTest";
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, L"SceneTest", L"scene", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // 800 by 600 is the outer size of the window. The device gets the client area, whose
        // rectangle starts at 0,0, so right and bottom are its width and height.
        RECT rect = {};
        GetClientRect(window, &rect);
        // TearDown does not free the device: the tests end with ReleaseAll, and three of them then
        // expect that no platform object is left.
        graphicsDevice = new GraphicsDevice();
        ASSERT_TRUE(graphicsDevice->Create(window, UINT(rect.right), UINT(rect.bottom), false));
        // The tests change the working directory, which belongs to the whole process, so TearDown
        // has to put this one back.
        previousDirectory = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previousDirectory);
        // The window goes before its class, because a class cannot be unregistered while a window
        // of it exists. The next SetUp registers the same name again.
        DestroyWindow(window);
        UnregisterClassW(L"SceneTest", nullptr);
        platform::win32::SetTickSource(nullptr);
    }

    // Call this before ReleaseAll, as it reads through the swap chain. GetBuffer adds a reference,
    // which is released once the pixels are read; a kept one would spoil the live-object count at
    // the end of a test.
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

// Counts exact matches and ignores alpha. Exact values work because the pixel shaders of the
// fixture effect write 0 or 1 to each colour channel, which read back as 0 or 255.
std::size_t CountColour(const testsupport::Image& image, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::size_t(image.width) * image.height; ++i)
        if (image.rgba[i * 4] == r && image.rgba[i * 4 + 1] == g && image.rgba[i * 4 + 2] == b) ++n;
    return n;
}

TEST_F(SceneTest, EachObjectSubsetGetsItsIndexAndAnUntexturedRoomSubsetAGoodNullTexture) {
    const std::string dir = std::string(BINARY_DIR) + "/scene-fixture";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before CreateScene runs.
    std::ofstream(dir + "/Shader.fx") << kFixtureEffect;
    // The room: a textured square at the back left, an untextured one at the back right.
    std::ofstream(dir + "/room.x") << SquaresX({{-12, 4, 8}, {4, 4, 8}}, {"white.png", ""});
    // The object: three squares of growing size, so each subset's share of the picture tells it apart.
    std::ofstream(dir + "/teapot.x") << SquaresX({{-12, -12, 2}, {-6, -12, 4}, {2, -12, 8}}, {"", "", ""});
    // An opaque image: RoomPS decides by alpha alone, and 255 samples as 1, above its threshold of
    // 0.5.
    testsupport::Image white;
    white.width = white.height = 4;
    white.rgba.assign(4 * 4 * 4, 255);
    ASSERT_TRUE(testsupport::SavePng(dir + "/white.png", white));
    fs::current_path(dir);

    // Recording starts before the set-up so that an error box raised there is caught by the check
    // below.
    platform::RecordMessageBoxes(true);
    CreateOverlayFont();
    ASSERT_TRUE(CreateScene());
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty());
    RenderCubeMap();
    // The cube pass draws into a target of its own, so the window's target has to be bound again
    // first. The clear colour is black, which is none of the five colours counted below.
    graphicsDevice->SetDefaultRenderTarget();
    graphicsDevice->Clear(0, 0, 0, 0);
    RenderScene();
    testsupport::Image image = BackBuffer();
    ReleaseAll();

    std::size_t face0 = CountColour(image, 255, 0, 0);
    std::size_t face1 = CountColour(image, 0, 255, 0);
    std::size_t face2 = CountColour(image, 0, 0, 255);
    // The squares have sides 2, 4 and 8, so areas 4, 16 and 64, each four times the one before.
    // Asking for a factor of 2 leaves room for perspective. Were one face value used for all
    // subsets, two of these counts would be 0.
    EXPECT_GT(face0, 20u);
    EXPECT_GT(face1, face0 * 2) << "subset 1 drawn with face 1";
    EXPECT_GT(face2, face1 * 2) << "subset 2 drawn with face 2";
    EXPECT_GT(CountColour(image, 255, 0, 255), 200u) << "the textured subset sees its texture";
    // A texture left bound from the textured subset would turn this one magenta too, and no cyan
    // would show.
    EXPECT_GT(CountColour(image, 0, 255, 255), 200u) << "the untextured subset sees a null texture";
    EXPECT_EQ(platform::LiveObjectCount(), 0);
}

TEST_F(SceneTest, AFrameOfTheDemonstrationAllocatesNothingOnceWarm) {
    fs::current_path(std::string(SOURCE_DIR) + "/data");
    CreateOverlayFont();
    ASSERT_TRUE(CreateScene());
    // The first frames may still fill caches and grow buffers, so they run before counting is
    // armed.
    for (int i = 0; i < 5; ++i) RenderFrame();
    allocations::Arm(true);
    const unsigned long before = allocations::Count();
    for (int i = 0; i < 20; ++i) RenderFrame();
    const unsigned long made = allocations::Count() - before;
    // Counting stops before the expectation, whose own work could allocate.
    allocations::Arm(false);
    EXPECT_EQ(made, 0ul) << "heap allocations in 20 frames";
    if (made) allocations::PrintFirstArmedStack();
    // The scene is still up, so this count need not be 0. It is compared after 5 more frames, when
    // one object leaked per frame would have raised it by 5.
    int liveWhileRunning = platform::LiveObjectCount();
    for (int i = 0; i < 5; ++i) RenderFrame();
    EXPECT_EQ(platform::LiveObjectCount(), liveWhileRunning) << "frames make no platform objects";
    ReleaseAll();
    EXPECT_EQ(platform::LiveObjectCount(), 0);
}

// Renders the cube pass over a box painted by direction and probes each slice where the cube-map
// convention says a direction lands: a face turned, mirrored or left without its matrix shows other
// directions, or none.
TEST_F(SceneTest, EachSliceOfTheCubeTargetShowsTheRoomInItsDirection) {
    const std::string dir = std::string(BINARY_DIR) + "/scene-cube-fixture";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/Shader.fx") << kDirectionEffect;
    // An effect and a room are all this fixture holds. There is no teapot.x, and the set-up is
    // still expected to succeed without a message box.
    std::ofstream(dir + "/room.x") << BoxX(10.0f);
    fs::current_path(dir);

    platform::RecordMessageBoxes(true);
    CreateOverlayFont();
    ASSERT_TRUE(CreateScene());
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty());
    RenderCubeMap();
    ID3D10Resource* resource = nullptr;
    // GetResource adds a reference, released after the loop. In D3D10 a cube map is a Texture2D
    // with six slices, hence the cast.
    cubeTarget->GetShaderResourceView()->GetResource(&resource);
    ASSERT_NE(resource, nullptr);
    auto* cube = static_cast<ID3D10Texture2D*>(resource);
    // The centre tells which way a face looks but not how it is turned. The probes along s and t
    // show a turn or a mirroring, and the last one tests both coordinates at once.
    const float probes[][2] = {{0.0f, 0.0f}, {0.6f, 0.0f}, {-0.6f, 0.0f}, {0.0f, 0.6f}, {0.0f, -0.6f}, {0.7f, -0.7f}};
    for (int slice = 0; slice < 6; ++slice) {
        testsupport::Image image = testsupport::Read(cube, UINT(slice));
        // The 256 used below is half of this width; with another size the probes would hit the
        // wrong texels.
        ASSERT_EQ(image.width, 512u);
        for (const auto& probe : probes) {
            // The texel whose centre lies nearest the probe, and the direction through that centre.
            const unsigned x = unsigned((probe[0] + 1.0f) * 256.0f);
            const unsigned y = unsigned((probe[1] + 1.0f) * 256.0f);
            // Probe 0.6 falls on texel 409 (409.6 rounded down), whose centre lies at s = 409.5 /
            // 256 - 1 = 0.5996. Using the centre keeps this rounding out of the comparison.
            const float s = (float(x) + 0.5f) / 256.0f - 1.0f;
            const float t = (float(y) + 0.5f) / 256.0f - 1.0f;
            D3DXVECTOR3 d = CubeDirection(slice, s, t);
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float expected[3] = {d.x / length, d.y / length, d.z / length};
            const std::uint8_t* texel = image.At(x, y);
            for (int c = 0; c < 3; ++c) {
                // For slice 0 and probe (0.6, 0), d is (1, -0.002, -0.5996) with length 1.166, so
                // the texel should read about 236.8, 127.3, 61.9.
                const float want = 255.0f * (0.5f + 0.5f * expected[c]);
                // Three steps of 255 absorb rounding and interpolation. A mirrored face misses by
                // far more: the blue of 62 in that example would be 193.
                EXPECT_NEAR(float(texel[c]), want, 3.0f)
                    << "slice " << slice << " at s " << s << ", t " << t << ", channel " << c;
            }
        }
    }
    resource->Release();
    ReleaseAll();
    EXPECT_EQ(platform::LiveObjectCount(), 0);
}

using Matrix = std::array<float, 16>;

// Row-major and meant for row vectors: a applies first, then b, so a view is passed before its
// projection. m starts at zero because the products are summed in place.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) m[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return m;
}

// The tolerance is absolute up to magnitude 1 and relative above it: an expected 0 may be off by
// 0.0002, an expected 50 by 0.01. actual must point to 16 floats.
void ExpectMatrix(const float* actual, const Matrix& expected, const std::string& what) {
    for (int i = 0; i < 16; ++i) {
        const float tolerance = 2e-4f * std::max(1.0f, std::fabs(expected[i]));
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i / 4 << "," << i % 4;
    }
}

// The values the scene hands the effect in one frame, at an uptime of 5,400 s, worked by hand: the six
// left-handed face views from the origin (x, y and z axes as columns), the projection (field of view
// 1.57, aspect 1, planes 1 and 10,000), the start camera at yaw 0.5 and pitch 0.8, and the object turned
// by 5,400 radians about the vertical axis.
TEST_F(SceneTest, TheMatricesTheLightAndTheEyeAreTheHandWorkedOnes) {
    fs::current_path(std::string(SOURCE_DIR) + "/data");
    uptime = 5400000;
    CreateOverlayFont();
    ASSERT_TRUE(CreateScene());

    // ys is 1 / tan(1.57 / 2) and q is 10000 / 9999. Depth after the divide is (z * q - q) / z,
    // which is 0 at the near plane z = 1 and 1 at z = 10,000.
    const float ys = 1.000796644f, q = 1.000100010f;
    const Matrix projection = {ys, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    // Read by columns, the first view has x axis (0, 0, -1), y axis (0, 1, 0) and z axis (1, 0,
    // 0), so the point (1, 0, 0) becomes (0, 0, 1), straight ahead. The last rows hold no
    // translation because the eye is at the origin.
    const Matrix faceViews[6] = {
        {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1},   // +X, up +Y
        {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},   // -X, up +Y
        {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1},   // +Y, up -Z
        {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1},   // -Y, up +Z
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},    // +Z, up +Y
        {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1},  // -Z, up +Y
    };
    const Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The world and transform variables are read before RenderScene runs, as it sets them again.
    RenderCubeMap();
    float faces[6 * 16];
    ASSERT_EQ(transformMatrixArrVar->GetMatrixArray(faces, 0, 6), S_OK);
    for (int i = 0; i < 6; ++i)
        ExpectMatrix(faces + 16 * i, Multiply(faceViews[i], projection), "face " + std::to_string(i));
    float m[16], v[4];
    worldMatrixVar->GetMatrix(m);
    ExpectMatrix(m, identity, "cube pass world");
    // The cube pass leaves the last face's transform behind.
    transformMatrixVar->GetMatrix(m);
    ExpectMatrix(m, Multiply(faceViews[5], projection), "cube pass transform");
    lightDirectionVar->GetFloatVector(v);
    EXPECT_EQ((std::array<float, 4>{v[0], v[1], v[2], v[3]}), (std::array<float, 4>{0.0f, -0.5f, 1.0f, 0.0f}));

    // No clear is needed here, since the test reads effect variables and no pixels.
    graphicsDevice->SetDefaultRenderTarget();
    RenderScene();
    eyePositionVar->GetFloatVector(v);
    // The eye lies 50 units from the origin: x = -50 * cos 0.8 * sin 0.5, y = 50 * sin 0.8 and z =
    // -50 * cos 0.8 * cos 0.5.
    EXPECT_NEAR(v[0], -16.700949f, 1e-4f);
    EXPECT_NEAR(v[1], 35.867805f, 1e-4f);
    EXPECT_NEAR(v[2], -30.570883f, 1e-4f);
    EXPECT_EQ(v[3], 1.0f);
    const float c = -0.921926517f, s = 0.387364812f;  // cos and sin of 5,400
    worldMatrixVar->GetMatrix(m);
    // For row vectors this rotation takes (1, 0, 0) to (c, 0, -s), about (-0.922, 0, -0.387).
    ExpectMatrix(m, {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}, "object world");
    transformMatrixVar->GetMatrix(m);
    // World times camera view times the projection above. The last row is where the object's
    // origin lands: w = 50 is its distance from the eye, and z = 49.0049 is 50 * q - q.
    ExpectMatrix(m,
                 {-0.623851f, -0.561376f, -0.544837f, -0.544783f, 0.000000f, 0.697262f, -0.717428f, -0.717356f,
                  0.782563f, -0.447523f, -0.434338f, -0.434295f, 0.000000f, 0.000000f, 49.004900f, 50.000000f},
                 "object transform");
    ReleaseAll();
}

}  // namespace
