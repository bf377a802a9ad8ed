#include "geometry/mesh.h"

#include "device/graphics_device.h"
#include "geometry/x_mesh_loading.h"

bool Mesh::Load(const char* fileName, D3D10_PASS_DESC passDesc, GraphicsDevice& graphicsDevice) {
    LoadedXMesh loaded;
    // A failed input layout leaves the mesh without one; the load still succeeds.
    if (!LoadXMesh(fileName, passDesc, graphicsDevice, nullptr, 0, false, loaded)) return false;
    mesh = loaded.mesh;
    inputLayout = loaded.inputLayout;
    materials = loaded.materials;
    materialCount = loaded.materialCount;
    stride = loaded.stride;
    vertexBuffer = loaded.vertexBuffer;
    indexBuffer = loaded.indexBuffer;
    return true;
}

void Mesh::DrawSubset(GraphicsDevice& graphicsDevice, UINT subset) {
    if (!mesh) return;
    graphicsDevice.GetDevice()->IASetInputLayout(inputLayout);
    mesh->DrawSubset(subset);
}

void Mesh::Release() {
    if (!mesh) return;
    ReleaseMaterials(materials, materialCount);
    mesh->Release();
    mesh = nullptr;
    // Beyond the mesh and the views: the layout, the device-buffer references, the Texture objects and
    // the array go too, so that a released mesh holds nothing.
    if (inputLayout) inputLayout->Release();
    inputLayout = nullptr;
    if (vertexBuffer) vertexBuffer->Release();
    vertexBuffer = nullptr;
    if (indexBuffer) indexBuffer->Release();
    indexBuffer = nullptr;
}
