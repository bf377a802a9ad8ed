/*
 * Turns a Direct3D view request into a GL texture view in two steps. The Describe functions check
 * a description against the texture, or build one for the whole resource when none is given, and
 * leave a resolved copy with a concrete typed format. MakeViewTexture then maps that resolved copy
 * to a GL target, mip range and slice range. The second step repeats none of the checks and
 * dereferences the format lookup directly, so it must be given only descriptions that the first
 * step accepted.
 */
#include "platform/d3d10/views.h"

#include "platform/d3d10/device.h"

namespace platform::d3d10 {
namespace {

// As a shader-resource view's MipLevels, this asks for every mip from the most detailed one to the
// end of the chain.
constexpr UINT kAllMips = ~0u;

// The view's format: UNKNOWN means the resource's own, which must then be typed; otherwise a typed
// member of the resource's family that can be bound as `cap`.
const FormatInfo* ViewFormat(const Texture2D* texture, DXGI_FORMAT requested, unsigned cap) {
    // Dereferenced unchecked: the texture's own format must be in the format table.
    const FormatInfo& resource = *FindTextureFormat(texture->Desc().Format);
    const FormatInfo* view = requested == DXGI_FORMAT_UNKNOWN ? &resource : FindTextureFormat(requested);
    // A typeless format is refused even when it came from the resource, so a typeless texture
    // can't be viewed with a null description or UNKNOWN.
    if (!view || (view->caps & kCapTypeless) || !(view->caps & cap)) return nullptr;
    if (view->family != resource.family) return nullptr;
    return view;
}

bool SliceRangeFits(const Texture2D* texture, UINT first, UINT count) {
    const UINT size = texture->Desc().ArraySize;
    // Subtracting instead of adding avoids wraparound: with 6 slices, first 4 and count
    // 0xFFFFFFFF, the sum would wrap to 3 and pass, while 6 - 4 = 2 refuses it. Testing first <
    // size beforehand keeps the subtraction from wrapping.
    return count >= 1 && first < size && count <= size - first;
}

bool MipRangeFits(const Texture2D* texture, UINT mostDetailed, UINT& levels) {
    const UINT mips = texture->Desc().MipLevels;
    if (mostDetailed >= mips) return false;
    // With 10 mips and mostDetailed 3, kAllMips becomes 7; an explicit 8 fails the test below, as
    // does 0.
    if (levels == kAllMips) levels = mips - mostDetailed;
    return levels >= 1 && levels <= mips - mostDetailed;
}

// A GL texture view over a range of the texture's storage. The view's format is the storage format
// when the storage is depth (GL samples depth storage only through depth-format views).
ViewTexture MakeView(Texture2D* texture, const FormatInfo& format, GLenum target, UINT firstMip, UINT mips,
                     UINT firstSlice, UINT slices) {
    ViewTexture v;
    v.target = target;
    v.layers = slices;
    v.width = texture->MipWidth(firstMip);
    v.height = texture->MipHeight(firstMip);
    v.format = texture->Storage().depth ? &texture->Storage() : &format;
    // glTextureView needs a name that has been generated but never bound, so nothing may bind it
    // in between.
    glGenTextures(1, &v.name);
    glTextureView(v.name, target, texture->Name(), v.format->internalFormat, firstMip, mips, firstSlice, slices);
    return v;
}

}  // namespace

template <class Interface, class Desc>
View<Interface, Desc>::~View() {
    // The device is told before the GL name is deleted, because GL may hand a deleted name out
    // again for another texture.
    this->Owner()->ForgetView(this->Serial());
    glDeleteTextures(1, &gl_.name);
}

// The destructor is defined only in this source file, so each view type needs an explicit
// instantiation here for other files to link against.
template class View<ID3D10RenderTargetView, D3D10_RENDER_TARGET_VIEW_DESC>;
template class View<ID3D10DepthStencilView, D3D10_DEPTH_STENCIL_VIEW_DESC>;
template class View<ID3D10ShaderResourceView, D3D10_SHADER_RESOURCE_VIEW_DESC>;

namespace {

// Render-target and depth-stencil views share their shape: a 2D view of a one-slice texture, or a
// 2D-array view of a slice range, of one mip level.
template <class Desc, class Dimension>
HRESULT DescribeTargetView(Texture2D* texture, const Desc* desc, Desc& r, UINT bindFlag, unsigned capability,
                           Dimension single, Dimension array) {
    const D3D10_TEXTURE2D_DESC& t = texture->Desc();
    if (!(t.BindFlags & bindFlag)) return E_INVALIDARG;
    if (!desc) {
        // Zeroing the description selects mip 0 and first slice 0, so only the format, dimension
        // and slice count need filling in.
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
    const FormatInfo* format = ViewFormat(texture, r.Format, capability);
    if (!format) return E_INVALIDARG;
    // Replaces UNKNOWN with the actual format; MakeViewTexture looks this value up again.
    r.Format = format->format;
    if (r.ViewDimension == single) {
        // A plain 2D view of an array texture is refused instead of falling back to slice 0. The
        // reverse is allowed: a one-slice texture may be viewed as an array.
        if (t.ArraySize != 1 || r.Texture2D.MipSlice >= t.MipLevels) return E_INVALIDARG;
        return S_OK;
    }
    if (r.ViewDimension == array) {
        if (r.Texture2DArray.MipSlice >= t.MipLevels ||
            !SliceRangeFits(texture, r.Texture2DArray.FirstArraySlice, r.Texture2DArray.ArraySize))
            return E_INVALIDARG;
        return S_OK;
    }
    return E_INVALIDARG;
}

}  // namespace

HRESULT DescribeRenderTargetView(Texture2D* texture, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                 D3D10_RENDER_TARGET_VIEW_DESC& r) {
    return DescribeTargetView(texture, desc, r, D3D10_BIND_RENDER_TARGET, kCapRenderTarget,
                              D3D10_RTV_DIMENSION_TEXTURE2D, D3D10_RTV_DIMENSION_TEXTURE2DARRAY);
}

HRESULT DescribeDepthStencilView(Texture2D* texture, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                 D3D10_DEPTH_STENCIL_VIEW_DESC& r) {
    return DescribeTargetView(texture, desc, r, D3D10_BIND_DEPTH_STENCIL, kCapDepthStencil,
                              D3D10_DSV_DIMENSION_TEXTURE2D, D3D10_DSV_DIMENSION_TEXTURE2DARRAY);
}

HRESULT DescribeShaderResourceView(Texture2D* texture, const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                   D3D10_SHADER_RESOURCE_VIEW_DESC& r) {
    const D3D10_TEXTURE2D_DESC& t = texture->Desc();
    if (!(t.BindFlags & D3D10_BIND_SHADER_RESOURCE)) return E_INVALIDARG;
    const bool cube = t.MiscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE;
    if (!desc) {
        r = D3D10_SHADER_RESOURCE_VIEW_DESC{};
        r.Format = t.Format;
        // Tested before the slice count, since a cube texture has six slices and would otherwise
        // be described as a 2D array.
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
    const FormatInfo* format = ViewFormat(texture, r.Format, kCapTexture);
    if (!format) return E_INVALIDARG;
    r.Format = format->format;
    // The mip check expands kAllMips in this local copy only, so the resolved description still
    // holds the value the caller gave and MakeViewTexture has to expand it again.
    UINT levels = 0;
    switch (r.ViewDimension) {
        case D3D10_SRV_DIMENSION_TEXTURE2D:
            levels = r.Texture2D.MipLevels;
            if (t.ArraySize != 1 || !MipRangeFits(texture, r.Texture2D.MostDetailedMip, levels)) return E_INVALIDARG;
            return S_OK;
        // Cube textures are accepted here too, which lets a caller view a range of faces as array
        // slices.
        case D3D10_SRV_DIMENSION_TEXTURE2DARRAY:
            levels = r.Texture2DArray.MipLevels;
            if (!MipRangeFits(texture, r.Texture2DArray.MostDetailedMip, levels) ||
                !SliceRangeFits(texture, r.Texture2DArray.FirstArraySlice, r.Texture2DArray.ArraySize))
                return E_INVALIDARG;
            return S_OK;
        case D3D10_SRV_DIMENSION_TEXTURECUBE:
            levels = r.TextureCube.MipLevels;
            if (!cube || !MipRangeFits(texture, r.TextureCube.MostDetailedMip, levels)) return E_INVALIDARG;
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_RENDER_TARGET_VIEW_DESC& d) {
    // The lookup can't fail for a resolved description, whose format came from the same table.
    const FormatInfo& format = *FindTextureFormat(d.Format);
    if (d.ViewDimension == D3D10_RTV_DIMENSION_TEXTURE2D)
        return MakeView(texture, format, GL_TEXTURE_2D, d.Texture2D.MipSlice, 1, 0, 1);
    const auto& a = d.Texture2DArray;
    // A single slice renders as a plain 2D target; several make a layered one.
    return MakeView(texture, format, a.ArraySize == 1 ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY, a.MipSlice, 1,
                    a.FirstArraySlice, a.ArraySize);
}

ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_DEPTH_STENCIL_VIEW_DESC& d) {
    const FormatInfo& format = *FindTextureFormat(d.Format);
    if (d.ViewDimension == D3D10_DSV_DIMENSION_TEXTURE2D)
        return MakeView(texture, format, GL_TEXTURE_2D, d.Texture2D.MipSlice, 1, 0, 1);
    const auto& a = d.Texture2DArray;
    // The slice count picks the target as for render targets: ArraySize 1 gives GL_TEXTURE_2D, 6
    // gives an array view with six layers.
    return MakeView(texture, format, a.ArraySize == 1 ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY, a.MipSlice, 1,
                    a.FirstArraySlice, a.ArraySize);
}

ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_SHADER_RESOURCE_VIEW_DESC& d) {
    const FormatInfo& format = *FindTextureFormat(d.Format);
    const UINT mips = texture->Desc().MipLevels;
    // Must agree with MipRangeFits. The earlier check that first is below mips keeps the
    // subtraction from wrapping.
    auto levels = [&](UINT first, UINT count) { return count == kAllMips ? mips - first : count; };
    switch (d.ViewDimension) {
        case D3D10_SRV_DIMENSION_TEXTURE2D:
            return MakeView(texture, format, GL_TEXTURE_2D, d.Texture2D.MostDetailedMip,
                            levels(d.Texture2D.MostDetailedMip, d.Texture2D.MipLevels), 0, 1);
        case D3D10_SRV_DIMENSION_TEXTURECUBE:
            // GL requires exactly six layers for a cube map view, so the range is fixed at all six
            // faces.
            return MakeView(texture, format, GL_TEXTURE_CUBE_MAP, d.TextureCube.MostDetailedMip,
                            levels(d.TextureCube.MostDetailedMip, d.TextureCube.MipLevels), 0, 6);
        // Only the 2D-array dimension gets here, the others having been refused earlier. Unlike
        // target views, a single slice stays GL_TEXTURE_2D_ARRAY, since a GLSL array sampler can't
        // read a plain 2D target.
        default: {
            const auto& a = d.Texture2DArray;
            return MakeView(texture, format, GL_TEXTURE_2D_ARRAY, a.MostDetailedMip,
                            levels(a.MostDetailedMip, a.MipLevels), a.FirstArraySlice, a.ArraySize);
        }
    }
}

}  // namespace platform::d3d10
