/*
 * Merges all meshes of a parsed X scene into one indexed triangle list with a single vertex
 * layout, with the frame transforms already applied. BuildMesh runs a Builder once: its
 * constructor settles the layout from all meshes together, AddMesh then appends the vertices,
 * materials and triangles of each mesh in turn, and SortByAttribute finally groups the triangles
 * by material and writes the range table. An attribute is an index into the merged material list.
 * The scene's indices and channel sizes must already agree with each other, since they are used
 * here as they are.
 */
#include "platform/d3d9/xfile/x_mesh_builder.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace platform::d3d9 {
namespace {

// Stands for "no normal assigned yet" and is the starting value when searching for the lowest
// vertex index.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Elements 0, 5, 10 and 15 are the diagonal. The comparison is exact on purpose: for a true
// identity the positions and normals are copied bit for bit, without rounding or renormalising.
bool IsIdentity(const float m[16]) {
    for (int i = 0; i < 16; ++i)
        if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
    return true;
}

// Normals of a row-vector transform go through the inverse transpose of its upper 3 x 3 part.
void NormalMatrix(const float m[16], float out[9]) {
    float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    float co[9] = {e * i - f * h,    -(d * i - f * g), d * h - e * g,    -(b * i - c * h), a * i - c * g,
                   -(a * h - b * g), b * f - c * e,    -(a * f - c * d), a * e - b * d};
    // Expansion along the first row, reusing its cofactors. For a scale of (2, 1, 1) the cofactor
    // diagonal is 1, 2, 2 and the determinant 2, giving 0.5, 1, 1.
    float det = a * co[0] + b * co[1] + c * co[2];
    // A flattened transform has no inverse, so the normals go through the 3 x 3 part itself
    // instead of being divided by zero.
    if (det == 0 || !std::isfinite(det)) {
        const float rows[9] = {a, b, c, d, e, f, g, h, i};
        std::memcpy(out, rows, sizeof rows);
        return;
    }
    // (M^-1)^T is the cofactor matrix over the determinant.
    for (int k = 0; k < 9; ++k) out[k] = co[k] / det;
}

// An offset means something only when its flag is set. The stride starts at 12 because the
// position is always there.
struct Layout {
    bool normals = false, colors = false, textureCoords = false;
    std::uint32_t normalOffset = 0, colorOffset = 0, textureOffset = 0, stride = 12;
};

// A channel is included as soon as one mesh has it; WriteVertex fills in defaults for the meshes
// without it. With all three present, normals are at 12, colours at 24, texture coordinates at 28
// and the stride is 36.
Layout MakeLayout(const XScene& scene, std::vector<D3DVERTEXELEMENT9>& declaration) {
    Layout l;
    for (const XMesh& m : scene.meshes) {
        l.normals |= m.hasNormals;
        l.colors |= m.hasColors;
        l.textureCoords |= m.hasTextureCoords;
    }
    declaration.push_back({0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0});
    if (l.normals) {
        l.normalOffset = l.stride;
        declaration.push_back({0, WORD(l.stride), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0});
        l.stride += 12;
    }
    if (l.colors) {
        l.colorOffset = l.stride;
        declaration.push_back({0, WORD(l.stride), D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0});
        l.stride += 4;
    }
    if (l.textureCoords) {
        l.textureOffset = l.stride;
        declaration.push_back({0, WORD(l.stride), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0});
        l.stride += 8;
    }
    declaration.push_back(D3DDECL_END());
    return l;
}

// Good for a single Run, which moves the results out. It keeps a reference to the scene, which
// must stay alive until then.
class Builder {
public:
    Builder(const XScene& scene, std::uint32_t maxVertices) : scene_(scene), maxVertices_(maxVertices) {
        layout_ = MakeLayout(scene, out_.declaration);
        out_.stride = layout_.stride;
    }

