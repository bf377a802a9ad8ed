/*
 * Draws the demonstration's frame with direct OpenGL calls: the room into a cube map, then the
 * room and the mirroring teapot into a colour texture. Create compiles Shader.fx, copies both
 * meshes into GL buffers and makes the targets, and everything lands in the single state object s,
 * which Release empties. Each draw function sets the fixed state first, then writes constants into
 * the CPU block, uploads it, binds and clears a target, and draws. The two cube functions fill the
 * same cube texture by different routes, so ReadCube returns whichever ran last.
 */
#include "bench/demo/gl_baseline.h"

#include <epoxy/gl.h>

// The decoder is private to this file: the layer keeps its own copy to itself.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/d3d9.h"
#include "platform/d3dx10/effect/compiler/builder.h"
#include "platform/d3dx10math.h"

namespace glbaseline {
namespace {

constexpr GLsizei kCubeSize = 512;
// 1.57 radians is about 90 degrees, so with a square aspect six such views around one point cover
// every direction. The screen view uses the same projection, whatever the window's shape.
constexpr float kFieldOfView = 1.57f, kAspect = 1.0f, kNear = 1.0f, kFar = 10000.0f;

// One run of triangles in the 16-bit index buffer. Ten faces starting at face 4 become 30 indices
// at byte 4 * 3 * 2 = 24.
struct Range {
    GLsizei indexCount;
    std::uintptr_t byteOffset;
};
struct Subset {
    std::vector<Range> ranges;
    GLuint texture = 0;  // 0: the subset has none, which samples as zero
};
struct MeshData {
    GLuint vertexBuffer = 0, indexBuffer = 0, vertexArray = 0;
    std::vector<Subset> subsets;  // by attribute id, one per material
};

struct CubeFace {
    D3DXVECTOR3 lookAt, up;
};
// In GL's order of cube layers: +X, -X, +Y, -Y, +Z, -Z, so the array index is also the layer
// number. The two vertical faces take an up vector along Z, because +Y would be parallel to their
// line of sight and the look-at matrix would have no defined sideways axis.
const CubeFace kCubeFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

// The effect's global constants as one uniform block, kept on the CPU and sent whole when it changed,
// laid out by the compiler's reflection.
struct Globals {
    std::vector<std::uint8_t> bytes;
    // Parallel to offsets: both are indexed by a variable's position in the effect's description,
    // the number that Variables stores.
    std::vector<std::shared_ptr<const platform::effect::TypeLayout>> types;
    std::vector<std::uint32_t> offsets;
    GLuint buffer = 0;

    // Writes count matrices element by element through the reflected offsets, so the block's row
    // or column order and its array stride need not be known here. The GPU sees nothing of it
    // until Upload.
    void Matrices(std::size_t variable, const D3DXMATRIX* m, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i)
            for (std::uint32_t r = 0; r < 4; ++r)
                for (std::uint32_t c = 0; c < 4; ++c)
                    Put(variable, types[variable]->ComponentOffset(i, r, c), m[i](r, c));
    }
    void Vector(std::size_t variable, const D3DXVECTOR4& v) {
        const float components[4] = {v.x, v.y, v.z, v.w};
        for (std::uint32_t c = 0; c < 4; ++c) Put(variable, types[variable]->ComponentOffset(0, 0, c), components[c]);
    }
    void Int(std::size_t variable, std::int32_t value) {
        std::memcpy(bytes.data() + offsets[variable], &value, sizeof value);
    }
    // GL executes commands in order, so draws issued before this call keep the earlier values and
    // one buffer can serve several draws in a frame.
    void Upload() { glNamedBufferSubData(buffer, 0, GLsizeiptr(bytes.size()), bytes.data()); }

private:
    void Put(std::size_t variable, std::uint32_t offset, float value) {
        std::memcpy(bytes.data() + offsets[variable] + offset, &value, sizeof value);
    }
};

// Indices into Globals::types and Globals::offsets, looked up by name once in BuildShaders.
struct Variables {
    std::size_t transformMatrix, worldMatrix, transformMatrixArr, lightDirection, eyePosition, face;
};

struct State {
    GLuint programs[3] = {};  // cube faces, mirror, room
    Globals globals;
    Variables variables{};
    MeshData room, teapot;
    // Owns the mesh textures for Release; Subset::texture merely refers to them.
    std::vector<GLuint> textures;
    GLuint wrapSampler = 0, clampSampler = 0;
    // cubeFramebuffer attaches all six layers at once, while each of faceFramebuffers attaches one
    // layer of the same two textures.
    GLuint cubeColour = 0, cubeDepth = 0, cubeFramebuffer = 0, faceFramebuffers[6] = {};
    GLuint colour = 0, depth = 0, framebuffer = 0;
    GLsizei width = 0, height = 0;
} s;

// Binary mode hands the bytes to the effect compiler unchanged. An empty file counts as read and
// gives an empty string.
bool ReadText(const char* name, std::string& contents) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    contents = text.str();
    return true;
}

