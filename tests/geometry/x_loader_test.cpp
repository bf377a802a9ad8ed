// The X-file loader through its public entry points: the fixtures' meshes, the equality of the text,
// binary and compressed forms, frames, materials, the null-reference device, and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/d3d9.h"
#include "platform/testing.h"
#include "tests/support/reasons.h"
#include "x_encoder.h"

namespace {

// Ends in a slash so that tests can append a bare file name.
const std::string kFixtures = std::string(SOURCE_DIR) + "/tests/geometry/fixtures/";

// Reads in binary mode, so line ends and control bytes arrive unchanged. A file that cannot be
// opened gives an empty vector, not an error, which is why TruncatedFilesFail asserts that its
// input is not empty.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the directory on demand and replaces an earlier file of the same name, so a test may
// reuse one name in a loop. The stream is closed when the function returns, which puts the bytes
// on disk before the caller loads the path. An empty vector gives an empty file.
std::string WriteTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path dir = std::filesystem::path(BINARY_DIR) / "geometry-tmp";
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Copies the characters without a terminating zero, so the file ends exactly where the text does.
std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// A copy of one D3DXMATERIAL that outlives the loader's buffer. The flag keeps a null file name
// apart from an empty one, since both leave the string empty.
struct Material {
    D3DMATERIAL9 m;
    bool hasTexture;
    std::string texture;
};

// Everything a load gives, copied out before the platform objects are released.
struct Loaded {
    // Stays E_FAIL when Load gives up before calling the loader, so a test that expects S_OK
    // cannot pass by accident.
    HRESULT hr = E_FAIL;
    std::vector<D3DVERTEXELEMENT9> declaration;
    DWORD stride = 0, vertexCount = 0, faceCount = 0;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DWORD> attributes;
    std::vector<D3DXATTRIBUTERANGE> ranges;
    std::vector<Material> materials;
    // Three entries per face, one for each edge: the neighbouring face, or 0xFFFFFFFF where there
    // is none.
    std::vector<DWORD> adjacency;

    // Views one vertex as floats: 0 to 2 are the position and, where the declaration has normals,
    // 3 to 5 the normal. With a stride of 32, vertex 2 starts at byte 64. The index has to be
    // below vertexCount, and the pointer holds as long as the vector is unchanged.
    const float* Vertex(std::uint32_t v) const { return reinterpret_cast<const float*>(&vertices[v * stride]); }
    // Reads a packed colour at a byte offset within the vertex, 24 in the frames fixture. Copying
    // the four bytes avoids reading the integer through a float pointer.
    std::uint32_t ColorAt(std::uint32_t v, std::uint32_t offset) const {
        std::uint32_t c;
        std::memcpy(&c, &vertices[v * stride + offset], 4);
        return c;
    }
};

// Makes the smallest device the loader can work with: a null-reference device with a 1 by 1 back
// buffer and no window. A failure is recorded but does not stop the test, and the pointer is then
// returned as it stands. The caller owns the device and releases it.
IDirect3DDevice9* MakeDevice(IDirect3D9* d3d) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1;
    pp.BackBufferHeight = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_NULLREF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              S_OK);
    return device;
}

// Runs the loader once on a fresh Direct3D object and device, copies the results into a Loaded and
// releases what it obtained, so that the fixture's TearDown finds nothing alive. A failed load is
// not itself a test failure: the caller judges hr, while this function checks that the outputs
// were left null and the count zero.
Loaded Load(const std::string& path, DWORD options = D3DXMESH_SYSTEMMEM) {
    Loaded out;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_NE(d3d, nullptr);
    if (!d3d) return out;
    IDirect3DDevice9* device = MakeDevice(d3d);
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ID3DXMesh* mesh = nullptr;
    // An unlikely starting value: after a failed load the count has to read 0, which shows that
    // the loader wrote it and did not just leave it alone.
    DWORD materialCount = 12345;
    out.hr = D3DXLoadMeshFromXA(path.c_str(), options, device, &adjacency, &materials, nullptr, &materialCount, &mesh);
    if (SUCCEEDED(out.hr)) {
        // The array has room for the longest declaration. Entries are copied up to and including
        // the end marker, whose stream is 0xFF; what lies behind it is not part of the
        // declaration.
        D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
        EXPECT_EQ(mesh->GetDeclaration(decl), S_OK);
        for (const D3DVERTEXELEMENT9& e : decl) {
            out.declaration.push_back(e);
            if (e.Stream == 0xFF) break;
        }
        out.stride = mesh->GetNumBytesPerVertex();
        out.vertexCount = mesh->GetNumVertices();
        out.faceCount = mesh->GetNumFaces();
        void* data = nullptr;
        EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_DISCARD, &data), S_OK);
        auto* bytes = static_cast<const std::uint8_t*>(data);
        // The count is widened before multiplying, so the byte size of a large mesh is not
        // computed in 32 bits.
        out.vertices.assign(bytes, bytes + std::size_t(out.vertexCount) * out.stride);
        EXPECT_EQ(mesh->UnlockVertexBuffer(), S_OK);
        EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_DISCARD, &data), S_OK);
        // The options passed to the loader decide whether the buffer holds 16-bit or 32-bit
        // indices; reading with the wrong width would join or split them. Both are stored as 32
        // bits so that tests can compare them alike.
        for (std::size_t i = 0; i < std::size_t(out.faceCount) * 3; ++i)
            out.indices.push_back((options & D3DXMESH_32BIT) ? static_cast<const std::uint32_t*>(data)[i]
                                                             : static_cast<const std::uint16_t*>(data)[i]);
        EXPECT_EQ(mesh->UnlockIndexBuffer(), S_OK);
        DWORD* attributes = nullptr;
        EXPECT_EQ(mesh->LockAttributeBuffer(0, &attributes), S_OK);
        out.attributes.assign(attributes, attributes + out.faceCount);
        EXPECT_EQ(mesh->UnlockAttributeBuffer(), S_OK);
        // The first call, with a null table, gives just the number of ranges; the second fills a
        // vector of that size.
        DWORD rangeCount = 0;
        EXPECT_EQ(mesh->GetAttributeTable(nullptr, &rangeCount), S_OK);
        out.ranges.resize(rangeCount);
        EXPECT_EQ(mesh->GetAttributeTable(out.ranges.data(), &rangeCount), S_OK);
        // At least, not exactly, the size of the records: the buffer may hold more than them, such
        // as the texture names they point to.
        EXPECT_EQ(materials->GetBufferSize() >= materialCount * sizeof(D3DXMATERIAL), true);
        auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
        for (DWORD i = 0; i < materialCount; ++i)
            out.materials.push_back({records[i].MatD3D, records[i].pTextureFilename != nullptr,
                                     records[i].pTextureFilename ? records[i].pTextureFilename : ""});
        // The adjacency buffer carries no count of its own here; its length follows from the face
        // count, three entries each. Like the material names, it is copied before the buffers are
        // released.
        auto* adjacent = static_cast<const DWORD*>(adjacency->GetBufferPointer());
        out.adjacency.assign(adjacent, adjacent + std::size_t(out.faceCount) * 3);
        mesh->Release();
        materials->Release();
        adjacency->Release();
    } else {
        EXPECT_EQ(mesh, nullptr);
        EXPECT_EQ(materials, nullptr);
        EXPECT_EQ(adjacency, nullptr);
        EXPECT_EQ(materialCount, 0u);
    }
    // MakeDevice may have given null. The device goes before the Direct3D object that created it.
    if (device) device->Release();
    d3d->Release();
    return out;
}

