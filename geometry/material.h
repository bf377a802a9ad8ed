// The per-subset material of a mesh: four colours, a specular power and an optional texture.
#pragma once

#include "platform/d3dx10math.h"

class Texture;

struct Material {
    D3DXCOLOR ambient{};
    D3DXCOLOR diffuse{};
    D3DXCOLOR specular{};
    D3DXCOLOR emissive{};
    float power = 0;
    Texture* texture = nullptr;  // owned by the mesh; null when the material names no texture file
};
