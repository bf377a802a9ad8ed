// Bounds on how deeply the effect's HLSL may nest before it reaches the shader compiler. glslang parses
// by recursive descent and walks its trees recursively, so depth is stack: a small file of nested
// brackets would otherwise overflow it. The compile runs on a stack of known size (compiler_thread.h)
// that these bounds, times the most stack any one level was measured to take, fit many times over.
#pragma once

#include <vector>

#include "platform/d3dx10/effect/compiler/diagnostics.h"
#include "platform/d3dx10/effect/compiler/lexer.h"
#include "platform/d3dx10/effect/compiler/preprocessor.h"

namespace platform::effect {

// Brackets, braces, runs of unary operators and casts, assignments and conditionals that nest to
// the right, and statements nested without braces (if, for, while, do), counted together. The fx
// front end bounds its own constant expressions by the same number.
inline constexpr int kMaxNestingDepth = 64;
// Links of else-if chains, summed over the chains that enclose one another.
inline constexpr int kMaxElseIfChain = 1024;
// Binary operators and comma operators in one statement: a long chain is a deep tree.
inline constexpr int kMaxOperatorsPerStatement = 4096;

// Stops the build (Diagnostics::Fatal) at the first token that goes past a bound.
void CheckNesting(const std::vector<Token>& tokens, const PreprocessedSource& source, Diagnostics& diagnostics);

}  // namespace platform::effect
