/*
 * Builds a blend state from a description and swaps it in and out of the output merger. Create
 * needs a graphics device that already holds its Direct3D device; Set and Unset then change what
 * later draws use.
 */
#include "device/blend_state.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"

namespace {
// Every sample of every pixel is written.
constexpr UINT allSamples = 0xFFFFFFFF;
}  // namespace

bool BlendState::Create(GraphicsDevice& graphicsDevice, D3D10_BLEND_DESC desc) {
    Release();
    return graphicsDevice.GetDevice()->CreateBlendState(&desc, &state) == S_OK;
}

void BlendState::Release() { ReleaseInterface(state); }

void BlendState::Set(GraphicsDevice& graphicsDevice) {
    // The null blend factor matters only to descriptions that use D3D10_BLEND_BLEND_FACTOR or its
    // inverse.
    graphicsDevice.GetDevice()->OMSetBlendState(state, nullptr, allSamples);
}

void BlendState::Unset(GraphicsDevice& graphicsDevice) {
    graphicsDevice.GetDevice()->OMSetBlendState(nullptr, nullptr, allSamples);
}

D3D10_BLEND_DESC BlendState::GetDefaultDescription() {
    D3D10_BLEND_DESC desc = {};
    desc.AlphaToCoverageEnable = FALSE;
    for (BOOL& enable : desc.BlendEnable) enable = FALSE;
    // Source * 1 + destination * 0 is the plain source, so switching BlendEnable on alone changes
    // nothing.
    desc.SrcBlend = D3D10_BLEND_ONE;
    desc.DestBlend = D3D10_BLEND_ZERO;
    desc.BlendOp = D3D10_BLEND_OP_ADD;
    desc.SrcBlendAlpha = D3D10_BLEND_ONE;
    desc.DestBlendAlpha = D3D10_BLEND_ZERO;
    desc.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    for (UINT8& mask : desc.RenderTargetWriteMask) mask = D3D10_COLOR_WRITE_ENABLE_ALL;
    return desc;
}
