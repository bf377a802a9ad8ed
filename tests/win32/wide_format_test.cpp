// The system's wide formatter, case by case.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "platform/win32.h"

namespace {

// Pins down the text and the return value of wsprintfW and wvsprintfW. Each Case pairs the
// expected text with a callable that formats into a given buffer, so one loop can check calls with
// different argument lists. Separate tests cover the length limit and the va_list form.
struct Case {
    const wchar_t* expected;
    std::function<int(wchar_t*)> format;
};

TEST(WideFormat, FormatsWhatTheSystemFormats) {
    // Some rows show narrowing and padding: %hd reads 0xFFFF as -1, %hu keeps the low 16 bits of
    // 0xFFFFF, which is 65535, and %5.3d pads 7 to three digits and then to five columns. An
    // unknown conversion such as %q prints its letter.
    const Case cases[] = {
        {L"GPU VRAM: 256 MB", [](wchar_t* b) { return wsprintfW(b, L"%s VRAM: %d MB", L"GPU", 256); }},
        {L"-42|0|2147483647", [](wchar_t* b) { return wsprintfW(b, L"%d|%i|%d", -42, 0, INT_MAX); }},
        {L"-2147483648", [](wchar_t* b) { return wsprintfW(b, L"%d", INT_MIN); }},
        {L"4294967295", [](wchar_t* b) { return wsprintfW(b, L"%u", 0xFFFFFFFFu); }},
        {L"ff FF 0xff 0XFF", [](wchar_t* b) { return wsprintfW(b, L"%x %X %#x %#X", 255, 255, 255, 255); }},
        {L"Z", [](wchar_t* b) { return wsprintfW(b, L"%c", L'Z'); }},
        {L"100%", [](wchar_t* b) { return wsprintfW(b, L"%d%%", 100); }},
        {L"[   42][42   ][00042][-0042]",
         [](wchar_t* b) { return wsprintfW(b, L"[%5d][%-5d][%05d][%05d]", 42, 42, 42, -42); }},
        {L"[007][  007]", [](wchar_t* b) { return wsprintfW(b, L"[%.3d][%5.3d]", 7, 7); }},
        {L"[  ab][ab  ][ab]", [](wchar_t* b) { return wsprintfW(b, L"[%4s][%-4s][%.2s]", L"ab", L"ab", L"abc"); }},
        {L"narrow wide", [](wchar_t* b) { return wsprintfW(b, L"%S %ls", "narrow", L"wide"); }},
        {L"narrow n", [](wchar_t* b) { return wsprintfW(b, L"%hs %hc", "narrow", 'n'); }},
        {L"(null)", [](wchar_t* b) { return wsprintfW(b, L"%s", static_cast<const wchar_t*>(nullptr)); }},
        {L"-1 65535", [](wchar_t* b) { return wsprintfW(b, L"%hd %hu", 0xFFFF, 0xFFFFF); }},
        {L"2147483647", [](wchar_t* b) { return wsprintfW(b, L"%ld", 2147483647); }},
        {L"q", [](wchar_t* b) { return wsprintfW(b, L"%q"); }},
        {L"\u00e8 \u4e2d", [](wchar_t* b) { return wsprintfW(b, L"%s %c", L"\u00e8", L'\u4e2d'); }},
        {L"", [](wchar_t* b) { return wsprintfW(b, L""); }},
    };
    for (const Case& c : cases) {
        wchar_t buffer[1024];
        // The filler makes a missing terminator visible: the comparison would run on into the #
        // characters and fail.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        int written = c.format(buffer);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(written, static_cast<int>(std::wcslen(c.expected))) << "for " << std::wstring(c.expected).size();
    }
}

TEST(WideFormat, OutputStopsAt1023CharactersAndATerminator) {
    // The 2000 characters alone pass the limit, so the final ! is never written. Indexes 0 to 1022
    // hold x, index 1023 the terminator, and index 1024 must keep its filler.
    std::wstring longText(2000, L'x');
    wchar_t buffer[1100];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_EQ(wsprintfW(buffer, L"%s!", longText.c_str()), 1023);
    EXPECT_EQ(buffer[1022], L'x');
    EXPECT_EQ(buffer[1023], L'\0');
    EXPECT_EQ(buffer[1024], L'#') << "wrote past the 1024 characters";
}

// wvsprintfW needs a va_list, which only a variadic function can start; this one forwards its
// arguments and returns the count, 8 for "count=12".
int ViaList(wchar_t* buffer, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int written = wvsprintfW(buffer, format, args);
    va_end(args);
    return written;
}

TEST(WideFormat, ListFormTakesTheSameArguments) {
    wchar_t buffer[64];
    EXPECT_EQ(ViaList(buffer, L"%s=%u", L"count", 12u), 8);
    EXPECT_STREQ(buffer, L"count=12");
}

}  // namespace
