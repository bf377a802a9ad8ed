// The system's small wide formatter: %s %S %c %C %d %i %u %x %X %%, with -, #, 0, width, precision and
// the h and l size prefixes; no floating point. Output stops at 1023 characters and a terminator.
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "platform/win32.h"

namespace {

// Turns a format string and its arguments into wide text in the caller's buffer. wvsprintfW copies
// plain characters and reads each % sequence into a Spec; the type letter then decides which
// argument is taken and how PutNumber, PutString or PutPadded lays it out. They write through one
// Output, which keeps the position and drops what exceeds the limit. Finish comes last, as it
// writes the terminator and gives the returned length.
constexpr int kMaxOutput = 1024;  // characters, terminator included

class Output {
public:
    explicit Output(LPWSTR buffer) : buffer_(buffer) {}
    void Put(wchar_t c) {
        if (count_ < kMaxOutput - 1) buffer_[count_++] = c;
    }
    // A zero or negative count writes nothing, so callers pass width minus length unchecked.
    void Repeat(wchar_t c, int times) {
        for (int i = 0; i < times; ++i) Put(c);
    }
    int Finish() {
        buffer_[count_] = L'\0';
        return count_;
    }

private:
    LPWSTR buffer_;
    int count_ = 0;
};

struct Spec {
    bool left = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    // -1 means no precision was given, which differs from an explicit 0.
    int precision = -1;
    char size = 0;  // 'h', 'l' or 0
};

// Spaces go before the prefix but zeros after it: 255 with %#6x gives two spaces and 0xff, with
// %#06x it gives 0x00ff.
void PutPadded(Output& out, const Spec& spec, const wchar_t* prefix, const wchar_t* body, int bodyLength,
               bool zeroPadAllowed) {
    int prefixLength = static_cast<int>(std::wcslen(prefix));
    int padding = spec.width - prefixLength - bodyLength;
    bool zeroPad = spec.zero && !spec.left && zeroPadAllowed;
    if (!spec.left && !zeroPad) out.Repeat(L' ', padding);
    for (int i = 0; i < prefixLength; ++i) out.Put(prefix[i]);
    if (zeroPad) out.Repeat(L'0', padding);
    for (int i = 0; i < bodyLength; ++i) out.Put(body[i]);
    if (spec.left) out.Repeat(L' ', padding);
}

void PutNumber(Output& out, const Spec& spec, unsigned long long value, bool negative, unsigned base, bool upper) {
    wchar_t digits[32];
    int n = 0;
    const wchar_t* symbols = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    // Digits come out lowest first and are reversed into body below. The test at the end lets zero
    // still give one digit.
    do {
        digits[n++] = symbols[value % base];
        value /= base;
    } while (value && n < 24);
    // Precision is the least number of digits.
    while (spec.precision > n && n < 31) digits[n++] = L'0';
    wchar_t body[32];
    for (int i = 0; i < n; ++i) body[i] = digits[n - 1 - i];
    const wchar_t* prefix = negative ? L"-" : (spec.alternate && base == 16 ? (upper ? L"0X" : L"0x") : L"");
    // A given precision turns zero padding off: 5 with %08.3d becomes five spaces and 005.
    PutPadded(out, spec, prefix, body, n, spec.precision < 0);
}

template <class Char>
void PutString(Output& out, const Spec& spec, const Char* text) {
    static constexpr Char kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    // The replacement text obeys width and precision too, so a null pointer with %.3s gives (nu.
    if (!text) text = kNull;
    int length = 0;
    while (text[length] && (spec.precision < 0 || length < spec.precision)) ++length;
    int padding = spec.width - length;
    if (!spec.left) out.Repeat(spec.zero ? L'0' : L' ', padding);
    // Going through the unsigned type keeps a narrow byte such as 0xE9 from being sign-extended.
    // Each byte becomes one wide character; UTF-8 is not decoded.
    for (int i = 0; i < length; ++i) out.Put(static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
    if (spec.left) out.Repeat(L' ', padding);
}

}  // namespace

int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
    if (!buffer) return 0;
    Output out(buffer);
    if (!format) return out.Finish();
    for (const wchar_t* f = format; *f; ++f) {
        if (*f != L'%') {
            out.Put(*f);
            continue;
        }
        ++f;
        Spec spec;
        // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so the
        // width starts at the first nonzero digit.
        for (;; ++f) {
            if (*f == L'-')
                spec.left = true;
            else if (*f == L'#')
                spec.alternate = true;
            else if (*f == L'0')
                spec.zero = true;
            else
                break;
        }
        while (*f >= L'0' && *f <= L'9') spec.width = spec.width * 10 + (*f++ - L'0');
        if (*f == L'.') {
            spec.precision = 0;
            ++f;
            while (*f >= L'0' && *f <= L'9') spec.precision = spec.precision * 10 + (*f++ - L'0');
        }
        if (*f == L'h' || *f == L'l') spec.size = static_cast<char>(*f++);
        // The format ended inside a sequence; going on would let the loop step past the
        // terminator.
        if (!*f) break;
        // The system's LONG is 32 bits, so the l prefix reads the same int as no prefix.
        switch (*f) {
            case L'd':
            case L'i': {
                // Variadic calls promote short to int, so an int is read and then cut: 65535 with
                // %hd prints -1.
                long long value = spec.size == 'h' ? static_cast<short>(va_arg(args, int)) : va_arg(args, int);
                bool negative = value < 0;
                // The magnitude is computed in 64 bits, so -2147483648 becomes 2147483648 without
                // overflow.
                PutNumber(out, spec, negative ? 0ull - static_cast<unsigned long long>(value) : value, negative, 10,
                          false);
                break;
            }
            case L'u':
            case L'x':
            case L'X': {
                unsigned value = va_arg(args, unsigned);
                if (spec.size == 'h') value &= 0xFFFF;
                PutNumber(out, spec, value, false, *f == L'u' ? 10 : 16, *f == L'X');
                break;
            }
            case L'c':
            case L'C': {
                // In the wide formatter %c is a wide character and %C a narrow one; h and l force either.
                bool narrow = spec.size == 'h' || (*f == L'C' && spec.size != 'l');
                int value = va_arg(args, int);
                wchar_t c =
                    narrow ? static_cast<wchar_t>(static_cast<unsigned char>(value)) : static_cast<wchar_t>(value);
                // The fresh Spec drops the 0 flag and precision, so a character is padded with
                // spaces. The explicit length of 1 lets even a null character be written and
                // counted.
                PutPadded(out, Spec{spec.left, false, false, spec.width, -1, 0}, L"", &c, 1, false);
                break;
            }
            case L's':
            case L'S': {
                bool narrow = spec.size == 'h' || (*f == L'S' && spec.size != 'l');
                if (narrow)
                    PutString(out, spec, va_arg(args, const char*));
                else
                    PutString(out, spec, va_arg(args, const wchar_t*));
                break;
            }
            default:
                out.Put(*f);  // %% and unknown types give the character itself
                break;
        }
    }
    return out.Finish();
}

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int written = wvsprintfW(buffer, format, args);
    va_end(args);
    return written;
}
