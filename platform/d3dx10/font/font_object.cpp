/*
 * Draws and measures text for ID3DX10Font from glyphs that are rendered on first use and kept in a
 * texture atlas. A draw runs in a fixed order: Decode fills text_, LayOut fills layout_ and takes
 * advances from this object, which loads glyphs into the atlas, UploadAtlas brings the texture up
 * to date, and BuildQuads turns the layout into sprites. The quads go to the caller's sprite or to
 * the font's own batch. text_, layout_ and quads_ are reused from call to call. D3DX10CreateFontA
 * checks the arguments and makes the object.
 */
#include "platform/d3dx10/font/font_object.h"
#include "platform/core/startup_trace.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/core/diagnostics.h"
#include "platform/d3d10/layer_access.h"
#include "platform/d3dx10/font/codepage.h"
#include "platform/gl/state_cache.h"

namespace platform::font {
namespace {

constexpr unsigned kInitialAtlas = 256;
constexpr unsigned kMaxAtlas = 4096;
// Enough glyphs for a screenful of lines in one draw.
constexpr UINT kOwnSpriteCapacity = 2048;

FaceRequest RequestOf(const D3DX10_FONT_DESCA& desc) {
    FaceRequest request;
    request.height = desc.Height;
    request.width = desc.Width;
    request.weight = desc.Weight;
    request.italic = desc.Italic != FALSE;
    request.charSet = desc.CharSet;
    request.outputPrecision = desc.OutputPrecision;
    request.quality = desc.Quality;
    request.pitchAndFamily = desc.PitchAndFamily;
    request.name = desc.FaceName;
    return request;
}

// Halves the larger side down to 1: 256 gives 9 levels, and 5 gives 3 (5, 2, 1).
UINT FullChain(unsigned width, unsigned height) {
    UINT levels = 1;
    for (unsigned size = std::max(width, height); size > 1; size /= 2) ++levels;
    return levels;
}

}  // namespace

FontObject::FontObject(ID3D10Device* device, const D3DX10_FONT_DESCA& desc)
    : Object("ID3DX10Font"),
      device_(Ref<ID3D10Device>::Share(device)),
      desc_(desc),
      face_(RequestOf(desc)),
      atlas_(kInitialAtlas, kMaxAtlas),
      mipLevels_(desc.MipLevels) {
    metrics_.ascent = face_.Metrics().ascent;
    // For a positive requested height the face makes ascent and descent add up to it, so this
    // equals the height asked for.
    metrics_.lineHeight = face_.Metrics().ascent + face_.Metrics().descent;
    metrics_.averageWidth = face_.Metrics().averageWidth;
    sprite_ = Ref<sprite::SpriteBatch>::Adopt(new sprite::SpriteBatch(device, kOwnSpriteCapacity));
    // No texture exists yet, so this creates one whatever the atlas reports; GetGlyphData and the
    // drawing path rely on view_ being set.
    UploadAtlas();
    quads_.reserve(256);
}

HRESULT FontObject::GetDevice(ID3D10Device** device) {
    if (!device) return Refuse(E_INVALIDARG, "ID3DX10Font::GetDevice: ppDevice is null");
    *device = device_.get();
    device_->AddRef();
    return S_OK;
}

HRESULT FontObject::GetDescA(D3DX10_FONT_DESCA* desc) {
    if (!desc) return Refuse(E_INVALIDARG, "ID3DX10Font::GetDescA: pDesc is null");
    *desc = desc_;
    return S_OK;
}

// Keyed by glyph index, so characters that share a glyph, such as those the face lacks, are
// rendered once. latin_ and others_ keep pointers to the returned elements, so glyphs_ must
// neither move nor erase its entries while they are in use.
const FontObject::Glyph& FontObject::GlyphAt(unsigned index) {
    auto found = glyphs_.find(index);
    if (found != glyphs_.end()) return found->second;
    GlyphImage image = face_.Render(index);
    Glyph glyph;
    glyph.advance = image.advance;
    glyph.left = image.left;
    glyph.top = image.top;
    // A blank glyph such as a space, or one the atlas does not take, keeps width 0: BuildQuads
    // skips it, but its advance still counts in the layout. The result is cached, so the insertion
    // is not tried again.
    if (image.width > 0 && image.rows > 0 && atlas_.Insert(image, glyph.x, glyph.y)) {
        glyph.width = image.width;
        glyph.height = image.rows;
    }
    return glyphs_.emplace(index, glyph).first->second;
}

const FontObject::Glyph& FontObject::GlyphFor(char32_t character) {
    if (character < latin_.size()) {
        if (!latin_[character]) latin_[character] = &GlyphAt(face_.GlyphIndex(character));
        return *latin_[character];
    }
    auto found = others_.find(character);
    if (found != others_.end()) return *found->second;
    const Glyph& glyph = GlyphAt(face_.GlyphIndex(character));
    others_.emplace(character, &glyph);
    return glyph;
}

int FontObject::Advance(char32_t character) { return GlyphFor(character).advance; }

// Leaves one code point per byte in text_, replacing the last call's. A count of -1 measures up to
// the terminator; a larger one takes exactly that many bytes, zero bytes included. False means the
// refusal has already been reported.
bool FontObject::Decode(const char* call, LPCSTR text, INT count) {
    if (!text) return Refuse(E_INVALIDARG, "%s: pString is null", call), false;
    if (count < -1) return Refuse(E_INVALIDARG, "%s: Count %d is neither -1 nor a length", call, count), false;
    std::size_t length = count == -1 ? std::strlen(text) : std::size_t(count);
    text_.resize(length);
    for (std::size_t i = 0; i < length; ++i) text_[i] = Windows1252ToUnicode(static_cast<unsigned char>(text[i]));
    return true;
}

void FontObject::UploadAtlas() {
    if (!atlas_.HasChanges() && texture_) return;
    if (!texture_ || textureWidth_ != atlas_.Width() || textureHeight_ != atlas_.Height()) {
        UINT full = FullChain(atlas_.Width(), atlas_.Height());
        // 0 asks for the full chain, and a count beyond it is cut down: 12 levels on a 256-pixel
        // atlas become 9.
        UINT levels = (mipLevels_ == 0 || mipLevels_ > full) ? full : mipLevels_;
        D3D10_TEXTURE2D_DESC td = {atlas_.Width(),
                                   atlas_.Height(),
                                   levels,
                                   1,
                                   DXGI_FORMAT_R8G8B8A8_UNORM,
                                   {1, 0},
                                   D3D10_USAGE_DEFAULT,
                                   D3D10_BIND_SHADER_RESOURCE,
                                   0,
                                   0};
        ID3D10Texture2D* texture = nullptr;
        // The texture starts without data and gets its texels from the upload below, so after a
        // change of size the atlas has to report its filled rows as changed.
        HRESULT hr = device_->CreateTexture2D(&td, nullptr, &texture);
        if (FAILED(hr) || !texture) throw std::runtime_error("cannot make the glyph atlas");
        // made owns the texture from here, so a failed view releases it. The members change after
        // both objects exist, which leaves the old pair in place on failure.
        Ref<ID3D10Texture2D> made = Ref<ID3D10Texture2D>::Adopt(texture);
        ID3D10ShaderResourceView* view = nullptr;
        hr = device_->CreateShaderResourceView(texture, nullptr, &view);
        if (FAILED(hr) || !view) throw std::runtime_error("cannot view the glyph atlas");
        // Sprites a caller has batched may still name the old atlas; its glyphs keep their texels there.
        if (view_) retired_.push_back(view_);
        texture_ = made;
        view_ = Ref<ID3D10ShaderResourceView>::Adopt(view);
        textureWidth_ = atlas_.Width();
        textureHeight_ = atlas_.Height();
        mipLevels_ = levels;
    }
    GLuint name = d3d10::GLTextureOf(view_.get()).name;
    // Rows are sent at full width: with top 40 and bottom 56 in a 256-pixel atlas, 16 rows go out,
    // starting at byte 40 * 256 * 4 = 40960.
    unsigned top = atlas_.DirtyTop(), rows = atlas_.DirtyBottom() - atlas_.DirtyTop();
    gl::State().UnpackRows({4, 0});
    // With an unpack buffer bound, GL would read the pointer below as an offset into that buffer.
    gl::State().BindPixelUnpackBuffer(0);
    glTextureSubImage2D(name, 0, 0, GLint(top), GLsizei(textureWidth_), GLsizei(rows), GL_RGBA, GL_UNSIGNED_BYTE,
                        atlas_.Pixels() + std::size_t(top) * textureWidth_ * 4);
    // The upload writes level 0 alone, so the smaller levels are rebuilt from it.
    if (mipLevels_ > 1) glGenerateTextureMipmap(name);
    atlas_.MarkUploaded();
}

// Needs UploadAtlas first: texture coordinates are divided by the texture's size and the quads
// name view_, and both change when the atlas changes size.
void FontObject::BuildQuads(const RECT& clip, bool clipped, const D3DXCOLOR& color) {
    quads_.clear();
    const float invWidth = 1.0f / float(textureWidth_), invHeight = 1.0f / float(textureHeight_);
    for (const PlacedCharacter& placed : layout_.characters) {
        const Glyph& glyph = GlyphFor(placed.character);
        if (glyph.width == 0) continue;
        // top counts upward from the baseline while y runs down: baseline 26 and top 18 put the
        // first row at y 8.
        int x0 = placed.penX + glyph.left, y0 = placed.baseline - glyph.top;
        int x1 = x0 + int(glyph.width), y1 = y0 + int(glyph.height);
        int cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
        if (clipped) {
            // Clipping cuts the quad and moves its texture origin by the same number of texels, so
            // the visible part does not slide. A glyph 10 wide at x -3 with clip.left 0 becomes 7
            // wide and starts 3 texels into its image.
            cx0 = std::max(x0, int(clip.left));
            cy0 = std::max(y0, int(clip.top));
            cx1 = std::min(x1, int(clip.right));
            cy1 = std::min(y1, int(clip.bottom));
            if (cx0 >= cx1 || cy0 >= cy1) continue;
        }
        float width = float(cx1 - cx0), height = float(cy1 - cy0);
        D3DX10_SPRITE quad;
        // Pixels, y down: the unit quad's top edge (y = 1) lands on row cy0, its bottom edge on cy1.
        quad.matWorld = D3DXMATRIX(width, 0, 0, 0, 0, -height, 0, 0, 0, 0, 1, 0, float(cx0), float(cy1), 0, 1);
        quad.TexCoord = D3DXVECTOR2(float(glyph.x + unsigned(cx0 - x0)) * invWidth,
                                    float(glyph.y + unsigned(cy0 - y0)) * invHeight);
        quad.TexSize = D3DXVECTOR2(width * invWidth, height * invHeight);
        quad.ColorModulate = color;
        quad.pTexture = view_.get();
        quad.TextureIndex = 0;
        quads_.push_back(quad);
    }
}

void FontObject::DrawOwnSprite() {
    D3D10_VIEWPORT viewport;
    UINT count = 1;
    device_->RSGetViewports(&count, &viewport);
    // The viewport's size is a divisor below, so zero ends the draw here. At 800 by 600, pixel (0,
    // 0) maps to (-1, 1) and (800, 600) to (1, -1).
    if (count == 0 || viewport.Width == 0 || viewport.Height == 0) return;
    // Pixels of the viewport, y down, to clip space.
    D3DXMATRIX pixels(2.0f / float(viewport.Width), 0, 0, 0, 0, -2.0f / float(viewport.Height), 0, 0, 0, 0, 1, 0, -1, 1,
                      0, 1);
    sprite_->SetProjectionTransform(&pixels);
    sprite_->Begin(0);
    sprite_->DrawSpritesBuffered(quads_.data(), UINT(quads_.size()));
    sprite_->End();
}

// Returns the text height, or 0 when the call is refused or fails; standard exceptions from
// layout, glyph loading and upload end here as a diagnostic.
INT FontObject::DrawTextA(ID3DX10Sprite* sprite, LPCSTR text, INT count, RECT* rect, UINT format, D3DXCOLOR color) {
    if (!rect) return Diagnose("ID3DX10Font::DrawTextA: pRect is null; nothing is drawn"), 0;
    if (!Decode("ID3DX10Font::DrawTextA", text, count)) return 0;
    try {
        LayOut(text_, *rect, format, metrics_, *this, layout_);
        // Measuring stops before the upload; glyphs loaded on the way stay pending in the atlas
        // until a later call uploads them.
        if (format & DT_CALCRECT) {
            *rect = layout_.bounds;
            return layout_.height;
        }
        UploadAtlas();
        BuildQuads(*rect, (format & DT_NOCLIP) == 0, color);
        if (!quads_.empty()) {
            if (sprite) {
                sprite->DrawSpritesBuffered(quads_.data(), UINT(quads_.size()));
            } else {
                DrawOwnSprite();
            }
        }
        return layout_.height;
    } catch (const std::exception& e) {
        return Diagnose("ID3DX10Font::DrawTextA: %s; nothing is drawn", e.what()), 0;
    }
}

HRESULT FontObject::PreloadCharacters(UINT first, UINT last) {
    constexpr const char* call = "ID3DX10Font::PreloadCharacters";
    if (first > last) return Refuse(E_INVALIDARG, "%s: First %u is after Last %u", call, first, last);
    try {
        // The cap is the last Unicode code point. It also ends the loop when last is 0xFFFFFFFF,
        // which c could never exceed before wrapping to 0. A first above the cap loads nothing and
        // is no error.
        for (UINT c = first; c <= std::min<UINT>(last, 0x10FFFF); ++c) GlyphFor(char32_t(c));
        UploadAtlas();
        return S_OK;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first.
        return Refuse(E_OUTOFMEMORY, "%s: out of memory", call);
    } catch (const std::exception& e) {
        return Refuse(E_FAIL, "%s: %s", call, e.what());
    }
}

HRESULT FontObject::PreloadTextA(LPCSTR text, INT count) {
    constexpr const char* call = "ID3DX10Font::PreloadTextA";
    if (!Decode(call, text, count)) return E_INVALIDARG;
    try {
        for (char32_t c : text_) {
            if (!IsControl(c)) GlyphFor(c);
        }
        UploadAtlas();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return Refuse(E_OUTOFMEMORY, "%s: out of memory", call);
    } catch (const std::exception& e) {
        return Refuse(E_FAIL, "%s: %s", call, e.what());
    }
}

HRESULT FontObject::GetGlyphData(UINT glyph, ID3D10ShaderResourceView** texture, RECT* blackBox, POINT* cellInc) {
    try {
        const Glyph& data = GlyphAt(glyph);
        // Loading the glyph may have changed the atlas, so the upload comes before view_ is handed
        // out with its own reference for the caller.
        UploadAtlas();
        if (texture) {
            *texture = view_.get();
            view_->AddRef();
        }
        // Right and bottom are exclusive: a 10 by 14 glyph at (32, 16) gives {32, 16, 42, 30}, and
        // a blank one gives an empty rectangle.
        if (blackBox) {
            *blackBox = {LONG(data.x), LONG(data.y), LONG(data.x + data.width), LONG(data.y + data.height)};
        }
        if (cellInc) *cellInc = {data.advance, 0};
        return S_OK;
    } catch (const std::exception& e) {
        return Refuse(E_FAIL, "ID3DX10Font::GetGlyphData: glyph %u: %s", glyph, e.what());
    }
}

}  // namespace platform::font

