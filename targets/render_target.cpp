/*
 * Makes one colour texture that can be drawn into and later sampled, with an optional depth
 * buffer, and binds it as the sole output. Create turns the texture into two views and drops its
 * own reference, so the views alone decide how long the texture lives. Set and Clear use what
 * Create left in the object and must follow a successful one. Another target has to be bound
 * before a shader samples this one, as Direct3D does not allow both uses at once.
 */
#include "targets/render_target.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"

// Works in stages: texture, draw view, sample view, then depth. Each stage that fails gives up
// what the earlier stages of this call made before returning false.
bool RenderTarget::Create(GraphicsDevice& graphicsDevice, UINT width, UINT height, DXGI_FORMAT format, bool depth) {
    ID3D10Device* device = graphicsDevice.GetDevice();

    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D10_USAGE_DEFAULT;
    // The texture must carry both flags, or one of the two view calls below would fail.
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;

    ID3D10Texture2D* targetTex = nullptr;
    if (device->CreateTexture2D(&desc, nullptr, &targetTex) != S_OK) return false;

    D3D10_RENDER_TARGET_VIEW_DESC DescRT = {};
    DescRT.Format = format;
    DescRT.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2D;
    DescRT.Texture2D.MipSlice = 0;
    if (device->CreateRenderTargetView(targetTex, &DescRT, &renderTargetView) != S_OK) {
        // Without a view to hold it, the texture goes away with this reference.
        targetTex->Release();
        return false;
    }

    D3D10_SHADER_RESOURCE_VIEW_DESC srDesc = {};
    srDesc.Format = desc.Format;
    srDesc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
    srDesc.Texture2D.MostDetailedMip = 0;
    srDesc.Texture2D.MipLevels = 1;
    // The result is kept and tested after the texture is released, so that both outcomes pass
    // through the same Release.
    HRESULT hr = device->CreateShaderResourceView(targetTex, &srDesc, &shaderResourceView);
    // From here on the views keep the texture alive.
    targetTex->Release();
    if (hr != S_OK) {
        renderTargetView->Release();
        renderTargetView = nullptr;
        return false;
    }

    // Cleared before the depth stage because Set and Clear read null as having no depth buffer.
    depthStencilView = nullptr;
    if (depth && !CreateDepthBuffer(graphicsDevice, width, height)) {
        // The two views hold the last references to the colour texture, so releasing both frees it
        // too. The null pointers keep a later Release from giving them up twice.
        renderTargetView->Release();
        renderTargetView = nullptr;
        shaderResourceView->Release();
        shaderResourceView = nullptr;
        return false;
    }

    // Recorded only now, so that a failed Create leaves the sizes as they were.
    this->width = width;
    this->height = height;
    return true;
}

bool RenderTarget::CreateDepthBuffer(GraphicsDevice& graphicsDevice, UINT width, UINT height) {
    ID3D10Device* device = graphicsDevice.GetDevice();

    D3D10_TEXTURE2D_DESC descDepth = {};
    descDepth.Width = width;
    descDepth.Height = height;
    descDepth.MipLevels = 1;
    descDepth.ArraySize = 1;
    // All 32 bits hold depth and none hold stencil, which is why Clear passes only the depth flag.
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
    // A success code other than S_OK may come without a texture.
    if (pDepthBuffer) pDepthBuffer->Release();
    return SUCCEEDED(hr);
}

void RenderTarget::Set(GraphicsDevice& graphicsDevice) {
    ID3D10Device* device = graphicsDevice.GetDevice();
    // Replaces every output bound before, including extra colour slots left by a pass with several
    // targets.
    device->OMSetRenderTargets(1, &renderTargetView, depthStencilView);

    D3D10_VIEWPORT vp;
    vp.TopLeftX = 0;
    vp.TopLeftY = 0;
    // Direct3D does not fit the viewport to a new target, so without this the previous one would
    // stay and could cover the wrong area.
    vp.Width = width;
    vp.Height = height;
    vp.MinDepth = 0.0f;
    vp.MaxDepth = 1.0f;
    device->RSSetViewports(1, &vp);
}

void RenderTarget::Clear(GraphicsDevice& graphicsDevice, float red, float green, float blue, float alpha) {
    ID3D10Device* device = graphicsDevice.GetDevice();
    const FLOAT ClearColor[4] = {red, green, blue, alpha};
    // Clearing acts on the view itself, so the target need not be bound and the viewport does not
    // limit it.
    device->ClearRenderTargetView(renderTargetView, ClearColor);
    if (depthStencilView) device->ClearDepthStencilView(depthStencilView, D3D10_CLEAR_DEPTH, 1.0f, 0);
}

void RenderTarget::Release() {
    ReleaseInterface(renderTargetView);
    ReleaseInterface(shaderResourceView);
    ReleaseInterface(depthStencilView);
}
