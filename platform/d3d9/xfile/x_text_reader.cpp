// The text form of the X format: names, numbers, quoted strings, braces, "<...>" class ids,
// separators (',' and ';') and comments ("//" or "#" to the end of the line).
#include <charconv>
#include <cstring>

#include "platform/d3d9/xfile/x_reader.h"

namespace platform::d3d9 {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Characters that end a name: everything with a meaning of its own in the format.
bool EndsName(char c) { return IsSpace(c) || std::strchr("{}<>\"';,[]()/#", c) != nullptr || c == '\0'; }

// Tests the first character only, to tell stray data from a name; the number itself is checked
// when it is read.
bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// Folds the ASCII letters alone, whatever the locale.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The digit's value, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Walks a buffer it does not own with one forward cursor, p_, which stays between begin_ and end_.
// No terminating zero is needed, so reads are preceded by a test against end_.
class TextReader final : public XReader {
public:
    TextReader(const char* data, std::size_t size) : begin_(data), p_(data), end_(data + size) {}

    std::size_t Offset() const override { return std::size_t(p_ - begin_); }

    XElement Next() override {
        for (;;) {
            // Separators are skipped too, because those that close a data list, as in "1.0;;", are
            // still ahead when the parser asks for the next element.
            SkipFiller(true);
            XElement e;
            // The default kind is End.
            if (p_ == end_) return e;
            if (*p_ == '}') {
                ++p_;
                e.kind = XElement::Kind::Close;
                return e;
            }
            if (*p_ == '{') {
                ++p_;
                ReadReference(e);
                return e;
            }
            // Also catches numbers or strings that a handler left unread in the body.
            if (StartsNumber(*p_) || *p_ == '"') throw XFileError("data where an object was expected");
            e.offset = Offset();
            std::string identifier = ReadName();
            if (EqualsIgnoringCase(identifier, "template")) {
                SkipTemplate();
                // Templates do not reach the parser; the loop goes on to the element behind them.
                continue;
            }
            e.kind = XElement::Kind::Object;
            e.type = std::move(identifier);
            SkipFiller(false);
            // The name is optional: "Frame {" has none, "Frame Root {" has one. Separators are not
            // skipped within a header, so a ';' here is an error.
            if (p_ != end_ && *p_ != '{') e.name = ReadName();
            SkipFiller(false);
            Expect('{', "'{' after an object's name");
            SkipFiller(false);
            if (p_ != end_ && *p_ == '<') {
                e.guid = ReadGuid();
                e.hasGuid = true;
            }
            return e;
        }
    }

    std::uint32_t ReadUint() override {
        SkipFiller(true);
        // from_chars does not accept a leading plus sign.
        if (p_ != end_ && *p_ == '+') ++p_;
        std::uint32_t value = 0;
        auto [next, ec] = std::from_chars(p_, end_, value);
        // The number must end where a name would: "12;" passes, while "12abc" and "1.5" throw.
        // Values beyond 32 bits come back as an error code and throw as well. p_ moves only on
        // success, so a failure is reported at the number.
        if (ec != std::errc() || (next != end_ && !EndsName(*next)))
            throw XFileError("an unsigned integer was expected");
        p_ = next;
        return value;
    }

    float ReadFloat() override {
        SkipFiller(true);
        if (p_ != end_ && *p_ == '+') ++p_;
        float value = 0;
        auto [next, ec] = std::from_chars(p_, end_, value);
        if (ec != std::errc() || (next != end_ && !EndsName(*next))) throw XFileError("a number was expected");
        p_ = next;
        return value;
    }

    std::string ReadString() override {
        SkipFiller(true);
        Expect('"', "a string");
        // There are no escapes: the string runs to the next quote, across line ends if need be,
        // and backslashes stay as they are.
        const char* close = static_cast<const char*>(std::memchr(p_, '"', static_cast<std::size_t>(end_ - p_)));
        if (!close) throw XFileError("unterminated string");
        std::string s(p_, close);
        p_ = close + 1;
        return s;
    }

    // Correct only while exactly one brace of this object is open, as right after Next() returned
    // its header.
    void SkipBody() override { SkipBalanced(); }

    // A number takes at least one character, so the bytes left are a generous bound.
    std::uint64_t ValueCapacity() const override { return static_cast<std::uint64_t>(end_ - p_); }

    // Text lists carry no counts of their own; leftover numbers make the following Next() throw
    // instead.
    void EndData() override {}

private:
    void SkipFiller(bool separators) {
        while (p_ != end_) {
            char c = *p_;
            if (IsSpace(c) || (separators && (c == ',' || c == ';'))) {
                ++p_;
            } else if (c == '#' || (c == '/' && end_ - p_ > 1 && p_[1] == '/')) {
                const void* eol = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
                // A comment on the last line may lack a newline and then runs to the end of the
                // data.
                p_ = eol ? static_cast<const char*>(eol) + 1 : end_;
            } else {
                return;
            }
        }
    }

