/*
 * Keeps process-wide books for tests and diagnostics: how many objects of each type are alive, how
 * often each function was called, and which calls are to fail. Object's constructor and destructor
 * drive the live counts, while TakeFault both counts a call and decides whether it fails. One
 * mutex guards all three maps.
 */
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/diagnostics.h"
#include "platform/core/object.h"
#include "platform/testing.h"

namespace platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, int, std::less<>> live;
    struct Fault {
        HRESULT result;
        unsigned skip;
    };
    // A multimap, so several faults can wait for one function; equal keys keep the order in which
    // they were injected.
    std::multimap<std::string, Fault, std::less<>> faults;
    std::map<std::string, unsigned, std::less<>> calls;
};

// With PLATFORM_TRACE_RELEASES=1 every destroyed object is named on standard error, so that a run of the
// program shows the order in which it gave its objects back.
bool TraceReleases() {
    static const bool trace = [] {
        const char* value = std::getenv("PLATFORM_TRACE_RELEASES");
        return value && value[0] == '1';
    }();
    return trace;
}

Registry& State() {
    static Registry* registry = new Registry;  // never destroyed: objects may die during static teardown
    return *registry;
}

}  // namespace

void RegisterLiveObject(std::string_view typeName) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.live.find(typeName);
    if (it == s.live.end()) it = s.live.emplace(std::string(typeName), 0).first;
    ++it->second;
}

void UnregisterLiveObject(std::string_view typeName) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.live.find(typeName);
    // The entry goes at zero, so LiveObjectsByType lists just the types that still have objects.
    if (it != s.live.end() && --it->second == 0) s.live.erase(it);
    if (TraceReleases()) std::fprintf(stderr, "released %.*s\n", int(typeName.size()), typeName.data());
}

int LiveObjectCount() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int total = 0;
    for (auto& [name, count] : s.live) total += count;
    return total;
}

int LiveObjectCount(const std::string& typeName) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.live.find(typeName);
    return it == s.live.end() ? 0 : it->second;
}

std::map<std::string, int> LiveObjectsByType() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Copied as a range because the result type has a different comparator from the stored map.
    return {s.live.begin(), s.live.end()};
}

void InjectFault(const std::string& function, HRESULT result, unsigned skip) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.faults.emplace(function, Registry::Fault{result, skip});
}

// Call counts restart too, so CallCount tells the calls since the last clear.
void ClearFaults() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.faults.clear();
    s.calls.clear();
}

unsigned CallCount(const std::string& function) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.calls.find(function);
    return it == s.calls.end() ? 0 : it->second;
}

std::optional<HRESULT> TakeFault(std::string_view function) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto call = s.calls.find(function);
    if (call == s.calls.end()) call = s.calls.emplace(std::string(function), 0).first;
    ++call->second;
    auto [first, last] = s.faults.equal_range(function);
    // Waiting faults lose one skip per call until one fires, and faults after that one keep
    // theirs. With skip 2, calls 1 and 2 pass and call 3 fails.
    for (auto it = first; it != last; ++it) {
        if (it->second.skip > 0) {
            --it->second.skip;
            continue;
        }
        HRESULT result = it->second.result;
        s.faults.erase(it);
        // The mutex is still held and is not recursive, so Refuse must not call back into this
        // registry.
        Refuse(result, "%.*s: fault injected by a test", int(function.size()), function.data());
        return result;
    }
    return std::nullopt;
}

}  // namespace platform
