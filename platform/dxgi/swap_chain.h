// The swap chain of a window: one back buffer that is an ordinary 2D texture, copied to the window
// with its rows flipped on Present.
#pragma once

#include <epoxy/gl.h>

#include "platform/core/object.h"
#include "platform/d3d10/device.h"
#include "platform/dxgi/present_fences.h"

namespace platform::dxgi {

class SwapChain final : public Object<IDXGISwapChain> {
public:
    SwapChain(d3d10::Device* device, const DXGI_SWAP_CHAIN_DESC& desc, Ref<ID3D10Texture2D> backBuffer);
    ~SwapChain() override;

    // The back buffer for a description whose size is already resolved.
    static HRESULT MakeBackBuffer(d3d10::Device* device, UINT width, UINT height, DXGI_FORMAT format,
                                  Ref<ID3D10Texture2D>& out);
    static bool IsBackBufferFormat(DXGI_FORMAT format);
    // A width or height of 0 takes the window's client size (at least one pixel).
    static void ResolveSize(HWND window, UINT& width, UINT& height);

    HRESULT GetParent(REFIID riid, void** parent) override;
    HRESULT Present(UINT syncInterval, UINT flags) override;
    HRESULT GetBuffer(UINT buffer, REFIID riid, void** surface) override;
    HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT newFormat,
                          UINT swapChainFlags) override;
    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override;
    HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) override;
    HRESULT GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) override;

protected:
    void* Query(REFIID riid) override;

private:
    void AttachBackBuffer();

    d3d10::Device* device_;
    Ref<ID3D10Device> deviceRef_;
    DXGI_SWAP_CHAIN_DESC desc_;
    Ref<ID3D10Texture2D> backBuffer_;
    GLuint readFramebuffer_ = 0;
    PresentFences fences_;
};

}  // namespace platform::dxgi
