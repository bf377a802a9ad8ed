// Text layout as DrawText does it, on a face of fixed advances: every character 10 pixels wide, 'W'
// 20, lines 20 pixels apart with the baseline 16 below the line's top, tab stops 64 apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx10/font/layout.h"
#include "platform/d3dx10core.h"

namespace {

using platform::font::LayOut;
using platform::font::LineMetrics;
using platform::font::TextLayout;

// Stands in for a real face, so the expected positions depend on no installed font. Spaces are 10
// wide like letters, which matters for word breaks.
class FixedAdvances : public platform::font::AdvanceSource {
public:
    int Advance(char32_t c) override { return c == U'W' ? 20 : 10; }
};

// Ascent 16 and line height 20. The 8 gives the 64-pixel tab stops, since DrawText's default tab
// is eight average characters.
constexpr LineMetrics kMetrics{16, 20, 8};

struct Case {
    const char* name;
    std::u32string text;
    RECT rect;
    UINT format;
    RECT bounds;
    // Measured from the top of the rectangle to the bottom of the text: a 20-pixel line centred in
    // 50 starts at 15, so the height is 35 while the bounds are only 20 tall.
    int height;
    // Empty lines have no entry here but do have one in lineWidths, so the two lists can differ in
    // length: "a\n\nb" has two starts and three widths.
    std::vector<int> lineStartsX;  // pen x of each line's first printable character
    // For "aaa bbb ccc" in 75 pixels, "aaa bbb" takes 70 and the third word would make it 110, so
    // the widths are 70 and 30. Spaces at a break count for neither line.
    std::vector<int> lineWidths;
};

class LayoutTable : public testing::TestWithParam<Case> {};

// Checks one result from three sides: the overall bounds, the width of each line, and the pen
// position where each line begins. Right-aligned "aaa bb" in 45 pixels, for example, breaks into
// widths 30 and 20, which start at 45 - 30 = 15 and 45 - 20 = 25.
TEST_P(LayoutTable, PlacesLinesAndReturnsHeight) {
    const Case& c = GetParam();
    FixedAdvances advances;
    TextLayout layout;
    LayOut(c.text, c.rect, c.format, kMetrics, advances, layout);

    EXPECT_EQ(layout.bounds.left, c.bounds.left);
    EXPECT_EQ(layout.bounds.top, c.bounds.top);
    EXPECT_EQ(layout.bounds.right, c.bounds.right);
    EXPECT_EQ(layout.bounds.bottom, c.bounds.bottom);
    EXPECT_EQ(layout.height, c.height);
    // Has to stop the test on a mismatch, because the loop below indexes lines by the expected
    // count.
    ASSERT_EQ(layout.lines.size(), c.lineWidths.size());
    for (std::size_t i = 0; i < c.lineWidths.size(); ++i) EXPECT_EQ(layout.lines[i].width, c.lineWidths[i]) << i;

    // The first printable character of each non-empty line sits at its line's start and baseline.
    int lastBaseline = -1000000;
    std::vector<int> starts;
    for (auto& placed : layout.characters) {
        // A change of baseline marks a new line. This relies on the characters being stored line
        // by line, left to right.
        if (placed.baseline != lastBaseline) {
            starts.push_back(placed.penX);
            // Removing the ascent gives the line's top, which must lie a whole number of line
            // heights below the top of the bounds; empty lines are simply skipped over.
            EXPECT_EQ((placed.baseline - kMetrics.ascent - layout.bounds.top) % kMetrics.lineHeight, 0);
            lastBaseline = placed.baseline;
        }
    }
    EXPECT_EQ(starts, c.lineStartsX);
}

// Expected values worked out by hand from the advances above.
INSTANTIATE_TEST_SUITE_P(
    DrawTextFlags, LayoutTable,
    testing::Values(
        Case{"LeftTop", U"abc", {10, 10, 500, 200}, DT_LEFT | DT_TOP, {10, 10, 40, 30}, 20, {10}, {30}},
        Case{"Center", U"abc", {0, 0, 100, 50}, DT_CENTER, {35, 0, 65, 20}, 20, {35}, {30}},
        Case{"Right", U"abW", {0, 0, 100, 50}, DT_RIGHT, {60, 0, 100, 20}, 20, {60}, {40}},
        Case{"VCenterSingleLine", U"ab", {0, 0, 100, 50}, DT_VCENTER | DT_SINGLELINE, {0, 15, 20, 35}, 35, {0}, {20}},
        Case{"BottomSingleLine", U"ab", {0, 0, 100, 50}, DT_BOTTOM | DT_SINGLELINE, {0, 30, 20, 50}, 50, {0}, {20}},
        Case{"VCenterNeedsSingleLine", U"ab", {0, 0, 100, 50}, DT_VCENTER, {0, 0, 20, 20}, 20, {0}, {20}},
        Case{"BottomNeedsSingleLine", U"ab", {0, 0, 100, 50}, DT_BOTTOM, {0, 0, 20, 20}, 20, {0}, {20}},
        Case{"NewLines", U"ab\ncde", {5, 5, 100, 100}, 0, {5, 5, 35, 45}, 40, {5, 5}, {20, 30}},
        Case{"CarriageReturnNewLine", U"ab\r\ncde", {5, 5, 100, 100}, 0, {5, 5, 35, 45}, 40, {5, 5}, {20, 30}},
        Case{"EmptyLineBetween", U"a\n\nb", {0, 0, 100, 100}, 0, {0, 0, 10, 60}, 60, {0, 0}, {10, 0, 10}},
        Case{"FinalBreakOpensNoLine", U"a\n", {0, 0, 100, 100}, 0, {0, 0, 10, 20}, 20, {0}, {10}},
        Case{"SingleLineIgnoresBreaks", U"a\nb", {0, 0, 100, 100}, DT_SINGLELINE, {0, 0, 20, 20}, 20, {0}, {20}},
        Case{"Empty", U"", {3, 4, 100, 100}, 0, {3, 4, 3, 4}, 0, {}, {}},
        Case{"CenteredLinesEach", U"ab\ncdef", {0, 0, 100, 100}, DT_CENTER, {30, 0, 70, 40}, 40, {40, 30}, {20, 40}},
        Case{"WordBreak", U"aaa bbb ccc", {0, 0, 75, 100}, DT_WORDBREAK, {0, 0, 70, 40}, 40, {0, 0}, {70, 30}},
        Case{"WordBreakDropsSpacesAtBreak",
             U"aa   bb",
             {0, 0, 45, 100},
             DT_WORDBREAK,
             {0, 0, 20, 40},
             40,
             {0, 0},
             {20, 20}},
        Case{"WordLongerThanLineIsNotSplit",
             U"aaaaaaaaaa",
             {0, 0, 30, 100},
             DT_WORDBREAK,
             {0, 0, 100, 20},
             20,
             {0},
             {100}},
        Case{"LongWordThenShort", U"aaaa bb", {0, 0, 30, 100}, DT_WORDBREAK, {0, 0, 40, 40}, 40, {0, 0}, {40, 20}},
        Case{"WordBreakRightAligned",
             U"aaa bb",
             {0, 0, 45, 100},
             DT_WORDBREAK | DT_RIGHT,
             {15, 0, 45, 40},
             40,
             {15, 25},
             {30, 20}},
        Case{"NoWordBreakKeepsOneLine", U"aaa bbb ccc", {0, 0, 75, 100}, 0, {0, 0, 110, 20}, 20, {0}, {110}},
        Case{"SingleLineBeatsWordBreak",
             U"aaa bbb ccc",
             {0, 0, 75, 100},
             DT_SINGLELINE | DT_WORDBREAK,
             {0, 0, 110, 20},
             20,
             {0},
             {110}},
        Case{"ExpandTabs", U"a\tb", {0, 0, 200, 100}, DT_EXPANDTABS, {0, 0, 74, 20}, 20, {0}, {74}},
        Case{"TabWithoutExpandTakesNoSpace", U"a\tb", {0, 0, 200, 100}, 0, {0, 0, 20, 20}, 20, {0}, {20}},
        Case{"TrailingBlankCounts", U"FPS 0 ", {10, 50, 500, 200}, 0, {10, 50, 70, 70}, 20, {10}, {60}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Layout, TabStopsFollowTheLineStart) {
    FixedAdvances advances;
    TextLayout layout;
    // The rectangle starts at 100 to tell stops counted from the line's start from stops counted
    // from zero, where the first one past 100 would be 128.
    LayOut(U"\tx\n12345678\ty", {100, 0, 400, 100}, DT_EXPANDTABS, kMetrics, advances, layout);
    // Ten are placed: x, eight digits and y. Tabs and the line break move the pen but are not
    // stored.
    ASSERT_EQ(layout.characters.size(), 10u);
    EXPECT_EQ(layout.characters[0].penX, 164);  // x after one tab stop
    EXPECT_EQ(layout.characters[9].penX, 228);  // 80 pixels of digits move y to the second stop
}

TEST(Layout, ControlCharactersDrawNothing) {
    FixedAdvances advances;
    TextLayout layout;
    // The literal is split because a hex escape takes in all hex digits that follow: joined up,
    // "\x01b" would be the single character 0x1B.
    LayOut(std::u32string(U"a\x01"
                          U"b\x7F"
                          U"c\x85"),
           {0, 0, 100, 100}, 0, kMetrics, advances, layout);
    std::u32string drawn;
    for (auto& placed : layout.characters) drawn += placed.character;
    EXPECT_EQ(drawn, U"abc");
    // The c directly follows a and b at 10 each, so the control characters add no width, although
    // FixedAdvances would report 10 for them.
    EXPECT_EQ(layout.characters[2].penX, 20);
}

// LayOut must empty the layout it is given, since callers may reuse one. If it appended, the two
// lines of the first text would leave three here.
TEST(Layout, ReusedLayoutForgetsThePreviousText) {
    FixedAdvances advances;
    TextLayout layout;
    LayOut(U"first line\nsecond", {0, 0, 100, 100}, 0, kMetrics, advances, layout);
    LayOut(U"x", {0, 0, 100, 100}, 0, kMetrics, advances, layout);
    EXPECT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.characters.size(), 1u);
    EXPECT_EQ(layout.height, 20);
}

}  // namespace
