/*
 * Evaluates a token list as a signed 64-bit integer by recursive descent, computing values while
 * it parses and building no tree. Conditional handles ?:, Binary the binary operators, Unary the
 * prefixes and Primary the operands, where a parenthesis leads back to Conditional. They share one
 * read position and one depth counter. Malformed input throws a Failure, which EvaluateCondition
 * catches and turns into its error text.
 */
#include "platform/d3dx10/effect/compiler/pp_expression.h"

#include <cctype>
#include <cstdlib>

namespace platform::effect {
namespace {

struct Failure {
    std::string why;
};

class Parser {
public:
    explicit Parser(const std::vector<PPToken>& tokens) : t_(tokens) {}

    std::int64_t Whole() {
        std::int64_t v = Conditional();
        // Leftover tokens make the expression malformed: for "1 2", Conditional returns 1 and
        // stops before the 2.
        if (pos_ != t_.size()) throw Failure{"unexpected '" + t_[pos_].text + "' in #if expression"};
        return v;
    }

private:
    // Conditional and Unary both count, so a pair of parentheses uses two levels: 99 nested pairs
    // reach depth 200 and one more fails.
    static constexpr int kMaxDepth = 200;

    bool Accept(const char* s) {
        if (pos_ < t_.size() && t_[pos_].Is(s)) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::int64_t Conditional() {
        if (++depth_ > kMaxDepth) throw Failure{"#if expression nested too deeply"};
        std::int64_t c = Binary(0);
        if (Accept("?")) {
            std::int64_t a = Conditional();
            if (!Accept(":")) throw Failure{"missing ':' in #if expression"};
            // Parsing the last operand with Conditional groups to the right: 1 ? 2 : 0 ? 3 : 4
            // reads as 1 ? 2 : (0 ? 3 : 4) and gives 2.
            std::int64_t b = Conditional();
            c = c ? a : b;
        }
        --depth_;
        return c;
    }

    // Precedence climbing over the binary operators, lowest level first.
    std::int64_t Binary(int level) {
        static const std::vector<std::vector<const char*>> kLevels = {
            {"||"},       {"&&"},     {"|"},          {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
            {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        if (level == static_cast<int>(kLevels.size())) return Unary();
        std::int64_t left = Binary(level + 1);
        for (;;) {
            const char* op = nullptr;
            for (const char* candidate : kLevels[static_cast<std::size_t>(level)]) {
                if (pos_ < t_.size() && t_[pos_].Is(candidate)) op = candidate;
            }
            if (!op) return left;
            ++pos_;
            // The right operand comes from the next tighter level and is folded into left, so 8 -
            // 4 - 2 is (8 - 4) - 2 = 2.
            std::int64_t right = Binary(level + 1);
            left = Apply(op, left, right);
        }
    }

    static std::int64_t Apply(const std::string& op, std::int64_t a, std::int64_t b) {
        // Sums, differences, products and left shifts run on unsigned copies, because signed
        // overflow is undefined while unsigned arithmetic wraps.
        auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
        if (op == "||") return a || b;
        if (op == "&&") return a && b;
        if (op == "|") return a | b;
        if (op == "^") return a ^ b;
        if (op == "&") return a & b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b;
        if (op == ">=") return a >= b;
        // The mask keeps the count within 0 to 63, since a shift by 64 or more is undefined; 1 <<
        // 65 gives 2.
        if (op == "<<") return static_cast<std::int64_t>(ua << (ub & 63));
        if (op == ">>") return a >> (ub & 63);
        if (op == "+") return static_cast<std::int64_t>(ua + ub);
        if (op == "-") return static_cast<std::int64_t>(ua - ub);
        if (op == "*") return static_cast<std::int64_t>(ua * ub);
        // Only / and % get this far, so one zero check covers both.
        if (b == 0) throw Failure{"division by zero in #if expression"};
        // The quotient 2^63 does not fit in 64 signed bits and the division would be undefined, so
        // the dividend itself is the result, with remainder 0.
        if (a == INT64_MIN && b == -1) return op == "/" ? a : 0;
        return op == "/" ? a / b : a % b;
    }

    std::int64_t Unary() {
        if (++depth_ > kMaxDepth) throw Failure{"#if expression nested too deeply"};
        std::int64_t v;
        if (Accept("!")) {
            v = !Unary();
        } else if (Accept("~")) {
            v = ~Unary();
        } else if (Accept("-")) {
            v = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(Unary()));
        } else if (Accept("+")) {
            v = Unary();
        } else {
            v = Primary();
        }
        --depth_;
        return v;
    }

    std::int64_t Primary() {
        if (pos_ >= t_.size()) throw Failure{"#if expression ends too early"};
        const PPToken& t = t_[pos_++];
        if (t.Is("(")) {
            std::int64_t v = Conditional();
            if (!Accept(")")) throw Failure{"missing ')' in #if expression"};
            return v;
        }
        if (t.IsIdentifier()) return (t.text == "true") ? 1 : 0;
        if (t.kind == PPToken::Kind::Number) return Number(t.text);
        // The text includes its quotes: 'A' has three characters and yields 65, while '' has two
        // and falls through to the error.
        if (t.kind == PPToken::Kind::Char && t.text.size() >= 3) return static_cast<unsigned char>(t.text[1]);
        throw Failure{"unexpected '" + t.text + "' in #if expression"};
    }

    static std::int64_t Number(const std::string& text) {
        std::string digits = text;
        while (!digits.empty() &&
               (digits.back() == 'u' || digits.back() == 'U' || digits.back() == 'l' || digits.back() == 'L')) {
            digits.pop_back();
        }
        bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
        // "0x1F" is base 16 with its prefix skipped (31), "010" is octal (8), and a lone "0" stays
        // decimal.
        int base = hex ? 16 : (digits.size() > 1 && digits[0] == '0') ? 8 : 10;
        const char* begin = digits.c_str() + (hex ? 2 : 0);
        char* end = nullptr;
        std::uint64_t v = std::strtoull(begin, &end, base);
        // The whole text must be consumed: "08" stops at the 8 and "1.5" at the dot, so both are
        // rejected.
        if (digits.empty() || *end != '\0' || end == begin) {
            throw Failure{"'" + text + "' is not an integer in #if expression"};
        }
        return static_cast<std::int64_t>(v);
    }

    const std::vector<PPToken>& t_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

bool EvaluateCondition(const std::vector<PPToken>& tokens, std::int64_t& value, std::string& error) {
    if (tokens.empty()) {
        error = "#if with no expression";
        return false;
    }
    try {
        // The assignment happens only if Whole returns, so a malformed expression leaves the
        // caller's value unchanged.
        value = Parser(tokens).Whole();
        return true;
    } catch (const Failure& f) {
        error = f.why;
        return false;
    }
}

}  // namespace platform::effect
