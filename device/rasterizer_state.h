// One rasterizer-state object, bound to or removed from the rasterizer stage.
#pragma once

#include "platform/d3d10.h"

class GraphicsDevice;

class RasterizerState {
public:
    RasterizerState() : state(nullptr) {}

    // Gives up a held state first; true only when the device answered S_OK.
    bool Create(GraphicsDevice& graphicsDevice, D3D10_RASTERIZER_DESC desc);
    void Release();
    // Binding an empty object binds null, which restores the device's default rasterizer state.
    void Set(GraphicsDevice& graphicsDevice);
    void Unset(GraphicsDevice& graphicsDevice);
    // The held state, no reference added (null when none is held).
    ID3D10RasterizerState* Get() { return state; }
    // Solid fill that keeps the clockwise triangles, as the device's default does, but by naming
    // counter-clockwise triangles the front faces and culling those.
    static D3D10_RASTERIZER_DESC GetDefaultDescription();

    ID3D10RasterizerState* state;
};