HRESULT D3DX10CreateFontA(ID3D10Device* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                          UINT charSet, UINT outputPrecision, UINT quality, UINT pitchAndFamily, LPCSTR faceName,
                          ID3DX10Font** font) {
    using platform::Refuse;
    using platform::font::kMaxFontPixels;
    constexpr const char* call = "D3DX10CreateFontA";
    // Cleared first, so a refusal or failure further down leaves the caller with a null pointer.
    if (font) *font = nullptr;
    if (!device) return Refuse(E_INVALIDARG, "%s: pDevice is null", call);
    std::size_t nameLength = faceName ? std::strlen(faceName) : 0;
    if (nameLength >= LF_FACESIZE)
        return Refuse(E_INVALIDARG, "%s: pFaceName is %zu characters, more than the %d a face name holds", call,
                      nameLength, LF_FACESIZE - 1);
    if (height > kMaxFontPixels || height < -kMaxFontPixels)
        return Refuse(E_INVALIDARG, "%s: Height %d is outside -%d to %d", call, height, kMaxFontPixels, kMaxFontPixels);
    if (width > UINT(kMaxFontPixels))
        return Refuse(E_INVALIDARG, "%s: Width %u exceeds %d", call, width, kMaxFontPixels);
    if (weight > 1000) return Refuse(E_INVALIDARG, "%s: Weight %u exceeds 1000", call, weight);
    const struct {
        const char* name;
        UINT value;
    } bytes[] = {{"CharSet", charSet},
                 {"OutputPrecision", outputPrecision},
                 {"Quality", quality},
                 {"PitchAndFamily", pitchAndFamily}};
    // Checked before the BYTE casts below, which would silently turn 256 into 0.
    for (const auto& b : bytes)
        if (b.value > 0xFF) return Refuse(E_INVALIDARG, "%s: %s %u does not fit in a byte", call, b.name, b.value);
    if (auto hr = platform::TakeFault("D3DX10CreateFontA")) return *hr;
    // A null font pointer asks for the checks alone, and S_FALSE says they passed.
    if (!font) return S_FALSE;

    // Zeroed so that the name, copied below without its terminator, still ends in one.
    D3DX10_FONT_DESCA desc = {};
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = BYTE(charSet);
    desc.OutputPrecision = BYTE(outputPrecision);
    desc.Quality = BYTE(quality);
    desc.PitchAndFamily = BYTE(pitchAndFamily);
    if (faceName) std::memcpy(desc.FaceName, faceName, nameLength);
    const std::string face = platform::EscapeControl(faceName ? faceName : "");
    try {
        // The device's refusals while the font is made (its glyph atlas) name the font.
        platform::DiagnosticContext context(std::string(call) + ": '" + face + "'");
        *font = new platform::font::FontObject(device, desc);
        platform::TraceStartup("font", faceName);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return Refuse(E_OUTOFMEMORY, "%s: '%s': out of memory", call, face.c_str());
    } catch (const std::exception& e) {
        return Refuse(E_FAIL, "%s: '%s': %s", call, face.c_str(), e.what());
    }
}
