#pragma once
// ReleaseFreeMemory: gives the allocator's free pages back to the system.
//
// Freed memory stays with the allocator, much of it in the per-thread arenas of threads that have
// ended: a pool that served one burst of clients, or a result of a million rows, would keep the
// process at that size for good. Called where such a peak ends (a pool worker retiring, a large
// result freed), not per call: it walks every arena.
#include <malloc.h>

inline void ReleaseFreeMemory()
{
    malloc_trim(0);
}
