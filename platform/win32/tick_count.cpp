// Milliseconds since the system started (suspended time included), or the launcher's clock.
#include <time.h>

#include <atomic>

#include "platform/win32/window_system.h"

namespace {

std::atomic<platform::win32::TickSource> tickSource{nullptr};

DWORD SystemTicks() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);  // wraps at 2^32, about every 49.7 days
}

}  // namespace

namespace platform::win32 {

void SetTickSource(TickSource source) { tickSource = source; }

}  // namespace platform::win32

DWORD GetTickCount() {
    platform::win32::TickSource source = tickSource;
    return source ? source() : SystemTicks();
}
