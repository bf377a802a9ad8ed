/*
 * Follows presented frames through a ring and reports when the GPU finished each one. Presented
 * fills the slot behind the newest entry; CompleteOldest empties from the front for Presented,
 * Poll and Drain alike, so reports go out in present order. A GL context must be current for
 * construction, use and destruction.
 */
#include "platform/dxgi/present_fences.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win32/window_system.h"

namespace platform::dxgi {
namespace {

constexpr GLuint64 kWaitNanoseconds = 10'000'000'000ull;  // a frame that takes longer has gone wrong

bool CountFragmentsWanted() {
    // Unset, empty or starting with '0' means off. The extension is looked up last, only when
    // counting is asked for.
    const char* value = std::getenv("PLATFORM_PIPELINE_STATS");
    return value && *value && *value != '0' && epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
}

}  // namespace

PresentFences::PresentFences() {
    glCreateQueries(GL_TIMESTAMP, GLsizei(timestamps_.size()), timestamps_.data());
    GLint64 gpuNow = 0;
    glGetInteger64v(GL_TIMESTAMP, &gpuNow);
    // Read right after the GPU clock, since any delay between the two goes into the offset. GPU 5
    // s and steady 100 s give 95 s, so a later stamp of 7 s maps to 102 s.
    const auto steadyNow = std::chrono::steady_clock::now();
    gpuToSteady_ = steadyNow.time_since_epoch() -
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(gpuNow));
    countFragments_ = CountFragmentsWanted();
    if (countFragments_) {
        // Generated, not created: this driver's glCreateQueries refuses the statistics targets.
        glGenQueries(GLsizei(fragmentQueries_.size()), fragmentQueries_.data());
        activeFragments_ = fragmentQueries_[0];
        nextFragmentQuery_ = 1;
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, activeFragments_);
    }
}

PresentFences::~PresentFences() {
    // The query still running belongs to no presented frame; its count is never read.
    if (countFragments_) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    // Must precede the deletions, because completing a frame reads its queries.
    Drain();
    glDeleteQueries(GLsizei(timestamps_.size()), timestamps_.data());
    if (countFragments_) glDeleteQueries(GLsizei(fragmentQueries_.size()), fragmentQueries_.data());
}

void PresentFences::Presented(unsigned long long serial) {
    // With three frames in flight, the fourth present waits here for a free slot.
    if (count_ == kFrameLatency) CompleteOldest(true);
    // With oldest_ 2 and count_ 2 this is 4 % 3 = slot 1. The timestamp query goes with the slot,
    // so it is reused only after its earlier frame was retired.
    const std::size_t slot = (oldest_ + count_) % kFrameLatency;
    InFlight& entry = ring_[slot];
    entry.serial = serial;
    entry.timestamp = timestamps_[slot];
    glQueryCounter(entry.timestamp, GL_TIMESTAMP);
    entry.fragments = 0;
    if (countFragments_) {
        // One query per frame, from present to present; the next one starts at once.
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        entry.fragments = activeFragments_;
        // There is one query more than ring slots: three may await reading while the fourth
        // counts, so the next one is always free.
        activeFragments_ = fragmentQueries_[nextFragmentQuery_];
        nextFragmentQuery_ = (nextFragmentQuery_ + 1) % fragmentQueries_.size();
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, activeFragments_);
    }
    // Placed after the timestamp and the end of the fragment query, so a signalled fence covers
    // both.
    entry.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without a flush the fence might never reach the rasteriser before someone waits for it.
    glFlush();
    ++count_;
}

void PresentFences::Poll() {
    // Stops at the first unfinished frame; those behind it were submitted later.
    while (count_ > 0 && CompleteOldest(false)) {
    }
}

void PresentFences::Drain() {
    while (count_ > 0) CompleteOldest(true);
}

bool PresentFences::CompleteOldest(bool wait) {
    InFlight& entry = ring_[oldest_];
    const GLenum status =
        glClientWaitSync(entry.fence, wait ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, wait ? kWaitNanoseconds : 0);
    // Only a poll can leave the frame in the ring. A wait that times out or fails still retires
    // it, so Drain comes to an end.
    if (status == GL_TIMEOUT_EXPIRED && !wait) return false;
    const auto seen = std::chrono::steady_clock::now();
    glDeleteSync(entry.fence);
    entry.fence = nullptr;
    // The timestamp is when the rasteriser reached the end of the frame; the moment the fence was seen
    // done serves when the query has no result.
    GLint available = 0;
    glGetQueryObjectiv(entry.timestamp, GL_QUERY_RESULT_AVAILABLE, &available);
    std::chrono::steady_clock::time_point done = seen;
    if (available) {
        GLuint64 gpu = 0;
        glGetQueryObjectui64v(entry.timestamp, GL_QUERY_RESULT, &gpu);
        // A zero stamp counts as no result. The clock offset is approximate, so a stamp that lands
        // after the moment of observation is cut back to it.
        if (gpu) done = std::min(ToSteady(gpu), seen);
    }
    // -1 means not counted, as 0 is a possible count.
    long long fragments = -1;
    if (entry.fragments) {
        GLuint64 counted = 0;
        glGetQueryObjectui64v(entry.fragments, GL_QUERY_RESULT, &counted);
        fragments = static_cast<long long>(counted);
    }
    // The slot is retired before the report, so the ring is already consistent while
    // NotifyPresentDone runs.
    const unsigned long long serial = entry.serial;
    oldest_ = (oldest_ + 1) % kFrameLatency;
    --count_;
    win32::NotifyPresentDone({serial, done, fragments});
    return true;
}

std::chrono::steady_clock::time_point PresentFences::ToSteady(GLuint64 gpuNanoseconds) const {
    return std::chrono::steady_clock::time_point(
        gpuToSteady_ +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(gpuNanoseconds)));
}

}  // namespace platform::dxgi
