// D3DX10CreateShaderResourceViewFromFileA: file -> decoded image (-> mip chain) -> texture -> view.
#include <memory>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/file_read.h"
#include "platform/core/object.h"
#include "platform/d3dx10/texture/image_decoder.h"

namespace platform::d3dx10 {
namespace {

bool IsDefault(UINT v) { return v == D3DX10_DEFAULT || v == D3DX10_FROM_FILE || v == 0; }

// Drops the first `first` levels and keeps at most `count` of the rest.
void SelectLevels(DecodedImage& image, UINT first, UINT count) {
    std::vector<Subresource> kept;
    for (UINT slice = 0; slice < image.arraySize; ++slice)
        for (UINT mip = first; mip < first + count; ++mip)
            kept.push_back(image.subresources[slice * image.mipLevels + mip]);
    image.subresources = std::move(kept);
    image.width = image.width >> first ? image.width >> first : 1;
    image.height = image.height >> first ? image.height >> first : 1;
    image.mipLevels = count;
}

HRESULT Create(ID3D10Device* device, const char* file, D3DX10_IMAGE_LOAD_INFO* info, ID3D10ShaderResourceView** view) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    switch (ReadWholeFile(file, FileKind::Image, bytes, why)) {
        case FileReadStatus::Ok:
            break;
        case FileReadStatus::Missing:
        case FileReadStatus::Unreadable:
            return Refuse(D3D10_ERROR_FILE_NOT_FOUND, "D3DX10CreateShaderResourceViewFromFileA: %s", why.c_str());
        case FileReadStatus::Refused:
            return Refuse(E_FAIL, "D3DX10CreateShaderResourceViewFromFileA: %s", why.c_str());
    }
    DecodedImage image;
    D3DX10_IMAGE_FILE_FORMAT kind;
    std::string error;
    if (!DecodeImage(bytes.data(), bytes.size(), image, kind, error))
        return Refuse(E_FAIL, "D3DX10CreateShaderResourceViewFromFileA: '%s': %s", file, error.c_str());
    bytes = {};

    if (info && info->pSrcInfo)
        *info->pSrcInfo = {image.width,
                           image.height,
                           1,
                           image.arraySize,
                           image.mipLevels,
                           image.cube ? D3D10_RESOURCE_MISC_TEXTURECUBE : 0u,
                           image.format,
                           D3D10_RESOURCE_DIMENSION_TEXTURE2D,
                           kind};
    if (info && ((!IsDefault(info->Width) && info->Width != image.width) ||
                 (!IsDefault(info->Height) && info->Height != image.height) ||
                 (info->Format != DXGI_FORMAT_UNKNOWN && info->Format != DXGI_FORMAT(D3DX10_DEFAULT) &&
                  info->Format != DXGI_FORMAT(D3DX10_FROM_FILE) && info->Format != image.format)))
        return E_NOTIMPL;

    UINT first = info && !IsDefault(info->FirstMipLevel) ? info->FirstMipLevel : 0;
    if (first >= image.mipLevels) return E_INVALIDARG;
    UINT wanted = info && !IsDefault(info->MipLevels) ? info->MipLevels : 0;  // 0: everything there is
    if (first != 0) SelectLevels(image, first, image.mipLevels - first);
    if (image.mipLevels == 1 && wanted != 1) GenerateMipChain(image);
    if (wanted != 0 && wanted < image.mipLevels) SelectLevels(image, 0, wanted);

    D3D10_TEXTURE2D_DESC desc{};
    desc.Width = image.width;
    desc.Height = image.height;
    desc.MipLevels = image.mipLevels;
    desc.ArraySize = image.arraySize;
    desc.Format = image.format;
    desc.SampleDesc = {1, 0};
    desc.Usage = info && info->Usage != D3D10_USAGE(D3DX10_DEFAULT) ? info->Usage : D3D10_USAGE_DEFAULT;
    desc.BindFlags = info && info->BindFlags != D3DX10_DEFAULT ? info->BindFlags : D3D10_BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = info && info->CpuAccessFlags != D3DX10_DEFAULT ? info->CpuAccessFlags : 0;
    desc.MiscFlags = info && info->MiscFlags != D3DX10_DEFAULT ? info->MiscFlags : 0;
    if (image.cube) desc.MiscFlags |= D3D10_RESOURCE_MISC_TEXTURECUBE;
    std::vector<D3D10_SUBRESOURCE_DATA> initial;
    for (const Subresource& s : image.subresources)
        initial.push_back({image.bytes.data() + s.offset, s.rowPitch, static_cast<UINT>(s.size)});

    ID3D10Texture2D* texture = nullptr;
    HRESULT hr = device->CreateTexture2D(&desc, initial.data(), &texture);
    if (FAILED(hr)) return hr;
    if (!texture) return E_FAIL;
    auto owned = Ref<ID3D10Texture2D>::Adopt(texture);

    D3D10_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = image.format;
    if (image.cube) {
        viewDesc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURECUBE;
        viewDesc.TextureCube = {0, image.mipLevels};
    } else {
        viewDesc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
        viewDesc.Texture2D = {0, image.mipLevels};
    }
    // The view keeps the texture alive; our own reference goes with `owned`.
    return device->CreateShaderResourceView(texture, &viewDesc, view);
}

}  // namespace
}  // namespace platform::d3dx10

HRESULT D3DX10CreateShaderResourceViewFromFileA(ID3D10Device* pDevice, LPCSTR pSrcFile,
                                                D3DX10_IMAGE_LOAD_INFO* pLoadInfo, ID3DX10ThreadPump* pPump,
                                                ID3D10ShaderResourceView** ppShaderResourceView, HRESULT* pHResult) {
    auto finish = [&](HRESULT hr) {
        if (pHResult) *pHResult = hr;
        return hr;
    };
    if (ppShaderResourceView) *ppShaderResourceView = nullptr;
    if (!pDevice || !pSrcFile) return finish(E_INVALIDARG);
    if (pPump) return finish(E_NOTIMPL);
    if (auto hr = platform::TakeFault("D3DX10CreateShaderResourceViewFromFileA")) return finish(*hr);
    ID3D10ShaderResourceView* view = nullptr;
    HRESULT hr;
    try {
        hr = platform::d3dx10::Create(pDevice, pSrcFile, pLoadInfo, &view);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) return finish(hr);
    // Asked only to check that the file loads: nothing is kept.
    if (!ppShaderResourceView) {
        if (view) view->Release();
        return finish(S_FALSE);
    }
    *ppShaderResourceView = view;
    return finish(hr);
}
