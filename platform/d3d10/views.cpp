/*
 * Checks requested view descriptions against a texture, then cuts the accepted ones out of its
 * storage as GL texture views. A description goes through two steps. A Describe function fills in
 * defaults, tests bind flags, format, dimension and ranges, and leaves the resolved description in
 * its last argument. MakeViewTexture takes that result without checking it again, so it must run
 * only after S_OK. The kAllMips marker survives the first step and becomes a real level count in
 * the second.
 */
#include "platform/d3d10/views.h"

#include "platform/core/diagnostics.h"
#include "platform/d3d10/device.h"
#include "platform/gl/state_cache.h"

namespace platform::d3d10 {
namespace {

// As a mip count this means "from the first viewed mip to the last". It has to be replaced before
// the range comparison, which would otherwise refuse it as too large.
constexpr UINT kAllMips = ~0u;

// Used for message text. The match is by equality, so a single capability bit is expected; a
// combination of bits would be worded as a shader resource.
const char* CapName(unsigned cap) {
    return cap == kCapRenderTarget   ? "a render target"
           : cap == kCapDepthStencil ? "a depth stencil"
                                     : "a shader resource";
}

// The view's format: UNKNOWN means the resource's own, which must then be typed; otherwise a typed
// member of the resource's family that can be bound as `cap`. Null (with the reason recorded) otherwise.
const FormatInfo* ViewFormat(const char* call, const Texture2D* texture, DXGI_FORMAT requested, unsigned cap) {
    // The texture's own format must be in the format table, because the lookup result is
    // dereferenced directly. Only the requested format may be missing from it.
    const FormatInfo& resource = *FindTextureFormat(texture->Desc().Format);
    const FormatInfo* view = requested == DXGI_FORMAT_UNKNOWN ? &resource : FindTextureFormat(requested);
    const std::string name = FormatName(requested == DXGI_FORMAT_UNKNOWN ? resource.format : requested);
    // The order decides which reason is reported: unknown to the table, then typeless, then wrong
    // capability, then wrong family. UNKNOWN on a typeless resource ends in the typeless branch,
    // with the resource's format named in the message.
    if (!view) {
        Refuse(E_INVALIDARG, "%s: Format %s is not a texture format of this device", call, name.c_str());
    } else if (view->caps & kCapTypeless) {
        Refuse(E_INVALIDARG, "%s: Format %s is typeless: a view needs a typed format", call, name.c_str());
    } else if (!(view->caps & cap)) {
        Refuse(E_INVALIDARG, "%s: Format %s cannot be viewed as %s", call, name.c_str(), CapName(cap));
    } else if (view->family != resource.family) {
        Refuse(E_INVALIDARG, "%s: Format %s is not of the family of the resource's Format %s", call, name.c_str(),
               FormatName(resource.format).c_str());
    } else {
        return view;
    }
    return nullptr;
}

HRESULT CheckSliceRange(const char* call, const Texture2D* texture, UINT first, UINT count) {
    const UINT size = texture->Desc().ArraySize;
    // Comparing count with size - first avoids the wraparound of first + count. With 6 slices,
    // first 4 and count 0xFFFFFFFF, the sum would wrap to 3 and seem to fit, while 6 - 4 = 2
    // refuses it. The test first < size comes earlier so that the subtraction cannot go below
    // zero.
    if (count >= 1 && first < size && count <= size - first) return S_OK;
    return Refuse(E_INVALIDARG, "%s: FirstArraySlice %u and ArraySize %u do not fit in the %u slices of the texture",
                  call, first, count, size);
}

// `levels` is read and written: kAllMips comes back as the number of mips left. For a texture of
// 10 mips viewed from mip 3 it becomes 7. An explicit count must lie between 1 and that same 7, so
// zero levels are refused.
HRESULT CheckMipRange(const char* call, const Texture2D* texture, UINT mostDetailed, UINT& levels) {
    const UINT mips = texture->Desc().MipLevels;
    if (mostDetailed >= mips)
        return Refuse(E_INVALIDARG, "%s: MostDetailedMip %u exceeds the %u levels of the texture", call, mostDetailed,
                      mips);
    if (levels == kAllMips) levels = mips - mostDetailed;
    if (levels >= 1 && levels <= mips - mostDetailed) return S_OK;
    return Refuse(E_INVALIDARG, "%s: MipLevels %u from MostDetailedMip %u does not fit in the %u levels of the texture",
                  call, levels, mostDetailed, mips);
}

// A GL texture view over a range of the texture's storage. The view's format is the storage format
// when the storage is depth (GL samples depth storage only through depth-format views).
ViewTexture MakeView(Texture2D* texture, const FormatInfo& format, GLenum target, UINT firstMip, UINT mips,
                     UINT firstSlice, UINT slices) {
    ViewTexture v;
    v.target = target;
    v.layers = slices;
    // The size is taken at firstMip because that mip becomes level 0 of the view.
    v.width = texture->MipWidth(firstMip);
    v.height = texture->MipHeight(firstMip);
    v.format = texture->Storage().depth ? &texture->Storage() : &format;
    // glTextureView needs a name that was generated but never bound, since the call itself gives
    // the name its target. It also requires the source texture to have immutable storage.
    glGenTextures(1, &v.name);
    glTextureView(v.name, target, texture->Name(), v.format->internalFormat, firstMip, mips, firstSlice, slices);
    return v;
}

}  // namespace

template <class Interface, class Desc>
View<Interface, Desc>::~View() {
    // The device is told first, while the GL name still exists; once deleted, GL may hand the same
    // name to another texture. The reference on the viewed texture is dropped later, when the
    // members are destroyed after this body.
    this->Owner()->ForgetView(this->Serial());
    gl::State().DeleteTexture(gl_.name);
}

// The destructor is defined in this source file, so these lines emit it for the view types in use.
// Another Interface and Desc pair needs its own line here, or its users fail to link.
template class View<ID3D10RenderTargetView, D3D10_RENDER_TARGET_VIEW_DESC>;
template class View<ID3D10DepthStencilView, D3D10_DEPTH_STENCIL_VIEW_DESC>;
template class View<ID3D10ShaderResourceView, D3D10_SHADER_RESOURCE_VIEW_DESC>;

namespace {

// Render-target and depth-stencil views share their shape: a 2D view of a one-slice texture, or a
// 2D-array view of a slice range, of one mip level.
template <class Desc, class Dimension>
HRESULT DescribeTargetView(const char* call, Texture2D* texture, const Desc* desc, Desc& r, UINT bindFlag,
                           unsigned capability, Dimension single, Dimension array) {
    const D3D10_TEXTURE2D_DESC& t = texture->Desc();
    // bindFlag is tested against what the texture was created for, and capability, further down,
    // against what the chosen format can do. Both must hold.
    if (!(t.BindFlags & bindFlag))
        return Refuse(E_INVALIDARG, "%s: the texture's BindFlags 0x%X lack %s", call, t.BindFlags,
                      bindFlag == D3D10_BIND_RENDER_TARGET ? "RENDER_TARGET" : "DEPTH_STENCIL");
    if (!desc) {
        // Clearing the description first leaves the mip slice and first array slice at 0, so a
        // null `desc` views the top mip of all slices.
        r = Desc{};
        r.Format = t.Format;
        if (t.ArraySize == 1) {
            r.ViewDimension = single;
        } else {
            r.ViewDimension = array;
            r.Texture2DArray.ArraySize = t.ArraySize;
        }
    } else {
        r = *desc;
    }
    const FormatInfo* format = ViewFormat(call, texture, r.Format, capability);
    // ViewFormat has already recorded the reason, so the bare code is returned without a second
    // message.
    if (!format) return E_INVALIDARG;
    // Replaces UNKNOWN by the actual format, which MakeViewTexture later looks up and
    // dereferences.
    r.Format = format->format;
    if (r.ViewDimension == single) {
        if (t.ArraySize != 1)
            return Refuse(E_INVALIDARG, "%s: ViewDimension TEXTURE2D views a texture of ArraySize 1 (it has %u)", call,
                          t.ArraySize);
        if (r.Texture2D.MipSlice >= t.MipLevels)
            return Refuse(E_INVALIDARG, "%s: MipSlice %u exceeds the %u levels of the texture", call,
                          r.Texture2D.MipSlice, t.MipLevels);
        return S_OK;
    }
    if (r.ViewDimension == array) {
        if (r.Texture2DArray.MipSlice >= t.MipLevels)
            return Refuse(E_INVALIDARG, "%s: MipSlice %u exceeds the %u levels of the texture", call,
                          r.Texture2DArray.MipSlice, t.MipLevels);
        return CheckSliceRange(call, texture, r.Texture2DArray.FirstArraySlice, r.Texture2DArray.ArraySize);
    }
    return Refuse(E_INVALIDARG, "%s: ViewDimension %d is not TEXTURE2D or TEXTURE2DARRAY", call, int(r.ViewDimension));
}

}  // namespace

HRESULT DescribeRenderTargetView(Texture2D* texture, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                 D3D10_RENDER_TARGET_VIEW_DESC& r) {
    return DescribeTargetView("CreateRenderTargetView", texture, desc, r, D3D10_BIND_RENDER_TARGET, kCapRenderTarget,
                              D3D10_RTV_DIMENSION_TEXTURE2D, D3D10_RTV_DIMENSION_TEXTURE2DARRAY);
}

HRESULT DescribeDepthStencilView(Texture2D* texture, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                 D3D10_DEPTH_STENCIL_VIEW_DESC& r) {
    return DescribeTargetView("CreateDepthStencilView", texture, desc, r, D3D10_BIND_DEPTH_STENCIL, kCapDepthStencil,
                              D3D10_DSV_DIMENSION_TEXTURE2D, D3D10_DSV_DIMENSION_TEXTURE2DARRAY);
}

HRESULT DescribeShaderResourceView(Texture2D* texture, const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                   D3D10_SHADER_RESOURCE_VIEW_DESC& r) {
    constexpr const char* call = "CreateShaderResourceView";
    const D3D10_TEXTURE2D_DESC& t = texture->Desc();
    if (!(t.BindFlags & D3D10_BIND_SHADER_RESOURCE))
        return Refuse(E_INVALIDARG, "%s: the texture's BindFlags 0x%X lack SHADER_RESOURCE", call, t.BindFlags);
    const bool cube = t.MiscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE;
    if (!desc) {
        r = D3D10_SHADER_RESOURCE_VIEW_DESC{};
        r.Format = t.Format;
        // The cube test comes before the slice count, because the faces of a cube are array slices
        // and would otherwise select the 2D-array default.
        if (cube) {
            r.ViewDimension = D3D10_SRV_DIMENSION_TEXTURECUBE;
            r.TextureCube.MipLevels = t.MipLevels;
        } else if (t.ArraySize == 1) {
            r.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2D;
            r.Texture2D.MipLevels = t.MipLevels;
        } else {
            r.ViewDimension = D3D10_SRV_DIMENSION_TEXTURE2DARRAY;
            r.Texture2DArray.MipLevels = t.MipLevels;
            r.Texture2DArray.ArraySize = t.ArraySize;
        }
    } else {
        r = *desc;
    }
    const FormatInfo* format = ViewFormat(call, texture, r.Format, kCapTexture);
    if (!format) return E_INVALIDARG;
    r.Format = format->format;
    // A working copy for CheckMipRange to resolve. The description in `r` keeps kAllMips if the
    // caller passed it, so MakeViewTexture has to work out the count again.
    UINT levels = 0;
    switch (r.ViewDimension) {
        case D3D10_SRV_DIMENSION_TEXTURE2D:
            levels = r.Texture2D.MipLevels;
            if (t.ArraySize != 1)
                return Refuse(E_INVALIDARG, "%s: ViewDimension TEXTURE2D views a texture of ArraySize 1 (it has %u)",
                              call, t.ArraySize);
            return CheckMipRange(call, texture, r.Texture2D.MostDetailedMip, levels);
        case D3D10_SRV_DIMENSION_TEXTURE2DARRAY:
            levels = r.Texture2DArray.MipLevels;
            if (HRESULT hr = CheckMipRange(call, texture, r.Texture2DArray.MostDetailedMip, levels); FAILED(hr))
                return hr;
            return CheckSliceRange(call, texture, r.Texture2DArray.FirstArraySlice, r.Texture2DArray.ArraySize);
        case D3D10_SRV_DIMENSION_TEXTURECUBE:
            levels = r.TextureCube.MipLevels;
            // A cube description carries no slice range, so the texture's flag is what vouches for
            // the faces; the view is later made over slices 0 to 5.
            if (!cube)
                return Refuse(E_INVALIDARG, "%s: ViewDimension TEXTURECUBE needs a texture with MiscFlags TEXTURECUBE",
                              call);
            return CheckMipRange(call, texture, r.TextureCube.MostDetailedMip, levels);
        default:
            return Refuse(E_INVALIDARG, "%s: ViewDimension %d is not TEXTURE2D, TEXTURE2DARRAY or TEXTURECUBE", call,
                          int(r.ViewDimension));
    }
}

// Expects a description resolved by DescribeRenderTargetView: its format is found in the table,
// and a dimension other than TEXTURE2D is read as a slice range.
ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_RENDER_TARGET_VIEW_DESC& d) {
    const FormatInfo& format = *FindTextureFormat(d.Format);
    if (d.ViewDimension == D3D10_RTV_DIMENSION_TEXTURE2D)
        return MakeView(texture, format, GL_TEXTURE_2D, d.Texture2D.MipSlice, 1, 0, 1);
    const auto& a = d.Texture2DArray;
    // A single slice renders as a plain 2D target; several make a layered one.
    return MakeView(texture, format, a.ArraySize == 1 ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY, a.MipSlice, 1,
                    a.FirstArraySlice, a.ArraySize);
}

