// The load that Mesh and InstancedMesh share: a Direct3D 9 mesh read from an X file on a throw-away
// null-reference device, copied into a Direct3D 10 utility mesh with its input layout and materials.
#pragma once

#include "geometry/material.h"
#include "platform/d3d10.h"
#include "platform/d3dx10effect.h"
#include "platform/d3dx10mesh.h"

class GraphicsDevice;

struct LoadedXMesh {
    ID3DX10Mesh* mesh = nullptr;
    ID3D10InputLayout* inputLayout = nullptr;
    Material* materials = nullptr;
    UINT materialCount = 0;
    UINT stride = 0;
    ID3D10Buffer* vertexBuffer = nullptr;
    ID3D10Buffer* indexBuffer = nullptr;
};

// `extraElements` are appended behind the converted ones for the mesh and the layout. When
// `layoutRequired`, a failed input layout fails the load. On false everything acquired is released.
bool LoadXMesh(const char* fileName, const D3D10_PASS_DESC& passDesc, GraphicsDevice& graphicsDevice,
               const D3D10_INPUT_ELEMENT_DESC* extraElements, UINT extraElementCount, bool layoutRequired,
               LoadedXMesh& out);

// Releases the textures' views, frees the Texture objects and the array.
void ReleaseMaterials(Material*& materials, UINT& materialCount);
