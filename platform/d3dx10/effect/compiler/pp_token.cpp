/*
 * Splits a line into preprocessing tokens in one pass from left to right, and joins tokens back
 * into text. A token's first character picks its kind, and the branch for that kind moves i past
 * its end, after which the text is cut from start to i. White space makes no token but is
 * remembered in spaceBefore, which RenderTokens turns back into a space.
 */
#include "platform/d3dx10/effect/compiler/pp_token.h"

#include <cctype>
#include <cstring>

namespace platform::effect {

// The cast matters for bytes above 127: where char is signed they are negative, and isalpha is
// undefined for such values.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

namespace {

// Longest punctuators first so that "<<=" is not read as "<" "<=".
const char* const kPunctuators[] = {"<<=", ">>=", "...", "##", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
                                    "++",  "--",  "+=",  "-=", "*=", "/=", "%=", "&=", "|=", "^=", "->", "::"};

}  // namespace

std::vector<PPToken> TokenizeLine(const std::string& line, bool* unterminated) {
    std::vector<PPToken> out;
    if (unterminated) *unterminated = false;
    std::size_t i = 0;
    const std::size_t n = line.size();
    bool space = false;
    while (i < n) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') {
            space = true;
            ++i;
            continue;
        }
        PPToken t;
        t.spaceBefore = space;
        t.column = static_cast<std::uint32_t>(i + 1);
        space = false;
        std::size_t start = i;
        if (IsIdentifierStart(c)) {
            while (i < n && IsIdentifierChar(line[i])) ++i;
            t.kind = PPToken::Kind::Identifier;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            // A pp-number: digits, letters, dots and signed exponents.
            ++i;
            while (i < n) {
                char d = line[i];
                // A sign belongs to the number only straight after e or E, so 1e+5 is one token
                // and 1+5 is three.
                if ((d == '+' || d == '-') && (line[i - 1] == 'e' || line[i - 1] == 'E')) {
                    ++i;
                } else if (IsIdentifierChar(d) || d == '.') {
                    ++i;
                } else {
                    break;
                }
            }
            t.kind = PPToken::Kind::Number;
        } else if (c == '"' || c == '\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash takes the next character with it, so an escaped quote does not close
                // the literal.
                if (line[i] == '\\' && i + 1 < n) {
                    i += 2;
                    continue;
                }
                if (line[i++] == c) {
                    closed = true;
                    break;
                }
            }
            if (!closed && unterminated) *unterminated = true;
            t.kind = c == '"' ? PPToken::Kind::String : PPToken::Kind::Char;
        } else {
            std::size_t length = 1;
            for (const char* p : kPunctuators) {
                std::size_t l = std::strlen(p);
                // Near the end of the line compare sees fewer than l characters, which simply
                // fails to match.
                if (line.compare(i, l, p) == 0) {
                    length = l;
                    break;
                }
            }
            i += length;
            // With no longer match the token is one character: "+" is Punct, a control byte is
            // Other.
            t.kind = std::ispunct(static_cast<unsigned char>(c)) ? PPToken::Kind::Punct : PPToken::Kind::Other;
        }
        t.text = line.substr(start, i - start);
        out.push_back(std::move(t));
    }
    return out;
}

std::string RenderTokens(const std::vector<PPToken>& tokens) {
    std::string s;
    for (const auto& t : tokens) {
        // The first token gets no space, so the text does not start with a blank.
        if (t.spaceBefore && !s.empty()) s += ' ';
        s += t.text;
    }
    return s;
}

}  // namespace platform::effect
