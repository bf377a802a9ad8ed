// The font object: a face, its glyph cache in an atlas texture made through the device, the layout of
// DrawText, and a sprite of its own to draw with.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/d3dx10/font/face.h"
#include "platform/d3dx10/font/glyph_atlas.h"
#include "platform/d3dx10/font/layout.h"
#include "platform/d3dx10/sprite/sprite_batch.h"
#include "platform/d3dx10core.h"

namespace platform::font {

class FontObject final : public Object<ID3DX10Font>, private AdvanceSource {
public:
    // Throws when the face, the atlas or the sprite cannot be made.
    FontObject(ID3D10Device* device, const D3DX10_FONT_DESCA& desc);

    HRESULT GetDevice(ID3D10Device** device) override;
    HRESULT GetDescA(D3DX10_FONT_DESCA* desc) override;
    HRESULT PreloadCharacters(UINT first, UINT last) override;
    HRESULT PreloadTextA(LPCSTR text, INT count) override;
    HRESULT GetGlyphData(UINT glyph, ID3D10ShaderResourceView** texture, RECT* blackBox, POINT* cellInc) override;
    INT DrawTextA(ID3DX10Sprite* sprite, LPCSTR text, INT count, RECT* rect, UINT format, D3DXCOLOR color) override;

private:
    struct Glyph {
        int advance = 0;
        int left = 0;  // bitmap position relative to the pen on the baseline
        int top = 0;
        unsigned x = 0, y = 0, width = 0, height = 0;  // texels in the atlas; width 0 draws nothing
    };

    int Advance(char32_t character) override;
    const Glyph& GlyphFor(char32_t character);
    const Glyph& GlyphAt(unsigned index);
    bool Decode(const char* call, LPCSTR text, INT count);  // refuses for `call` what it cannot take
    void UploadAtlas();
    void BuildQuads(const RECT& clip, bool clipped, const D3DXCOLOR& color);
    void DrawOwnSprite();

    Ref<ID3D10Device> device_;
    D3DX10_FONT_DESCA desc_;
    Face face_;
    LineMetrics metrics_;
    GlyphAtlas atlas_;
    UINT mipLevels_;
    unsigned textureWidth_ = 0, textureHeight_ = 0;
    Ref<ID3D10Texture2D> texture_;
    Ref<ID3D10ShaderResourceView> view_;
    std::vector<Ref<ID3D10ShaderResourceView>> retired_;  // atlases outgrown, kept for batched sprites
    Ref<sprite::SpriteBatch> sprite_;

    std::unordered_map<unsigned, Glyph> glyphs_;  // by glyph index
    std::array<const Glyph*, 256> latin_{};       // by code point, the common case
    std::unordered_map<char32_t, const Glyph*> others_;

    // Reused from call to call, so that drawing allocates nothing once the glyphs are cached.
    std::u32string text_;
    TextLayout layout_;
    std::vector<D3DX10_SPRITE> quads_;
};

}  // namespace platform::font
