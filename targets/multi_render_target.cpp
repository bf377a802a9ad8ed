/*
 * Makes a set of equal colour textures, each with a view to draw into it and a view to sample it,
 * and binds them all for one pass. Index i names the same texture in both view arrays, and the
 * stored count bounds the loops in Set, Clear and Release, so Create has to succeed before the
 * others are used. The textures themselves are not kept: the views hold the references. Direct3D
 * does not let a texture be written and sampled at once, so other targets must be bound before a
 * shader reads these.
 */
#include "targets/multi_render_target.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"

namespace {
// Signed, so that the range check and the loops compare it with an int count without mixing signs.
constexpr int slotCount = static_cast<int>(D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT);
}  // namespace

bool MultiRenderTarget::Create(GraphicsDevice& graphicsDevice, UINT width, UINT height, int count, DXGI_FORMAT format,
                               bool depth) {
    // The slots are fixed; a count beyond them would write past the arrays in every later call.
    if (count < 1 || count > slotCount) return false;

    // The depth step and Release read the count from the object.
    this->count = count;
    this->width = width;
    this->height = height;

    ID3D10Device* device = graphicsDevice.GetDevice();

    // One description serves every texture in the loop, which is what keeps the targets equal in
    // size and format.
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D10_USAGE_DEFAULT;
    // Both flags are needed, since each texture gets a render target view and a shader resource
    // view.
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;

    for (int i = 0; i < count; ++i) {
        ID3D10Texture2D* targetTex = nullptr;
        if (device->CreateTexture2D(&desc, nullptr, &targetTex) != S_OK) return false;

        D3D10_RENDER_TARGET_VIEW_DESC DescRT = {};
        DescRT.Format = format;
        DescRT.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2D;
        DescRT.Texture2D.MipSlice = 0;
        if (device->CreateRenderTargetView(targetTex, &DescRT, &renderTargetViews[i]) != S_OK) {
            // No view holds the texture yet, so this drops its last reference.
            targetTex->Release();
            return false;
        }

        D3D10_SHADER_RESOURCE_VIEW_DESC srDesc = {};
        srDesc.Format = desc.Format;
        srDesc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
        srDesc.Texture2D.MostDetailedMip = 0;
        srDesc.Texture2D.MipLevels = 1;
        // The result is tested only after the texture reference is given up, so that success and
        // failure share that one Release.
        HRESULT hr = device->CreateShaderResourceView(targetTex, &srDesc, &shaderResourceViews[i]);
        // From here on the views keep the texture alive.
        targetTex->Release();
        if (hr != S_OK) {
            // Slot i is not left with half a pair. Earlier slots keep theirs: a failure here at i
            // = 2 leaves targets 0 and 1 held.
            renderTargetViews[i]->Release();
            renderTargetViews[i] = nullptr;
            return false;
        }
    }

    // Null means no depth to Set and Clear, so it must be in place even when no depth is asked
    // for.
    depthStencilView = nullptr;
    if (depth && !CreateDepthBuffer(graphicsDevice, width, height)) return false;

    this->width = width;
    this->height = height;
    return true;
}

bool MultiRenderTarget::CreateDepthBuffer(GraphicsDevice& graphicsDevice, UINT width, UINT height) {
    ID3D10Device* device = graphicsDevice.GetDevice();

    // One depth slice per colour target.
    D3D10_TEXTURE2D_DESC descDepth = {};
    descDepth.Width = width;
    descDepth.Height = height;
    descDepth.MipLevels = 1;
    descDepth.ArraySize = static_cast<UINT>(count);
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
    // The view spans the whole array: a count of 3 gives slices 0 to 2.
    descDSV.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2DARRAY;
    descDSV.Texture2DArray.MipSlice = 0;
    descDSV.Texture2DArray.FirstArraySlice = 0;
    descDSV.Texture2DArray.ArraySize = static_cast<UINT>(count);
    HRESULT hr = device->CreateDepthStencilView(pDepthBuffer, &descDSV, &depthStencilView);
    // A success code other than S_OK may come without a texture.
    if (pDepthBuffer) pDepthBuffer->Release();
    return SUCCEEDED(hr);
}

void MultiRenderTarget::Set(GraphicsDevice& graphicsDevice) {
    ID3D10Device* device = graphicsDevice.GetDevice();
    // This call replaces the whole output binding, so slots from count upwards end up unbound. A
    // null depth view simply binds none.
    device->OMSetRenderTargets(static_cast<UINT>(count), renderTargetViews, depthStencilView);

    D3D10_VIEWPORT vp[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT];
    // The viewports are all alike, so whichever one a geometry shader selects, drawing covers the
    // full target; without a selection the first is used.
    for (int i = 0; i < count; ++i) {
        vp[i].TopLeftX = 0;
        vp[i].TopLeftY = 0;
        vp[i].Width = width;
        vp[i].Height = height;
        vp[i].MinDepth = 0.0f;
        vp[i].MaxDepth = 1.0f;
    }
    device->RSSetViewports(static_cast<UINT>(count), vp);
}

void MultiRenderTarget::Clear(GraphicsDevice& graphicsDevice, float red, float green, float blue, float alpha) {
    ID3D10Device* device = graphicsDevice.GetDevice();
    const FLOAT ClearColor[4] = {red, green, blue, alpha};
    for (int i = 0; i < count; ++i) device->ClearRenderTargetView(renderTargetViews[i], ClearColor);
    // The depth format has no stencil bits, so only the depth flag is passed and the stencil value
    // 0 has no effect.
    if (depthStencilView) device->ClearDepthStencilView(depthStencilView, D3D10_CLEAR_DEPTH, 1.0f, 0);
}

void MultiRenderTarget::Release() {
    for (int i = 0; i < count; ++i) {
        ReleaseInterface(renderTargetViews[i]);
        ReleaseInterface(shaderResourceViews[i]);
    }
    ReleaseInterface(depthStencilView);
}
