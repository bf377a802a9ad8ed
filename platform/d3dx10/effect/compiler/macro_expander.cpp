/*
 * Replaces macro uses in a token list in place, and keeps the table of definitions. Run walks the
 * list; at a macro name it builds the replacement from the body, with the collected arguments put
 * in for a function-like macro, splices it over the use and scans again from the same spot, so
 * macros inside the result expand too. Replacement tokens carry the ids of the macros they came
 * from, and a name whose own macro is in its set is left alone, which ends recursion. Substitute
 * calls back into Run for arguments, and these nested runs share one replacement count.
 */
#include "platform/d3dx10/effect/compiler/macro_expander.h"

#include <algorithm>

namespace platform::effect {
namespace {

// Bounds that stop self-multiplying macros in hostile input.
constexpr std::size_t kMaxReplacements = 1 << 16;
constexpr std::size_t kMaxTokens = 1 << 18;
constexpr int kMaxArgumentDepth = 64;

// Spacing counts as part of a definition, except before the first token: a + b and a+b differ, but
// extra blanks ahead of the body do not matter.
bool SameTokens(const std::vector<PPToken>& a, const std::vector<PPToken>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || (i > 0 && a[i].spaceBefore != b[i].spaceBefore)) return false;
    }
    return true;
}

void AddHidden(std::vector<std::uint32_t>& hidden, const std::vector<std::uint32_t>& more) {
    for (auto id : more) {
        if (std::find(hidden.begin(), hidden.end(), id) == hidden.end()) hidden.push_back(id);
    }
}

// Works on the argument as written, before expansion. Quotes and backslashes are escaped so that
// the result is still one string token: the argument "a" becomes "\"a\"".
PPToken Stringize(const std::vector<PPToken>& argument) {
    PPToken t;
    t.kind = PPToken::Kind::String;
    t.text = "\"";
    std::string raw = RenderTokens(argument);
    for (char c : raw) {
        if (c == '"' || c == '\\') t.text += '\\';
        t.text += c;
    }
    t.text += '"';
    return t;
}

// Called after a paste, as the joined text may now name a macro or parameter. Text that is not an
// identifier keeps the kind of its left part: 1 joined with x stays what 1 was.
void Reclassify(PPToken& t) {
    bool identifier = !t.text.empty() && IsIdentifierStart(t.text[0]);
    for (char c : t.text) identifier = identifier && IsIdentifierChar(c);
    if (identifier) t.kind = PPToken::Kind::Identifier;
}

class Expander {
public:
    Expander(const MacroTable& macros, std::string& error) : macros_(macros), error_(error) {}

    ExpandResult Run(std::vector<PPToken>& tokens, int depth) {
        if (depth > kMaxArgumentDepth) return Fail("macro arguments nested too deeply");
        for (std::size_t i = 0; i < tokens.size();) {
            const PPToken& t = tokens[i];
            const Macro* m = t.IsIdentifier() ? macros_.Find(t.text) : nullptr;
            if (!m || std::find(t.hidden.begin(), t.hidden.end(), m->id) != t.hidden.end()) {
                ++i;
                continue;
            }
            if (++replacements_ > kMaxReplacements || tokens.size() > kMaxTokens) {
                return Fail("macro expansion too large");
            }
            // Starts from the name's own set, so ids pile up through nested replacements. With A
            // defined as B and B as A, A becomes B hiding A, then A hiding A and B, and stops
            // there.
            std::vector<std::uint32_t> hidden = t.hidden;
            hidden.push_back(m->id);
            std::vector<PPToken> replacement;
            std::size_t end = i + 1;  // one past the tokens replaced
            if (m->functionLike) {
                if (end >= tokens.size() || !tokens[end].Is("(")) {
                    ++i;  // a function-like macro's name alone is not a use of it
                    continue;
                }
                std::vector<std::vector<PPToken>> arguments;
                auto found = CollectArguments(tokens, end, *m, arguments);
                if (found != ExpandResult::Done) return found;
                auto substituted = Substitute(*m, arguments, replacement, depth);
                if (substituted != ExpandResult::Done) return substituted;
            } else {
                replacement = Paste(m->body);
            }
            for (auto& r : replacement) {
                AddHidden(r.hidden, hidden);
                r.column = t.column;
            }
            // t refers into tokens, so its spacing and column have to be read before the erase
            // below invalidates it.
            bool space = t.spaceBefore;
            if (!replacement.empty()) replacement.front().spaceBefore = space;
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                         tokens.begin() + static_cast<std::ptrdiff_t>(end));
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i), replacement.begin(), replacement.end());
            // Keep the replacement from fusing with what follows it.
            if (i + replacement.size() < tokens.size()) tokens[i + replacement.size()].spaceBefore = true;
        }
        return ExpandResult::Done;
    }

