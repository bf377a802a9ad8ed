// An X-file mesh drawn many times in one call, with the caller's per-instance records as a second
// vertex stream.
#pragma once

#include "geometry/material.h"
#include "platform/d3d10.h"
#include "platform/d3dx10effect.h"
#include "platform/d3dx10mesh.h"

class GraphicsDevice;
class VertexBuffer;

class InstancedMesh {
public:
    // Loads as Mesh::Load does, with `instanceElements` (input slot 1, per-instance data) behind the
    // mesh's own elements, and copies `instanceCount` records of `instanceStride` bytes into a dynamic
    // vertex buffer. Unlike Mesh::Load, a refused input layout fails the load.
    bool Load(const char* fileName, D3D10_PASS_DESC passDesc, GraphicsDevice& graphicsDevice,
              const D3D10_INPUT_ELEMENT_DESC* instanceElements, UINT instanceElementCount, const void* instanceData,
              UINT instanceStride, UINT instanceCount);
    // Every face, `instanceCount` times, in one indexed instanced draw; nothing without a mesh.
    void Draw(GraphicsDevice& graphicsDevice, UINT instanceCount);
    // Gives back everything the object holds; a second call does nothing.
    void Release();
    UINT GetMaterialCount() { return materialCount; }
    Material GetMaterial(UINT index) { return materials[index]; }

    ID3DX10Mesh* mesh = nullptr;
    ID3D10InputLayout* inputLayout = nullptr;
    Material* materials = nullptr;
    UINT materialCount = 0;
    UINT stride = 0;
    UINT instanceStride = 0;
    VertexBuffer* instanceBuffer = nullptr;
    ID3D10Buffer* vertexBuffer = nullptr;
    ID3D10Buffer* indexBuffer = nullptr;
};
