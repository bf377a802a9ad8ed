/*
 * Keeps a mesh's vertices, indices and per-face attributes in system memory and answers the mesh
 * interface from them. The constructor takes over the loaded contents and settles the index width
 * from the options; Index and LockIndexBuffer then choose the buffer by the same flag. Locks
 * expose the stored arrays directly, so what a caller writes through them is seen by a later
 * adjacency computation. That computation merges vertices by position and then pairs opposite
 * edges.
 */
#include "platform/d3d9/d3dx_mesh.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "platform/core/diagnostics.h"

namespace platform::d3d9 {

Mesh::Mesh(IDirect3DDevice9* device, DWORD options, MeshContents contents)
    : Object("ID3DXMesh"),
      device_(Ref<IDirect3DDevice9>::Share(device)),
      options_(options),
      declaration_(std::move(contents.declaration)),
      stride_(contents.stride),
      vertexCount_(contents.vertexCount),
      vertices_(std::move(contents.vertices)),
      attributes_(std::move(contents.attributes)),
      ranges_(std::move(contents.ranges)) {
    // Only one of the two index arrays is filled, so each reader must test the same option bit
    // before choosing.
    if (options_ & D3DXMESH_32BIT) {
        indices32_ = std::move(contents.indices);
    } else {
        // Each index is narrowed to 16 bits here, so contents loaded without D3DXMESH_32BIT must
        // stay at 65535 or below; 70000 would turn into 4464.
        indices16_.assign(contents.indices.begin(), contents.indices.end());
    }
}

HRESULT Mesh::GetDevice(IDirect3DDevice9** device) {
    if (!device) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::GetDevice: ppDevice is null");
    *device = device_.get();
    if (*device) (*device)->AddRef();
    return S_OK;
}

HRESULT Mesh::GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
    if (!declaration) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::GetDeclaration: Declaration is null");
    // Copies the stored records, up to the 65 the caller's array is declared to hold; entries past
    // the copied ones are left untouched.
    std::size_t n = std::min<std::size_t>(declaration_.size(), MAX_FVF_DECL_SIZE);
    std::copy_n(declaration_.begin(), n, declaration);
    return S_OK;
}

// Locks hand out the system-memory copy itself; the counts only catch unbalanced unlocks.
HRESULT Mesh::LockVertexBuffer(DWORD, LPVOID* data) {
    if (!data) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::LockVertexBuffer: ppData is null");
    *data = vertices_.data();
    // Locks may nest: each call returns the same pointer and needs its own unlock. The flags are
    // ignored, so a read-only lock yields writable memory too.
    ++vertexLocks_;
    return S_OK;
}

HRESULT Mesh::UnlockVertexBuffer() {
    if (vertexLocks_ == 0) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::UnlockVertexBuffer: the buffer is not locked");
    --vertexLocks_;
    return S_OK;
}

HRESULT Mesh::LockIndexBuffer(DWORD, LPVOID* data) {
    if (!data) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::LockIndexBuffer: ppData is null");
    *data = (options_ & D3DXMESH_32BIT) ? static_cast<void*>(indices32_.data()) : indices16_.data();
    ++indexLocks_;
    return S_OK;
}

HRESULT Mesh::UnlockIndexBuffer() {
    if (indexLocks_ == 0) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::UnlockIndexBuffer: the buffer is not locked");
    --indexLocks_;
    return S_OK;
}

HRESULT Mesh::LockAttributeBuffer(DWORD, DWORD** data) {
    if (!data) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::LockAttributeBuffer: ppData is null");
    *data = attributes_.data();
    ++attributeLocks_;
    return S_OK;
}

HRESULT Mesh::UnlockAttributeBuffer() {
    if (attributeLocks_ == 0)
        return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::UnlockAttributeBuffer: the buffer is not locked");
    --attributeLocks_;
    return S_OK;
}

HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) {
    if (!tableSize) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::GetAttributeTable: pAttribTableSize is null");
    // The incoming value of *tableSize is not read, so the table needs room for every range. Call
    // once with a null table to learn the count.
    if (table) std::copy(ranges_.begin(), ranges_.end(), table);
    *tableSize = static_cast<DWORD>(ranges_.size());
    return S_OK;
}

