// Entry points called with arguments, CompileShader(vs_4_0, VS(gWorld, 3)): the arguments bind, in
// order, to the entry point's uniform parameters. A wrapper entry point takes the other parameters
// (with their semantics) and calls the original with the bound globals and literals in place, so the
// compiled program reads the globals from their constant buffer and the literals as constants.
#pragma once

#include <string>

#include "platform/d3dx10/effect/compiler/description.h"

namespace platform::effect {

// The wrapper's source, one line, named `wrapperName`. False with `error` when the call does not fit
// the entry point (no such function, or another count of uniform parameters).
bool UniformArgumentWrapper(const EffectDescription& effect, const ShaderReference& call,
                            const std::string& wrapperName, std::string& source, std::string& error);

}  // namespace platform::effect