    void Expect(char c, const char* what) {
        if (p_ == end_ || *p_ != c) throw XFileError(std::string("expected ") + what);
        ++p_;
    }

    std::string ReadName() {
        const char* start = p_;
        while (p_ != end_ && !EndsName(*p_)) ++p_;
        if (p_ == start) throw XFileError("a name was expected");
        return std::string(start, p_);
    }

    // Digits are gathered in written order, two to a byte: 4 + 2 + 2 + 2 + 6 = 16 bytes. Filler
    // may stand around a group but not inside it.
    GUID ReadGuid() {
        Expect('<', "'<' of a class id");
        // 8-4-4-4-12 hexadecimal digits.
        static constexpr int groups[] = {8, 4, 4, 4, 12};
        std::uint8_t bytes[16];
        int byteCount = 0;
        for (int g = 0; g < 5; ++g) {
            SkipFiller(false);
            for (int i = 0; i < groups[g]; i += 2) {
                if (end_ - p_ < 2) throw XFileError("truncated class id");
                int hi = HexDigit(p_[0]), lo = HexDigit(p_[1]);
                if (hi < 0 || lo < 0) throw XFileError("malformed class id");
                bytes[byteCount++] = static_cast<std::uint8_t>(hi * 16 + lo);
                p_ += 2;
            }
            SkipFiller(false);
            if (g < 4) Expect('-', "'-' in a class id");
        }
        Expect('>', "'>' closing a class id");
        GUID guid{};
        // The first three fields are numbers, written with the highest digits first, so "01020304"
        // becomes 0x01020304. They are put together by shifts, while the last eight bytes are
        // copied in order.
        guid.Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                     (std::uint32_t(bytes[2]) << 8) | bytes[3];
        guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
        guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
        std::memcpy(guid.Data4, bytes + 8, 8);
        return guid;
    }

    // Starts behind the '{'. A name, a class id or a name followed by an id is accepted.
    void ReadReference(XElement& e) {
        e.kind = XElement::Kind::Reference;
        SkipFiller(false);
        if (p_ != end_ && *p_ != '<') e.name = ReadName();
        SkipFiller(false);
        if (p_ != end_ && *p_ == '<') {
            e.guid = ReadGuid();
            e.hasGuid = true;
        }
        // Reached with neither only when the data ends after the brace; "{}" has already failed in
        // ReadName().
        if (e.name.empty() && !e.hasGuid) throw XFileError("empty reference");
        SkipFiller(false);
        Expect('}', "'}' closing a reference");
    }

    void SkipTemplate() {
        SkipFiller(false);
        skippedTemplates.push_back(ReadName());
        SkipFiller(false);
        Expect('{', "'{' after a template's name");
        SkipBalanced();
    }

    // Consumes up to and including the brace that closes the one just read.
    void SkipBalanced() {
        // The opening brace is already consumed. For "a { b } }" the depth goes 1, 2, 1, 0, and
        // the cursor stops behind the last brace.
        std::size_t depth = 1;
        while (p_ != end_) {
            char c = *p_;
            // Braces in strings and comments do not count, so both are stepped over whole.
            if (c == '"') {
                ++p_;
                const void* close = std::memchr(p_, '"', static_cast<std::size_t>(end_ - p_));
                if (!close) throw XFileError("unterminated string");
                p_ = static_cast<const char*>(close) + 1;
            } else if (c == '#' || (c == '/' && end_ - p_ > 1 && p_[1] == '/')) {
                SkipFiller(false);
            } else {
                ++p_;
                if (c == '{') {
                    ++depth;
                } else if (c == '}' && --depth == 0) {
                    return;
                }
            }
        }
        throw XFileError("unterminated object");
    }

    const char* begin_;
    const char* p_;
    const char* end_;
};

}  // namespace

// The reader keeps pointers into `data`, which must outlive it.
std::unique_ptr<XReader> MakeTextReader(const char* data, std::size_t size) {
    return std::make_unique<TextReader>(data, size);
}

// Call it before allocating: 1000 vertices of 3 numbers need 3000, so with 200 bytes of text left
// it throws. Passing does not promise that the values are there; the reads still check that.
void CheckCount(const XReader& reader, std::uint64_t count, std::uint64_t valuesPerItem, const char* what) {
    // Both factors are at most 2^32, so the product cannot overflow 64 bits.
    if (count * valuesPerItem > reader.ValueCapacity())
        throw XFileError(std::string(what) + " count exceeds what the file holds");
}

}  // namespace platform::d3d9