HRESULT Mesh::GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) {
    if (!adjacency) return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::GenerateAdjacency: pAdjacency is null");
    // Zero is accepted and merges only vertices whose positions are equal.
    if (epsilon < 0)
        return Refuse(D3DERR_INVALIDCALL, "ID3DXMesh::GenerateAdjacency: Epsilon %g is negative", double(epsilon));
    std::vector<DWORD> result = Adjacency(epsilon);
    std::copy(result.begin(), result.end(), adjacency);
    return S_OK;
}

std::uint32_t Mesh::Index(std::size_t i) const { return (options_ & D3DXMESH_32BIT) ? indices32_[i] : indices16_[i]; }

std::vector<DWORD> Mesh::Adjacency(float epsilon) const {
    // Vertices whose positions lie within epsilon of each other (on every axis) share one
    // representative: found by sorting along x and comparing neighbours in that order.
    auto position = [&](std::uint32_t v, int axis) {
        // The position is read as three floats at the start of each vertex, so it must be the
        // first element of the layout. memcpy is used because the vertex data is raw bytes and the
        // stride need not keep floats aligned.
        float f;
        std::memcpy(&f, vertices_.data() + std::size_t(v) * stride_ + axis * 4, 4);
        return f;
    };
    std::vector<std::uint32_t> order(vertexCount_);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return position(a, 0) < position(b, 0); });
    std::vector<std::uint32_t> representative(vertexCount_);
    std::iota(representative.begin(), representative.end(), 0u);
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::uint32_t a = order[i];
        // A merged vertex does not gather others, so groups never chain. With epsilon 1 and x at
        // 0, 0.8 and 1.6, the second joins the first, while the third stays on its own.
        if (representative[a] != a) continue;
        // Because of the sort, the first vertex too far along x ends the scan.
        for (std::size_t j = i + 1; j < order.size() && position(order[j], 0) - position(a, 0) <= epsilon; ++j) {
            std::uint32_t b = order[j];
            if (representative[b] == b && std::abs(position(b, 1) - position(a, 1)) <= epsilon &&
                std::abs(position(b, 2) - position(a, 2)) <= epsilon)
                representative[b] = a;
        }
    }

    std::size_t faceCount = attributes_.size();
    std::vector<DWORD> adjacency(faceCount * 3, 0xFFFFFFFFu);
    // An edge a -> b of one face meets the edge b -> a of its neighbour.
    std::unordered_map<std::uint64_t, std::size_t> edges;
    edges.reserve(faceCount * 3);
    auto edgeKey = [&](std::size_t f, int e) {
        // Edge e runs from corner e to the next one, and edge 2 wraps back to corner 0. Using
        // representatives lets faces meet even where vertices are duplicated for different normals
        // or texture coordinates.
        std::uint64_t a = representative[Index(f * 3 + e)], b = representative[Index(f * 3 + (e + 1) % 3)];
        return (a << 32) | b;
    };
    // All edges are entered before any lookup, since a neighbour may come later in the face order.
    // emplace keeps the first face when several share the same directed edge.
    for (std::size_t f = 0; f < faceCount; ++f)
        for (int e = 0; e < 3; ++e) edges.emplace(edgeKey(f, e), f * 3 + e);
    for (std::size_t f = 0; f < faceCount; ++f)
        for (int e = 0; e < 3; ++e) {
            std::uint64_t key = edgeKey(f, e);
            std::uint64_t reversed = (key << 32) | (key >> 32);
            auto it = edges.find(reversed);
            // Dividing the slot by 3 gives the face: slot 14 is edge 2 of face 4. A face with
            // repeated corners can hold both directions of an edge, and the test against f keeps
            // it from becoming its own neighbour.
            if (it != edges.end() && it->second / 3 != f) adjacency[f * 3 + e] = static_cast<DWORD>(it->second / 3);
        }
    return adjacency;
}

}  // namespace platform::d3d9
