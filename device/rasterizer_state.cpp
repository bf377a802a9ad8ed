/*
 * Builds a rasterizer state from a description and swaps it in and out of the rasterizer stage. A
 * state set here stays in force for later draws until another Set or an Unset.
 */
#include "device/rasterizer_state.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"

bool RasterizerState::Create(GraphicsDevice& graphicsDevice, D3D10_RASTERIZER_DESC desc) {
    Release();
    return graphicsDevice.GetDevice()->CreateRasterizerState(&desc, &state) == S_OK;
}

void RasterizerState::Release() { ReleaseInterface(state); }

void RasterizerState::Set(GraphicsDevice& graphicsDevice) { graphicsDevice.GetDevice()->RSSetState(state); }

void RasterizerState::Unset(GraphicsDevice& graphicsDevice) { graphicsDevice.GetDevice()->RSSetState(nullptr); }

D3D10_RASTERIZER_DESC RasterizerState::GetDefaultDescription() {
    D3D10_RASTERIZER_DESC desc = {};
    desc.FillMode = D3D10_FILL_SOLID;
    // Goes together with the next line: with FrontCounterClockwise FALSE, this cull mode would
    // drop the clockwise triangles instead.
    desc.CullMode = D3D10_CULL_FRONT;
    desc.FrontCounterClockwise = TRUE;
    desc.DepthBias = 0;
    desc.DepthBiasClamp = 0.0f;
    desc.SlopeScaledDepthBias = 0.0f;
    desc.DepthClipEnable = TRUE;
    desc.ScissorEnable = FALSE;
    desc.MultisampleEnable = FALSE;
    desc.AntialiasedLineEnable = FALSE;
    return desc;
}
