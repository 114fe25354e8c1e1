// Heap bytes in use and their peak, for the whole process: malloc, calloc,
// realloc, the aligned forms and free are replaced by counting wrappers
// around the C library's own allocator (blocks counted by
// malloc_usable_size, so the figures include its rounding). Link it into a
// program of its own: every allocation of that program is counted.
#pragma once

#include <cstdint>

namespace heap_counter {

std::int64_t inUse();
std::int64_t peak();
// Starts a new peak from what is in use now.
void resetPeak();

}  // namespace heap_counter
