// One channel for the reasons behind refusals and failed loads, as a debug layer gives them: the call,
// the argument and the rule, with the code returned. Reasons are always kept for tests (platform/testing.h)
// and printed on standard error under PLATFORM_DEBUG=1 or once a device asks for it with its debug flag.
// The system's own output never depends on them.
#pragma once

#include <string>
#include <string_view>

#include "platform/com.h"

namespace platform {

// Records the reason (printf-style) and returns `code`, so that a refusal reads
// `return Refuse(E_INVALIDARG, "CreateTexture2D: MipLevels %u exceeds ...", ...);`.
HRESULT Refuse(HRESULT code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Records a reason that comes with no code (a failed load reported as a bool, a notice).
void Diagnose(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Records a reason and always prints it on standard error: what the layer falls back to at its edges
// (no display, no OpenGL 4.5) is never silent, whatever the echo setting.
void Notify(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While alive, every reason recorded on this thread is prefixed with `context` and ": " (outermost
// first), so a device refusal inside a texture load names the load and its file.
class DiagnosticContext {
public:
    explicit DiagnosticContext(std::string context);
    ~DiagnosticContext();
    DiagnosticContext(const DiagnosticContext&) = delete;
    DiagnosticContext& operator=(const DiagnosticContext&) = delete;
};

// Turns printing on for the rest of the process (D3D10_CREATE_DEVICE_DEBUG).
void EchoDiagnostics();

// The symbolic name of a code ("E_INVALIDARG"), or its hexadecimal value.
std::string HresultName(HRESULT code);
// `text` with control characters and bytes that are not printable shown as \n, \t, \xNN.
std::string EscapeControl(std::string_view text);

}  // namespace platform
