// Counts every heap allocation of the process, through replaced global operators new and delete.
#pragma once

unsigned long AllocationCount();
