// Counts every allocation through operator new in the benchmark's process.
#pragma once

unsigned long AllocationCount();