    BuiltMesh Run() {
        std::uint64_t faces = 0;
        // A face with n corners becomes n - 2 triangles. The unsigned subtraction depends on every
        // face having at least 3 corners.
        for (const XMesh& m : scene_.meshes)
            for (std::uint32_t size : m.faceSizes) faces += size - 2;
        triangles_.reserve(faces * 3);
        triangleAttributes_.reserve(faces);
        for (const XMesh& m : scene_.meshes) AddMesh(m);
        SortByAttribute();
        out_.materials = std::move(materials_);
        return std::move(out_);
    }

private:
    void AddMesh(const XMesh& mesh) {
        std::uint32_t base = out_.vertexCount;
        std::uint32_t positionCount = static_cast<std::uint32_t>(mesh.positions.size() / 3);
        // File positions and normals are indexed separately, but a vertex has just one of each.
        // The first normal met at a position takes the original vertex, and each further one gets
        // an added vertex. A cube with 8 positions and 6 face normals ends up with 8 + 16 = 24
        // vertices.
        std::vector<std::uint32_t> normalOf(positionCount, kNone);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> splits;  // (position, normal) of added vertices
        std::unordered_map<std::uint64_t, std::uint32_t> splitIndex;

        std::vector<std::uint32_t> cornerVertex(mesh.faceIndices.size());
        for (std::size_t c = 0; c < mesh.faceIndices.size(); ++c) {
            std::uint32_t p = mesh.faceIndices[c];
            if (!mesh.hasNormals) {
                cornerVertex[c] = p;
                continue;
            }
            std::uint32_t n = mesh.faceNormalIndices[c];
            if (normalOf[p] == kNone || normalOf[p] == n) {
                normalOf[p] = n;
                cornerVertex[c] = p;
                continue;
            }
            std::uint64_t key = (std::uint64_t(p) << 32) | n;
            // The proposed index is used only if the pair is new. It equals the place the pair
            // then takes in `splits`, so split s is vertex positionCount + s, just as the second
            // WriteVertex loop below assumes.
            auto [it, added] = splitIndex.emplace(key, positionCount + static_cast<std::uint32_t>(splits.size()));
            if (added) splits.emplace_back(p, n);
            cornerVertex[c] = it->second;
        }

        // Added up in 64 bits so that it cannot wrap, and tested before the buffer grows. `base`
        // makes the limit apply to all meshes together.
        std::uint64_t total = std::uint64_t(base) + positionCount + splits.size();
        if (total > maxVertices_)
            throw XFileError("the mesh needs " + std::to_string(total) + " vertices, more than " +
                             std::to_string(maxVertices_) + " that its indices can address");
        out_.vertexCount = static_cast<std::uint32_t>(total);
        out_.vertices.resize(std::size_t(total) * layout_.stride);

        bool transform = !IsIdentity(mesh.world);
        float normalMatrix[9];
        NormalMatrix(mesh.world, normalMatrix);
        // Positions that no face uses are written too, so original indices stay valid; in a mesh
        // with normals their entry is still kNone, which gives a zero normal.
        for (std::uint32_t v = 0; v < positionCount; ++v)
            WriteVertex(mesh, base + v, v, normalOf[v], transform, normalMatrix);
        for (std::size_t s = 0; s < splits.size(); ++s)
            WriteVertex(mesh, base + positionCount + std::uint32_t(s), splits[s].first, splits[s].second, transform,
                        normalMatrix);

        // Material numbers in the file start at 0 for each mesh. If the first mesh brought 3
        // materials, material 1 of the second becomes attribute 4. A mesh without a list gets one
        // default material of its own.
        std::uint32_t materialBase = static_cast<std::uint32_t>(materials_.size());
        if (mesh.hasMaterialList) {
            materials_.insert(materials_.end(), mesh.materials.begin(), mesh.materials.end());
        } else {
            materials_.push_back(XMaterial{});
        }
        std::size_t corner = 0;
        for (std::size_t f = 0; f < mesh.faceSizes.size(); ++f) {
            std::uint32_t attribute = materialBase + (mesh.hasMaterialList ? mesh.faceMaterials[f] : 0);
            std::uint32_t first = base + cornerVertex[corner];
            // Cuts the face into a fan around its first corner, keeping the winding: a quad 0, 1,
            // 2, 3 gives 0, 1, 2 and 0, 2, 3.
            for (std::uint32_t k = 1; k + 1 < mesh.faceSizes[f]; ++k) {
                triangles_.push_back(first);
                triangles_.push_back(base + cornerVertex[corner + k]);
                triangles_.push_back(base + cornerVertex[corner + k + 1]);
                triangleAttributes_.push_back(attribute);
            }
            corner += mesh.faceSizes[f];
        }
    }

