// ID3DXMesh in system memory: one vertex stream, 16- or 32-bit indices, per-face attributes and the
// attribute table.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/d3d9.h"

namespace platform::d3d9 {

struct MeshContents {
    std::vector<D3DVERTEXELEMENT9> declaration;  // with the end marker
    DWORD stride = 0;
    DWORD vertexCount = 0;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint32_t> indices;  // three per face
    std::vector<DWORD> attributes;       // one per face
    std::vector<D3DXATTRIBUTERANGE> ranges;
};

class Mesh final : public Object<ID3DXMesh> {
public:
    // Indices are stored with 16 bits unless `options` has D3DXMESH_32BIT; the caller has checked
    // that they fit.
    Mesh(IDirect3DDevice9* device, DWORD options, MeshContents contents);

    DWORD GetNumFaces() override { return static_cast<DWORD>(attributes_.size()); }
    DWORD GetNumVertices() override { return vertexCount_; }
    DWORD GetNumBytesPerVertex() override { return stride_; }
    DWORD GetOptions() override { return options_; }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override;
    HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) override;
    HRESULT UnlockVertexBuffer() override;
    HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) override;
    HRESULT UnlockIndexBuffer() override;
    HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override;
    HRESULT UnlockAttributeBuffer() override;
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* tableSize) override;
    HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) override;

    // The adjacency of every face, as GenerateAdjacency writes it.
    std::vector<DWORD> Adjacency(float epsilon) const;

private:
    std::uint32_t Index(std::size_t i) const;

    Ref<IDirect3DDevice9> device_;
    DWORD options_;
    std::vector<D3DVERTEXELEMENT9> declaration_;
    DWORD stride_;
    DWORD vertexCount_;
    std::vector<std::uint8_t> vertices_;
    std::vector<std::uint16_t> indices16_;
    std::vector<std::uint32_t> indices32_;
    std::vector<DWORD> attributes_;
    std::vector<D3DXATTRIBUTERANGE> ranges_;
    int vertexLocks_ = 0, indexLocks_ = 0, attributeLocks_ = 0;
};

}  // namespace platform::d3d9
