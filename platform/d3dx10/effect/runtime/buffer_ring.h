// The GL copy of one constant buffer: a ring of regions in one persistently mapped buffer. Each update
// goes to the next region and is bound with glBindBufferRange, so it never waits for a draw that still
// reads an earlier one. The ring is cut into segments; leaving a segment leaves a fence behind it, and
// a segment is written again only once its fence has passed, which by then it normally has.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/gl/state_cache.h"

namespace platform::effect {

class BufferRing {
public:
    static constexpr std::uint32_t kSegments = 4;

    BufferRing() = default;
    ~BufferRing() { Destroy(); }
    BufferRing(const BufferRing&) = delete;
    BufferRing& operator=(const BufferRing&) = delete;

    // Makes the ring for a buffer of `size` bytes holding `initial`; false when GL refused it.
    bool Create(std::size_t size, const std::uint8_t* initial);
    void Destroy();
    bool Live() const { return buffer_ != 0; }

    // Copies the buffer's new bytes into the next region, which becomes the one bound.
    void Upload(const std::uint8_t* bytes);
    // Binds the current region at the uniform-buffer binding point.
    void Bind(GLuint binding) const {
        gl::State().BindUniformBuffer(binding, {buffer_, GLintptr(region_) * regionSize_, GLsizeiptr(size_)});
    }

    std::uint32_t Regions() const { return regions_; }
    // How often an update had to wait for a segment's fence; a ring of the right size never does.
    std::uint64_t Waits() const { return waits_; }

private:
    GLuint buffer_ = 0;
    std::uint8_t* mapped_ = nullptr;
    std::size_t size_ = 0;
    std::uint32_t regionSize_ = 0;  // the size rounded up to the driver's offset alignment
    std::uint32_t regions_ = 0;     // a multiple of kSegments
    std::uint32_t region_ = 0;
    std::array<GLsync, kSegments> fences_{};
    std::uint64_t waits_ = 0;
};

}  // namespace platform::effect
