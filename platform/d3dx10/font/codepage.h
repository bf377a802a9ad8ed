// Narrow strings reach the font as Windows-1252, the code page of the system's own text.
#pragma once

namespace platform::font {

// The Unicode code point of one Windows-1252 byte. The five bytes the code page leaves undefined map
// to the C1 controls of the same value, as the platform's conversion does.
char32_t Windows1252ToUnicode(unsigned char byte);

}  // namespace platform::font
