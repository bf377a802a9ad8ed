// The utility library's screen text and sprites, as our platform layer provides them.
#pragma once

#include "platform/d3d10.h"
#include "platform/d3dx10math.h"
#include "platform/win32.h"

// DrawText format flags, with the values of the platform's DrawText.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;  // with DT_SINGLELINE only
constexpr UINT DT_BOTTOM = 0x0008;   // with DT_SINGLELINE only
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;

// Font weights.
constexpr UINT FW_DONTCARE = 0;
constexpr UINT FW_THIN = 100;
constexpr UINT FW_EXTRALIGHT = 200;
constexpr UINT FW_LIGHT = 300;
constexpr UINT FW_NORMAL = 400;
constexpr UINT FW_MEDIUM = 500;
constexpr UINT FW_SEMIBOLD = 600;
constexpr UINT FW_BOLD = 700;
constexpr UINT FW_EXTRABOLD = 800;
constexpr UINT FW_HEAVY = 900;

// Character sets.
constexpr UINT ANSI_CHARSET = 0;
constexpr UINT DEFAULT_CHARSET = 1;
constexpr UINT SYMBOL_CHARSET = 2;
constexpr UINT MAC_CHARSET = 77;
constexpr UINT SHIFTJIS_CHARSET = 128;
constexpr UINT HANGUL_CHARSET = 129;
constexpr UINT JOHAB_CHARSET = 130;
constexpr UINT GB2312_CHARSET = 134;
constexpr UINT CHINESEBIG5_CHARSET = 136;
constexpr UINT GREEK_CHARSET = 161;
constexpr UINT TURKISH_CHARSET = 162;
constexpr UINT VIETNAMESE_CHARSET = 163;
constexpr UINT HEBREW_CHARSET = 177;
constexpr UINT ARABIC_CHARSET = 178;
constexpr UINT BALTIC_CHARSET = 186;
constexpr UINT RUSSIAN_CHARSET = 204;
constexpr UINT THAI_CHARSET = 222;
constexpr UINT EASTEUROPE_CHARSET = 238;
constexpr UINT OEM_CHARSET = 255;

// Output precision.
constexpr UINT OUT_DEFAULT_PRECIS = 0;
constexpr UINT OUT_STRING_PRECIS = 1;
constexpr UINT OUT_CHARACTER_PRECIS = 2;
constexpr UINT OUT_STROKE_PRECIS = 3;
constexpr UINT OUT_TT_PRECIS = 4;
constexpr UINT OUT_DEVICE_PRECIS = 5;
constexpr UINT OUT_RASTER_PRECIS = 6;
constexpr UINT OUT_TT_ONLY_PRECIS = 7;
constexpr UINT OUT_OUTLINE_PRECIS = 8;

// Output quality.
constexpr UINT DEFAULT_QUALITY = 0;
constexpr UINT DRAFT_QUALITY = 1;
constexpr UINT PROOF_QUALITY = 2;
constexpr UINT NONANTIALIASED_QUALITY = 3;
constexpr UINT ANTIALIASED_QUALITY = 4;
constexpr UINT CLEARTYPE_QUALITY = 5;

// Pitch (low two bits) and family (high nibble).
constexpr UINT DEFAULT_PITCH = 0;
constexpr UINT FIXED_PITCH = 1;
constexpr UINT VARIABLE_PITCH = 2;
constexpr UINT FF_DONTCARE = 0x00;
constexpr UINT FF_ROMAN = 0x10;
constexpr UINT FF_SWISS = 0x20;
constexpr UINT FF_MODERN = 0x30;
constexpr UINT FF_SCRIPT = 0x40;
constexpr UINT FF_DECORATIVE = 0x50;

constexpr UINT LF_FACESIZE = 32;

// What a font was asked for; GetDescA returns it as given.
struct D3DX10_FONT_DESCA {
    INT Height;
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    CHAR FaceName[LF_FACESIZE];
};

// Sprite batch flags.
enum D3DX10_SPRITE_FLAG : UINT {
    D3DX10_SPRITE_SORT_TEXTURE = 0x01,
    D3DX10_SPRITE_SORT_DEPTH_BACK_TO_FRONT = 0x02,
    D3DX10_SPRITE_SORT_DEPTH_FRONT_TO_BACK = 0x04,
    D3DX10_SPRITE_SAVE_STATE = 0x08,
    D3DX10_SPRITE_ADDREF_TEXTURES = 0x10,
};

