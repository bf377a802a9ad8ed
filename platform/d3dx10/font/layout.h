// Lays a string out in a rectangle the way the platform's DrawText does: line breaks, word breaks,
// tabs, horizontal and vertical alignment. Pure arithmetic on advances; no glyph images.
#pragma once

#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace platform::font {

struct LineMetrics {
    int ascent = 0;        // baseline below the line's top
    int lineHeight = 0;    // ascent + descent: lines are this far apart
    int averageWidth = 0;  // tab stops are eight of these apart
};

// Supplies the advance of a printable character in pixels.
class AdvanceSource {
public:
    virtual int Advance(char32_t character) = 0;

protected:
    ~AdvanceSource() = default;
};

struct PlacedCharacter {
    char32_t character;
    int penX;      // pen position where the character starts
    int baseline;  // y of the baseline
};

struct TextLayout {
    struct Line {
        std::size_t begin;
        std::size_t end;
        int width;
    };
    std::vector<Line> lines;
    std::vector<PlacedCharacter> characters;  // printable characters only, in drawing order
    RECT bounds{};                            // the box the lines occupy, alignment applied
    int height = 0;                           // what DrawText returns
};

// True for characters that take part in layout but draw nothing of their own (controls, breaks).
bool IsControl(char32_t character);

// Fills `out`, reusing its storage, for `text` in `rect` with the DT_ flags `format`.
void LayOut(std::u32string_view text, const RECT& rect, UINT format, const LineMetrics& metrics,
            AdvanceSource& advances, TextLayout& out);

}  // namespace platform::font
