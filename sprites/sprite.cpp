/*
 * Draws textured quads one at a time through a D3DX10 sprite object that is held from Create to
 * Release; Draw calls go between Begin and End.
 */
#include "sprites/sprite.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"
#include "geometry/texture.h"

bool Sprite::Create(GraphicsDevice& graphicsDevice) {
    HRESULT hr = D3DX10CreateSprite(graphicsDevice.GetDevice(), 64, &sprite);
    if (hr == S_OK) return true;
    ReleaseInterface(sprite);
    return false;
}

void Sprite::Begin() { sprite->Begin(0); }

void Sprite::Draw(Texture& texture, float scaleX, float scaleY, float positionX, float positionY, float angle, float u,
                  float v, float extentU, float extentV) {
    D3DXMATRIX mat1;
    D3DXMATRIX mat2;
    D3DXMatrixScaling(&mat1, scaleX, scaleY, 1.0f);
    D3DXMatrixRotationZ(&mat2, angle);
    // D3DX treats points as row vectors, so the left factor acts first: scale, turn, then move.
    // With scale (2, 2), angle 0 and position (-1, -1), corner (1, 1) goes to (2, 2), then back to
    // (1, 1).
    D3DXMatrixMultiply(&mat1, &mat1, &mat2);
    D3DXMatrixTranslation(&mat2, positionX, positionY, 0.0f);
    D3DXMatrixMultiply(&mat1, &mat1, &mat2);

    D3DX10_SPRITE spriteDesc;
    spriteDesc.matWorld = mat1;
    spriteDesc.TexCoord = D3DXVECTOR2(u, v);
    spriteDesc.TexSize = D3DXVECTOR2(extentU, extentV);
    spriteDesc.ColorModulate = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    spriteDesc.pTexture = texture.GetShaderResourceView();
    spriteDesc.TextureIndex = 0;
    sprite->DrawSpritesImmediate(&spriteDesc, 1, 0, 0);
}

void Sprite::End() { sprite->End(); }

void Sprite::Release() { ReleaseInterface(sprite); }
