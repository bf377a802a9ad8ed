// One screen font of the utility library: draws single narrow strings into a rectangle of the bound
// render target.
#pragma once

#include "platform/d3dx10core.h"

class GraphicsDevice;

class Font {
public:
    // The font "Arial" of height 20.
    bool CreateDefault(GraphicsDevice& graphicsDevice);
    // `height` in logical units as for a Win32 font: positive the cell height, negative the em size.
    bool Create(GraphicsDevice& graphicsDevice, const char* faceName, INT height);
    void Release();

    // Opaque white, format 0.
    void Draw(const char* text, RECT rect);
    // Format 0.
    void Draw(const char* text, RECT rect, D3DXCOLOR color);
    // `format`: the platform's DT_ flags.
    void Draw(const char* text, RECT rect, D3DXCOLOR color, UINT format);

    ID3DX10Font* font = nullptr;
};