// Shared by the loader tests: after each one, no mesh, buffer, device or Direct3D object may still
// be alive. A reference leaked on a failure path therefore fails the test that caused it, even if
// its own checks passed.
class XLoader : public testing::Test {
protected:
    void TearDown() override {
        for (const char* type : {"ID3DXMesh", "ID3DXBuffer", "IDirect3DDevice9", "IDirect3D9"})
            EXPECT_EQ(platform::LiveObjectCount(type), 0) << type;
    }
};

// Compares a declaration with (offset, type, usage) triples, in order, and requires stream 0 and
// usage index 0 for each element. An ASSERT leaves just this helper, so the calling test goes on
// after a mismatch in length.
void ExpectDeclaration(const Loaded& l, const std::vector<std::tuple<WORD, BYTE, BYTE>>& elements) {
    // One more than the elements, for the end marker that Load keeps.
    ASSERT_EQ(l.declaration.size(), elements.size() + 1);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(l.declaration[i].Stream, 0);
        EXPECT_EQ(l.declaration[i].Offset, std::get<0>(elements[i])) << i;
        EXPECT_EQ(l.declaration[i].Type, std::get<1>(elements[i])) << i;
        EXPECT_EQ(l.declaration[i].Usage, std::get<2>(elements[i])) << i;
        EXPECT_EQ(l.declaration[i].UsageIndex, 0) << i;
    }
    EXPECT_EQ(l.declaration.back().Stream, 0xFF);
    EXPECT_EQ(l.declaration.back().Type, D3DDECLTYPE_UNUSED);
}

// Compares with a tolerance of a few units in the last place, since decimals such as 0.9 have no
// exact float form. The label tells the colours of one material apart in the output.
void ExpectColor(const D3DCOLORVALUE& c, float r, float g, float b, float a, const char* what) {
    EXPECT_FLOAT_EQ(c.r, r) << what;
    EXPECT_FLOAT_EQ(c.g, g) << what;
    EXPECT_FLOAT_EQ(c.b, b) << what;
    EXPECT_FLOAT_EQ(c.a, a) << what;
}