// One textured quad. Before matWorld x view x projection the quad spans (0, 0) to (1, 1) with y up;
// TexCoord is the texture coordinate at its upper-left corner (0, 1), TexCoord + TexSize at its
// lower-right corner (1, 0), so the shown rectangle stands upright.
struct D3DX10_SPRITE {
    D3DXMATRIX matWorld;
    D3DXVECTOR2 TexCoord;
    D3DXVECTOR2 TexSize;
    D3DXCOLOR ColorModulate;
    ID3D10ShaderResourceView* pTexture;
    UINT TextureIndex;
};

// Draws batches of textured quads with alpha blending. Both transforms are the identity until set,
// so a world matrix places the quad directly in clip space: (-1, -1) is the lower-left corner of the
// viewport and (1, 1) its upper-right corner, whatever the size of the render target.
struct ID3DX10Sprite : IUnknown {
    virtual HRESULT Begin(UINT flags) = 0;
    // Collects the sprites until Flush or End; the records are copied.
    virtual HRESULT DrawSpritesBuffered(const D3DX10_SPRITE* sprites, UINT count) = 0;
    virtual HRESULT Flush() = 0;
    // Draws at once. `stride` is the distance between records in bytes; 0 means sizeof(D3DX10_SPRITE).
    virtual HRESULT DrawSpritesImmediate(const D3DX10_SPRITE* sprites, UINT count, UINT stride, UINT flags) = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT GetViewTransform(D3DXMATRIX* view) = 0;
    virtual HRESULT SetViewTransform(const D3DXMATRIX* view) = 0;
    virtual HRESULT GetProjectionTransform(D3DXMATRIX* projection) = 0;
    virtual HRESULT SetProjectionTransform(const D3DXMATRIX* projection) = 0;
    // Adds a reference to the device.
    virtual HRESULT GetDevice(ID3D10Device** device) = 0;

protected:
    ~ID3DX10Sprite() = default;
};

// A screen font: glyphs rasterised on demand into an atlas texture.
struct ID3DX10Font : IUnknown {
    // Adds a reference to the device.
    virtual HRESULT GetDevice(ID3D10Device** device) = 0;
    virtual HRESULT GetDescA(D3DX10_FONT_DESCA* desc) = 0;
    // Rasterises the characters (code points) first..last into the atlas ahead of drawing.
    virtual HRESULT PreloadCharacters(UINT first, UINT last) = 0;
    virtual HRESULT PreloadTextA(LPCSTR text, INT count) = 0;
    // The atlas holding a glyph (by glyph index of the face; a reference is added), the glyph's texels
    // in it, and the pen's advance (x; y is 0).
    virtual HRESULT GetGlyphData(UINT glyph, ID3D10ShaderResourceView** texture, RECT* blackBox, POINT* cellInc) = 0;
    // Draws `count` bytes (-1: up to the terminating zero) of Windows-1252 text into `rect` of the bound
    // render target, in pixels of the viewport. With a sprite the glyph quads go into its batch in
    // pixel units (y down), under that sprite's own transforms; without one the font draws through its
    // own sprite and leaves the device as it found it. Returns the height of the text, 0 on failure.
    virtual INT DrawTextA(ID3DX10Sprite* sprite, LPCSTR text, INT count, RECT* rect, UINT format, D3DXCOLOR color) = 0;

protected:
    ~ID3DX10Font() = default;
};

using LPD3DX10FONT = ID3DX10Font*;
using LPD3DX10SPRITE = ID3DX10Sprite*;

// Height as a Win32 font request: positive is the cell height (ascent + descent), negative the
// character height (em size), 0 a default; width 0 keeps the face's aspect.
HRESULT D3DX10CreateFontA(ID3D10Device* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                          UINT charSet, UINT outputPrecision, UINT quality, UINT pitchAndFamily, LPCSTR faceName,
                          ID3DX10Font** font);
// `deviceBufferSize` is how many sprites one draw sends at most; 0 picks the default.
HRESULT D3DX10CreateSprite(ID3D10Device* device, UINT deviceBufferSize, ID3DX10Sprite** sprite);
