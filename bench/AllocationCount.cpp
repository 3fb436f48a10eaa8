#include "AllocationCount.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define QX_BENCH_COUNTS_ALLOCATIONS 0
#else
#define QX_BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace {

std::atomic<bool> g_Counting(false);
std::atomic<long> g_Allocations(0);

#if QX_BENCH_COUNTS_ALLOCATIONS
inline void CountAllocation()
{
    if (g_Counting.load(std::memory_order_relaxed))
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
}
#endif

}  // namespace

#if QX_BENCH_COUNTS_ALLOCATIONS
// glibc's own entry points, behind the public names this program replaces.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

extern "C" void* malloc(std::size_t size) noexcept
{
    CountAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    CountAllocation();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) noexcept
{
    CountAllocation();
    return __libc_realloc(block, size);
}
#endif

namespace qxbench {

void StartCountingAllocations()
{
    g_Allocations.store(0);
    g_Counting.store(true);
}

long StopCountingAllocations()
{
    g_Counting.store(false);
    return g_Allocations.load();
}

double AllocationsPer(long allocations, long units)
{
    if (!QX_BENCH_COUNTS_ALLOCATIONS || units <= 0)
        return -1.0;
    return static_cast<double>(allocations) / static_cast<double>(units);
}

}  // namespace qxbench
