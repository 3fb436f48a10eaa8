#pragma once
// Heap allocations counted across a stretch of a benchmark, for the
// benchmarks whose goal is to allocate nothing once warm.
//
// Allocations are counted by wrapping the C library's malloc, calloc and
// realloc in this program (the engine's own allocation entry points keep no
// counts, and operator new goes straight to malloc). AddressSanitizer owns
// those functions in a sanitised build, where nothing is counted and
// AllocationsPer reports -1.
//
// With QX_BENCH_ALLOCATION_SITES=N in the environment, StopCountingAllocations
// prints the N commonest call stacks of the counted allocations on standard
// error (addresses with their symbols; addr2line or c++filt reads them).

namespace qxbench {

void StartCountingAllocations();
// The allocations since the start, and counting stops.
long StopCountingAllocations();
// The count per unit (frames, iterations), or -1 where nothing is counted.
double AllocationsPer(long allocations, long units);

}  // namespace qxbench
