// An off-screen colour target made of one 2D texture array (optionally a cube), with a view over
// every slice to draw into, a view to sample it, and an optional depth array of the same slices.
#pragma once

#include "platform/d3d10.h"

class GraphicsDevice;

class RenderTargetArray {
public:
    // True when every requested view was made. The sizes are stored before the first platform call;
    // a failing depth step keeps the colour views (Release gives them up).
    bool Create(GraphicsDevice& graphicsDevice, UINT width, UINT height, UINT arraySize, DXGI_FORMAT format, bool depth,
                bool cube);
    // Binds the one view over all slices, the depth array and one viewport of the stored size.
    void Set(GraphicsDevice& graphicsDevice);
    // Clears every slice to the colour, and the depth array (when there is one) to 1.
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
    UINT arraySize = 0;
    ID3D10DepthStencilView* depthStencilView = nullptr;

private:
    bool CreateDepthBuffer(GraphicsDevice& graphicsDevice, UINT width, UINT height, bool cube);
};
