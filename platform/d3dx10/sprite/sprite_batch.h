// The sprite object: collects textured quads, transforms their corners on the CPU (world x view x
// projection) and draws them through the device, one draw per run of sprites sharing a texture.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/core/object.h"
#include "platform/d3dx10core.h"

namespace platform::sprite {

// Largest number of sprites one draw may send.
constexpr UINT kMaxSpriteCapacity = 16384;

class SpriteBatch final : public Object<ID3DX10Sprite> {
public:
    // `capacity`: sprites per draw. Throws when the GL objects cannot be made.
    SpriteBatch(ID3D10Device* device, UINT capacity);
    ~SpriteBatch() override;

    HRESULT Begin(UINT flags) override;
    HRESULT DrawSpritesBuffered(const D3DX10_SPRITE* sprites, UINT count) override;
    HRESULT Flush() override;
    HRESULT DrawSpritesImmediate(const D3DX10_SPRITE* sprites, UINT count, UINT stride, UINT flags) override;
    HRESULT End() override;
    HRESULT GetViewTransform(D3DXMATRIX* view) override;
    HRESULT SetViewTransform(const D3DXMATRIX* view) override;
    HRESULT GetProjectionTransform(D3DXMATRIX* projection) override;
    HRESULT SetProjectionTransform(const D3DXMATRIX* projection) override;
    HRESULT GetDevice(ID3D10Device** device) override;

private:
    // One sprite as the vertex shader pulls it: four clip-space corners, the texture rectangle, colour.
    struct GpuSprite {
        float corners[4][4];
        float texRect[4];
        float color[4];
    };

    void Draw(const D3DX10_SPRITE* sprites, UINT count, UINT stride, UINT flags);
    void DrawOrdered(const D3DX10_SPRITE* sprites, UINT stride);
    void ReleaseBufferedTextures();

    Ref<ID3D10Device> device_;
    UINT capacity_;
    GLuint program_ = 0;
    GLuint storage_ = 0;
    GLuint sampler_ = 0;
    GLuint textureUnit_ = 0;
    GLuint storageBinding_ = 0;
    Ref<ID3D10Texture2D> whiteTexture_;
    Ref<ID3D10ShaderResourceView> white_;
    Ref<ID3D10BlendState> blend_;
    Ref<ID3D10DepthStencilState> depthStencil_;
    Ref<ID3D10RasterizerState> rasterizer_;

    D3DXMATRIX view_;
    D3DXMATRIX projection_;
    bool inBatch_ = false;
    UINT batchFlags_ = 0;
    std::vector<D3DX10_SPRITE> buffered_;
    std::vector<UINT> order_;
    std::vector<GpuSprite> staged_;
};

}  // namespace platform::sprite
