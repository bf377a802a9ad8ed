// Heap allocations made through operator new while counting is on.
#pragma once

#include <atomic>

namespace testscene {

extern std::atomic<bool> countAllocations;
extern std::atomic<long> allocations;

}  // namespace testscene
