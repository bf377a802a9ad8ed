// The integer expressions of #if and #elif.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/pp_token.h"

namespace platform::effect {

// Evaluates macro-expanded tokens in which `defined` has already been replaced; identifiers that
// remain count as 0. False with `error` set for a malformed expression.
bool EvaluateCondition(const std::vector<PPToken>& tokens, std::int64_t& value, std::string& error);

}  // namespace platform::effect
