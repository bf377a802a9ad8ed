/*
 * Turns the text form of an X file into binary tokens, and packs either form into deflated blocks.
 * TextToBinary scans the text once and hands each piece to a Writer, which appends bytes to one
 * output vector. Numbers outside templates are held back and gathered into counted lists; a
 * pending list is written when another token or a number of the other kind arrives, and once more
 * at the end of the text. Compress does not use the Writer: it works on the finished bytes and
 * carries the 16-byte header over uncompressed.
 */
#include "x_encoder.h"

#include <zlib.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace xencode {
namespace {

enum : std::uint16_t {
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    kOpenBrace = 10,
    kCloseBrace = 11,
    kOpenParen = 12,
    kCloseParen = 13,
    kOpenBracket = 14,
    kCloseBracket = 15,
    kDot = 18,
    kComma = 19,
    kSemicolon = 20,
    kTemplate = 31,
};

struct Keyword {
    const char* name;
    std::uint16_t token;
};
// These words have tokens of their own only inside a template; elsewhere they are written as
// names. The comparison is case-sensitive.
constexpr Keyword kTemplateKeywords[] = {
    {"WORD", 40},   {"DWORD", 41}, {"FLOAT", 42}, {"DOUBLE", 43},  {"CHAR", 44},    {"UCHAR", 45}, {"SWORD", 46},
    {"SDWORD", 47}, {"VOID", 48},  {"LPSTR", 49}, {"UNICODE", 50}, {"CSTRING", 51}, {"array", 52}};

class Writer {
public:
    // Pending numbers come earlier in the text, so they have to be written before the token.
    void Token(std::uint16_t t) {
        Flush();
        Put16(t);
    }
    // A 32-bit length and the characters, with no terminating zero: "Mesh" gives 1, 0, 4, 0, 0, 0
    // and four letters.
    void Name(const std::string& s) {
        Token(kName);
        Put32(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void String(const std::string& s, std::uint16_t terminator) {
        Token(kString);
        Put32(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        // The documentation gives the terminator 32 bits; files in the wild, and the readers they are
        // made for, use an ordinary 16-bit token. The loader reads both.
        Put16(terminator);
    }
    void Integer(std::uint32_t v) {
        Token(kInteger);
        Put32(v);
    }
    // The bytes come in reading order, so the first three groups are reversed on output: 12345678
    // is written as 78 56 34 12.
    void Guid(const std::uint8_t bytes[16]) {
        Token(kGuid);
        // Data1, Data2, Data3 little-endian, Data4 as written.
        Put32((std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
              bytes[3]);
        Put16(static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]));
        Put16(static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]));
        out.insert(out.end(), bytes + 8, bytes + 16);
    }
    // A point or an exponent makes a number a float, so "3; 0.0; 1.0;" becomes an integer list of
    // one entry and a float list of two.
    void Number(const std::string& text) {
        bool isFloat = text.find_first_of(".eE") != std::string::npos;
        if (!list_.empty() && isFloat != listIsFloat_) Flush();
        listIsFloat_ = isFloat;
        std::uint32_t bits;
        if (isFloat) {
            float f = std::stof(text);
            std::memcpy(&bits, &f, 4);
        } else {
            bits = static_cast<std::uint32_t>(std::stoul(text));
        }
        list_.push_back(bits);
    }
    void Flush() {
        if (list_.empty()) return;
        Put16(listIsFloat_ ? kFloatList : kIntegerList);
        Put32(static_cast<std::uint32_t>(list_.size()));
        for (std::uint32_t v : list_) Put32(v);
        list_.clear();
    }

    std::vector<std::uint8_t> out;

private:
    void Put16(std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Put32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    // Raw 32-bit patterns, floats included; listIsFloat_ has a meaning only while this is not
    // empty.
    std::vector<std::uint32_t> list_;
    bool listIsFloat_ = false;
};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::runtime_error("bad class id");
}

}  // namespace