    // `target` is an index in the merged buffer, which must already have its new size, while
    // `position` and `normal` count within this mesh.
    void WriteVertex(const XMesh& mesh, std::uint32_t target, std::uint32_t position, std::uint32_t normal,
                     bool transform, const float nm[9]) {
        std::uint8_t* dst = out_.vertices.data() + std::size_t(target) * layout_.stride;
        const float* p = &mesh.positions[std::size_t(position) * 3];
        float pos[3] = {p[0], p[1], p[2]};
        if (transform) {
            const float* w = mesh.world;
            // A row vector with an implied fourth component of 1, so the translation comes from
            // elements 12 to 14.
            for (int j = 0; j < 3; ++j) pos[j] = p[0] * w[j] + p[1] * w[4 + j] + p[2] * w[8 + j] + w[12 + j];
        }
        std::memcpy(dst, pos, 12);
        if (layout_.normals) {
            float n[3] = {0, 0, 0};
            // Zeros remain for a mesh without normals that shares the layout with one that has
            // them.
            if (mesh.hasNormals && normal != kNone) {
                const float* s = &mesh.normals[std::size_t(normal) * 3];
                std::memcpy(n, s, 12);
                if (transform) {
                    float t[3];
                    for (int j = 0; j < 3; ++j) t[j] = s[0] * nm[j] + s[1] * nm[3 + j] + s[2] * nm[6 + j];
                    // Scaling changes the length, so transformed normals are brought back to unit
                    // length. One of length zero is stored unchanged to avoid a division by zero.
                    float length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                    for (int j = 0; j < 3; ++j) n[j] = length > 0 ? t[j] / length : t[j];
                }
            }
            std::memcpy(dst + layout_.normalOffset, n, 12);
        }
        if (layout_.colors) {
            // Opaque white for meshes without colours, which leaves other colours unchanged when
            // multiplied with them.
            std::uint32_t color = mesh.hasColors ? mesh.colors[position] : 0xFFFFFFFFu;
            std::memcpy(dst + layout_.colorOffset, &color, 4);
        }
        if (layout_.textureCoords) {
            float uv[2] = {0, 0};
            if (mesh.hasTextureCoords) std::memcpy(uv, &mesh.textureCoords[std::size_t(position) * 2], 8);
            std::memcpy(dst + layout_.textureOffset, uv, 8);
        }
    }

    // A stable counting sort of the faces by attribute, then one range per attribute that has faces.
    void SortByAttribute() {
        std::size_t faceCount = triangleAttributes_.size();
        std::vector<std::size_t> start(materials_.size() + 1, 0);
        // Counting one place further on makes `start[a]` the first slot of attribute a after the
        // running sum. For attributes 1, 0, 1 and two materials it becomes 0, 1, 3, and the faces
        // go to slots 1, 0, 2.
        for (std::uint32_t a : triangleAttributes_) ++start[a + 1];
        for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        // A separate copy to advance, because `start` is needed unchanged for the ranges.
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        out_.indices.resize(faceCount * 3);
        out_.attributes.resize(faceCount);
        for (std::size_t f = 0; f < faceCount; ++f) {
            std::size_t to = next[triangleAttributes_[f]]++;
            std::memcpy(&out_.indices[to * 3], &triangles_[f * 3], 12);
            out_.attributes[to] = triangleAttributes_[f];
        }
        for (std::size_t a = 0; a < materials_.size(); ++a) {
            // Materials without faces get no range, so the table can be shorter than the material
            // list, and its entries must be found by attribute id, not by position.
            if (start[a + 1] == start[a]) continue;
            // The range covers the span from the lowest to the highest vertex used: indices
            // between 4 and 9 give start 4 and count 6. Vertices of other attributes may lie
            // inside that span.
            std::uint32_t lo = kNone, hi = 0;
            for (std::size_t i = start[a] * 3; i < start[a + 1] * 3; ++i) {
                lo = std::min(lo, out_.indices[i]);
                hi = std::max(hi, out_.indices[i]);
            }
            out_.ranges.push_back({DWORD(a), DWORD(start[a]), DWORD(start[a + 1] - start[a]), lo, hi - lo + 1});
        }
    }

    const XScene& scene_;
    std::uint32_t maxVertices_;
    Layout layout_;
    BuiltMesh out_;
    std::vector<XMaterial> materials_;
    // Three merged vertex indices per triangle, in file order; entry f of `triangleAttributes_`
    // belongs to triangle f until both are sorted into `out_`.
    std::vector<std::uint32_t> triangles_;
    std::vector<std::uint32_t> triangleAttributes_;
};

}  // namespace

// Throws XFileError when the merged mesh needs more than `maxVertices` vertices.
BuiltMesh BuildMesh(const XScene& scene, std::uint32_t maxVertices) { return Builder(scene, maxVertices).Run(); }

}  // namespace platform::d3d9