// Links one pass's stages into a program, or returns 0 with the linker's log in error. Compile
// status is not asked for separately: a shader that did not compile makes the link fail.
GLuint Program(const std::array<std::string, platform::effect::kStageCount>& glsl, std::string& error) {
    static constexpr GLenum kStages[platform::effect::kStageCount] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER,
                                                                      GL_FRAGMENT_SHADER};
    GLuint program = glCreateProgram();
    for (std::size_t stage = 0; stage < glsl.size(); ++stage) {
        // An empty source means that the pass has no such stage.
        if (glsl[stage].empty()) continue;
        GLuint shader = glCreateShader(kStages[stage]);
        const char* source = glsl[stage].c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // The shader is attached, so this just marks it; it goes when the program is deleted.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
}

bool BuildShaders(std::string& error) {
    std::string contents;
    if (!ReadText("Shader.fx", contents)) {
        error = "cannot read Shader.fx";
        return false;
    }
    platform::effect::Diagnostics diagnostics;
    platform::effect::BuiltEffect built;
    if (!platform::effect::BuildEffect("Shader.fx", contents, {}, diagnostics, built)) {
        error = diagnostics.Text();
        return false;
    }
    // Passes are taken by position: 0 for the cube faces, 1 for the mirror, 2 for the room,
    // matching State::programs. A single constant buffer is required because Globals models one
    // block, bound at point 0.
    if (built.passes.empty() || built.passes[0].size() < 3 || built.buffers.size() != 1) {
        error = "Shader.fx has not the technique of three passes over one constant buffer the frame draws with";
        return false;
    }
    for (int pass = 0; pass < 3; ++pass)
        if (!(s.programs[pass] = Program(built.passes[0][pass].glsl, error))) return false;

    // Finds a constant of buffer 0 by name. The calls below are chained with ||, so the search
    // stops at the first missing name and error tells which one it was.
    auto find = [&](const char* name, std::size_t& index) {
        for (std::size_t v = 0; v < built.description.variables.size(); ++v)
            if (built.description.variables[v].name == name && built.description.variables[v].constantBuffer == 0) {
                index = v;
                return true;
            }
        error = std::string("Shader.fx declares no constant ") + name;
        return false;
    };
    Variables& v = s.variables;
    if (!find("transformMatrix", v.transformMatrix) || !find("worldMatrix", v.worldMatrix) ||
        !find("transformMatrixArr", v.transformMatrixArr) || !find("lightDirection", v.lightDirection) ||
        !find("eyePosition", v.eyePosition) || !find("face", v.face))
        return false;
    // The block begins with the initial contents the compiler built, so a constant the frame does
    // not set keeps that value.
    s.globals.bytes = built.buffers[0];
    s.globals.types = built.types;
    s.globals.offsets = built.offsets;
    glCreateBuffers(1, &s.globals.buffer);
    // The storage is immutable in size; without GL_DYNAMIC_STORAGE_BIT, Upload's
    // glNamedBufferSubData would be an error.
    glNamedBufferStorage(s.globals.buffer, GLsizeiptr(s.globals.bytes.size()), s.globals.bytes.data(),
                         GL_DYNAMIC_STORAGE_BIT);
    return true;
}

// Returns 0 when the image cannot be read, and the subset is then drawn as one without a texture.
// The name is used as the material gives it, relative to the working directory.
GLuint LoadTexture(const char* fileName) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(fileName, &width, &height, &channels, 4);
    if (!pixels) return 0;
    // Counts the full mip chain: for 512 x 256, 512 >> 9 is 1 and 512 >> 10 is 0, which gives 10
    // levels, from 512 down to 1.
    GLsizei levels = 1;
    while ((std::max(width, height) >> levels) > 0) ++levels;
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, levels, GL_RGBA8, width, height);
    // The context is shared, so the unpack state may be anything. A bound unpack buffer would turn
    // the pixels pointer into an offset, and a leftover row length would skew the rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateTextureMipmap(texture);
    stbi_image_free(pixels);
    s.textures.push_back(texture);
    return texture;
}