private:
    ExpandResult Fail(const std::string& why) {
        error_ = why;
        return ExpandResult::Failed;
    }

    // Reads the arguments after the "(" at `open`; sets `open` one past the closing ")".
    ExpandResult CollectArguments(const std::vector<PPToken>& tokens, std::size_t& open, const Macro& m,
                                  std::vector<std::vector<PPToken>>& arguments) {
        int depth = 0;
        // There is one argument from the start, so F() collects a single empty one;
        // CheckArgumentCount decides whether that means none.
        arguments.emplace_back();
        for (std::size_t j = open + 1; j < tokens.size(); ++j) {
            const PPToken& a = tokens[j];
            if (a.Is("(")) ++depth;
            if (a.Is(")")) {
                if (depth == 0) {
                    open = j + 1;
                    return CheckArgumentCount(m, arguments);
                }
                --depth;
            }
            // Commas inside nested parentheses do not separate: F((a,b),c) has two arguments. Once
            // a variadic macro has reached its last parameter, further commas belong to it: with
            // two parameters, F(1,2,3) gives 1 and 2,3.
            bool separates = depth == 0 && a.Is(",") && !(m.variadic && arguments.size() == m.parameters.size());
            if (separates) {
                arguments.emplace_back();
            } else {
                arguments.back().push_back(a);
            }
        }
        return ExpandResult::NeedMoreTokens;
    }

    ExpandResult CheckArgumentCount(const Macro& m, std::vector<std::vector<PPToken>>& arguments) {
        if (m.parameters.empty() && arguments.size() == 1 && arguments[0].empty()) arguments.clear();
        // The variable part may be left out altogether: with two parameters, F(1) gets an empty
        // second argument and passes the count check.
        if (m.variadic && arguments.size() == m.parameters.size() - 1) arguments.emplace_back();
        if (arguments.size() != m.parameters.size()) {
            return Fail("macro expects " + std::to_string(m.parameters.size()) + " argument(s), " +
                        std::to_string(arguments.size()) + " given");
        }
        return ExpandResult::Done;
    }

    int ParameterIndex(const Macro& m, const PPToken& t) const {
        if (!t.IsIdentifier()) return -1;
        for (std::size_t p = 0; p < m.parameters.size(); ++p) {
            if (m.parameters[p] == t.text) return static_cast<int>(p);
        }
        return -1;
    }

    ExpandResult Substitute(const Macro& m, const std::vector<std::vector<PPToken>>& arguments,
                            std::vector<PPToken>& out, int depth) {
        // Filled on first need and reused, so an argument is fully expanded at most once per use
        // of the macro, and not at all if it appears only beside # or ##.
        std::vector<std::vector<PPToken>> expanded(arguments.size());
        std::vector<bool> done(arguments.size(), false);
        const auto& body = m.body;
        for (std::size_t k = 0; k < body.size(); ++k) {
            const PPToken& b = body[k];
            if (b.Is("#") && k + 1 < body.size() && ParameterIndex(m, body[k + 1]) >= 0) {
                PPToken s = Stringize(arguments[static_cast<std::size_t>(ParameterIndex(m, body[k + 1]))]);
                s.spaceBefore = b.spaceBefore;
                out.push_back(std::move(s));
                ++k;
                continue;
            }
            int p = ParameterIndex(m, b);
            if (p < 0) {
                out.push_back(b);
                continue;
            }
            auto index = static_cast<std::size_t>(p);
            // Operands of ## are taken as written. Expanding them first would paste the value of a
            // macro argument instead of its name.
            bool pasted = (k > 0 && body[k - 1].Is("##")) || (k + 1 < body.size() && body[k + 1].Is("##"));
            const std::vector<PPToken>* piece = &arguments[index];
            if (!pasted) {
                if (!done[index]) {
                    expanded[index] = arguments[index];
                    auto r = Run(expanded[index], depth + 1);
                    // Only a failure stops here. An argument whose expansion leaves a call open is
                    // kept as far as it got, and the caller's rescan sees it again together with
                    // the tokens that follow.
                    if (r == ExpandResult::Failed) return r;
                    done[index] = true;
                }
                piece = &expanded[index];
            }
            for (std::size_t q = 0; q < piece->size(); ++q) {
                out.push_back((*piece)[q]);
                if (q == 0) out.back().spaceBefore = b.spaceBefore;
            }
            // Without a token in this place, ## would take the wrong neighbour: for the body x ##
            // y z with y empty, x would join z. The empty text joins x instead, and z stays
            // separate.
            if (piece->empty() && pasted) {
                PPToken placeholder;  // an empty argument next to ## pastes as nothing
                placeholder.kind = PPToken::Kind::Other;
                out.push_back(placeholder);
            }
        }
        out = Paste(out);
        return ExpandResult::Done;
    }

    // Joins the tokens on both sides of each ##.
    static std::vector<PPToken> Paste(const std::vector<PPToken>& in) {
        std::vector<PPToken> out;
        for (std::size_t k = 0; k < in.size(); ++k) {
            // A ## with nothing on one side is kept as a plain token. The result is joined in
            // out.back(), so a ## b ## c first makes ab and then abc.
            if (in[k].Is("##") && !out.empty() && k + 1 < in.size()) {
                out.back().text += in[k + 1].text;
                Reclassify(out.back());
                ++k;
                continue;
            }
            out.push_back(in[k]);
        }
        // Drops placeholders that ended up with no text, such as when both sides of a ## were
        // empty.
        std::erase_if(out, [](const PPToken& t) { return t.text.empty(); });
        return out;
    }

    const MacroTable& macros_;
    std::string& error_;
    std::size_t replacements_ = 0;
};

}  // namespace

bool MacroTable::Define(const std::string& name, Macro macro) {
    auto it = macros_.find(name);
    bool same =
        it == macros_.end() || (it->second.functionLike == macro.functionLike &&
                                it->second.parameters == macro.parameters && SameTokens(it->second.body, macro.body));
    // A redefinition gets a new id even when it is identical, so hidden sets made under the old
    // definition do not block the new one.
    macro.id = nextId_++;
    macros_[name] = std::move(macro);
    return same;
}

// The pointer survives the adding of other names, but Undefine of this name ends it and a new
// Define overwrites what it points to.
const Macro* MacroTable::Find(const std::string& name) const {
    auto it = macros_.find(name);
    return it == macros_.end() ? nullptr : &it->second;
}

// The replacement count starts at zero for each call. Unless the result is Done, tokens may
// already be partly expanded; their hidden sets stay with them.
ExpandResult ExpandMacros(std::vector<PPToken>& tokens, const MacroTable& macros, std::string& error) {
    return Expander(macros, error).Run(tokens, 0);
}

}  // namespace platform::effect
