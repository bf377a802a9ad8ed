/*
 * Replaces the global operators new and delete so that the allocations of a benchmark can be
 * counted and the first unwanted one located. The replaced forms of new bump one shared counter
 * and offer the call to Capture, which records a stack only while armed and only if none is held
 * yet. Callers read the counter before and after the code under test and compare; arming comes
 * before that code, printing after it.
 */
#include "bench/support/allocation_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr int kMaxFrames = 48;
// Never reset, so only differences between two readings mean anything.
std::atomic<unsigned long> count{0};
std::atomic<bool> armed{false};
// backtrace() may allocate the first time it runs; the guard keeps that from recursing here.
thread_local bool inCapture = false;
void* stack[kMaxFrames];
// Zero means no stack is held. Nothing sets it back, so one capture serves the whole process, even
// after arming again.
int stackDepth = 0;

void Capture() {
    if (!armed.load(std::memory_order_relaxed) || inCapture || stackDepth != 0) return;
    inCapture = true;
    stackDepth = backtrace(stack, kMaxFrames);
    inCapture = false;
}

}  // namespace

namespace allocations {

unsigned long Count() { return count.load(); }

void Arm(bool on) {
    if (on) {
        // Resolve backtrace's own machinery before anything is measured.
        void* warm[1];
        inCapture = true;
        backtrace(warm, 1);
        inCapture = false;
    }
    armed.store(on);
}

void PrintFirstArmedStack() {
    // Writes straight to the descriptor, without the malloc that backtrace_symbols would need.
    if (stackDepth > 0) backtrace_symbols_fd(stack, stackDepth, STDERR_FILENO);
}

}  // namespace allocations

// Kept in a file of their own, so that the compiler never inlines a pairing it would warn about.
void* operator new(std::size_t bytes) {
    ++count;
    Capture();
    // malloc(0) may return null, which would look like exhausted memory here.
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once.
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    ++count;
    Capture();
    return std::malloc(bytes ? bytes : 1);
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    ++count;
    Capture();
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
    // Its memory goes back through free, like malloc's.
    if (void* p = std::aligned_alloc(a, (bytes + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return operator new(bytes, alignment); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