// Positions, normals and texture coordinates, 32 bytes a vertex, as both of the demonstration's files hold.
bool HasMeshLayout(ID3DXMesh* mesh) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    if (FAILED(mesh->GetDeclaration(declaration)) || mesh->GetNumBytesPerVertex() != 32) return false;
    const struct {
        BYTE usage, type;
        WORD offset;
    } expected[3] = {{D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3, 0},
                     {D3DDECLUSAGE_NORMAL, D3DDECLTYPE_FLOAT3, 12},
                     {D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2, 24}};
    for (int i = 0; i < 3; ++i)
        if (declaration[i].Usage != expected[i].usage || declaration[i].Type != expected[i].type ||
            declaration[i].Offset != expected[i].offset || declaration[i].Stream != 0)
            return false;
    // The declaration's end marker has stream 0xFF. Anything else here is a fourth element, which
    // the vertex array does not describe.
    return declaration[3].Stream == 0xFF;
}

// Copies one X file into GL buffers and groups its faces by material. The D3DX mesh and material
// buffer are temporary and are released on success and on a rejected layout alike.
bool LoadMesh(const char* fileName, IDirect3DDevice9* device, MeshData& out, std::string& error) {
    ID3DXBuffer* materials = nullptr;
    DWORD materialCount = 0;
    ID3DXMesh* mesh = nullptr;
    if (FAILED(D3DXLoadMeshFromXA(fileName, D3DXMESH_SYSTEMMEM, device, nullptr, &materials, nullptr, &materialCount,
                                  &mesh))) {
        error = std::string("cannot load ") + fileName;
        return false;
    }
    // DrawRanges draws with GL_UNSIGNED_SHORT, so a mesh with 32-bit indices is refused.
    bool ok = HasMeshLayout(mesh) && !(mesh->GetOptions() & D3DXMESH_32BIT);
    DWORD rangeCount = 0;
    // The first call asks for the number of ranges, the second fills the table. A mesh without a
    // table is refused, as its faces could not be assigned to materials.
    mesh->GetAttributeTable(nullptr, &rangeCount);
    std::vector<D3DXATTRIBUTERANGE> ranges(rangeCount);
    if (rangeCount) mesh->GetAttributeTable(ranges.data(), &rangeCount);
    ok = ok && rangeCount > 0;
    if (ok) {
        void* data = nullptr;
        glCreateBuffers(1, &out.vertexBuffer);
        mesh->LockVertexBuffer(0, &data);
        // glNamedBufferStorage copies the data during the call, so the mesh can be unlocked
        // straight afterwards. Flags of 0 leave the contents fixed.
        glNamedBufferStorage(out.vertexBuffer, GLsizeiptr(mesh->GetNumVertices()) * 32, data, 0);
        mesh->UnlockVertexBuffer();
        glCreateBuffers(1, &out.indexBuffer);
        mesh->LockIndexBuffer(0, &data);
        glNamedBufferStorage(out.indexBuffer, GLsizeiptr(mesh->GetNumFaces()) * 3 * 2, data, 0);
        mesh->UnlockIndexBuffer();

        glCreateVertexArrays(1, &out.vertexArray);
        glVertexArrayVertexBuffer(out.vertexArray, 0, out.vertexBuffer, 0, 32);
        glVertexArrayElementBuffer(out.vertexArray, out.indexBuffer);
        const GLint sizes[3] = {3, 3, 2};
        const GLuint offsets[3] = {0, 12, 24};
        // Attributes 0, 1 and 2 are position, normal and texture coordinates, all read from
        // binding 0 at the offsets HasMeshLayout has checked.
        for (GLuint attribute = 0; attribute < 3; ++attribute) {
            glEnableVertexArrayAttrib(out.vertexArray, attribute);
            glVertexArrayAttribFormat(out.vertexArray, attribute, sizes[attribute], GL_FLOAT, GL_FALSE,
                                      offsets[attribute]);
            glVertexArrayAttribBinding(out.vertexArray, attribute, 0);
        }
        const auto* material = materials ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr;
        out.subsets.resize(materialCount);
        for (DWORD id = 0; id < materialCount; ++id) {
            // An id may own several ranges, and each becomes its own draw. Ranges whose id has no
            // material are not collected.
            for (const D3DXATTRIBUTERANGE& r : ranges)
                if (r.AttribId == id && r.FaceCount != 0)
                    out.subsets[id].ranges.push_back({GLsizei(r.FaceCount * 3), std::uintptr_t(r.FaceStart) * 3 * 2});
            if (material[id].pTextureFilename) out.subsets[id].texture = LoadTexture(material[id].pTextureFilename);
        }
    } else {
        error = std::string(fileName) + " does not hold the vertex layout and 16-bit indices the frame draws";
    }
    if (materials) materials->Release();
    mesh->Release();
    return ok;
}