TEST_F(XLoader, CubeSplitsVerticesWhereNormalsDiffer) {
    Loaded l = Load(kFixtures + "cube.x");
    ASSERT_EQ(l.hr, S_OK);
    ExpectDeclaration(l, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                          {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL},
                          {24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD}});
    EXPECT_EQ(l.stride, 32u);
    // Each corner of the cube meets three faces with three normals.
    EXPECT_EQ(l.vertexCount, 24u);
    EXPECT_EQ(l.faceCount, 12u);

    // The key is position and normal, the first six floats. Had the loader emitted one corner
    // twice with the same normal, the set would be smaller than the vertex count.
    std::set<std::vector<float>> distinct;
    for (std::uint32_t v = 0; v < l.vertexCount; ++v) distinct.insert(std::vector<float>(l.Vertex(v), l.Vertex(v) + 6));
    EXPECT_EQ(distinct.size(), 24u) << "no vertex is duplicated";

    // Texture coordinates follow the position, as the file gives them per vertex.
    const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const float uvs[8][2] = {{0, 1},         {1, 1},         {1, 0},         {0, 0},
                             {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}};
    for (std::uint32_t v = 0; v < l.vertexCount; ++v) {
        const float* p = l.Vertex(v);
        // Exact comparison works because 1 and -1 are exact floats and the file's positions are
        // not transformed. The value -1 means that no corner matched, and it stops the test before
        // it can index the coordinate table.
        int corner = -1;
        for (int c = 0; c < 8; ++c)
            if (p[0] == corners[c][0] && p[1] == corners[c][1] && p[2] == corners[c][2]) corner = c;
        ASSERT_GE(corner, 0) << "vertex " << v << " is a cube corner";
        EXPECT_EQ(p[6], uvs[corner][0]);
        EXPECT_EQ(p[7], uvs[corner][1]);
    }

    // Fans keep the clockwise order: every triangle's geometric normal is the normal of its corners.
    for (std::uint32_t f = 0; f < l.faceCount; ++f) {
        const float* a = l.Vertex(l.indices[f * 3]);
        const float* b = l.Vertex(l.indices[f * 3 + 1]);
        const float* c = l.Vertex(l.indices[f * 3 + 2]);
        // The two edges leaving the first corner. Their cross product points along the face
        // normal, and its sign depends on the winding: edges (1,0,0) and (0,1,0) give (0,0,1), and
        // swapping them gives (0,0,-1). A fan that reversed a triangle would thus fail against the
        // stored normals.
        float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // Normalises the cross product, whose length is twice the triangle's area. A degenerate
        // triangle would give a division by zero, and the comparison below fails on the resulting
        // NaN.
        float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (const float* corner : {a, b, c})
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(corner[3 + k], n[k] / length, 1e-6) << "face " << f;
    }

    // Faces sorted by material: the first three quads use the textured material.
    ASSERT_EQ(l.ranges.size(), 2u);
    // Six quads become twelve triangles. Three quads per material make two ranges of six, faces 0
    // to 5 and 6 to 11, with no gap between them.
    EXPECT_EQ(l.ranges[0].AttribId, 0u);
    EXPECT_EQ(l.ranges[0].FaceStart, 0u);
    EXPECT_EQ(l.ranges[0].FaceCount, 6u);
    EXPECT_EQ(l.ranges[1].AttribId, 1u);
    EXPECT_EQ(l.ranges[1].FaceStart, 6u);
    EXPECT_EQ(l.ranges[1].FaceCount, 6u);
    // The table has to agree with the other buffers: each face of a range carries its attribute,
    // and its indices stay within the range's vertex span, which a draw call for that subset
    // relies on.
    for (const D3DXATTRIBUTERANGE& r : l.ranges)
        for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount; ++f) {
            EXPECT_EQ(l.attributes[f], r.AttribId);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(l.indices[f * 3 + k], r.VertexStart);
                EXPECT_LT(l.indices[f * 3 + k], r.VertexStart + r.VertexCount);
            }
        }

    ASSERT_EQ(l.materials.size(), 2u);
    // A Material in an X file has a diffuse colour with alpha, a power, and specular and emissive
    // colours without alpha. The loader therefore supplies an alpha of 1 for those two, and leaves
    // the ambient colour, which the file cannot give, at zero throughout.
    const Material& checker = l.materials[0];
    ExpectColor(checker.m.Diffuse, 1.0f, 0.9f, 0.8f, 1.0f, "diffuse");
    ExpectColor(checker.m.Ambient, 0, 0, 0, 0, "ambient");
    ExpectColor(checker.m.Specular, 0.5f, 0.5f, 0.5f, 1.0f, "specular");
    ExpectColor(checker.m.Emissive, 0, 0, 0, 1.0f, "emissive");
    EXPECT_FLOAT_EQ(checker.m.Power, 30.0f);
    ASSERT_TRUE(checker.hasTexture);
    // The name comes back as the file writes it, not resolved against the directory of the mesh.
    EXPECT_EQ(checker.texture, "tests/geometry/fixtures/textures/checker.png");
    const Material& plain = l.materials[1];
    ExpectColor(plain.m.Diffuse, 0.2f, 0.4f, 0.6f, 0.8f, "referenced diffuse");
    ExpectColor(plain.m.Specular, 0.1f, 0.2f, 0.3f, 1.0f, "referenced specular");
    ExpectColor(plain.m.Emissive, 0.01f, 0.02f, 0.03f, 1.0f, "referenced emissive");
    EXPECT_FLOAT_EQ(plain.m.Power, 12.5f);
    EXPECT_FALSE(plain.hasTexture);
}

TEST_F(XLoader, AdjacencyOfAClosedCube) {
    Loaded l = Load(kFixtures + "cube.x");
    ASSERT_EQ(l.hr, S_OK);
    // 12 faces with three edges each. A missing neighbour, 0xFFFFFFFF, would fail the range check
    // in the loop.
    ASSERT_EQ(l.adjacency.size(), 36u);
    for (std::uint32_t f = 0; f < 12; ++f)
        for (int e = 0; e < 3; ++e) {
            DWORD g = l.adjacency[f * 3 + e];
            ASSERT_LT(g, 12u) << "every edge of a closed surface has a neighbour";
            EXPECT_NE(g, f);
            const DWORD* back = &l.adjacency[g * 3];
            // If g is the neighbour of f across one edge, f has to be among the three neighbours
            // of g, though not necessarily at the same edge number.
            EXPECT_TRUE(back[0] == f || back[1] == f || back[2] == f) << "adjacency is symmetric";
        }
}

// Calls the loader without the optional outputs, so adjacency, materials and their count may all
// be null, then asks the mesh itself for the adjacency.
TEST_F(XLoader, GenerateAdjacencyNeedsAnOutput) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* device = MakeDevice(d3d);
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXLoadMeshFromXA((kFixtures + "cube.x").c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, nullptr, nullptr,
                                 nullptr, &mesh),
              S_OK);
    // Drops reasons recorded earlier, so that the check below sees what this call recorded.
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(mesh->GenerateAdjacency(0.001f, nullptr), D3DERR_INVALIDCALL,
                                     "ID3DXMesh::GenerateAdjacency: pAdjacency is null"));
    // Room for three entries for each of the cube's 12 faces; the method takes no size, so the
    // caller has to provide enough. On a closed cube no entry may report a missing neighbour.
    std::vector<DWORD> adjacency(36, 7);
    EXPECT_EQ(mesh->GenerateAdjacency(0.001f, adjacency.data()), S_OK);
    EXPECT_EQ(std::count(adjacency.begin(), adjacency.end(), 0xFFFFFFFFu), 0);
    EXPECT_EQ(mesh->GetOptions(), D3DXMESH_SYSTEMMEM);
    mesh->Release();
    device->Release();
    d3d->Release();
}

