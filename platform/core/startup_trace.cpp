/*
 * Times start-up phases as the gaps between successive TraceStartup calls, so a phase is named
 * when it ends; the first present switches the trace off.
 */
#include "platform/core/startup_trace.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point processStart = Clock::now();
// Must stay below processStart: initialisation runs top to bottom, and the first phase is measured
// from there.
Clock::time_point phaseStart = processStart;
// Unset, empty or starting with '0' means off.
bool tracing = [] {
    const char* value = std::getenv("PLATFORM_TRACE_STARTUP");
    return value && *value && *value != '0';
}();

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

Clock::time_point ProcessStart() { return processStart; }

void TraceStartup(const char* phase, const char* detail) {
    if (!tracing) return;
    const Clock::time_point now = Clock::now();
    std::fprintf(stderr, "startup: %s%s%s: %.1f ms (at %.1f ms)\n", phase, detail ? " " : "", detail ? detail : "",
                 Ms(now - phaseStart), Ms(now - processStart));
    phaseStart = now;
}

void TraceFirstPresent() {
    TraceStartup("first present");
    tracing = false;
}

}  // namespace platform
