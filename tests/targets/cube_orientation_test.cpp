// A cube RenderTargetArray filled in one layered draw through the six face matrices of the scene
// samples, in every direction, the surface that lies in that direction from the centre: the faces are
// in the right slices and none is flipped.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/rasterizer_state.h"
#include "platform/d3d10/layer_access.h"
#include "platform/d3dx10math.h"
#include "platform/gl/state_cache.h"
#include "targets/render_target.h"
#include "targets/render_target_array.h"
#include "tests/support/image.h"
#include "tests/targets/gl_program.h"
#include "tests/targets/target_test.h"

namespace targettest {
namespace {

using CubeOrientationTest = TargetTest;

// The inside of a box of half-size 100 round the origin, six sides of two triangles each.
const char* const boxVertex = R"(#version 450
out vec3 worldPosition;
const vec2 quad[6] = vec2[6](vec2(-1, -1), vec2(-1, 1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(1, -1));
void main() {
    int side = gl_VertexID / 6;
    float outward = side % 2 == 0 ? 1.0 : -1.0;
    vec2 q = quad[gl_VertexID % 6];
    vec3 p = side / 2 == 0 ? vec3(outward, q.x, q.y) : side / 2 == 1 ? vec3(q.x, outward, q.y) : vec3(q.x, q.y, outward);
    worldPosition = p * 100.0;
    gl_Position = vec4(p, 1.0);
})";

// Every triangle goes to all six slices, each through its own face matrix (row vectors: the matrix
// arrives transposed, so it multiplies from the left).
const char* const layeredGeometry = R"(#version 450
layout(triangles) in;
layout(triangle_strip, max_vertices = 18) out;
in vec3 worldPosition[];
out vec3 surfacePosition;
uniform mat4 faces[6];
void main() {
    for (int face = 0; face < 6; ++face) {
        for (int v = 0; v < 3; ++v) {
            gl_Layer = face;
            surfacePosition = worldPosition[v];
            gl_Position = faces[face] * vec4(worldPosition[v], 1.0);
            EmitVertex();
        }
        EndPrimitive();
    }
})";

// The colour of a surface point names its side (red) and on which half of the side it lies along
// the next two axes (green, blue), so that a flipped face shows.
const char* const surfaceFragment = R"(#version 450
in vec3 surfacePosition;
layout(location = 0) out vec4 result;
void main() {
    vec3 a = abs(surfacePosition);
    int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    int side = axis * 2 + (surfacePosition[axis] > 0.0 ? 0 : 1);
    result = vec4(float(side + 1) / 8.0, surfacePosition[(axis + 1) % 3] > 0.0 ? 1.0 : 0.0,
                  surfacePosition[(axis + 2) % 3] > 0.0 ? 1.0 : 0.0, 1.0);
})";

const char* const probeVertex = R"(#version 450
void main() {
    vec2 corner = vec2(float((gl_VertexID & 2) * 2 - 1), float((gl_VertexID & 1) * 4 - 1));
    gl_Position = vec4(corner, 0.5, 1.0);
})";

// Pixel x of the probe target samples the cube toward directions[x], a direction as the scene's
// shaders give it.
const char* const probeFragment = R"(#version 450
uniform vec3 directions[64];
layout(binding = 0) uniform samplerCube cube;
layout(location = 0) out vec4 result;
void main() { result = texture(cube, directions[int(gl_FragCoord.x)]); })";

// The side that direction d meets (0 to 5: +X, -X, +Y, -Y, +Z, -Z), and the axis across it.
int SideOf(const float (&d)[3], int& axis) {
    axis = std::fabs(d[0]) >= std::fabs(d[1]) && std::fabs(d[0]) >= std::fabs(d[2])
               ? 0
               : (std::fabs(d[1]) >= std::fabs(d[2]) ? 1 : 2);
    return axis * 2 + (d[axis] > 0 ? 0 : 1);
}

