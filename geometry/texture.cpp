/*
 * Loads an image file into a shader-resource view through D3DX10 and gives it back on Release.
 */
#include "geometry/texture.h"

#include "device/graphics_device.h"
#include "platform/d3dx10tex.h"

bool Texture::Create(GraphicsDevice& graphicsDevice, const char* fileName) {
    // With no thread pump passed, the load is finished when the call returns.
    HRESULT hr = D3DX10CreateShaderResourceViewFromFileA(graphicsDevice.GetDevice(), fileName, nullptr, nullptr,
                                                         &shaderResourceView, nullptr);
    return hr == S_OK;
}

void Texture::Release() {
    if (!shaderResourceView) return;
    shaderResourceView->Release();
    shaderResourceView = nullptr;
}
