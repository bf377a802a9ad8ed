/*
 * Creates vertex buffers from the caller's data and draws them without indices. Both creation
 * calls end in CreateBuffer, which also stores the stride, offset and vertex count that Draw binds
 * later. CreateInputLayout is a separate step that comes before Draw; an owner with its own
 * layout, such as InstancedMesh, takes the buffer through GetBuffer instead.
 */
#include "geometry/vertex_buffer.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"

bool VertexBuffer::Create(GraphicsDevice& graphicsDevice, UINT vertexCount, UINT stride, const void* data) {
    return CreateBuffer(graphicsDevice, vertexCount, stride, data, D3D10_USAGE_DEFAULT, 0);
}

bool VertexBuffer::CreateDynamic(GraphicsDevice& graphicsDevice, UINT vertexCount, UINT stride, const void* data) {
    // Direct3D 10 wants dynamic usage paired with processor write access, which is what allows the
    // buffer to be mapped later.
    return CreateBuffer(graphicsDevice, vertexCount, stride, data, D3D10_USAGE_DYNAMIC, D3D10_CPU_ACCESS_WRITE);
}

bool VertexBuffer::CreateBuffer(GraphicsDevice& graphicsDevice, UINT vertexCount, UINT stride, const void* data,
                                D3D10_USAGE usage, UINT cpuAccessFlags) {
    // Set before the platform call: they hold even when the creation fails.
    this->stride = stride;
    offset = 0;
    this->vertexCount = vertexCount;

    D3D10_BUFFER_DESC bd;
    // The size is in bytes: 100 records of 32 bytes make 3,200.
    bd.ByteWidth = stride * vertexCount;
    bd.Usage = usage;
    bd.BindFlags = D3D10_BIND_VERTEX_BUFFER;
    bd.CPUAccessFlags = cpuAccessFlags;
    bd.MiscFlags = 0;
    D3D10_SUBRESOURCE_DATA InitData{};
    InitData.pSysMem = data;
    return SUCCEEDED(graphicsDevice.GetDevice()->CreateBuffer(&bd, &InitData, &buffer));
}

void VertexBuffer::Draw(GraphicsDevice& graphicsDevice) { Draw(graphicsDevice, D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST); }

void VertexBuffer::Draw(GraphicsDevice& graphicsDevice, D3D10_PRIMITIVE_TOPOLOGY topology) {
    ID3D10Device* device = graphicsDevice.GetDevice();
    // Only input-assembler state is set here; the shaders come from whatever pass the caller
    // applied beforehand.
    device->IASetInputLayout(inputLayout);
    device->IASetPrimitiveTopology(topology);
    device->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    device->Draw(vertexCount, 0);
}

void VertexBuffer::CreateInputLayout(GraphicsDevice& graphicsDevice, const D3D10_INPUT_ELEMENT_DESC* elements,
                                     UINT elementCount, D3D10_PASS_DESC passDesc) {
    // The elements are checked against this pass's input signature, so the layout suits passes
    // whose vertex shader takes the same inputs.
    graphicsDevice.GetDevice()->CreateInputLayout(elements, elementCount, passDesc.pIAInputSignature,
                                                  passDesc.IAInputSignatureSize, &inputLayout);
}

void VertexBuffer::Release() {
    ReleaseInterface(buffer);
    ReleaseInterface(inputLayout);
}
