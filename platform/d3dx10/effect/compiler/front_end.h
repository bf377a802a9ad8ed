// The fx front end: reads the effect-level syntax (variables with semantics, annotations and initial
// values, cbuffers, state blocks, shader variables, technique10 and pass blocks) from preprocessed
// text, and leaves the rest as HLSL for the shader compiler with those constructs blanked out.
#pragma once

#include "platform/d3dx10/effect/compiler/description.h"
#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/preprocessor.h"

namespace platform::effect {

struct FrontEndOptions {
    bool strict = false;  // reject the legacy syntax
};

// Throws BuildAborted after recording a syntax error it cannot recover from.
EffectDescription ParseEffect(const PreprocessedSource& source, const FrontEndOptions& options,
                              Diagnostics& diagnostics);

inline constexpr const char* kGlobalsBufferName = "$Globals";

}  // namespace platform::effect
