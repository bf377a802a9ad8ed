// Counters the effect framework keeps for tests and benchmarks.
#pragma once

#include <cstdint>

namespace platform::effect {

// Constant-buffer uploads (glNamedBufferSubData calls) made by Apply since the process started.
std::uint64_t ConstantBufferUploads();

}  // namespace platform::effect
