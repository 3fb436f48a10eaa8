#pragma once
// Heap allocations this program makes between the two calls, counted by the
// malloc, calloc and realloc wrappers of ParticleBench.cpp. -1 in a
// sanitised build, where AddressSanitizer owns those functions.

namespace qxbench {

void StartCountingAllocations();
long StopCountingAllocations();

}  // namespace qxbench
