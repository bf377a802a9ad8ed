// When a presented frame is done on the GPU side, learnt without waiting for it: each Present leaves a
// fence and a timestamp query behind, read back a frame or two later. At most kFrameLatency frames are
// in flight, as a swap chain's default maximum frame latency allows; a Present beyond that waits for the
// oldest one, so that the CPU cannot run ever further ahead of the rasteriser.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstddef>

namespace platform::dxgi {

class PresentFences {
public:
    static constexpr std::size_t kFrameLatency = 3;

    PresentFences();
    ~PresentFences();  // waits for the frames still in flight and reports them
    PresentFences(const PresentFences&) = delete;
    PresentFences& operator=(const PresentFences&) = delete;

    // After the commands of frame `serial` were submitted (its present included).
    void Presented(unsigned long long serial);
    // Reports every frame in flight that is done by now, without waiting.
    void Poll();
    // Waits for every frame in flight and reports it.
    void Drain();

private:
    struct InFlight {
        unsigned long long serial = 0;
        GLsync fence = nullptr;
        GLuint timestamp = 0;
        GLuint fragments = 0;  // pipeline-statistics query, 0 when not counted
    };
    // Reports the oldest frame when it is done (waiting for it when `wait`); false when it is not done.
    bool CompleteOldest(bool wait);
    std::chrono::steady_clock::time_point ToSteady(GLuint64 gpuNanoseconds) const;

    std::array<InFlight, kFrameLatency> ring_{};
    std::array<GLuint, kFrameLatency> timestamps_{};
    std::array<GLuint, kFrameLatency + 1> fragmentQueries_{};
    std::size_t oldest_ = 0, count_ = 0, nextFragmentQuery_ = 0;
    bool countFragments_ = false;
    GLuint activeFragments_ = 0;
    // The GPU clock against the steady clock, read once when the ring is made.
    std::chrono::steady_clock::duration gpuToSteady_{};
};

}  // namespace platform::dxgi
