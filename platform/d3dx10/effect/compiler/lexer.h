// Tokens of the preprocessed effect text, for the fx front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/preprocessor.h"

namespace platform::effect {

struct Token {
    enum class Kind { End, Identifier, Number, String, Punct };
    Kind kind = Kind::End;
    std::string text;
    std::size_t offset = 0;  // byte offset in the preprocessed text
    std::size_t length = 0;
    std::uint32_t line = 0;    // 1-based line of the preprocessed text
    std::uint32_t column = 0;  // 1-based

    bool Is(const char* s) const { return kind != Kind::End && text == s; }
    bool IsIdentifier() const { return kind == Kind::Identifier; }
};

// A "#pragma pack_matrix(row_major|column_major)" line: where it starts and what it asks for.
struct PackingPragma {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool rowMajor = false;
};

// Lines that start with '#' (the pragmas the preprocessor kept) are not tokens; the packing pragmas
// among them are listed in `packing`. A character that no token starts with is an error. The last
// token is always End.
std::vector<Token> Lex(const PreprocessedSource& source, Diagnostics& diagnostics,
                       std::vector<PackingPragma>* packing = nullptr);

}  // namespace platform::effect

namespace platform::effect {

// A cursor over lexed tokens; reading past the end keeps returning the End token.
class TokenStream {
public:
    explicit TokenStream(const std::vector<Token>& tokens) : tokens_(tokens) {}
    const Token& Peek(std::size_t ahead = 0) const {
        std::size_t i = pos_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    const Token& Next() {
        const Token& t = Peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return t;
    }
    bool Accept(const char* text) {
        if (!Peek().Is(text)) return false;
        Next();
        return true;
    }
    bool AtEnd() const { return Peek().kind == Token::Kind::End; }
    // For reading ahead and coming back: where the stream stands, and a return there.
    std::size_t Position() const { return pos_; }
    void Seek(std::size_t position) { pos_ = position < tokens_.size() ? position : tokens_.size() - 1; }
    // The token before the current one (the last one read).
    const Token& Previous() const { return tokens_[pos_ > 0 ? pos_ - 1 : 0]; }

private:
    const std::vector<Token>& tokens_;
    std::size_t pos_ = 0;
};

}  // namespace platform::effect
