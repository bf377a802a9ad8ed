// The Direct3D 10 device with the window's swap chain, back-buffer view, depth buffer and viewport.
#pragma once

#include "platform/d3d10.h"

class GraphicsDevice {
public:
    bool Create(HWND window, UINT width, UINT height, bool fullscreen);
    bool Resize(UINT width, UINT height);
    void SetDefaultRenderTarget();
    void Clear(float red, float green, float blue, float alpha);
    void Present();
    void Release();

    // The held device, no reference added: null before Create, valid until Release.
    ID3D10Device* GetDevice() { return device; }
    bool IsFullscreen() { return fullscreen; }

    ID3D10Device* device = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    ID3D10RenderTargetView* renderTargetView = nullptr;
    ID3D10DepthStencilView* depthStencilView = nullptr;
    bool fullscreen = false;
    UINT width = 0;
    UINT height = 0;

private:
    bool CreateBackBufferView();
    bool CreateDepthBuffer(UINT width, UINT height);
    void SetViewport(UINT width, UINT height);
};