// Direct3D 9 serves here just to parse the X files: a null reference device with a 1 x 1 back
// buffer is enough, and it can go once the geometry is in GL buffers.
bool LoadMeshes(std::string& error) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) {
        error = "no Direct3D 9 object for the X loader";
        return false;
    }
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    bool ok = SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_NULLREF, nullptr,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device));
    if (!ok) error = "no Direct3D 9 device for the X loader";
    ok = ok && LoadMesh("room.x", device, s.room, error) && LoadMesh("teapot.x", device, s.teapot, error);
    if (device) device->Release();
    d3d->Release();
    return ok;
}

void MakeTargets(GLsizei width, GLsizei height) {
    s.width = width;
    s.height = height;
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &s.cubeColour);
    glTextureStorage2D(s.cubeColour, 1, GL_RGBA8, kCubeSize, kCubeSize);
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &s.cubeDepth);
    glTextureStorage2D(s.cubeDepth, 1, GL_DEPTH_COMPONENT32F, kCubeSize, kCubeSize);
    glCreateFramebuffers(1, &s.cubeFramebuffer);
    // Attaching the whole texture makes the framebuffer layered, so the geometry shader can choose
    // the face of each triangle. Depth has to be a cube map too, because GL counts a mix of
    // layered and unlayered attachments as incomplete.
    glNamedFramebufferTexture(s.cubeFramebuffer, GL_COLOR_ATTACHMENT0, s.cubeColour, 0);
    glNamedFramebufferTexture(s.cubeFramebuffer, GL_DEPTH_ATTACHMENT, s.cubeDepth, 0);
    glCreateFramebuffers(6, s.faceFramebuffers);
    for (GLint face = 0; face < 6; ++face) {
        glNamedFramebufferTextureLayer(s.faceFramebuffers[face], GL_COLOR_ATTACHMENT0, s.cubeColour, 0, face);
        glNamedFramebufferTextureLayer(s.faceFramebuffers[face], GL_DEPTH_ATTACHMENT, s.cubeDepth, 0, face);
    }
    glCreateTextures(GL_TEXTURE_2D, 1, &s.colour);
    glTextureStorage2D(s.colour, 1, GL_RGBA8, width, height);
    glCreateTextures(GL_TEXTURE_2D, 1, &s.depth);
    glTextureStorage2D(s.depth, 1, GL_DEPTH_COMPONENT32F, width, height);
    glCreateFramebuffers(1, &s.framebuffer);
    glNamedFramebufferTexture(s.framebuffer, GL_COLOR_ATTACHMENT0, s.colour, 0);
    glNamedFramebufferTexture(s.framebuffer, GL_DEPTH_ATTACHMENT, s.depth, 0);

    glCreateSamplers(1, &s.wrapSampler);
    glCreateSamplers(1, &s.clampSampler);
    // As Shader.fx samples: the room's textures from the nearest mip level, the cube map blended.
    glSamplerParameteri(s.wrapSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // The cube's colour texture has a single level, so this filter reads level 0 at every
    // distance.
    glSamplerParameteri(s.clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    for (GLuint sampler : {s.wrapSampler, s.clampSampler})
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
        glSamplerParameteri(s.wrapSampler, axis, GL_REPEAT);
        glSamplerParameteri(s.clampSampler, axis, GL_CLAMP_TO_EDGE);
    }
}

// What every pass of Shader.fx sets: solid back-face culling with clockwise front faces, depth test
// LESS with writes, no blending; the rest is what a fresh context has, set again because the context
// is shared with the layer.
void SetFixedState() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_CLAMP);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // DrawRoom and DrawFrame do not bind the uniform buffer themselves; they depend on this
    // binding.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, s.globals.buffer);
}

