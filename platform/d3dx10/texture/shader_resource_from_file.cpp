// D3DX10CreateShaderResourceViewFromFileA: file -> decoded image (-> mip chain) -> texture -> view.
#include <memory>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/file_read.h"
#include "platform/core/object.h"
#include "platform/core/startup_trace.h"
#include "platform/d3d10/formats.h"
#include "platform/d3dx10/texture/image/image_decoder.h"
#include "platform/d3dx10/texture/image_prefetch.h"

namespace platform::d3dx10 {
namespace {

// Zero counts as not given for sizes and mip counts. Usage and the flag fields are compared with
// D3DX10_DEFAULT alone, since zero is a real value there.
bool IsDefault(UINT v) { return v == D3DX10_DEFAULT || v == D3DX10_FROM_FILE || v == 0; }

// Drops the first `first` levels and keeps at most `count` of the rest.
void SelectLevels(DecodedImage& image, UINT first, UINT count) {
    // Subresources lie slice by slice, so a level is found at slice * mipLevels + mip: with 4
    // levels, first 1 and count 3, slice 1 keeps entries 5, 6 and 7. The caller must keep first +
    // count within mipLevels. The pixel bytes stay where they are, so the kept offsets remain
    // valid.
    std::vector<Subresource> kept;
    for (UINT slice = 0; slice < image.arraySize; ++slice)
        for (UINT mip = first; mip < first + count; ++mip)
            kept.push_back(image.subresources[slice * image.mipLevels + mip]);
    image.subresources = std::move(kept);
    // A side never falls below one texel: 8 x 2 with first 2 becomes 2 x 1.
    image.width = image.width >> first ? image.width >> first : 1;
    image.height = image.height >> first ? image.height >> first : 1;
    image.mipLevels = count;
}

// The file read and decoded, or taken decoded from a prefetch of it.
HRESULT Decode(const char* file, DecodedImage& image, D3DX10_IMAGE_FILE_FORMAT& kind) {
    // The prefetch is looked up by this exact string, so another spelling of the same path misses
    // it and reads the file.
    if (TakePrefetchedImage(file, image)) {
        kind = D3DX10_IFF_PNG;  // the only kind prefetched
        return S_OK;
    }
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
    std::string error;
    if (!DecodeImage(bytes.data(), bytes.size(), image, kind, error))
        return Refuse(E_FAIL, "D3DX10CreateShaderResourceViewFromFileA: '%s': %s", file, error.c_str());
    return S_OK;
}

HRESULT Create(ID3D10Device* device, const char* file, D3DX10_IMAGE_LOAD_INFO* info, ID3D10ShaderResourceView** view) {
    DecodedImage image;
    D3DX10_IMAGE_FILE_FORMAT kind = D3DX10_IFF_PNG;
    if (HRESULT hr = Decode(file, image, kind); FAILED(hr)) return hr;

    // Filled before the checks and the level selection, so it describes the image as decoded, and
    // the caller gets it even if a later step refuses.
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
    // Device refusals below name the load and its file.
    DiagnosticContext context(std::string("D3DX10CreateShaderResourceViewFromFileA: '") + file + "'");
    // Sizes are compared with the top level of the file, before any levels are skipped: a 512 wide
    // image with FirstMipLevel 1 accepts Width 512 and refuses 256, though the texture comes out
    // 256 wide.
    if (info && !IsDefault(info->Width) && info->Width != image.width)
        return Refuse(E_NOTIMPL, "pLoadInfo Width %u: the image is %u wide, and images are not resized", info->Width,
                      image.width);
    if (info && !IsDefault(info->Height) && info->Height != image.height)
        return Refuse(E_NOTIMPL, "pLoadInfo Height %u: the image is %u high, and images are not resized", info->Height,
                      image.height);
    if (info && info->Format != DXGI_FORMAT_UNKNOWN && info->Format != DXGI_FORMAT(D3DX10_DEFAULT) &&
        info->Format != DXGI_FORMAT(D3DX10_FROM_FILE) && info->Format != image.format)
        return Refuse(E_NOTIMPL, "pLoadInfo Format %s: the image is Format %s, and images are not converted",
                      d3d10::FormatName(info->Format).c_str(), d3d10::FormatName(image.format).c_str());

    UINT first = info && !IsDefault(info->FirstMipLevel) ? info->FirstMipLevel : 0;
    // Levels count from 0, so an image of 4 levels accepts 3 and refuses 4; this also keeps
    // SelectLevels within its array.
    if (first >= image.mipLevels)
        return Refuse(E_INVALIDARG, "pLoadInfo FirstMipLevel %u exceeds the %u levels of the image", first,
                      image.mipLevels);
    UINT wanted = info && !IsDefault(info->MipLevels) ? info->MipLevels : 0;  // 0: everything there is
    // The order matters: leading levels go first, a lone level left is then extended unless
    // exactly one was asked for, and the surplus is cut last. A 256 x 256 PNG with MipLevels 3
    // gets its chain and keeps 256, 128 and 64. Asking for more levels than there are is no error;
    // the texture gets what exists.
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
    // These entries point into image.bytes, which must stay unchanged until CreateTexture2D has
    // returned. Direct3D expects this order, all levels of slice 0 and then those of slice 1.
    std::vector<D3D10_SUBRESOURCE_DATA> initial;
    for (const Subresource& s : image.subresources)
        initial.push_back({image.bytes.data() + s.offset, s.rowPitch, static_cast<UINT>(s.size)});

    ID3D10Texture2D* texture = nullptr;
    HRESULT hr = device->CreateTexture2D(&desc, initial.data(), &texture);
    if (FAILED(hr)) return hr;
    if (!texture) return Refuse(E_FAIL, "CreateTexture2D returned %s without a texture", HresultName(hr).c_str());
    // Owned before the view is created, so a failure there releases the texture as well.
    auto owned = Ref<ID3D10Texture2D>::Adopt(texture);

    D3D10_SHADER_RESOURCE_VIEW_DESC viewDesc{};
    viewDesc.Format = image.format;
    if (image.cube) {
        viewDesc.ViewDimension = D3D10_SRV_DIMENSION_TEXTURECUBE;
        // Most detailed level 0, then the number of levels: the view covers the whole chain.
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
    // Each return below goes through here, so pHResult and the return value agree.
    auto finish = [&](HRESULT hr) {
        if (pHResult) *pHResult = hr;
        return hr;
    };
    // Cleared ahead of the checks, so a refused call leaves the caller a null view and not an old
    // pointer.
    if (ppShaderResourceView) *ppShaderResourceView = nullptr;
    constexpr const char* call = "D3DX10CreateShaderResourceViewFromFileA";
    if (!pDevice) return finish(platform::Refuse(E_INVALIDARG, "%s: pDevice is null", call));
    if (!pSrcFile) return finish(platform::Refuse(E_INVALIDARG, "%s: pSrcFile is null", call));
    if (pPump) return finish(platform::Refuse(E_NOTIMPL, "%s: pPump: loading on a thread pump is not supported", call));
    if (auto hr = platform::TakeFault("D3DX10CreateShaderResourceViewFromFileA")) return finish(*hr);
    ID3D10ShaderResourceView* view = nullptr;
    HRESULT hr;
    try {
        hr = platform::d3dx10::Create(pDevice, pSrcFile, pLoadInfo, &view);
    } catch (const std::bad_alloc&) {
        hr = platform::Refuse(E_OUTOFMEMORY, "%s: '%s': out of memory", call, pSrcFile);
    }
    if (FAILED(hr)) return finish(hr);
    platform::TraceStartup("image", pSrcFile);
    // Asked only to check that the file loads: nothing is kept.
    if (!ppShaderResourceView) {
        // The texture and view were created in full to prove the load. S_FALSE is still a success
        // code, so FAILED does not catch it.
        if (view) view->Release();
        return finish(S_FALSE);
    }
    *ppShaderResourceView = view;
    return finish(hr);
}
