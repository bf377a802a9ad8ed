/*
 * Scans the preprocessed text once, left to right, and cuts it into tokens that carry their byte
 * offset, length, line and column. The first character of a token picks its branch: identifier,
 * number, string or single punctuation character. Whitespace and lines starting with '#' yield no
 * token, and a character no branch takes is reported and skipped, so scanning goes on after an
 * error. The End token added last is what TokenStream falls back on when it reads past the others.
 */
#include "platform/d3dx10/effect/compiler/lexer.h"

#include <cctype>
#include <cstdio>

#include "platform/d3dx10/effect/compiler/pp_token.h"

namespace platform::effect {

std::vector<Token> Lex(const PreprocessedSource& source, Diagnostics& diagnostics,
                       std::vector<PackingPragma>* packing) {
    const std::string& s = source.text;
    std::vector<Token> out;
    std::uint32_t line = 1;
    std::size_t lineStart = 0;
    bool atLineStart = true;
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = ++i;
            atLineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#' && atLineStart) {
            // Stops on the newline without consuming it, so the newline branch still counts the
            // line. Leading blanks leave atLineStart set, so an indented '#' comes here too; after
            // a token on the same line it is ordinary punctuation.
            std::size_t start = i;
            while (i < s.size() && s[i] != '\n') ++i;
            std::string line = s.substr(start, i - start);
            bool rows = line.find("(row_major)") != std::string::npos;
            bool columns = line.find("(column_major)") != std::string::npos;
            if (packing && line.find("pack_matrix") != std::string::npos && (rows || columns)) {
                packing->push_back(PackingPragma{start, i - start, rows});
            }
            continue;
        }
        atLineStart = false;
        Token t;
        t.offset = i;
        t.line = line;
        t.column = static_cast<std::uint32_t>(i - lineStart + 1);
        auto u = static_cast<unsigned char>(c);
        if (IsIdentifierStart(c)) {
            while (i < s.size() && IsIdentifierChar(s[i])) ++i;
            t.kind = Token::Kind::Identifier;
        } else if (std::isdigit(u) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            ++i;
            while (i < s.size()) {
                char d = s[i];
                // A sign belongs to the number only straight after an exponent letter: 1e+3 is one
                // token. In a hex number E is a digit, so 0x1E+2 gives 0x1E, + and 2.
                if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                    !(s[t.offset] == '0' && t.offset + 1 < s.size() &&
                      (s[t.offset + 1] == 'x' || s[t.offset + 1] == 'X'))) {
                    ++i;
                } else if (IsIdentifierChar(d) || d == '.') {
                    ++i;
                } else {
                    break;
                }
            }
            t.kind = Token::Kind::Number;
        } else if (c == '"') {
            ++i;
            bool closed = false;
            while (i < s.size() && s[i] != '\n') {
                // A backslash and the character after it are stepped over as a pair, so an escaped
                // quote does not close the string. A newline is never skipped this way, which
                // keeps a string on its own line.
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] != '\n') {
                    i += 2;
                    continue;
                }
                if (s[i++] == '"') {
                    closed = true;
                    break;
                }
            }
            if (!closed) diagnostics.Error(source.Where(t.line, t.column), "unterminated string");
            t.kind = Token::Kind::String;
        } else if (std::ispunct(u) && c != '\'' && c != '`' && c != '@' && c != '$' && c != '\\') {
            ++i;
            t.kind = Token::Kind::Punct;
        } else {
            char shown[8];
            if (std::isprint(u)) {
                std::snprintf(shown, sizeof shown, "'%c'", c);
            } else {
                std::snprintf(shown, sizeof shown, "0x%02X", u);
            }
            diagnostics.Error(source.Where(t.line, t.column), std::string("unexpected character ") + shown);
            ++i;
            continue;
        }
        t.length = i - t.offset;
        t.text = s.substr(t.offset, t.length);
        out.push_back(std::move(t));
    }
    Token end;
    end.offset = s.size();
    end.line = line;
    end.column = static_cast<std::uint32_t>(s.size() - lineStart + 1);
    out.push_back(end);
    return out;
}

}  // namespace platform::effect
