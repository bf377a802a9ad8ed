/*
 * Turns a string into lines and then into pen positions. SplitLines cuts the text at hard breaks
 * and hands each paragraph to Wrap when word breaking is on; LayOut then aligns the measured lines
 * in the rectangle and places their printable characters. Both stages take advances from the same
 * Measure, so a line's width agrees with where its characters land.
 */
#include "platform/d3dx10/font/layout.h"

#include <algorithm>
#include <climits>

#include "platform/d3dx10core.h"

namespace platform::font {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }

// Rounds toward negative infinity, so that centring a line taller than its box moves it up, not down.
int HalfFloor(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

class Measure {
public:
    Measure(UINT format, const LineMetrics& metrics, AdvanceSource& advances)
        : expandTabs_((format & DT_EXPANDTABS) != 0), tabWidth_(8 * metrics.averageWidth), advances_(advances) {}

    // Advance of `c` when the pen stands `x` pixels into its line.
    int operator()(char32_t c, int x) const {
        // A tab runs to the next stop, so its advance depends on x, which must count from the
        // start of the line. With an average width of 6 the stops are 48 apart: at x = 50 the
        // advance is 46, and at x = 48 a full 48.
        if (c == U'\t' && expandTabs_) return tabWidth_ > 0 ? (x / tabWidth_ + 1) * tabWidth_ - x : 0;
        if (IsControl(c)) return 0;
        return advances_.Advance(c);
    }

private:
    bool expandTabs_;
    int tabWidth_;
    AdvanceSource& advances_;
};

int Width(std::u32string_view text, std::size_t begin, std::size_t end, const Measure& measure) {
    int x = 0;
    for (std::size_t i = begin; i < end; ++i) x += measure(text[i], x);
    return x;
}

// Breaks one paragraph (no hard breaks inside) into lines no wider than `maxWidth`, at spaces. A word
// wider than the line is not split; it overhangs and is clipped. The spaces at a break are dropped.
void Wrap(std::u32string_view text, std::size_t begin, std::size_t end, int maxWidth, const Measure& measure,
          std::vector<TextLayout::Line>& lines) {
    // With 10-pixel characters and maxWidth 50, "aaa bb cc" overflows at the second b (50 + 10),
    // giving "aaa" at width 30 and then "bb cc" at exactly 50, which still fits.
    std::size_t lineBegin = begin;
    for (;;) {
        int x = 0;
        std::size_t breakAt = kNone;
        int widthAtBreak = 0;
        std::size_t i = lineBegin;
        for (; i < end; ++i) {
            char32_t c = text[i];
            int advance = measure(c, x);
            if (c == U' ') {
                // Only the first space of a run that follows a word is a candidate, so breakAt
                // lies beyond lineBegin and each pass of the outer loop makes progress.
                if (i > lineBegin && text[i - 1] != U' ') {
                    breakAt = i;
                    widthAtBreak = x;
                }
            } else if (x + advance > maxWidth && breakAt != kNone) {
                break;
            }
            x += advance;
        }
        if (i == end) {
            lines.push_back({lineBegin, end, x});
            return;
        }
        lines.push_back({lineBegin, breakAt, widthAtBreak});
        lineBegin = breakAt;
        while (text[lineBegin] == U' ') ++lineBegin;  // a non-space follows: it caused the break
    }
}

void SplitLines(std::u32string_view text, const RECT& rect, UINT format, const Measure& measure,
                std::vector<TextLayout::Line>& lines) {
    if (text.empty()) return;
    if (format & DT_SINGLELINE) {
        lines.push_back({0, text.size(), Width(text, 0, text.size(), measure)});
        return;
    }
    bool wordBreak = (format & DT_WORDBREAK) != 0;
    std::size_t start = 0;
    // Running one step past the last character emits a final paragraph that has no break after it.
    // An empty paragraph still yields a line of width 0, so blank lines keep their height.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        bool atEnd = i == text.size();
        if (!atEnd && !IsLineBreak(text[i])) continue;
        // A break that ends the text does not open another line.
        if (atEnd && start == text.size() && start > 0) break;
        if (wordBreak) {
            Wrap(text, start, i, rect.right - rect.left, measure, lines);
        } else {
            lines.push_back({start, i, Width(text, start, i, measure)});
        }
        if (atEnd) break;
        // CR LF counts as one break.
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        start = i + 1;
    }
}

}  // namespace

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

void LayOut(std::u32string_view text, const RECT& rect, UINT format, const LineMetrics& metrics,
            AdvanceSource& advances, TextLayout& out) {
    out.lines.clear();
    out.characters.clear();
    Measure measure(format, metrics, advances);
    SplitLines(text, rect, format, measure, out.lines);

    if (out.lines.empty()) {
        out.bounds = {rect.left, rect.top, rect.left, rect.top};
        out.height = 0;
        return;
    }

    const int lineHeight = metrics.lineHeight;
    const bool single = (format & DT_SINGLELINE) != 0;
    int top = rect.top;
    if (single && (format & DT_VCENTER)) {
        // A box from 10 to 30 with a line height of 25 leaves -5, halved to -3, so the top is 7.
        top = rect.top + HalfFloor((rect.bottom - rect.top) - lineHeight);
    } else if (single && (format & DT_BOTTOM)) {
        top = rect.bottom - lineHeight;
    }

    int left = INT_MAX;
    int right = INT_MIN;
    for (std::size_t k = 0; k < out.lines.size(); ++k) {
        const auto& line = out.lines[k];
        int x = rect.left;
        if (format & DT_CENTER) {
            x = rect.left + HalfFloor((rect.right - rect.left) - line.width);
        } else if (format & DT_RIGHT) {
            x = rect.right - line.width;
        }
        left = std::min(left, x);
        right = std::max(right, x + line.width);
        int baseline = top + static_cast<int>(k) * lineHeight + metrics.ascent;
        // The pen restarts at 0 and x is added separately, so tab stops match those used for the
        // line's width.
        int pen = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            char32_t c = text[i];
            if (!IsControl(c)) out.characters.push_back({c, x + pen, baseline});
            pen += measure(c, pen);
        }
    }
    int bottom = top + static_cast<int>(out.lines.size()) * lineHeight;
    out.bounds = {left, top, right, bottom};
    // For these alignments the height runs from the rectangle's top: in the example of top 7 and
    // bottom 32 it is 22, not 25.
    out.height = (single && (format & (DT_VCENTER | DT_BOTTOM))) ? bottom - rect.top : bottom - top;
}

}  // namespace platform::font
