/*
 * Builds each default by zeroing the whole description and then setting the fields whose default
 * is not zero. Fields not named here therefore stay 0 or FALSE: blending, scissoring and the
 * stencil test are off.
 */
#include "platform/d3d10/common/default_states.h"

namespace platform::d3d10 {

D3D10_BLEND_DESC DefaultBlendDesc() {
    D3D10_BLEND_DESC d{};
    d.SrcBlend = d.SrcBlendAlpha = D3D10_BLEND_ONE;
    // With ONE, ZERO and ADD a blend gives source * 1 + destination * 0, the source unchanged, so
    // turning on BlendEnable alone alters no pixel.
    d.DestBlend = d.DestBlendAlpha = D3D10_BLEND_ZERO;
    d.BlendOp = d.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    for (auto& mask : d.RenderTargetWriteMask) mask = D3D10_COLOR_WRITE_ENABLE_ALL;
    return d;
}

D3D10_RASTERIZER_DESC DefaultRasterizerDesc() {
    D3D10_RASTERIZER_DESC d{};
    d.FillMode = D3D10_FILL_SOLID;
    d.CullMode = D3D10_CULL_BACK;
    d.DepthClipEnable = TRUE;
    return d;
}

D3D10_DEPTH_STENCIL_DESC DefaultDepthStencilDesc() {
    D3D10_DEPTH_STENCIL_DESC d{};
    d.DepthEnable = TRUE;
    d.DepthWriteMask = D3D10_DEPTH_WRITE_MASK_ALL;
    d.DepthFunc = D3D10_COMPARISON_LESS;
    d.StencilReadMask = d.StencilWriteMask = 0xFF;
    d.FrontFace =
        d.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_ALWAYS};
    return d;
}

D3D10_SAMPLER_DESC DefaultSamplerDesc() {
    D3D10_SAMPLER_DESC d{};
    d.Filter = D3D10_FILTER_MIN_MAG_MIP_LINEAR;
    d.AddressU = d.AddressV = d.AddressW = D3D10_TEXTURE_ADDRESS_CLAMP;
    d.MaxAnisotropy = 16;
    d.ComparisonFunc = D3D10_COMPARISON_NEVER;
    // The full float range leaves the mip level unclamped.
    d.MinLOD = -D3D10_FLOAT32_MAX;
    d.MaxLOD = D3D10_FLOAT32_MAX;
    return d;
}

}  // namespace platform::d3d10
