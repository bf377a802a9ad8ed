#include "platform/d3dx10/effect/compiler/nesting.h"

#include <string>

namespace platform::effect {
namespace {

bool IsKeyword(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words) {
        if (s == w) return true;
    }
    return false;
}

// Identifiers after which an operator starts an operand instead of joining two.
bool IsOperandKeyword(const std::string& s) { return IsKeyword(s, {"return", "case", "else", "do"}); }

// The lexer gives one token per punctuation character; operators of two or three are joined here.
std::string Operator(const std::vector<Token>& tokens, std::size_t& i) {
    const Token& t = tokens[i];
    std::string op = t.text;
    if (t.kind != Token::Kind::Punct) return op;
    auto adjacent = [&](std::size_t k) {
        return k < tokens.size() && tokens[k].kind == Token::Kind::Punct &&
               tokens[k].offset == tokens[k - 1].offset + 1;
    };
    static const char* const kTwo[] = {"++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=",
                                       "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "::", "->"};
    if (!adjacent(i + 1)) return op;
    std::string two = op + tokens[i + 1].text;
    bool known = false;
    for (const char* k : kTwo) known = known || two == k;
    if (!known) return op;
    ++i;
    if ((two == "<<" || two == ">>") && adjacent(i + 1) && tokens[i + 1].text == "=") {
        ++i;
        return two + "=";
    }
    return two;
}

struct Level {
    char open = 0;  // the bracket that opened it; 0 for the file's top level
    const Token* token = nullptr;
    bool grouping = true;  // a parenthesis that groups (its commas are comma operators), not a call's
    int base = 0;          // depth of the level itself
    int pending = 0;       // assignments, conditionals and statement keywords whose right side is open
    int unary = 0;         // prefix operators and casts waiting for their operand
    int loops = 0;         // do statements whose while has not come yet
    int chainBase = 0;     // else-if links of the chains around this level
    int chain = 0;         // links of the current else-if chain at this level
    bool statementStart = true;

    int Depth() const { return base + pending + unary + loops; }
};

class Checker {
public:
    Checker(const PreprocessedSource& source, Diagnostics& diagnostics) : source_(source), diagnostics_(diagnostics) {
        levels_.push_back(Level{});
    }

    void Run(const std::vector<Token>& tokens) {
        bool operandEnd = false;  // the last token ended an operand, so +, - and ( join or call
        for (std::size_t i = 0; i < tokens.size() && tokens[i].kind != Token::Kind::End; ++i) {
            const Token& t = tokens[i];
            std::string op = Operator(tokens, i);
            Level& level = levels_.back();
            if (level.statementStart) {
                level.statementStart = false;
                if (op != "else") level.chain = 0;
            }
            if (op == "(" || op == "[" || op == "{") {
                Level inner;
                inner.open = op[0];
                inner.token = &t;
                if (op == "(") {
                    inner.grouping = !operandEnd;
                } else if (op == "{") {
                    // A block's commas are comma operators; an initializer list's separate values.
                    bool initializer = (i > 0 && tokens[i - 1].Is("=")) || (level.open == '{' && !level.grouping);
                    inner.grouping = !initializer;
                } else {
                    inner.grouping = false;
                }
                inner.base = level.Depth() + 1;
                inner.chainBase = level.chainBase + level.chain;
                if (op == "{") ops_ = 0;
                Deeper(t, op, inner.base);
                levels_.push_back(inner);
                operandEnd = false;
                continue;
            }
            if (op == ")" || op == "]" || op == "}") {
                // A bracket closed by another kind is a syntax error glslang does not always survive
                // (a parameter's array size left open crashes it); one that closes nothing is the front
                // end's to report.
                const char opener = op == ")" ? '(' : op == "]" ? '[' : '{';
                if (levels_.size() > 1 && levels_.back().open != opener) {
                    const Token& open = *levels_.back().token;
                    diagnostics_.Fatal(At(t), "'" + op + "' does not close the '" +
                                                  std::string(1, levels_.back().open) + "' opened at (" +
                                                  std::to_string(At(open).line) + "," +
                                                  std::to_string(At(open).column) + ")");
                }
                if (levels_.size() > 1) levels_.pop_back();
                Level& outer = levels_.back();
                if (op == "}") {
                    ops_ = 0;
                    outer.pending = outer.unary = 0;
                    outer.statementStart = true;
                    operandEnd = false;
                    continue;
                }
                // A parenthesis directly followed by an operand was a cast: a unary operator.
                const Token& next = tokens[i + 1 < tokens.size() ? i + 1 : i];
                if (op == ")" &&
                    (next.kind == Token::Kind::Identifier || next.kind == Token::Kind::Number || next.Is("("))) {
                    Deeper(t, op, outer.Depth() + 1);
                    ++outer.unary;
                }
                operandEnd = true;
                continue;
            }
            if (t.kind == Token::Kind::Identifier) {
                if (IsKeyword(op, {"if", "for", "while", "switch", "else", "do"})) {
                    if (op == "while" && level.loops > 0) {
                        --level.loops;
                    } else if (op == "do") {
                        Deeper(t, op, level.Depth() + 1);
                        ++level.loops;
                    } else {
                        Deeper(t, op, level.Depth() + 1);
                        ++level.pending;
                    }
                    if (op == "if" && i > 0 && tokens[i - 1].Is("else")) {
                        if (level.chainBase + ++level.chain > kMaxElseIfChain) {
                            diagnostics_.Fatal(
                                At(t), "else-if chain longer than " + std::to_string(kMaxElseIfChain) + " links");
                        }
                    }
                    operandEnd = false;
                } else {
                    operandEnd = !IsOperandKeyword(op);
                }
                continue;
            }
            if (t.kind != Token::Kind::Punct) {
                operandEnd = true;
                continue;
            }
            if (op == ";") {
                level.pending = level.unary = 0;
                level.statementStart = true;
                ops_ = 0;
                operandEnd = false;
                continue;
            }
            if (op == ",") {
                level.pending = level.unary = 0;
                if (level.grouping) Operators(t);
                operandEnd = false;
                continue;
            }
            if (op == "++" || op == "--" || op == "-" || op == "+" || op == "!" || op == "~") {
                if (!operandEnd) {
                    Deeper(t, op, level.Depth() + 1);
                    ++level.unary;
                } else if (op == "-" || op == "+") {
                    Operators(t);
                    level.unary = 0;
                    operandEnd = false;
                }
                // A postfix ++ or -- leaves the operand ended.
                continue;
            }
            if (op == "?" || (op.back() == '=' && op != "==" && op != "!=" && op != "<=" && op != ">=")) {
                Deeper(t, op, level.Depth() + 1);
                ++level.pending;
                level.unary = 0;
                operandEnd = false;
                continue;
            }
            if (op == "." || op == "::" || op == "->") {
                operandEnd = false;
                continue;
            }
            if (op != ":") Operators(t);
            level.unary = 0;
            operandEnd = false;
        }
    }

private:
    Location At(const Token& t) const { return source_.Where(t.line, t.column); }

    void Deeper(const Token& t, const std::string& op, int depth) {
        if (depth <= kMaxNestingDepth) return;
        diagnostics_.Fatal(At(t), "'" + op + "' nests too deeply: more than " + std::to_string(kMaxNestingDepth) +
                                      " levels of brackets, blocks, unary operators and nested statements");
    }

    void Operators(const Token& t) {
        if (++ops_ <= kMaxOperatorsPerStatement) return;
        diagnostics_.Fatal(At(t),
                           "statement too long: more than " + std::to_string(kMaxOperatorsPerStatement) + " operators");
    }

    const PreprocessedSource& source_;
    Diagnostics& diagnostics_;
    std::vector<Level> levels_;
    int ops_ = 0;
};

}  // namespace

void CheckNesting(const std::vector<Token>& tokens, const PreprocessedSource& source, Diagnostics& diagnostics) {
    Checker(source, diagnostics).Run(tokens);
}

}  // namespace platform::effect
