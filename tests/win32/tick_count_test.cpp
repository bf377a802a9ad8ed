// The tick count: milliseconds since boot, wrapping at 2^32, or a source the launcher sets.
#include <gtest/gtest.h>
#include <time.h>

#include "platform/win32/window_system.h"

namespace {

DWORD fixedTicks = 0;
DWORD FixedSource() { return fixedTicks; }

DWORD BootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000u);
}

TEST(TickCount, FollowsTheBootClockInMilliseconds) {
    DWORD before = BootMilliseconds();
    DWORD ticks = GetTickCount();
    DWORD after = BootMilliseconds();
    // Unsigned differences, so that a wrap between the readings still compares.
    EXPECT_LE(static_cast<DWORD>(ticks - before), static_cast<DWORD>(after - before));
}

TEST(TickCount, ReplaceableSourceAndBack) {
    const DWORD values[] = {0u, 999u, 0xFFFFFFFFu};
    platform::win32::SetTickSource(FixedSource);
    for (DWORD v : values) {
        fixedTicks = v;
        EXPECT_EQ(GetTickCount(), v);
    }
    platform::win32::SetTickSource(nullptr);
    DWORD boot = BootMilliseconds();
    EXPECT_LE(static_cast<DWORD>(GetTickCount() - boot), 1000u) << "not back on the system clock";
}

}  // namespace
