// System-value semantics: SV_ names the platform defines. The shader compiler would take a misspelt
// one (SV_Targett) for a user semantic and link it silently; the real compiler rejects it.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/lexer.h"
#include "platform/d3dx10/effect/compiler/preprocessor.h"

namespace platform::effect {

// True for the Direct3D 10 system values, in any letter case, with the indices each allows.
bool IsSystemValue(const std::string& semantic);

// One error at every semantic (an identifier after ':') that starts with SV_ and is not one.
void CheckSystemValues(const std::vector<Token>& tokens, const PreprocessedSource& source, Diagnostics& diagnostics);

}  // namespace platform::effect
