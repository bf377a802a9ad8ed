/*
 * Streams constant-buffer updates to the GPU through a persistently mapped buffer. Create sizes
 * and maps the ring and fills its first region; each Upload then moves one region on and copies
 * into it, and Bind exposes that region. Fences are touched just where an upload crosses into
 * another segment.
 */
#include "platform/d3dx10/effect/runtime/buffer_ring.h"

#include <algorithm>
#include <cstring>

namespace platform::effect {
namespace {

// Enough regions for several frames of updates of a small buffer; a large one gets fewer, never fewer
// than one per segment.
constexpr std::uint32_t kMostRegions = 256;
constexpr std::size_t kRingBytes = std::size_t(4) << 20;
// Storage and mapping must agree on these flags. Coherent mapping makes plain memcpy writes
// visible to later draws without a flush.
constexpr GLbitfield kMapping = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
constexpr GLuint64 kWaitNanoseconds = 10'000'000'000ull;

}  // namespace

bool BufferRing::Create(std::size_t size, const std::uint8_t* initial) {
    Destroy();
    const GLint alignment = std::max(gl::State().Caps().uniformBufferAlignment, 1);
    const std::size_t aligned = (size + std::size_t(alignment) - 1) / std::size_t(alignment) * std::size_t(alignment);
    // A zero size must stop here, as the next line divides by it.
    if (size == 0 || aligned > 0xFFFFFFFFu / kSegments) return false;
    const std::size_t fit = kRingBytes / aligned;
    std::uint32_t regions = std::uint32_t(std::clamp<std::size_t>(fit, kSegments, kMostRegions));
    // With 256-byte alignment, 100 bytes take 256, and the 16384 regions that fit are clamped to
    // 256. A 2 MiB buffer fits twice but gets 4. A whole number per segment keeps Upload's
    // boundaries exact.
    regions -= regions % kSegments;
    glCreateBuffers(1, &buffer_);
    glNamedBufferStorage(buffer_, GLsizeiptr(aligned * regions), nullptr, kMapping);
    mapped_ = static_cast<std::uint8_t*>(glMapNamedBufferRange(buffer_, 0, GLsizeiptr(aligned * regions), kMapping));
    if (!mapped_) {
        gl::State().DeleteBuffer(buffer_);
        buffer_ = 0;
        return false;
    }
    size_ = size;
    regionSize_ = std::uint32_t(aligned);
    regions_ = regions;
    region_ = 0;
    std::memcpy(mapped_, initial, size);
    return true;
}

void BufferRing::Destroy() {
    for (GLsync& fence : fences_) {
        if (fence) glDeleteSync(fence);
        fence = nullptr;
    }
    if (buffer_) {
        glUnmapNamedBuffer(buffer_);
        gl::State().DeleteBuffer(buffer_);
    }
    buffer_ = 0;
    mapped_ = nullptr;
}

void BufferRing::Upload(const std::uint8_t* bytes) {
    const std::uint32_t perSegment = regions_ / kSegments;
    const std::uint32_t next = (region_ + 1) % regions_;
    // With 256 regions a segment has 64: going from region 63 to 64 fences segment 0 and waits for
    // segment 1.
    if (next % perSegment == 0) {
        // Every draw that read the segment being left was issued before this point.
        GLsync& left = fences_[region_ / perSegment];
        if (left) glDeleteSync(left);
        left = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        GLsync& entered = fences_[next / perSegment];
        if (entered) {
            // Polls first, so that just real waits are counted.
            if (glClientWaitSync(entered, 0, 0) == GL_TIMEOUT_EXPIRED) {
                ++waits_;
                glClientWaitSync(entered, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
            }
            glDeleteSync(entered);
            entered = nullptr;
        }
    }
    region_ = next;
    std::memcpy(mapped_ + std::size_t(region_) * regionSize_, bytes, size_);
}

}  // namespace platform::effect
