/*
 * Loads an X-file mesh, pairs it with a dynamic buffer of per-instance records and draws both in
 * one call. Load moves the results of LoadXMesh into the fields, Draw binds them as two vertex
 * streams, and Release gives them back.
 */
#include "geometry/instanced_mesh.h"

#include "device/graphics_device.h"
#include "geometry/vertex_buffer.h"
#include "geometry/x_mesh_loading.h"

bool InstancedMesh::Load(const char* fileName, D3D10_PASS_DESC passDesc, GraphicsDevice& graphicsDevice,
                         const D3D10_INPUT_ELEMENT_DESC* instanceElements, UINT instanceElementCount,
                         const void* instanceData, UINT instanceStride, UINT instanceCount) {
    LoadedXMesh loaded;
    // The fields are assigned only after this succeeds, so a failed load leaves them as they were.
    if (!LoadXMesh(fileName, passDesc, graphicsDevice, instanceElements, instanceElementCount, true, loaded))
        return false;
    mesh = loaded.mesh;
    inputLayout = loaded.inputLayout;
    materials = loaded.materials;
    materialCount = loaded.materialCount;
    vertexBuffer = loaded.vertexBuffer;
    indexBuffer = loaded.indexBuffer;
    stride = loaded.stride;
    instanceBuffer = new VertexBuffer();
    // A refused instance buffer leaves the object loaded, with no instance records to draw.
    instanceBuffer->CreateDynamic(graphicsDevice, instanceCount, instanceStride, instanceData);
    this->instanceStride = instanceStride;
    return true;
}

void InstancedMesh::Draw(GraphicsDevice& graphicsDevice, UINT instanceCount) {
    if (!mesh) return;
    ID3D10Device* device = graphicsDevice.GetDevice();
    device->IASetInputLayout(inputLayout);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // The position in these three arrays is the input slot: entry 0 is the mesh's vertices, entry
    // 1 the instance records, each with its own stride.
    ID3D10Buffer* buffers[2] = {vertexBuffer, instanceBuffer->GetBuffer()};
    UINT strideA[2] = {stride, instanceStride};
    UINT offsetA[2] = {0, 0};
    device->IASetVertexBuffers(0, 2, buffers, strideA, offsetA);
    device->IASetIndexBuffer(indexBuffer, DXGI_FORMAT_R16_UINT, 0);
    // Three indices per face: a mesh of 12 faces drawn 100 times reads 36 indices per instance and
    // yields 1,200 triangles.
    device->DrawIndexedInstanced(3 * mesh->GetFaceCount(), instanceCount, 0, 0, 0);
}

void InstancedMesh::Release() {
    if (mesh) {
        // The mesh pointer stands for the whole loaded group, so nulling it below keeps the
        // materials from being released twice.
        ReleaseMaterials(materials, materialCount);
        mesh->Release();
        mesh = nullptr;
        // Our choice beyond the mesh and the views: the layout and the device-buffer references too.
        if (inputLayout) inputLayout->Release();
        inputLayout = nullptr;
        if (vertexBuffer) vertexBuffer->Release();
        vertexBuffer = nullptr;
        if (indexBuffer) indexBuffer->Release();
        indexBuffer = nullptr;
    }
    if (instanceBuffer) {
        instanceBuffer->Release();
        // VertexBuffer has no destructor that gives back its device objects, so its Release must
        // come before the delete.
        delete instanceBuffer;
        instanceBuffer = nullptr;
    }
}
