// A triangle mesh with its materials, read from an X file and drawn subset by subset.
#pragma once

#include "geometry/material.h"
#include "platform/d3d10.h"
#include "platform/d3dx10effect.h"
#include "platform/d3dx10mesh.h"

class GraphicsDevice;

class Mesh {
public:
    // Reads the X file and builds the mesh, its input layout against the pass's input signature and
    // its materials' textures. False leaves the mesh empty.
    bool Load(const char* fileName, D3D10_PASS_DESC passDesc, GraphicsDevice& graphicsDevice);
    // Draws the faces of one material with the bound pass; nothing without a mesh.
    void DrawSubset(GraphicsDevice& graphicsDevice, UINT subset);
    // Gives back everything the mesh holds; a second call does nothing.
    void Release();
    UINT GetMaterialCount() { return materialCount; }
    // A copy that owns nothing; `index` is below GetMaterialCount().
    Material GetMaterial(UINT index) { return materials[index]; }

    ID3DX10Mesh* mesh = nullptr;
    ID3D10InputLayout* inputLayout = nullptr;
    Material* materials = nullptr;
    UINT materialCount = 0;
    UINT stride = 0;
    ID3D10Buffer* vertexBuffer = nullptr;
    ID3D10Buffer* indexBuffer = nullptr;
};
