// What a program streams out, as the effect compiler describes it to the device. GL-free, so that the
// compiler builds and caches it without a context; the device turns the primitive into GL's.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d10.h"

namespace platform::d3d10 {

constexpr UINT kStreamOutputSlots = 4;

// What a geometry shader's output strips are captured as.
enum class StreamPrimitive : std::uint32_t { Points, Lines, Triangles };

struct StreamOutputProgram {
    std::array<std::uint32_t, kStreamOutputSlots> strides{};  // bytes per vertex per slot; all 0: none
    // From a geometry shader's output; otherwise the draw's topology decides.
    bool geometryShader = false;
    StreamPrimitive primitive = StreamPrimitive::Points;
    bool rasterize = true;  // false when the pass has no pixel shader
    bool operator==(const StreamOutputProgram&) const = default;
    bool StreamsOut() const { return strides != std::array<std::uint32_t, kStreamOutputSlots>{}; }
};

}  // namespace platform::d3d10