// Takes the text form as the reference and requires the other forms to match it bit for bit,
// including vertex order and material order, not just to describe an equivalent mesh.
TEST_F(XLoader, BinaryAndCompressedFormsGiveTheSameMesh) {
    Loaded text = Load(kFixtures + "cube.x");
    ASSERT_EQ(text.hr, S_OK);
    for (const char* form : {"cube_bin.x", "cube_tzip.x", "cube_bzip.x"}) {
        SCOPED_TRACE(form);
        Loaded other = Load(kFixtures + form);
        ASSERT_EQ(other.hr, S_OK);
        EXPECT_EQ(other.vertices, text.vertices);
        EXPECT_EQ(other.indices, text.indices);
        EXPECT_EQ(other.attributes, text.attributes);
        ASSERT_EQ(other.ranges.size(), text.ranges.size());
        // Both structures consist of equally sized 32-bit members without padding, so comparing
        // raw bytes compares values alone.
        EXPECT_EQ(std::memcmp(other.ranges.data(), text.ranges.data(), text.ranges.size() * sizeof(D3DXATTRIBUTERANGE)),
                  0);
        ASSERT_EQ(other.materials.size(), text.materials.size());
        for (std::size_t i = 0; i < text.materials.size(); ++i) {
            EXPECT_EQ(std::memcmp(&other.materials[i].m, &text.materials[i].m, sizeof(D3DMATERIAL9)), 0);
            EXPECT_EQ(other.materials[i].texture, text.materials[i].texture);
        }
    }
    // The committed fixtures are what the encoder makes of the text today.
    std::vector<std::uint8_t> source = ReadBytes(kFixtures + "cube.x");
    // Encodes the text again and compares bytes. After a change to the encoder or to cube.x, the
    // stored fixtures have to be regenerated with it.
    std::vector<std::uint8_t> binary = xencode::TextToBinary(std::string(source.begin(), source.end()));
    EXPECT_EQ(binary, ReadBytes(kFixtures + "cube_bin.x"));
    EXPECT_EQ(xencode::Compress(binary), ReadBytes(kFixtures + "cube_bzip.x"));
}

// A string's terminator may also be written as a 32-bit value, as the format's documentation has it.
TEST_F(XLoader, StringTerminatorOfThirtyTwoBits) {
    std::vector<std::uint8_t> binary = ReadBytes(kFixtures + "cube_bin.x");
    static const char kName[] = "checker.png";
    // Searches for the letters without the terminating zero of the C string, because the binary
    // form stores a length in front of the name and no zero after it.
    auto name = std::search(binary.begin(), binary.end(), kName, kName + sizeof kName - 1);
    ASSERT_NE(name, binary.end());
    auto terminator = name + (sizeof kName - 1);
    ASSERT_EQ(*terminator, 20) << "a semicolon token";
    // Tokens are 16-bit little-endian, so the semicolon is the bytes 20, 0. Two more zero bytes
    // after them make it the 32-bit value 20. The rest of the file moves back by two bytes, and
    // the iterators taken above are no longer valid.
    binary.insert(terminator + 2, {0, 0});
    Loaded wide = Load(WriteTemp("wide_terminator.x", binary));
    Loaded text = Load(kFixtures + "cube.x");
    ASSERT_EQ(wide.hr, S_OK);
    ASSERT_EQ(wide.materials.size(), 2u);
    EXPECT_EQ(wide.materials[0].texture, text.materials[0].texture);
    EXPECT_EQ(wide.vertices, text.vertices);
}

TEST_F(XLoader, DoublePrecisionFloats) {
    // A binary file with 64-bit floats: one triangle.
    std::vector<std::uint8_t> f = Bytes("xof 0303bin 0064");
    // Both helpers append the low byte first, the order of the binary format: put16(10) gives the
    // bytes 10, 0.
    auto put16 = [&](std::uint16_t v) { f.push_back(v & 0xFF), f.push_back(v >> 8); };
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back((v >> (8 * i)) & 0xFF);
    };
    // A name record: token 1, the length 4, then the letters without a terminator.
    put16(1), put32(4), f.insert(f.end(), {'M', 'e', 's', 'h'});
    // Token 10 opens the object. Next comes an integer list (token 6) with a single entry, the
    // vertex count 3, and then a float list (token 7) with 9 entries, three coordinates for each
    // vertex.
    put16(10);
    put16(6), put32(1), put32(3);
    put16(7), put32(9);
    for (double d : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.5, 0.0}) {
        // Copies the bit pattern of the double and writes its low half before its high half, which
        // makes eight little-endian bytes per entry, as the 0064 in the header announces.
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        put32(static_cast<std::uint32_t>(bits)), put32(static_cast<std::uint32_t>(bits >> 32));
    }
    // A list of five integers: one face, its three corners, and the indices 0, 1 and 2. Token 11
    // then closes the object.
    put16(6), put32(5), put32(1), put32(3), put32(0), put32(1), put32(2);
    put16(11);
    Loaded l = Load(WriteTemp("doubles.x", f));
    ASSERT_EQ(l.hr, S_OK);
    ASSERT_EQ(l.vertexCount, 3u);
    // The mesh stores 32-bit floats whatever the file's precision. Both values checked are exact
    // in either size, so a plain comparison is enough.
    EXPECT_EQ(l.Vertex(2)[1], 1.5f);
    EXPECT_EQ(l.Vertex(1)[0], 1.0f);
}

