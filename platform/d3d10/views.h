// Render-target, depth-stencil and shader-resource views: each a GL texture view over a range of its
// texture's mips and slices, holding a reference on the texture.
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d10/device_child.h"
#include "platform/d3d10/resources.h"

namespace platform::d3d10 {

// The GL side of a view, as framebuffers and samplers need it.
struct ViewTexture {
    GLuint name = 0;    // GL texture view
    GLenum target = 0;  // GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY or GL_TEXTURE_CUBE_MAP
    UINT layers = 1;
    UINT width = 0, height = 0;  // of the viewed mip
    const FormatInfo* format = nullptr;
};

template <class Interface, class Desc>
class View : public DeviceChild<Interface> {
public:
    View(std::string_view typeName, Device* device, ID3D10Device* deviceInterface, Texture2D* texture, const Desc& desc,
         const ViewTexture& gl)
        : DeviceChild<Interface>(typeName, device, deviceInterface),
          texture_(Ref<ID3D10Texture2D>::Share(texture)),
          desc_(desc),
          gl_(gl) {}
    ~View() override;

    void GetResource(ID3D10Resource** out) override {
        if (!out) return;
        texture_->AddRef();
        *out = texture_.get();
    }
    void GetDesc(Desc* out) override {
        if (out) *out = desc_;
    }
    const ViewTexture& GL() const { return gl_; }
    Texture2D* Texture() const { return Impl(texture_.get()); }

private:
    Ref<ID3D10Texture2D> texture_;
    Desc desc_;
    ViewTexture gl_;
};

using RenderTargetView = View<ID3D10RenderTargetView, D3D10_RENDER_TARGET_VIEW_DESC>;
using DepthStencilView = View<ID3D10DepthStencilView, D3D10_DEPTH_STENCIL_VIEW_DESC>;
using ShaderResourceView = View<ID3D10ShaderResourceView, D3D10_SHADER_RESOURCE_VIEW_DESC>;

inline RenderTargetView* Impl(ID3D10RenderTargetView* v) { return static_cast<RenderTargetView*>(v); }
inline DepthStencilView* Impl(ID3D10DepthStencilView* v) { return static_cast<DepthStencilView*>(v); }
inline ShaderResourceView* Impl(ID3D10ShaderResourceView* v) { return static_cast<ShaderResourceView*>(v); }

// Validate the description against the resource (null: the whole resource in its own format) and make
// the GL texture view. E_INVALIDARG for anything the platform refuses.
HRESULT DescribeRenderTargetView(Texture2D* texture, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                 D3D10_RENDER_TARGET_VIEW_DESC& resolved);
HRESULT DescribeDepthStencilView(Texture2D* texture, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                 D3D10_DEPTH_STENCIL_VIEW_DESC& resolved);
HRESULT DescribeShaderResourceView(Texture2D* texture, const D3D10_SHADER_RESOURCE_VIEW_DESC* desc,
                                   D3D10_SHADER_RESOURCE_VIEW_DESC& resolved);
ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_RENDER_TARGET_VIEW_DESC& desc);
ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_DEPTH_STENCIL_VIEW_DESC& desc);
ViewTexture MakeViewTexture(Texture2D* texture, const D3D10_SHADER_RESOURCE_VIEW_DESC& desc);

}  // namespace platform::d3d10
