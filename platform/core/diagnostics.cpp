/*
 * Formats a printf-style reason, prefixes it with the calling thread's contexts, prints it when
 * echoing is on or forced, and appends it to a bounded queue that can be read or drained. Refuse,
 * Diagnose and Notify share the path through Format and Record, differing in the code they pass
 * and in whether they force printing. The queue and the echo flag belong to the whole process and
 * are guarded by one mutex; the context stack is per thread and needs no lock.
 */
#include "platform/core/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/d3d10.h"
#include "platform/d3d9.h"
#include "platform/dxgi.h"
#include "platform/testing.h"

namespace platform {
namespace {

// Enough for any test to look back over one operation; older reasons are dropped, so a long run that
// keeps refusing stays bounded.
constexpr size_t kKeptReasons = 256;

struct Channel {
    std::mutex mutex;
    std::deque<Diagnostic> kept;
    // Read once, when State() first builds the channel; a later change of the variable has no
    // effect. Just the first character counts, so "10" turns echoing on too.
    bool echo = [] {
        const char* value = std::getenv("PLATFORM_DEBUG");
        return value && value[0] == '1';
    }();
};

Channel& State() {
    static Channel* channel = new Channel;  // never destroyed: refusals may come during static teardown
    return *channel;
}

thread_local std::vector<std::string> contexts;

std::string Format(const char* format, va_list args) {
    // The measuring pass consumes its argument list, so it works on a copy and leaves `args`
    // intact for the writing pass.
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size < 0) return format;
    std::string text(size_t(size), '\0');
    // The measured size leaves out the terminator: "%u" with 12 measures 2, and the limit of 3
    // lets the final null land on the string's own.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void Record(std::string reason, HRESULT code, bool hasCode, bool print = false) {
    std::string text;
    for (const auto& context : contexts) text += context + ": ";
    text += reason;
    auto& s = State();
    // Held across printing and queueing, so printed lines and kept reasons have the same order.
    // The mutex is not recursive: nothing called below may record a reason.
    std::lock_guard lock(s.mutex);
    if (s.echo || print) {
        std::string line = "platform: " + EscapeControl(text);
        if (hasCode) line += " (" + HresultName(code) + ")";
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Keeps the unescaped text; it is moved from here, so printing has to come first.
    s.kept.push_back({std::move(text), hasCode ? code : S_OK});
    if (s.kept.size() > kKeptReasons) s.kept.pop_front();
}

}  // namespace

HRESULT Refuse(HRESULT code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string reason = Format(format, args);
    va_end(args);
    Record(std::move(reason), code, true);
    return code;
}

void Diagnose(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string reason = Format(format, args);
    va_end(args);
    Record(std::move(reason), S_OK, false);
}

void Notify(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string reason = Format(format, args);
    va_end(args);
    Record(std::move(reason), S_OK, false, true);
}

// The destructor pops the last entry, so contexts must end in reverse order of creation, on the
// thread that made them.
DiagnosticContext::DiagnosticContext(std::string context) { contexts.push_back(std::move(context)); }
DiagnosticContext::~DiagnosticContext() { contexts.pop_back(); }

void EchoDiagnostics() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = true;
}

std::vector<Diagnostic> TakeDiagnostics() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Copied and cleared under one lock, so a reason recorded meanwhile lands in this batch or the
    // next.
    std::vector<Diagnostic> taken(s.kept.begin(), s.kept.end());
    s.kept.clear();
    return taken;
}

std::string LastDiagnostic() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.kept.empty() ? std::string() : s.kept.back().text;
}

std::string HresultName(HRESULT code) {
    struct Name {
        HRESULT code;
        const char* name;
    };
    static const Name names[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_FAIL, "E_FAIL"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_POINTER, "E_POINTER"},
        {DXGI_ERROR_INVALID_CALL, "DXGI_ERROR_INVALID_CALL"},
        {DXGI_ERROR_NOT_FOUND, "DXGI_ERROR_NOT_FOUND"},
        {DXGI_ERROR_MORE_DATA, "DXGI_ERROR_MORE_DATA"},
        {DXGI_ERROR_UNSUPPORTED, "DXGI_ERROR_UNSUPPORTED"},
        {DXGI_ERROR_DEVICE_REMOVED, "DXGI_ERROR_DEVICE_REMOVED"},
        {D3D10_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS, "D3D10_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS"},
        {D3D10_ERROR_FILE_NOT_FOUND, "D3D10_ERROR_FILE_NOT_FOUND"},
        {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
        {DXGI_STATUS_OCCLUDED, "DXGI_STATUS_OCCLUDED"},
    };
    for (const auto& n : names)
        if (n.code == code) return n.name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", unsigned(code));
    return hex;
}

std::string EscapeControl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass through instead of comparing as
    // negative; 0x1B becomes \x1B.
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace platform