// Makes the framebuffer current and clears it. Clears obey the colour mask, depth mask and scissor
// test, so SetFixedState must have run before.
void BindTarget(GLuint framebuffer, GLsizei width, GLsizei height, const float (&colour)[4]) {
    static constexpr float kFarDepth = 1.0f;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewportIndexedf(0, 0, 0, float(width), float(height));
    glDepthRangeIndexed(0, 0, 1);
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, colour);
    glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &kFarDepth);
}

// The caller has bound the program, texture, sampler and vertex array. The index buffer comes with
// the vertex array, which is why the pointer argument is a byte offset.
void DrawRanges(const Subset& subset) {
    for (const Range& r : subset.ranges)
        glDrawElements(GL_TRIANGLES, r.indexCount, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(r.byteOffset));
}

// Draws the room with the given program into the current target. Constants must be uploaded
// beforehand, as nothing is sent here.
void DrawRoom(GLuint program) {
    glUseProgram(program);
    glBindVertexArray(s.room.vertexArray);
    glBindSampler(0, s.wrapSampler);
    for (const Subset& subset : s.room.subsets) {
        glBindTextureUnit(0, subset.texture);
        DrawRanges(subset);
    }
}

D3DXMATRIX Projection() {
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, kAspect, kNear, kFar);
    return projection;
}

// The six face matrices and the constants the cube pass reads.
void SetCubeConstants(D3DXMATRIX (&faces)[6]) {
    D3DXMATRIX world, view;
    D3DXMatrixIdentity(&world);
    const D3DXMATRIX projection = Projection();
    // The cube is seen from the origin, the point about which the teapot turns.
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 6; ++i) {
        D3DXMatrixLookAtLH(&view, &eye, &kCubeFaces[i].lookAt, &kCubeFaces[i].up);
        // D3DX multiplies row vectors, so the product reads left to right: world first, projection
        // last.
        faces[i] = world * view * projection;
    }
    const Variables& v = s.variables;
    // transformMatrix holds the last face here; DrawCubeSixPasses overwrites it before each of its
    // draws.
    s.globals.Matrices(v.transformMatrix, &faces[5], 1);
    s.globals.Matrices(v.worldMatrix, &world, 1);
    // DrawFrame does not set the light again: its room and mirror passes use this value, which
    // stays in the CPU block.
    s.globals.Vector(v.lightDirection, D3DXVECTOR4(0.0f, -0.5f, 1.0f, 0.0f));
    s.globals.Matrices(v.transformMatrixArr, faces, 6);
}

constexpr float kCubeClear[4] = {0, 0, 0, 0};

void CubeOnePass() {
    D3DXMATRIX faces[6];
    SetCubeConstants(faces);
    s.globals.Upload();
    BindTarget(s.cubeFramebuffer, kCubeSize, kCubeSize, kCubeClear);
    DrawRoom(s.programs[0]);
}

}  // namespace

