// Where start-up goes: with PLATFORM_TRACE_STARTUP set, each phase of the layer's start-up is printed
// on standard error as it ends, with its own time and the time since the process started, up to the
// first present.
#pragma once

#include <chrono>

namespace platform {

// The moment the process's static initialisation reached the layer: the start of start-up.
std::chrono::steady_clock::time_point ProcessStart();

// Ends a phase: "startup: <phase> <detail>: <ms of the phase> ms (at <ms since ProcessStart> ms)".
// Does nothing without PLATFORM_TRACE_STARTUP, or after the first present.
void TraceStartup(const char* phase, const char* detail = nullptr);
// The first present: the last phase, and the end of the trace.
void TraceFirstPresent();

}  // namespace platform
