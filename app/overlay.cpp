// Overlay text: two help lines and the frame rate in the upper left corner, over the scene.
#include <cstdarg>

#include "app/app.h"
#include "text/font.h"

Font* textFont = nullptr;

void CreateOverlayFont() {
    textFont = new Font();
    textFont->CreateDefault(*graphicsDevice);
}

void DrawOverlayText() {
    if (!textFont) return;
    char text[256];
    RECT rect;
    FormatText(text, "FPS %d ", framesPerSecond);

    rect = {10, 10, 500, 200};
    textFont->Draw("Ruota la scena con le frecce direzionali.", rect);
    rect = {10, 30, 500, 200};
    textFont->Draw("Rotate the scene with Arraw key.", rect);
    rect = {10, 50, 500, 200};
    textFont->Draw(text, rect);
}

int FormatText(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = vsprintf_s(buffer, 256, format, args);
    va_end(args);
    return result;
}
