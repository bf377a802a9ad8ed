// One shader-resource view made from an image file.
#pragma once

#include "platform/d3d10.h"

class GraphicsDevice;

class Texture {
public:
    bool Create(GraphicsDevice& graphicsDevice, const char* fileName);
    void Release();
    // The held view, no reference added (null when none is held).
    ID3D10ShaderResourceView* GetShaderResourceView() { return shaderResourceView; }

    ID3D10ShaderResourceView* shaderResourceView = nullptr;
};
