// The effect build runs on a thread of its own whose stack has a known size: glslang and SPIRV-Cross
// recurse as deeply as the source nests, and the nesting bounds (nesting.h) are sized against it.
#pragma once

#include <cstddef>
#include <functional>

namespace platform::effect {

inline constexpr std::size_t kCompilerStackBytes = std::size_t{64} << 20;

// Runs `work` on such a thread and waits for it; an exception it throws is rethrown in the caller.
// False, without running it, when the thread cannot be started.
bool RunOnCompilerStack(const std::function<void()>& work);

}  // namespace platform::effect