// Needs a current GL context. Objects made before a failure stay in s until Release.
bool Create(unsigned width, unsigned height, std::string& error) {
    if (!BuildShaders(error) || !LoadMeshes(error)) return false;
    MakeTargets(GLsizei(width), GLsizei(height));
    if (glCheckNamedFramebufferStatus(s.cubeFramebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
        glCheckNamedFramebufferStatus(s.framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "incomplete framebuffer";
        return false;
    }
    return true;
}

void DrawFrame(float cameraYaw, float cameraPitch, unsigned tick) {
    SetFixedState();
    // The cube comes first because the teapot drawn at the end samples it.
    CubeOnePass();

    static constexpr float kBlue[4] = {0, 0, 1, 0};
    BindTarget(s.framebuffer, s.width, s.height, kBlue);
    D3DXMATRIX rotation, world, view, transform;
    D3DXMatrixRotationYawPitchRoll(&rotation, cameraYaw, cameraPitch, 0.0f);
    // The camera starts 50 units in front of the origin and is turned about it. Yaw 0 leaves it at
    // (0, 0, -50), and a yaw of 1.57 brings it to about (-50, 0, 0), still looking at the centre.
    D3DXVECTOR3 camera(0.0f, 0.0f, -50.0f);
    D3DXVec3TransformCoord(&camera, &camera, &rotation);
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &camera, &at, &up);
    const D3DXMATRIX projection = Projection();
    D3DXMatrixIdentity(&world);
    transform = world * view * projection;
    const Variables& v = s.variables;
    s.globals.Matrices(v.transformMatrix, &transform, 1);
    s.globals.Matrices(v.worldMatrix, &world, 1);
    s.globals.Upload();
    DrawRoom(s.programs[2]);

    // One radian per second of uptime: tick 7,200,000 gives 7200 radians. The division is done in
    // double because a float cannot hold every integer above 16,777,216.
    const float angle = static_cast<float>(static_cast<double>(static_cast<std::uint64_t>(tick)) / 1000.0);
    D3DXMatrixRotationY(&world, angle);
    transform = world * view * projection;
    s.globals.Matrices(v.transformMatrix, &transform, 1);
    s.globals.Matrices(v.worldMatrix, &world, 1);
    s.globals.Vector(v.eyePosition, D3DXVECTOR4(camera.x, camera.y, camera.z, 1.0f));
    glUseProgram(s.programs[1]);
    glBindVertexArray(s.teapot.vertexArray);
    // The cube framebuffer stopped being the draw target at the second BindTarget, so its texture
    // may be sampled now.
    glBindTextureUnit(0, s.cubeColour);
    // Replaces the wrapping sampler that DrawRoom left on unit 0.
    glBindSampler(0, s.clampSampler);
    for (std::size_t l = 0; l < s.teapot.subsets.size(); ++l) {
        // face carries the subset's index, so the block has to be sent again before each subset is
        // drawn.
        s.globals.Int(v.face, std::int32_t(l));
        s.globals.Upload();
        DrawRanges(s.teapot.subsets[l]);
    }
}

void DrawCubeOnePass() {
    SetFixedState();
    CubeOnePass();
}

// Fills the same cube with the room's ordinary program, one face at a time. Each face costs a
// matrix, an upload, a clear and a full draw of the room, against one of each in CubeOnePass.
void DrawCubeSixPasses() {
    SetFixedState();
    D3DXMATRIX faces[6];
    // Sets the constants shared by all faces once; the loop changes just transformMatrix.
    SetCubeConstants(faces);
    for (int face = 0; face < 6; ++face) {
        s.globals.Matrices(s.variables.transformMatrix, &faces[face], 1);
        s.globals.Upload();
        BindTarget(s.faceFramebuffers[face], kCubeSize, kCubeSize, kCubeClear);
        DrawRoom(s.programs[2]);
    }
}

void ReadColour(std::vector<unsigned char>& rgba) {
    rgba.resize(std::size_t(s.width) * s.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // With a pack buffer bound, the destination pointer would be taken as an offset into it.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glGetTextureImage(s.colour, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(rgba.size()), rgba.data());
}

void ReadCube(std::vector<unsigned char>& rgba) {
    // glGetTextureImage returns a cube map's six faces one after another: 512 * 512 * 4 * 6 =
    // 6,291,456 bytes.
    rgba.resize(std::size_t(kCubeSize) * kCubeSize * 4 * 6);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glGetTextureImage(s.cubeColour, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(rgba.size()), rgba.data());
}

// Also fits a Create that stopped halfway, because GL ignores the name 0 in these delete calls.
void Release() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    // A program in use would merely be marked for deletion, so it is unbound before the loop.
    glUseProgram(0);
    for (GLuint program : s.programs) glDeleteProgram(program);
    for (MeshData* mesh : {&s.room, &s.teapot}) {
        glDeleteVertexArrays(1, &mesh->vertexArray);
        glDeleteBuffers(1, &mesh->vertexBuffer);
        glDeleteBuffers(1, &mesh->indexBuffer);
    }
    glDeleteTextures(GLsizei(s.textures.size()), s.textures.data());
    const GLuint textures[4] = {s.cubeColour, s.cubeDepth, s.colour, s.depth};
    glDeleteTextures(4, textures);
    glDeleteFramebuffers(1, &s.cubeFramebuffer);
    glDeleteFramebuffers(6, s.faceFramebuffers);
    glDeleteFramebuffers(1, &s.framebuffer);
    glDeleteSamplers(1, &s.wrapSampler);
    glDeleteSamplers(1, &s.clampSampler);
    glDeleteBuffers(1, &s.globals.buffer);
    // Clears all names, so a second Release deletes nothing and Create can start afresh.
    s = State{};
}

}  // namespace glbaseline
