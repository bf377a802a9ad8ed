/*
 * Wraps one D3DX font, where the shorter Draw overloads fill in white and format 0 and pass on to
 * the last one, which does the drawing.
 */
#include "text/font.h"

#include "device/graphics_device.h"
#include "device/release_interface.h"

bool Font::CreateDefault(GraphicsDevice& graphicsDevice) { return Create(graphicsDevice, "Arial", 20); }

bool Font::Create(GraphicsDevice& graphicsDevice, const char* faceName, INT height) {
    HRESULT hr =
        D3DX10CreateFontA(graphicsDevice.GetDevice(), height, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, faceName, &font);
    if (hr == S_OK) return true;
    // Only S_OK counts; whatever a lesser success handed out is given back so that no font is held.
    ReleaseInterface(font);
    return false;
}

void Font::Release() { ReleaseInterface(font); }

void Font::Draw(const char* text, RECT rect) { Draw(text, rect, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f), 0); }

void Font::Draw(const char* text, RECT rect, D3DXCOLOR color) { Draw(text, rect, color, 0); }

void Font::Draw(const char* text, RECT rect, D3DXCOLOR color, UINT format) {
    // Without a created font, drawing quietly does nothing.
    if (!font) return;
    // The length -1 makes D3DX read up to the terminating null. rect is this call's own copy, so a
    // format that writes the rectangle back leaves the caller's unchanged.
    font->DrawTextA(nullptr, text, -1, &rect, format, color);
}
