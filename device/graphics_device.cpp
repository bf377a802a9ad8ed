/*
 * Creates the device and swap chain, then the two views that drawing goes to, and binds them with
 * a viewport of the same size. Resize rebuilds the size-dependent part and keeps the device, so
 * objects made from it stay usable. The width and height fields record the size in force, which
 * SetDefaultRenderTarget uses to restore the viewport. A frame runs from SetDefaultRenderTarget
 * through Clear and the draws to Present.
 */
#include "device/graphics_device.h"

#include "device/release_interface.h"

bool GraphicsDevice::Create(HWND window, UINT width, UINT height, bool fullscreen) {
    this->fullscreen = fullscreen;

    DXGI_SWAP_CHAIN_DESC sd = {};
    sd.BufferDesc.Width = width;
    sd.BufferDesc.Height = height;
    sd.BufferDesc.RefreshRate.Numerator = 60;
    sd.BufferDesc.RefreshRate.Denominator = 1;
    sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    sd.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    sd.SampleDesc.Count = 1;
    sd.SampleDesc.Quality = 0;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.BufferCount = 1;
    sd.OutputWindow = window;
    sd.Windowed = fullscreen ? FALSE : TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    sd.Flags = 0;

    if (FAILED(D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &sd,
                                             &swapChain, &device)))
        return false;
    // A success code that created nothing (S_FALSE) leaves nothing to build on.
    if (!swapChain || !device) return false;
    // The views need the device and swap chain from above, and both must exist before they are
    // bound together.
    if (!CreateBackBufferView()) return false;
    if (!CreateDepthBuffer(width, height)) return false;
    device->OMSetRenderTargets(1, &renderTargetView, depthStencilView);
    SetViewport(width, height);
    this->width = width;
    this->height = height;
    return true;
}

bool GraphicsDevice::CreateBackBufferView() {
    ID3D10Texture2D* pBackBuffer = nullptr;
    if (FAILED(swapChain->GetBuffer(0, IID_ID3D10Texture2D, reinterpret_cast<void**>(&pBackBuffer)))) return false;
    HRESULT hr = device->CreateRenderTargetView(pBackBuffer, nullptr, &renderTargetView);
    // The view keeps its own reference to the texture, so the one from GetBuffer is given back
    // whether or not the view was made.
    if (pBackBuffer) pBackBuffer->Release();
    return SUCCEEDED(hr);
}

// The size has to be that of the back buffer, since a render target and a depth view bound
// together must match.
bool GraphicsDevice::CreateDepthBuffer(UINT width, UINT height) {
    D3D10_TEXTURE2D_DESC descDepth = {};
    descDepth.Width = width;
    descDepth.Height = height;
    descDepth.MipLevels = 1;
    descDepth.ArraySize = 1;
    descDepth.Format = DXGI_FORMAT_D32_FLOAT;
    descDepth.SampleDesc.Count = 1;
    descDepth.SampleDesc.Quality = 0;
    descDepth.Usage = D3D10_USAGE_DEFAULT;
    descDepth.BindFlags = D3D10_BIND_DEPTH_STENCIL;
    descDepth.CPUAccessFlags = 0;
    descDepth.MiscFlags = 0;
    ID3D10Texture2D* pDepthBuffer = nullptr;
    if (FAILED(device->CreateTexture2D(&descDepth, nullptr, &pDepthBuffer))) return false;

    D3D10_DEPTH_STENCIL_VIEW_DESC descDSV = {};
    descDSV.Format = descDepth.Format;
    descDSV.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2D;
    descDSV.Texture2D.MipSlice = 0;
    HRESULT hr = device->CreateDepthStencilView(pDepthBuffer, &descDSV, &depthStencilView);
    if (pDepthBuffer) pDepthBuffer->Release();
    return SUCCEEDED(hr);
}

void GraphicsDevice::SetViewport(UINT width, UINT height) {
    D3D10_VIEWPORT vp;
    vp.TopLeftX = 0;
    vp.TopLeftY = 0;
    vp.Width = width;
    vp.Height = height;
    vp.MinDepth = 0.0f;
    vp.MaxDepth = 1.0f;
    device->RSSetViewports(1, &vp);
}

bool GraphicsDevice::Resize(UINT width, UINT height) {
    // A fullscreen device keeps the size it was created with, and before Create there is nothing
    // to resize; neither counts as a failure.
    if (fullscreen || !swapChain || !device) return true;
    // ResizeBuffers refuses while a reference to the old back buffer is held, and the render
    // target view holds one.
    if (renderTargetView) renderTargetView->Release();
    if (depthStencilView) depthStencilView->Release();
    // Cleared so that a view that cannot be made again reads as null, which Clear and Release test
    // for, and not as a freed object.
    renderTargetView = nullptr;
    depthStencilView = nullptr;
    if (FAILED(swapChain->ResizeBuffers(1, width, height, DXGI_FORMAT_R8G8B8A8_UNORM,
                                        DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH))) {
        // A refused size (beyond the largest texture, say) leaves the old buffers: the views, the depth
        // buffer and the viewport follow those, never a size that no buffer has.
        DXGI_SWAP_CHAIN_DESC sd = {};
        if (SUCCEEDED(swapChain->GetDesc(&sd))) {
            width = sd.BufferDesc.Width;
            height = sd.BufferDesc.Height;
        }
    }
    // Stored after the correction above: if 20000 x 600 is refused on a 640 x 480 chain, the
    // fields say 640 x 480.
    this->width = width;
    this->height = height;
    CreateBackBufferView();
    CreateDepthBuffer(width, height);
    SetViewport(width, height);
    device->OMSetRenderTargets(1, &renderTargetView, depthStencilView);
    return true;
}

// Needed after drawing to another target: binding a target does not change the viewport, so both
// are put back.
void GraphicsDevice::SetDefaultRenderTarget() {
    device->OMSetRenderTargets(1, &renderTargetView, depthStencilView);
    SetViewport(width, height);
}

void GraphicsDevice::Clear(float red, float green, float blue, float alpha) {
    float ClearColor[4] = {red, green, blue, alpha};
    if (renderTargetView) device->ClearRenderTargetView(renderTargetView, ClearColor);
    // 1.0 is the far end of the viewport's depth range. Only depth is cleared, as D32_FLOAT has no
    // stencil bits.
    if (depthStencilView) device->ClearDepthStencilView(depthStencilView, D3D10_CLEAR_DEPTH, 1.0f, 0);
}

void GraphicsDevice::Present() {
    if (swapChain) swapChain->Present(0, 0);
}

void GraphicsDevice::Release() {
    // Unbinds everything first, so that no view is still bound to the pipeline when it is
    // released. The device goes last.
    if (device) device->ClearState();
    ReleaseInterface(renderTargetView);
    ReleaseInterface(depthStencilView);
    ReleaseInterface(swapChain);
    ReleaseInterface(device);
}
