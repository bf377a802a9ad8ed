// Counts every heap allocation made through operator new, and remembers where the first one happened
// while the counter is armed, so that an allocation in the frame can be found.
#pragma once

#include <cstddef>

namespace allocations {

unsigned long Count();
// While armed, the first allocation records its call stack.
void Arm(bool armed);
// Writes the recorded call stack (binary and offset per frame) to standard error; nothing without one.
void PrintFirstArmedStack();

}  // namespace allocations