struct Probe {
    float direction[3];
    std::string what;
};

std::vector<Probe> Probes() {
    const char* axisNames[3] = {"X", "Y", "Z"};
    std::vector<Probe> probes;
    for (int axis = 0; axis < 3; ++axis) {
        for (float outward : {1.0f, -1.0f}) {
            std::string face = std::string(outward > 0 ? "+" : "-") + axisNames[axis];
            Probe centre{{0, 0, 0}, "toward " + face};
            centre.direction[axis] = outward;
            probes.push_back(centre);
            // Off the centre toward each quarter of the face: a flip along either face axis shows.
            for (float along1 : {0.3f, -0.3f}) {
                for (float along2 : {0.2f, -0.2f}) {
                    Probe off = centre;
                    off.direction[(axis + 1) % 3] = along1;
                    off.direction[(axis + 2) % 3] = along2;
                    off.what += std::string(" with ") + axisNames[(axis + 1) % 3] + (along1 > 0 ? "+" : "-") + " " +
                                axisNames[(axis + 2) % 3] + (along2 > 0 ? "+" : "-");
                    probes.push_back(off);
                }
            }
        }
    }
    probes.push_back({{1.0f, 0.25f, 0.0f}, "toward +X, slightly up"});
    return probes;
}

// The direction through texel (u, v) of a cube face (v = 0 the top row), by the platform's table of
// face axes.
void FaceDirection(UINT face, float u, float v, float (&d)[3]) {
    float s = 2 * u - 1, t = 2 * v - 1;
    const float table[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
    for (int i = 0; i < 3; ++i) d[i] = table[face][i];
}

// The scene's cube faces: eye at the origin, looking along +X, -X, +Y, -Y, +Z, -Z.
void FaceTransforms(D3DXMATRIX (&transformArray)[6]) {
    const D3DXVECTOR3 lookAt[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const D3DXVECTOR3 up[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    const D3DXVECTOR3 eye(0, 0, 0);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.57f, 1.0f, 1.0f, 10000.0f);
    for (int i = 0; i < 6; ++i) {
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &eye, &lookAt[i], &up[i]);
        D3DXMatrixMultiply(&transformArray[i], &view, &projection);
    }
}

void SaveSlicesForInspection(RenderTargetArray& cube) {
    for (UINT slice = 0; slice < 6; ++slice) {
        testsupport::Image image{512, 512, ReadSlice(cube.GetRenderTargetView(), slice)};
        std::string path = std::string(BINARY_DIR) + "/cube_slice_" + std::to_string(slice) + ".png";
        if (testsupport::SavePng(path, image)) std::printf("wrote %s\n", path.c_str());
    }
}

TEST_F(CubeOrientationTest, EachDirectionSamplesTheSurfaceThatLiesInThatDirection) {
    RenderTargetArray cube{};
    ASSERT_TRUE(cube.Create(graphics, 512, 512, 6, DXGI_FORMAT_R8G8B8A8_UNORM, true, true));
    // The box is seen from inside, so neither winding may be culled.
    D3D10_RASTERIZER_DESC noCulling = RasterizerState::GetDefaultDescription();
    noCulling.CullMode = D3D10_CULL_NONE;
    RasterizerState rasterizer;
    ASSERT_TRUE(rasterizer.Create(graphics, noCulling));
    rasterizer.Set(graphics);

    D3DXMATRIX transformArray[6];
    FaceTransforms(transformArray);
    {
        BoundProgram layered(device, boxVertex, surfaceFragment, layeredGeometry);
        ASSERT_TRUE(layered);
        glProgramUniformMatrix4fv(layered.name(), glGetUniformLocation(layered.name(), "faces"), 6, GL_FALSE,
                                  transformArray[0]);
        cube.Set(graphics);
        cube.Clear(graphics, 0.0f, 0.0f, 0.0f, 0.0f);
        DrawGenerated(device, 36);
    }
    rasterizer.Unset(graphics);
    rasterizer.Release();

    const std::vector<Probe> probes = Probes();
    ASSERT_LE(probes.size(), 64u);
    RenderTarget probeTarget{};
    ASSERT_TRUE(probeTarget.Create(graphics, UINT(probes.size()), 1, DXGI_FORMAT_R8G8B8A8_UNORM, false));
    {
        BoundProgram sampling(device, probeVertex, probeFragment);
        ASSERT_TRUE(sampling);
        std::vector<float> directions;
        for (const Probe& p : probes) directions.insert(directions.end(), p.direction, p.direction + 3);
        glProgramUniform3fv(sampling.name(), glGetUniformLocation(sampling.name(), "directions"),
                            GLsizei(probes.size()), directions.data());
        platform::d3d10::GLTexture cubeTexture = platform::d3d10::GLTextureOf(cube.GetShaderResourceView());
        ASSERT_EQ(cubeTexture.target, GLenum(GL_TEXTURE_CUBE_MAP));
        GLuint sampler = 0;
        glCreateSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        platform::gl::State().BindTexture(0, cubeTexture.name);
        platform::gl::State().BindSampler(0, sampler);

        probeTarget.Set(graphics);
        probeTarget.Clear(graphics, 0.0f, 0.0f, 0.0f, 0.0f);
        DrawGenerated(device, 3);

        platform::gl::State().BindSampler(0, 0);
        platform::gl::State().BindTexture(0, 0);
        platform::gl::State().DeleteSampler(sampler);
    }

    std::vector<std::uint8_t> sampled = ReadSlice(probeTarget.GetRenderTargetView(), 0);
    ASSERT_EQ(sampled.size(), probes.size() * 4);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const Probe& p = probes[i];
        const std::uint8_t* got = &sampled[i * 4];
        int axis = 0;
        int side = SideOf(p.direction, axis);
        EXPECT_NEAR(got[0], ToByte((side + 1) / 8.0f), 1) << p.what << ": another side";
        // Green and blue tell the half of the side along the next two axes; a direction with no
        // component along an axis sits where the halves meet, so that axis is not judged.
        for (int k = 1; k <= 2; ++k) {
            float along = p.direction[(axis + k) % 3];
            if (along == 0.0f) continue;
            EXPECT_EQ(got[k], along > 0 ? 255 : 0) << p.what << ": flipped along "
                                                   << "XYZ"[(axis + k) % 3];
        }
    }
    // The slices themselves are laid out as the platform lays out cube faces: texel (u, v) of a
    // face, with v = 0 the top row, shows the direction its face table gives.
    for (UINT slice = 0; slice < 6; ++slice) {
        std::vector<std::uint8_t> texels = ReadSlice(cube.GetRenderTargetView(), slice);
        ASSERT_EQ(texels.size(), 512u * 512u * 4u);
        for (float u : {0.25f, 0.75f}) {
            for (float v : {0.25f, 0.75f}) {
                float direction[3];
                FaceDirection(slice, u, v, direction);
                int axis = 0;
                int side = SideOf(direction, axis);
                const std::uint8_t* got = &texels[(std::size_t(v * 512) * 512 + std::size_t(u * 512)) * 4];
                SCOPED_TRACE(testing::Message() << "slice " << slice << " at u " << u << ", v " << v);
                EXPECT_EQ(side, int(slice));
                EXPECT_NEAR(got[0], ToByte((side + 1) / 8.0f), 1);
                EXPECT_EQ(got[1], direction[(axis + 1) % 3] > 0 ? 255 : 0);
                EXPECT_EQ(got[2], direction[(axis + 2) % 3] > 0 ? 255 : 0);
            }
        }
    }
    if (HasFailure()) SaveSlicesForInspection(cube);

    device->OMSetRenderTargets(0, nullptr, nullptr);
    probeTarget.Release();
    cube.Release();
}

}  // namespace
}  // namespace targettest
