// Textured quads through the utility library's sprite object, each placed by scale, rotation and
// position and drawn at once. The sprite object's transforms keep their defaults (identity), so
// positions and scales are in clip space: the quad spans (0, 0) to (1, 1) before its placement, and
// the whole render target is scale (2, 2) at position (-1, -1).
#pragma once

#include "platform/d3dx10core.h"

class GraphicsDevice;
class Texture;

class Sprite {
public:
    bool Create(GraphicsDevice& graphicsDevice);
    void Begin();
    // Scaled, then turned by `angle` radians about the quad's own origin, then moved; shows the texture
    // rectangle from (u, v) of size (extentU, extentV) in texture coordinates.
    void Draw(Texture& texture, float scaleX, float scaleY, float positionX, float positionY, float angle, float u,
              float v, float extentU, float extentV);
    void End();
    void Release();

    ID3DX10Sprite* sprite = nullptr;
};
