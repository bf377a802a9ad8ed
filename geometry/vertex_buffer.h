// One vertex buffer filled at creation, with the numbers that bind it and an optional input layout.
#pragma once

#include "platform/d3d10.h"
#include "platform/d3dx10effect.h"

class GraphicsDevice;

class VertexBuffer {
public:
    // A default-usage buffer of `vertexCount` records of `stride` bytes copied from `data`.
    bool Create(GraphicsDevice& graphicsDevice, UINT vertexCount, UINT stride, const void* data);
    // The same with a dynamic buffer the processor may write.
    bool CreateDynamic(GraphicsDevice& graphicsDevice, UINT vertexCount, UINT stride, const void* data);
    void Draw(GraphicsDevice& graphicsDevice);
    void Draw(GraphicsDevice& graphicsDevice, D3D10_PRIMITIVE_TOPOLOGY topology);
    // A refused layout leaves the buffer without one.
    void CreateInputLayout(GraphicsDevice& graphicsDevice, const D3D10_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                           D3D10_PASS_DESC passDesc);
    void Release();
    // The held buffer, no reference added.
    ID3D10Buffer* GetBuffer() { return buffer; }

    ID3D10Buffer* buffer = nullptr;
    ID3D10InputLayout* inputLayout = nullptr;
    UINT stride = 0;
    UINT offset = 0;
    UINT vertexCount = 0;

private:
    bool CreateBuffer(GraphicsDevice& graphicsDevice, UINT vertexCount, UINT stride, const void* data,
                      D3D10_USAGE usage, UINT cpuAccessFlags);
};
