// Up to eight off-screen colour targets of one size and format, bound together so that one pixel
// shader writes all of them in one pass, with one optional depth array shared by the pass.
#pragma once

#include "platform/d3d10.h"

class GraphicsDevice;

class MultiRenderTarget {
public:
    // True when every requested view was made. A count outside 1 to 8 is refused before anything is
    // stored or asked of the device. Otherwise the count and sizes are stored first, and the targets
    // made before a failing step stay held (Release gives them up).
    bool Create(GraphicsDevice& graphicsDevice, UINT width, UINT height, int count, DXGI_FORMAT format, bool depth);
    // Binds the `count` views, the depth view and one viewport per view.
    void Set(GraphicsDevice& graphicsDevice);
    // Clears every target to the same colour, and the depth (when there is one) to 1.
    void Clear(GraphicsDevice& graphicsDevice, float red, float green, float blue, float alpha);
    void Release();

    // The held views of target i, no reference added; null for an index outside 0 to count - 1.
    ID3D10RenderTargetView* GetRenderTargetView(int i) { return HoldsIndex(i) ? renderTargetViews[i] : nullptr; }
    ID3D10ShaderResourceView* GetShaderResourceView(int i) { return HoldsIndex(i) ? shaderResourceViews[i] : nullptr; }
    ID3D10DepthStencilView* GetDepthStencilView() { return depthStencilView; }

    ID3D10RenderTargetView* renderTargetViews[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT]{};
    ID3D10ShaderResourceView* shaderResourceViews[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT]{};
    UINT width = 0;
    UINT height = 0;
    int count = 0;
    ID3D10DepthStencilView* depthStencilView = nullptr;

private:
    bool CreateDepthBuffer(GraphicsDevice& graphicsDevice, UINT width, UINT height);
    bool HoldsIndex(int i) const { return i >= 0 && i < count; }
};