// Follows the render-target rules: ArraySize 1 at FirstArraySlice 3 gives a GL_TEXTURE_2D of slice
// 3 alone. For depth storage, MakeView puts the storage format in place of the one looked up here.
ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_DEPTH_STENCIL_VIEW_DESC& d) {
    const FormatInfo& format = *FindTextureFormat(d.Format);
    if (d.ViewDimension == D3D10_DSV_DIMENSION_TEXTURE2D)
        return MakeView(texture, format, GL_TEXTURE_2D, d.Texture2D.MipSlice, 1, 0, 1);
    const auto& a = d.Texture2DArray;
    return MakeView(texture, format, a.ArraySize == 1 ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY, a.MipSlice, 1,
                    a.FirstArraySlice, a.ArraySize);
}

ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_SHADER_RESOURCE_VIEW_DESC& d) {
    const FormatInfo& format = *FindTextureFormat(d.Format);
    const UINT mips = texture->Desc().MipLevels;
    // The subtraction cannot wrap, because the Describe step has refused a first mip at or beyond
    // the texture's mip count.
    auto levels = [&](UINT first, UINT count) { return count == kAllMips ? mips - first : count; };
    switch (d.ViewDimension) {
        case D3D10_SRV_DIMENSION_TEXTURE2D:
            return MakeView(texture, format, GL_TEXTURE_2D, d.Texture2D.MostDetailedMip,
                            levels(d.Texture2D.MostDetailedMip, d.Texture2D.MipLevels), 0, 1);
        case D3D10_SRV_DIMENSION_TEXTURECUBE:
            return MakeView(texture, format, GL_TEXTURE_CUBE_MAP, d.TextureCube.MostDetailedMip,
                            levels(d.TextureCube.MostDetailedMip, d.TextureCube.MipLevels), 0, 6);
        // The remaining accepted dimension is the 2D array. Unlike the target views, one slice
        // still gets the array target, since an array sampler in a shader cannot read a plain 2D
        // texture.
        default: {
            const auto& a = d.Texture2DArray;
            return MakeView(texture, format, GL_TEXTURE_2D_ARRAY, a.MostDetailedMip,
                            levels(a.MostDetailedMip, a.MipLevels), a.FirstArraySlice, a.ArraySize);
        }
    }
}

}  // namespace platform::d3d10
