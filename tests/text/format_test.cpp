// Bounded formatting and the narrow code page: pure functions, tested as tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3dx10/font/codepage.h"
#include "platform/win32.h"

namespace {

// Checks two pure functions through tables whose rows each run as a separately named test.
// SprintfS feeds a size and a value to sprintf_s and compares both the returned count and the text
// left in the buffer; two plain tests add the null and zero-size cases. Windows1252 compares the
// code point returned for single bytes.
struct FormatCase {
    const char* name;
    std::size_t size;
    int value;
    int result;
    const char* text;
};

class SprintfS : public testing::TestWithParam<FormatCase> {};

TEST_P(SprintfS, OverflowIsAnErrorNotATruncation) {
    const FormatCase& c = GetParam();
    char buffer[32];
    // With the buffer full of 'x', an expected "" can only match if sprintf_s itself wrote a
    // terminator at index 0.
    std::memset(buffer, 'x', sizeof buffer);
    // The size passed is the row's, not the array's, so rows must stay at 32 or below. "FPS 60 "
    // is 7 characters plus a terminator: size 8 returns 7, size 7 returns -1 and leaves "".
    EXPECT_EQ(sprintf_s(buffer, c.size, "FPS %d ", c.value), c.result);
    EXPECT_STREQ(buffer, c.text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SprintfS,
                         testing::Values(FormatCase{"Roomy", 32, 60, 7, "FPS 60 "},
                                         FormatCase{"ExactFit", 8, 60, 7, "FPS 60 "},
                                         FormatCase{"OneShort", 7, 60, -1, ""},
                                         FormatCase{"Negative", 32, -5, 7, "FPS -5 "},
                                         FormatCase{"FarTooSmall", 2, 123456, -1, ""}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(SprintfS, NullBufferOrZeroSizeIsAnError) {
    // The four letters fill the array without a terminator, so it is checked by element, not as a
    // string.
    char buffer[4] = {'k', 'e', 'e', 'p'};
    EXPECT_EQ(sprintf_s(nullptr, 16, "%d", 1), -1);
    EXPECT_EQ(sprintf_s(buffer, 0, "%d", 1), -1);
    EXPECT_EQ(buffer[0], 'k');  // a size of 0 leaves nothing to write into
}

TEST(SprintfS, NullFormatLeavesAnEmptyString) {
    char buffer[8] = "old";
    EXPECT_EQ(sprintf_s(buffer, sizeof buffer, nullptr), -1);
    EXPECT_STREQ(buffer, "");
}

struct CodeCase {
    unsigned char byte;
    char32_t expected;
};

class Windows1252 : public testing::TestWithParam<CodeCase> {};

TEST_P(Windows1252, MapsToUnicode) {
    EXPECT_EQ(platform::font::Windows1252ToUnicode(GetParam().byte), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Windows1252,
                         testing::Values(CodeCase{0x41, U'A'}, CodeCase{0x7E, U'~'}, CodeCase{0x80, U'\u20AC'},
                                         CodeCase{0x81, 0x81}, CodeCase{0x85, U'\u2026'}, CodeCase{0x8A, U'\u0160'},
                                         CodeCase{0x92, U'\u2019'}, CodeCase{0x96, U'\u2013'},
                                         CodeCase{0x99, U'\u2122'}, CodeCase{0x9F, U'\u0178'}, CodeCase{0xA0, 0xA0},
                                         CodeCase{0xE0, U'\u00E0'}, CodeCase{0xFF, U'\u00FF'}),
                         [](const testing::TestParamInfo<CodeCase>& info) {
                             // "Byte_80" is 7 characters, so with its terminator it fills the
                             // array exactly.
                             char name[8];
                             std::snprintf(name, sizeof name, "Byte_%02X", info.param.byte);
                             return std::string(name);
                         });

}  // namespace
