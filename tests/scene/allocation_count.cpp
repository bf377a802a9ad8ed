// Replaced operators new and delete that count allocations while asked to. In a file of their own, so
// that the compiler never inlines a new/free pairing it would mistake for a mismatch.
#include "tests/scene/allocation_count.h"

#include <cstdlib>
#include <new>

namespace testscene {

std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};

}  // namespace testscene

// Every form of new and delete goes to malloc and free, so that no pair mixes the two families.
void* operator new(std::size_t size) {
    if (testscene::countAllocations) ++testscene::allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (testscene::countAllocations) ++testscene::allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

