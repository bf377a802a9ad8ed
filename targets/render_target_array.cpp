/*
 * Makes one texture of several equal slices that is drawn into through a single array view and
 * sampled either as an array or as a cube. Create stores the slice count first, and the depth step
 * gives its own texture the same number of slices, so colour and depth match slice for slice. Set
 * binds the array as one target, which leaves the choice of slice to the geometry shader. The
 * views hold the only lasting references to the textures, and another target must be bound before
 * a shader samples this one.
 */
#include "targets/render_target_array.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"

// With `cube` set, Direct3D expects square faces and six slices, one for each face. Neither is
// checked here; a size the device refuses shows up as a failed texture creation and a false
// result.
bool RenderTargetArray::Create(GraphicsDevice& graphicsDevice, UINT width, UINT height, UINT arraySize,
                               DXGI_FORMAT format, bool depth, bool cube) {
    // The depth step reads the slice count from the object.
    this->arraySize = arraySize;
    this->width = width;
    this->height = height;

    ID3D10Device* device = graphicsDevice.GetDevice();

    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D10_USAGE_DEFAULT;
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET;
    desc.CPUAccessFlags = 0;
    // Without this flag the cube view made further down would be refused, even for a texture with
    // six slices.
    desc.MiscFlags = cube ? D3D10_RESOURCE_MISC_TEXTURECUBE : 0;

    ID3D10Texture2D* targetTex = nullptr;
    if (device->CreateTexture2D(&desc, nullptr, &targetTex) != S_OK) return false;

    D3D10_RENDER_TARGET_VIEW_DESC DescRT = {};
    DescRT.Format = format;
    // An array view is used for a cube as well, since drawing addresses faces as slices. With an
    // arraySize of 6 it spans slices 0 to 5.
    DescRT.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2DARRAY;
    DescRT.Texture2DArray.MipSlice = 0;
    DescRT.Texture2DArray.FirstArraySlice = 0;
    DescRT.Texture2DArray.ArraySize = arraySize;
    if (device->CreateRenderTargetView(targetTex, &DescRT, &renderTargetView) != S_OK) {
        // The texture has no view yet, so this is its last reference.
        targetTex->Release();
        return false;
    }

    D3D10_SHADER_RESOURCE_VIEW_DESC srDesc = {};
    srDesc.Format = desc.Format;
    // The two shapes are read differently in a shader: a cube by direction, an array by slice
    // index. The cube description has no slice range, as it takes in all six faces.
    if (cube) {
        srDesc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURECUBE;
        srDesc.TextureCube.MostDetailedMip = 0;
        srDesc.TextureCube.MipLevels = 1;
    } else {
        srDesc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2DARRAY;
        srDesc.Texture2DArray.MostDetailedMip = 0;
        srDesc.Texture2DArray.MipLevels = 1;
        srDesc.Texture2DArray.FirstArraySlice = 0;
        srDesc.Texture2DArray.ArraySize = arraySize;
    }
    HRESULT hr = device->CreateShaderResourceView(targetTex, &srDesc, &shaderResourceView);
    // From here on the views keep the texture alive.
    targetTex->Release();
    if (hr != S_OK) {
        // This was the remaining reference to the colour texture, so the texture is freed with it.
        renderTargetView->Release();
        renderTargetView = nullptr;
        return false;
    }

    // Set and Clear take null as having no depth, so it is set whether or not depth is wanted.
    depthStencilView = nullptr;
    if (depth && !CreateDepthBuffer(graphicsDevice, width, height, cube)) return false;

    this->width = width;
    this->height = height;
    return true;
}

bool RenderTargetArray::CreateDepthBuffer(GraphicsDevice& graphicsDevice, UINT width, UINT height, bool cube) {
    ID3D10Device* device = graphicsDevice.GetDevice();

    D3D10_TEXTURE2D_DESC descDepth = {};
    descDepth.Width = width;
    descDepth.Height = height;
    descDepth.MipLevels = 1;
    descDepth.ArraySize = arraySize;
    descDepth.Format = DXGI_FORMAT_D32_FLOAT;
    descDepth.SampleDesc.Count = 1;
    descDepth.SampleDesc.Quality = 0;
    descDepth.Usage = D3D10_USAGE_DEFAULT;
    descDepth.BindFlags = D3D10_BIND_DEPTH_STENCIL;
    descDepth.CPUAccessFlags = 0;
    // Follows the colour texture, so that both are the same kind of resource when bound together.
    descDepth.MiscFlags = cube ? D3D10_RESOURCE_MISC_TEXTURECUBE : 0;

    ID3D10Texture2D* pDepthBuffer = nullptr;
    if (FAILED(device->CreateTexture2D(&descDepth, nullptr, &pDepthBuffer))) return false;

    // Depth is drawn into slice by slice, so its view is an array view even for a cube.
    D3D10_DEPTH_STENCIL_VIEW_DESC descDSV = {};
    descDSV.Format = descDepth.Format;
    descDSV.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2DARRAY;
    descDSV.Texture2DArray.MipSlice = 0;
    descDSV.Texture2DArray.FirstArraySlice = 0;
    descDSV.Texture2DArray.ArraySize = arraySize;
    HRESULT hr = device->CreateDepthStencilView(pDepthBuffer, &descDSV, &depthStencilView);
    // A success code other than S_OK may come without a texture.
    if (pDepthBuffer) pDepthBuffer->Release();
    return SUCCEEDED(hr);
}

void RenderTargetArray::Set(GraphicsDevice& graphicsDevice) {
    ID3D10Device* device = graphicsDevice.GetDevice();
    // The count is 1 however many slices there are, because the one view covers them all. A
    // triangle whose geometry shader names no slice lands in slice 0.
    device->OMSetRenderTargets(1, &renderTargetView, depthStencilView);

    D3D10_VIEWPORT vp;
    vp.TopLeftX = 0;
    vp.TopLeftY = 0;
    // The slices share one size, so a single viewport serves whichever slice is drawn into.
    vp.Width = width;
    vp.Height = height;
    vp.MinDepth = 0.0f;
    vp.MaxDepth = 1.0f;
    device->RSSetViewports(1, &vp);
}

void RenderTargetArray::Clear(GraphicsDevice& graphicsDevice, float red, float green, float blue, float alpha) {
    ID3D10Device* device = graphicsDevice.GetDevice();
    const FLOAT ClearColor[4] = {red, green, blue, alpha};
    // The view spans the array, so this one call clears every slice to the same colour; the depth
    // clear below covers all its slices likewise.
    device->ClearRenderTargetView(renderTargetView, ClearColor);
    if (depthStencilView) device->ClearDepthStencilView(depthStencilView, D3D10_CLEAR_DEPTH, 1.0f, 0);
}

void RenderTargetArray::Release() {
    ReleaseInterface(renderTargetView);
    ReleaseInterface(shaderResourceView);
    ReleaseInterface(depthStencilView);
}
