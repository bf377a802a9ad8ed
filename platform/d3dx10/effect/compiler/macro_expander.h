// Macro definitions and their expansion over the tokens of a line, with hidden sets so that a macro
// never expands inside its own replacement.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/pp_token.h"

namespace platform::effect {

struct Macro {
    bool functionLike = false;
    bool variadic = false;  // the last parameter is __VA_ARGS__
    std::vector<std::string> parameters;
    std::vector<PPToken> body;
    Location where;
    std::uint32_t id = 0;
};

class MacroTable {
public:
    // False when the name was defined before with a different definition (the new one holds).
    bool Define(const std::string& name, Macro macro);
    void Undefine(const std::string& name) { macros_.erase(name); }
    const Macro* Find(const std::string& name) const;
    bool IsDefined(const std::string& name) const { return macros_.count(name) != 0; }

private:
    std::unordered_map<std::string, Macro> macros_;
    std::uint32_t nextId_ = 1;
};

enum class ExpandResult {
    Done,
    NeedMoreTokens,  // a macro's argument list continues past the tokens given
    Failed,          // `error` says why
};

// Expands every macro in `tokens` in place.
ExpandResult ExpandMacros(std::vector<PPToken>& tokens, const MacroTable& macros, std::string& error);

}  // namespace platform::effect
