// Preprocessing tokens of one logical line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::effect {

struct PPToken {
    enum class Kind { Identifier, Number, String, Char, Punct, Other };
    Kind kind = Kind::Other;
    std::string text;
    bool spaceBefore = false;
    std::uint32_t column = 0;  // 1-based column in its line
    // Macros that may not expand this token again (they produced it).
    std::vector<std::uint32_t> hidden;

    bool Is(const char* s) const { return text == s; }
    bool IsIdentifier() const { return kind == Kind::Identifier; }
};

// Splits one line (comments already removed) into tokens. An unterminated string or character
// literal runs to the end of the line and sets `unterminated`.
std::vector<PPToken> TokenizeLine(const std::string& line, bool* unterminated = nullptr);

// The tokens as text, with one space where the source had white space.
std::string RenderTokens(const std::vector<PPToken>& tokens);

bool IsIdentifierStart(char c);
bool IsIdentifierChar(char c);

}  // namespace platform::effect
