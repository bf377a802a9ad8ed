// An off-screen colour target made of one 2D texture, with a view to draw into it, a view to sample
// it, and an optional depth buffer of the same size.
#pragma once

#include "platform/d3d10.h"

class GraphicsDevice;

class RenderTarget {
public:
    // True when every requested view was made. A failed Create leaves the object empty and its sizes
    // as they were.
    bool Create(GraphicsDevice& graphicsDevice, UINT width, UINT height, DXGI_FORMAT format, bool depth);
    // Binds the view, the depth view and one viewport of the recorded size.
    void Set(GraphicsDevice& graphicsDevice);
    // Clears the colour, and the depth (when there is a depth buffer) to 1.
    void Clear(GraphicsDevice& graphicsDevice, float red, float green, float blue, float alpha);
    void Release();

    // The held views, no reference added.
    ID3D10RenderTargetView* GetRenderTargetView() { return renderTargetView; }
    ID3D10ShaderResourceView* GetShaderResourceView() { return shaderResourceView; }
    ID3D10DepthStencilView* GetDepthStencilView() { return depthStencilView; }

    ID3D10RenderTargetView* renderTargetView = nullptr;
    ID3D10ShaderResourceView* shaderResourceView = nullptr;
    UINT width = 0;
    UINT height = 0;
    ID3D10DepthStencilView* depthStencilView = nullptr;

private:
    bool CreateDepthBuffer(GraphicsDevice& graphicsDevice, UINT width, UINT height);
};
