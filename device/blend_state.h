// One blend-state object, bound to or removed from the output merger.
#pragma once

#include "platform/d3d10.h"

class GraphicsDevice;

class BlendState {
public:
    BlendState() : state(nullptr) {}

    // Gives up a held state first; true only when the device answered S_OK.
    bool Create(GraphicsDevice& graphicsDevice, D3D10_BLEND_DESC desc);
    void Release();
    // Binding an empty object binds null, which restores the device's default blend state.
    void Set(GraphicsDevice& graphicsDevice);
    void Unset(GraphicsDevice& graphicsDevice);
    // The held state, no reference added (null when none is held).
    ID3D10BlendState* Get() { return state; }
    // The device's default blend state: blending off, every channel written, on all eight targets.
    static D3D10_BLEND_DESC GetDefaultDescription();

    ID3D10BlendState* state;
};