std::vector<std::uint8_t> TextToBinary(const std::string& text) {
    if (text.size() < 16 || text.compare(8, 4, "txt ") != 0) throw std::runtime_error("not a text X file");
    Writer w;
    std::string header = text.substr(0, 16);
    header.replace(8, 4, "bin ");
    w.out.assign(header.begin(), header.end());

    std::size_t i = 16, n = text.size();
    int templateDepth = 0;  // inside a template, separators and integers are tokens of their own
    int depth = 0;
    while (i < n) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#' || (c == '/' && i + 1 < n && text[i + 1] == '/')) {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '{' || c == '}') {
            w.Token(c == '{' ? kOpenBrace : kCloseBrace);
            depth += c == '{' ? 1 : -1;
            // Leaving the template's own braces ends template mode; braces nested inside it do
            // not.
            if (templateDepth && depth < templateDepth) templateDepth = 0;
            ++i;
        } else if (c == '[' || c == ']' || c == '(' || c == ')') {
            w.Token(c == '[' ? kOpenBracket : c == ']' ? kCloseBracket : c == '(' ? kOpenParen : kCloseParen);
            ++i;
        } else if (c == ',' || c == ';') {
            // Outside templates separators are dropped and do not flush, so numbers on both sides
            // of one land in the same list.
            if (templateDepth) w.Token(c == ',' ? kComma : kSemicolon);
            ++i;
        } else if (c == '<') {
            std::uint8_t bytes[16];
            int count = 0;
            for (++i; i < n && text[i] != '>'; ++i) {
                if (text[i] == '-' || std::isspace(static_cast<unsigned char>(text[i]))) continue;
                if (count == 16 || i + 1 >= n) throw std::runtime_error("bad class id");
                // Takes two digits at once; the extra step below and the loop's own step move past
                // both. Dashes and spaces are skipped only between such pairs.
                bytes[count++] = static_cast<std::uint8_t>(Hex(text[i]) * 16 + Hex(text[i + 1]));
                ++i;
            }
            if (count != 16) throw std::runtime_error("bad class id");
            w.Guid(bytes);
            ++i;
        } else if (c == '"') {
            // There are no escapes: the string runs to the next quote and backslashes are kept.
            std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) throw std::runtime_error("unterminated string");
            std::string s = text.substr(i + 1, close - i - 1);
            i = close + 1;
            while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            std::uint16_t terminator = kSemicolon;
            // The separator is consumed here because it is stored with the string; without one, a
            // semicolon is stored.
            if (i < n && (text[i] == ';' || text[i] == ',')) terminator = text[i++] == ';' ? kSemicolon : kComma;
            w.String(s, terminator);
        } else if (c == '.' && templateDepth) {
            // Has to be tested before the number branch, which also accepts a leading point.
            w.Token(kDot);
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            std::size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || std::strchr("+-.", text[i]))) ++i;
            std::string number = text.substr(start, i - start);
            if (templateDepth) {
                w.Integer(static_cast<std::uint32_t>(std::stoul(number)));
            } else {
                w.Number(number);
            }
        } else {
            std::size_t start = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i])) &&
                   !std::strchr("{}<>\"',;[]()", text[i]))
                ++i;
            std::string name = text.substr(start, i - start);
            if (name == "template") {
                w.Token(kTemplate);
                // The depth inside the template's braces. At top level this is 1, and the closing
                // brace brings depth back to 0, below it.
                templateDepth = depth + 1;
                continue;
            }
            bool keyword = false;
            if (templateDepth)
                for (const Keyword& k : kTemplateKeywords)
                    if (name == k.name) {
                        w.Token(k.token);
                        keyword = true;
                    }
            if (!keyword) w.Name(name);
        }
    }
    // Writes numbers that end the text with no token after them.
    w.Flush();
    return w.out;
}

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& file) {
    if (file.size() < 16) throw std::runtime_error("not an X file");
    std::vector<std::uint8_t> out(file.begin(), file.begin() + 16);
    bool binary = std::memcmp(&file[8], "bin ", 4) == 0;
    std::memcpy(&out[8], binary ? "bzip" : "tzip", 4);
    // The stored total counts the 16 header bytes too.
    std::uint32_t total = static_cast<std::uint32_t>(file.size());
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(total >> (8 * k)));

    z_stream z{};
    // Negative window bits select raw deflate without a zlib header, here with a 32 KiB window,
    // the same length as a block.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    constexpr std::size_t kBlock = 32768;
    std::vector<std::uint8_t> scratch(kBlock * 2 + 64);
    for (std::size_t at = 16; at < file.size(); at += kBlock) {
        // A body of 40000 bytes gives blocks of 32768 and 7232.
        std::size_t size = std::min(kBlock, file.size() - at);
        deflateReset(&z);
        // Each block may refer back into the one before it, as the reader allows.
        if (at > 16) {
            // The dictionary must be set after the reset and before deflate. It is taken from the
            // uncompressed input.
            std::size_t history = std::min<std::size_t>(kBlock, at - 16);
            deflateSetDictionary(&z, &file[at - history], static_cast<uInt>(history));
        }
        z.next_in = const_cast<Bytef*>(&file[at]);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = scratch.data();
        z.avail_out = static_cast<uInt>(scratch.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
        // The stored size includes the two signature bytes, which is why two are subtracted again
        // when the data is copied.
        std::size_t compressed = scratch.size() - z.avail_out + 2;
        out.push_back(static_cast<std::uint8_t>(size));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        out.push_back(static_cast<std::uint8_t>(compressed));
        out.push_back(static_cast<std::uint8_t>(compressed >> 8));
        out.push_back('C');
        out.push_back('K');
        out.insert(out.end(), scratch.begin(), scratch.begin() + (compressed - 2));
    }
    deflateEnd(&z);
    return out;
}

}  // namespace xencode
