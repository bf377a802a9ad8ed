// The utility library's mesh as our platform layer provides it: vertex bytes per input slot, 16- or
// 32-bit indices, per-face attribute ids and the attribute table, device buffers made on commit.
#pragma once

#include "platform/d3d10.h"

constexpr UINT D3DX10_MESH_32_BIT = 0x001;
constexpr UINT D3DX10_MESH_GS_ADJACENCY = 0x004;

struct D3DX10_ATTRIBUTE_RANGE {
    UINT AttribId;
    UINT FaceStart;
    UINT FaceCount;
    UINT VertexStart;
    UINT VertexCount;
};

struct ID3DX10Mesh : IUnknown {
    virtual UINT GetFaceCount() = 0;
    virtual UINT GetVertexCount() = 0;
    // One vertex buffer per input slot up to the highest slot the declaration names.
    virtual UINT GetVertexBufferCount() = 0;
    virtual UINT GetFlags() = 0;
    // The mesh's own copy of the declaration, valid while the mesh lives.
    virtual HRESULT GetVertexDescription(const D3D10_INPUT_ELEMENT_DESC** declaration, UINT* declarationCount) = 0;

    // Copies GetVertexCount() vertices of the slot's stride.
    virtual HRESULT SetVertexData(UINT bufferIndex, const void* data) = 0;
    // Copies `indexCount` indices (at most three per face) of the mesh's index size.
    virtual HRESULT SetIndexData(const void* data, UINT indexCount) = 0;
    // Copies one attribute id per face.
    virtual HRESULT SetAttributeData(const UINT* data) = 0;
    // Replaces the table; a count of 0 removes it.
    virtual HRESULT SetAttributeTable(const D3DX10_ATTRIBUTE_RANGE* table, UINT tableSize) = 0;
    // With a null table only the count is written; otherwise every range is copied.
    virtual HRESULT GetAttributeTable(D3DX10_ATTRIBUTE_RANGE* table, UINT* tableSize) = 0;
    // Sets the attribute id of every face a range covers to the range's id.
    virtual HRESULT GenerateAttributeBufferFromTable() = 0;

    // Makes (or remakes) the device vertex and index buffers from the data set so far.
    virtual HRESULT CommitToDevice() = 0;
    // Draws the faces of one attribute id with the bound input layout and shaders: the ranges of the
    // table with that id or, without a table, the runs of faces whose attribute is that id. Binds the
    // mesh's vertex buffers (from slot 0), its index buffer and the triangle-list topology.
    virtual HRESULT DrawSubset(UINT attribId) = 0;
    // The committed buffers, each with a reference for the caller.
    virtual HRESULT GetDeviceVertexBuffer(UINT bufferIndex, ID3D10Buffer** vertexBuffer) = 0;
    virtual HRESULT GetDeviceIndexBuffer(ID3D10Buffer** indexBuffer) = 0;

protected:
    ~ID3DX10Mesh() = default;
};

// The declaration must name `positionSemantic`; every element needs a vertex format. With 16-bit
// indices at most 65535 vertices.
HRESULT D3DX10CreateMesh(ID3D10Device* device, const D3D10_INPUT_ELEMENT_DESC* declaration, UINT declarationCount,
                         LPCSTR positionSemantic, UINT vertexCount, UINT faceCount, UINT options, ID3DX10Mesh** mesh);