TEST_F(XLoader, FramesTransformAndMergeMeshes) {
    Loaded l = Load(kFixtures + "frames.x");
    ASSERT_EQ(l.hr, S_OK);
    // The merged mesh has one vertex layout for both sources: normals because the inner mesh has
    // them, colours because the outer one does. Where a source lacks an element, the expected
    // values below show what fills it: a zero normal or opaque white.
    ExpectDeclaration(l, {{0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION},
                          {12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL},
                          {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR}});
    ASSERT_EQ(l.vertexCount, 6u);
    ASSERT_EQ(l.faceCount, 2u);
    struct V {
        float p[3], n[3];
        std::uint32_t color;
    };
    // The inner mesh: a quarter turn about z, then scaled by two and moved by ten; its normal turns
    // but stays of unit length. The outer mesh: scaled and moved only, no normals, its own colours.
    const V expected[6] = {{{10, 2, 0}, {0, 1, 0}, 0xFFFFFFFFu}, {{8, 0, 0}, {0, 1, 0}, 0xFFFFFFFFu},
                           {{10, 0, 2}, {0, 1, 0}, 0xFFFFFFFFu}, {{12, 0, 0}, {0, 0, 0}, 0xFFFF0000u},
                           {{10, 2, 0}, {0, 0, 0}, 0xFFFFFFFFu}, {{10, 0, 2}, {0, 0, 0}, 0x800000FFu}};
    // Positions and normals pass through matrices, so they are compared with a tolerance; colours
    // are copied and have to be exact. As an example, the outer mesh's point (1, 0, 0) becomes (2,
    // 0, 0) when scaled and (12, 0, 0) when moved.
    for (std::uint32_t v = 0; v < 6; ++v) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(l.Vertex(v)[k], expected[v].p[k], 1e-5) << "position of " << v;
            EXPECT_NEAR(l.Vertex(v)[3 + k], expected[v].n[k], 1e-5) << "normal of " << v;
        }
        EXPECT_EQ(l.ColorAt(v, 24), expected[v].color) << "colour of " << v;
    }
    // The mesh without a material list gets a default material of its own.
    ASSERT_EQ(l.materials.size(), 2u);
    ExpectColor(l.materials[1].m.Diffuse, 0, 1, 0, 1, "green");
    EXPECT_FLOAT_EQ(l.materials[1].m.Power, 5.0f);
    ASSERT_EQ(l.ranges.size(), 2u);
    // Each mesh brings one material, and the second mesh's face refers to index 1: material
    // indices are shifted past those of the meshes before it.
    EXPECT_EQ(l.attributes, (std::vector<DWORD>{0, 1}));
}

TEST_F(XLoader, UnusedMaterialHasNoRangeAndBackslashesStay) {
    Loaded l = Load(kFixtures + "quad.x");
    ASSERT_EQ(l.hr, S_OK);
    // The unused material still keeps its place in the list. The attribute ids therefore remain 0
    // and 2 and are not renumbered, although there are just two ranges.
    ASSERT_EQ(l.materials.size(), 3u);
    ASSERT_EQ(l.ranges.size(), 2u);
    EXPECT_EQ(l.ranges[0].AttribId, 0u);
    EXPECT_EQ(l.ranges[1].AttribId, 2u);
    EXPECT_EQ(l.ranges[1].FaceStart, 1u);
    // Material 0's face is the second one of the file, the lower-right triangle.
    EXPECT_EQ(std::vector<std::uint32_t>(l.indices.begin(), l.indices.begin() + 3),
              (std::vector<std::uint32_t>{0, 2, 3}));
    // The literal stands for a single backslash, which the loader neither treats as an escape nor
    // turns into a slash.
    EXPECT_EQ(l.materials[0].texture, "missing\\none.png");
    EXPECT_FALSE(l.materials[1].hasTexture);
}

// Builds a text mesh with the given number of vertices along the x axis and one face that uses the
// first two and the last, so the highest index is really in use. With 65536 vertices the face
// reads 3;0,1,65535. The count should be at least 3.
std::string ManyVertices(unsigned count) {
    std::string s = "xof 0303txt 0032\nMesh {\n" + std::to_string(count) + ";\n";
    for (unsigned i = 0; i < count; ++i) s += std::to_string(i) + ".0;0.0;0.0;,\n";
    // Overwrites the newline after the last vertex with the semicolon that ends the vertex list.
    s.back() = ';';
    return s + "1;\n3;0,1," + std::to_string(count - 1) + ";;\n}\n";
}

// Without D3DXMESH_32BIT a mesh may have at most 65535 vertices, so its highest index is 65534;
// one vertex more is refused, although 65535 would still fit in 16 bits. The same file loads once
// 32-bit indices are asked for.
TEST_F(XLoader, SixteenBitIndicesLimitTheVertexCount) {
    std::string path = WriteTemp("many.x", Bytes(ManyVertices(65536)));
    EXPECT_EQ(Load(path).hr, D3DXERR_INVALIDDATA);
    Loaded wide = Load(path, D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT);
    ASSERT_EQ(wide.hr, S_OK);
    EXPECT_EQ(wide.vertexCount, 65536u);
    EXPECT_EQ(wide.indices, (std::vector<std::uint32_t>{0, 1, 65535}));
    Loaded most = Load(WriteTemp("most.x", Bytes(ManyVertices(65535))));
    ASSERT_EQ(most.hr, S_OK);
    EXPECT_EQ(most.indices[2], 65534u);
}

// A file that is not there has its own code, distinct from the D3DXERR_INVALIDDATA of a file that
// is malformed.
TEST_F(XLoader, MissingFile) { EXPECT_EQ(Load(kFixtures + "no_such_file.x").hr, D3DERR_NOTFOUND); }

// Left open on purpose: callers append child objects and the closing brace. It is 65 characters
// long, so what follows starts at column 66, and the columns expected in HostileFiles depend on
// that. Changing even a space here shifts them.
const char* const kTriangle = "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; ";

std::string Text(const std::string& body) { return std::string("xof 0303txt 0032\n") + body; }

// Wraps the inner text in the given number of objects, each opening on its own line, so that the
// line in an error tells the depth reached. The inner text has to close what it opens itself.
std::string Nested(const char* type, int depth, const std::string& inner) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += std::string(type) + " {\n";
    s += inner;
    for (int i = 0; i < depth; ++i) s += "}\n";
    return s;
}

// Takes ints so that numbers and character literals can be mixed in one list; each is cut to its
// low byte.
void Append(std::vector<std::uint8_t>& v, std::initializer_list<int> bytes) {
    for (int b : bytes) v.push_back(static_cast<std::uint8_t>(b));
}

// One malformed file with the reason its refusal has to record. The first member labels the row in
// the test output.
struct Hostile {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason = "";  // what the recorded reason says after the file's name
};

std::vector<std::uint8_t> BinaryOf(const std::string& text) { return xencode::TextToBinary(text); }

std::vector<Hostile> HostileFiles() {
    std::vector<std::uint8_t> bzip = ReadBytes(kFixtures + "cube_bzip.x");
    // Flips bits in bytes 40 to 59, which lie in the deflated data: the header takes 16 bytes, the
    // total size 4, the two block sizes 4 and the signature 2, so the data starts at byte 26.
    std::vector<std::uint8_t> brokenBlock = bzip;
    for (std::size_t i = 40; i < 60 && i < brokenBlock.size(); ++i) brokenBlock[i] ^= 0x5A;
    std::vector<std::uint8_t> noSignature = bzip;
    // By the same layout, byte 24 is the C of the block's CK signature.
    noSignature[24] = 'X';
    std::vector<std::uint8_t> boastingBlock = Bytes("xof 0303tzip0032");
    // The block says it inflates to 0xFFFF, or 65535, bytes, more than the 32 KiB a block may
    // hold. Its compressed size, 12, does match the bytes present, so the claim is the one thing
    // wrong with it.
    Append(boastingBlock, {0x30, 0, 0, 0, 0xFF, 0xFF, 12, 0, 'C', 'K', 3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<std::uint8_t> hugeFloatList = Bytes("xof 0303bin 0032");
    // A complete vertex count of 1, then a float list whose count is 0xFFFFFFFF. The count ends at
    // byte 40, the position in the expected reason, and the loader has to compare it with the
    // bytes left before it reserves memory.
    Append(hugeFloatList,
           {1, 0, 4, 0, 0, 0, 'M', 'e', 's', 'h', 10, 0, 3, 0, 1, 0, 0, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    hugeFloatList.resize(hugeFloatList.size() + 16);  // room for the vertex, not for the list
    std::vector<std::uint8_t> hugeName = Bytes("xof 0303bin 0032");
    // The length reads 0xFFFFFFF0. Added to the position 22 in 32 bits it would wrap round to 6
    // and seem to lie inside the file, so the check has to be made against the bytes that remain.
    Append(hugeName, {1, 0, 0xF0, 0xFF, 0xFF, 0xFF, 'M'});
    std::vector<std::uint8_t> binaryVertexCount = BinaryOf(Text("Mesh { 2147483648; 0.0;0.0;0.0;; 1; 3;0,0,0;; }"));

    return {
        {"empty file", {}, "truncated header"},
        {"header cut short", Bytes("xof 0303txt"), "truncated header"},
        {"not an X file", Bytes("xyz 0303txt 0032 Mesh {}"), "not an X file"},
        {"unknown format", Bytes("xof 0303abc 0032"), "unknown format type"},
        {"unknown float size", Bytes("xof 0303txt 0016"), "unknown float size"},
        {"header only", Bytes("xof 0303txt 0032"), "the file holds no faces"},
        {"vertex count 2^31", Bytes(Text("Mesh { 2147483648; 0.0;0.0;0.0;; 1; 3;0,0,0;; }")),
         "line 2, column 18: vertex count exceeds what the file holds"},
        {"vertex count 2^31, binary", binaryVertexCount, "byte 38: vertex count exceeds what the file holds"},
        {"vertex count 2^32 overflows", Bytes(Text("Mesh { 4294967296; 0.0;0.0;0.0;; 1; 3;0,0,0;; }")),
         "line 2, column 8: an unsigned integer was expected"},
        {"negative vertex count", Bytes(Text("Mesh { -3; 0.0;0.0;0.0;; 1; 3;0,0,0;; }")),
         "line 2, column 8: an unsigned integer was expected"},
        {"face with 2^32-1 corners",
         Bytes(Text("Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 4294967295;0,1,2;; }")),
         "line 2, column 66: face corner count exceeds what the file holds"},
        {"face with two corners", Bytes(Text("Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 2;0,1;; }")),
         "line 2, column 57: a face needs at least three corners"},
        {"face index beyond the vertices",
         Bytes(Text("Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,3;; }")),
         "line 2, column 63: face index beyond the vertices"},
        {"float list of 2^32-1 entries", hugeFloatList, "byte 40: truncated record"},
        {"name longer than the file", hugeName, "byte 22: truncated record"},
        {"unterminated string",
         Bytes(Text(std::string(kTriangle) +
                    "MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; "
                    "0.0;0.0;0.0;; TextureFilename { \"never closed; } } } }")),
         "line 2, column 176: unterminated string"},
        {"unterminated object", Bytes(Text(kTriangle)), "line 2, column 66 (the end of the file): unterminated object"},
        {"brace without an object", Bytes(Text("}")), "line 2, column 2 (the end of the file): '}' without an object"},
        {"frames nested a thousand deep", Bytes(Text(Nested("Frame", 1000, std::string(kTriangle) + "}"))),
         "line 67, column 1: objects nest too deep"},
        {"material index beyond the materials",
         Bytes(Text(std::string(kTriangle) + "MeshMaterialList { 1; 1; 1;; Material { 1.0;1.0;1.0;1.0;; 1.0; "
                                             "0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }")),
         "line 2, column 92: material index beyond the materials"},
        // One face, two indices: one past the faces they may name.
        {"more material indices than faces",
         Bytes(Text(std::string(kTriangle) + "MeshMaterialList { 1; 2; 0, 0;; Material { 1.0;1.0;1.0;1.0;; 1.0; "
                                             "0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }")),
         "line 2, column 89: more material indices than faces"},
        {"more materials than declared",
         Bytes(Text(std::string(kTriangle) + "MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 1.0; "
                                             "0.0;0.0;0.0;; 0.0;0.0;0.0;; } Material { 1.0;1.0;1.0;1.0;; 1.0; "
                                             "0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }")),
         "line 2, column 222: more materials than the list declares"},
        {"fewer materials than declared",
         Bytes(Text(std::string(kTriangle) + "MeshMaterialList { 2; 1; 1;; Material { 1.0;1.0;1.0;1.0;; 1.0; "
                                             "0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }")),
         "line 2, column 160: fewer materials than the list declares"},
        {"reference to an unknown material",
         Bytes(Text(std::string(kTriangle) + "MeshMaterialList { 1; 1; 0;; { Nowhere } } }")),
         "line 2, column 106: reference to an unknown material 'Nowhere'"},
        {"reference to an unknown object", Bytes(Text(std::string("Frame { { Nobody } ") + kTriangle + "} }")),
         "line 2, column 19: reference to an unknown object 'Nobody'"},
        {"normals for other faces",
         Bytes(Text(std::string(kTriangle) + "MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; } }")),
         "line 2, column 98: normal faces do not match the mesh faces"},
        {"normal index beyond the normals",
         Bytes(Text(std::string(kTriangle) + "MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,1,0;; } }")),
         "line 2, column 105: normal index beyond the normals"},
        {"texture coordinates for other vertices",
         Bytes(Text(std::string(kTriangle) + "MeshTextureCoords { 2; 0.0;0.0;, 1.0;1.0;; } }")),
         "line 2, column 87: texture coordinates do not match the vertices"},
        {"colour index beyond the vertices",
         Bytes(Text(std::string(kTriangle) + "MeshVertexColors { 1; 3;1.0;1.0;1.0;1.0;; } }")),
         "line 2, column 89: vertex colour index beyond the vertices"},
        {"an integer where a float stands, binary", BinaryOf(Text("Mesh { 1; 1; 2; 3; 1; 3;0,0,0;; }")),
         "byte 38: a float was expected, the file holds an integer"},
        {"text where numbers stand", Bytes(Text("Mesh { 3; one;two;three;; }")),
         "line 2, column 11: a number was expected"},
        {"malformed class id",
         Bytes(Text("Mesh { <12345678-ZZZZ-0000-0000-000000000000> 1; 0.0;0.0;0.0;; 1; 3;0,0,0;; }")),
         "line 2, column 18: malformed class id"},
        {"broken compressed block", brokenBlock, "broken compressed block"},
        {"compressed block without its signature", noSignature, "compressed block without its signature"},
        {"compressed block claiming more than it can hold", boastingBlock, "compressed block claims too much"},
        {"a file without faces", Bytes(Text("Material M { 1.0;1.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }")),
         "the file holds no faces"},
    };
}

// Writes each row to its own file, so the input of a failing row can be looked at afterwards.
// Besides the code and the reason checked here, Load verifies that the outputs stayed empty, and
// TearDown that the aborted loads left no objects behind.
TEST_F(XLoader, HostileFilesFailCleanly) {
    int index = 0;
    for (const Hostile& h : HostileFiles()) {
        SCOPED_TRACE(h.what);
        std::string name = "hostile" + std::to_string(index++) + ".x";
        std::string path = WriteTemp(name, h.bytes);
        testsupport::ForgetReasons();
        Loaded l = Load(path);
        EXPECT_TRUE(testsupport::Refused(l.hr, D3DXERR_INVALIDDATA, "D3DXLoadMeshFromXA: " + path + ": " + h.reason));
    }
}

// The counterpart to the frames nested a thousand deep, which are refused: objects of an unknown
// type are skipped whatever their depth here, and the mesh that follows them still loads.
TEST_F(XLoader, UnknownObjectsNestedAThousandDeepAreSkipped) {
    Loaded l = Load(WriteTemp("deep_unknown.x", Bytes(Text(Nested("Unknown", 1000, "") + kTriangle + "}"))));
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.faceCount, 1u);
}

// Every cut of the file inside its mesh must fail, in every form.
TEST_F(XLoader, TruncatedFilesFail) {
    for (const char* form : {"cube.x", "cube_bin.x", "cube_tzip.x", "cube_bzip.x"}) {
        SCOPED_TRACE(form);
        std::vector<std::uint8_t> whole = ReadBytes(kFixtures + form);
        ASSERT_FALSE(whole.empty());
        // Text and binary files name the object after the mesh; compressed ones hold the mesh to the end.
        std::size_t meshEnd = whole.size();
        static const char kAfter[] = "AnimationSet";
        auto found = std::search(whole.begin(), whole.end(), kAfter, kAfter + sizeof kAfter - 1);
        // A cut after the end of the mesh could leave a loadable file, so the cuts stop before it.
        // In the binary form the name is preceded by its token and length, 6 bytes; stepping back
        // 8 from the letters gets past those too.
        if (found != whole.end()) meshEnd = static_cast<std::size_t>(found - whole.begin()) - 8;
        // Tries a cut at each fifth byte, starting with an empty file and three cuts inside the
        // 16-byte header, which keeps the number of loads moderate.
        for (std::size_t cut = 0; cut < meshEnd; cut += 5) {
            std::vector<std::uint8_t> part(whole.begin(), whole.begin() + cut);
            std::string path = WriteTemp("cut.x", part);
            // The same file name is used for each cut, so an old reason would match as well; it
            // has to be dropped first.
            testsupport::ForgetReasons();
            HRESULT hr = Load(path).hr;
            // Whatever the cut, the reason names the file.
            EXPECT_TRUE(testsupport::Refused(hr, D3DXERR_INVALIDDATA, "D3DXLoadMeshFromXA: " + path + ": "))
                << "cut at " << cut;
        }
    }
}

TEST_F(XLoader, NullReferenceDeviceChecksItsParameters) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), S_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(mode.Width, 800u) << "no window system in this process";
    EXPECT_EQ(mode.Height, 600u);
    testsupport::ForgetReasons();
    EXPECT_TRUE(testsupport::Refused(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL,
                                     "IDirect3D9::GetAdapterDisplayMode: Adapter 1: only adapter 0 exists"));

    // Gives each row a fresh copy of the accepted parameters, the same ones MakeDevice uses, so
    // that one row's change does not carry over to the next.
    auto good = [] {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 1;
        pp.BackBufferHeight = 1;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        return pp;
    };
    // One call to CreateDevice: its arguments, a change to the good parameters, and the outcome.
    // The lambdas capture nothing, which is what allows them to be stored as plain function
    // pointers. The reason stays empty for the row that succeeds, and may be just the beginning of
    // the recorded text.
    struct Row {
        const char* what;
        UINT adapter;
        D3DDEVTYPE type;
        DWORD flags;
        void (*change)(D3DPRESENT_PARAMETERS&);
        HRESULT expected;
        const char* reason = "";  // after "IDirect3D9::CreateDevice: "
    };
    const DWORD hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    // The first row is accepted as it stands and each later one departs from it in a single
    // respect, so a refusal can be put down to that departure. The numbers in the reasons are the
    // Direct3D constants: hardware (0x40) with software (0x20) vertex processing gives 0x60.
    const Row rows[] = {
        {"the loader's parameters", 0, D3DDEVTYPE_NULLREF, hw, [](D3DPRESENT_PARAMETERS&) {}, S_OK},
        {"hardware device", 0, D3DDEVTYPE_HAL, hw, [](D3DPRESENT_PARAMETERS&) {}, D3DERR_NOTAVAILABLE,
         "DeviceType 1: only the null-reference device (NULLREF) exists"},
        {"second adapter", 1, D3DDEVTYPE_NULLREF, hw, [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL,
         "Adapter 1: only adapter 0 exists"},
        {"no vertex processing", 0, D3DDEVTYPE_NULLREF, 0, [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL,
         "BehaviorFlags 0x0: exactly one of SOFTWARE, HARDWARE and MIXED vertex processing is needed"},
        {"two kinds of vertex processing", 0, D3DDEVTYPE_NULLREF, hw | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         [](D3DPRESENT_PARAMETERS&) {}, D3DERR_INVALIDCALL, "BehaviorFlags 0x60: exactly one of"},
        {"unknown swap effect", 0, D3DDEVTYPE_NULLREF, hw,
         [](D3DPRESENT_PARAMETERS& pp) { pp.SwapEffect = D3DSWAPEFFECT(9); }, D3DERR_INVALIDCALL,
         "SwapEffect 9 is not DISCARD, FLIP or COPY"},
        {"copy with two back buffers", 0, D3DDEVTYPE_NULLREF, hw,
         [](D3DPRESENT_PARAMETERS& pp) { pp.BackBufferCount = 2; }, D3DERR_INVALIDCALL,
         "SwapEffect COPY takes one back buffer (BackBufferCount 2)"},
        {"refresh rate in a window", 0, D3DDEVTYPE_NULLREF, hw,
         [](D3DPRESENT_PARAMETERS& pp) { pp.FullScreen_RefreshRateInHz = 60; }, D3DERR_INVALIDCALL,
         "FullScreen_RefreshRateInHz 60 must be 0 when Windowed"},
        {"depth buffer of a colour format", 0, D3DDEVTYPE_NULLREF, hw,
         [](D3DPRESENT_PARAMETERS& pp) {
             pp.EnableAutoDepthStencil = TRUE;
             pp.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
         },
         D3DERR_INVALIDCALL, "AutoDepthStencilFormat 22 is not a depth format"},
        {"back buffer of an index format", 0, D3DDEVTYPE_NULLREF, hw,
         [](D3DPRESENT_PARAMETERS& pp) { pp.BackBufferFormat = D3DFMT_INDEX16; }, D3DERR_INVALIDCALL,
         "BackBufferFormat 101 is not a back-buffer format"},
        {"multisampling with copy", 0, D3DDEVTYPE_NULLREF, hw,
         [](D3DPRESENT_PARAMETERS& pp) { pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES; }, D3DERR_INVALIDCALL,
         "MultiSampleType 4 needs SwapEffect DISCARD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        D3DPRESENT_PARAMETERS pp = good();
        row.change(pp);
        // A non-null marker that must not be dereferenced. After a refusal the pointer has to be
        // null, which shows that CreateDevice cleared it.
        IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
        testsupport::ForgetReasons();
        EXPECT_TRUE(testsupport::Refused(d3d->CreateDevice(row.adapter, row.type, nullptr, row.flags, &pp, &device),
                                         row.expected,
                                         *row.reason ? std::string("IDirect3D9::CreateDevice: ") + row.reason : ""));
        // The accepted device also has to report the type and flags it was created with. It is
        // released in each pass, before the Direct3D object goes.
        if (row.expected == S_OK) {
            ASSERT_NE(device, nullptr);
            D3DDEVICE_CREATION_PARAMETERS cp{};
            EXPECT_EQ(device->GetCreationParameters(&cp), S_OK);
            EXPECT_EQ(cp.DeviceType, D3DDEVTYPE_NULLREF);
            EXPECT_EQ(cp.BehaviorFlags, hw);
            device->Release();
        } else {
            EXPECT_EQ(device, nullptr);
        }
    }
    d3d->Release();
    // Any SDK version other than the expected one gives no object, so there is nothing to release.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

// Shows that platform failures reach the caller unchanged. The first fault is used up by the
// direct call, so the Direct3DCreate9 inside Load succeeds and the loader's own fault is what
// comes back. Load also checks that the outputs stayed empty in this case.
TEST_F(XLoader, InjectedFaults) {
    platform::InjectFault("Direct3DCreate9", E_FAIL);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    platform::InjectFault("D3DXLoadMeshFromXA", E_OUTOFMEMORY);
    EXPECT_EQ(Load(kFixtures + "cube.x").hr, E_OUTOFMEMORY);
    // Leaves no fault armed that could make a later test fail.
    platform::ClearFaults();
}

}  // namespace
