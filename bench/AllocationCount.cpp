/*
 * Replaces the program's malloc, calloc and realloc with wrappers that bump an atomic counter
 * while counting is on, then pass the call to glibc. Starting zeroes the counter and turns
 * counting on; stopping turns it off, prints the recorded call stacks if asked, and returns the
 * total. The counter is shared by the whole process, so allocations from other threads are
 * included. In a sanitised build the wrappers are left out and the counter stays at 0.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <execinfo.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QX_BENCH_COUNTS_ALLOCATIONS 0
#else
#define QX_BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace {

std::atomic<bool> g_Counting(false);
std::atomic<long> g_Allocations(0);

#if QX_BENCH_COUNTS_ALLOCATIONS
// Where the counted allocations come from, when QX_BENCH_ALLOCATION_SITES
// asks (the number of call stacks to print): each distinct call stack and
// its count, in tables of their own (recording allocates nothing).
constexpr int kSiteDepth = 14;
constexpr int kSiteSlots = 4096;

struct AllocationSite {
    void* frames[kSiteDepth];
    int depth;
    long count;
};

AllocationSite g_Sites[kSiteSlots];
int g_SiteCount = 0;
std::mutex g_SitesMutex;
int g_SitesToPrint = -1;  // -1: not read yet
// Set while this thread is inside RecordSite. If taking a stack allocates, the wrapper leads back
// here, and without the flag that would recurse. Such a nested allocation still adds to
// g_Allocations.
thread_local bool t_InSite = false;

int SitesToPrint()
{
    if (g_SitesToPrint < 0) {
        const char* asked = std::getenv("QX_BENCH_ALLOCATION_SITES");
        g_SitesToPrint = asked ? std::atoi(asked) : 0;
    }
    return g_SitesToPrint;
}

void RecordSite()
{
    if (t_InSite)
        return;
    t_InSite = true;
    void* frames[kSiteDepth];
    const int depth = backtrace(frames, kSiteDepth);
    {
        std::lock_guard<std::mutex> lock(g_SitesMutex);
        int found = -1;
        for (int i = 0; i < g_SiteCount && found < 0; ++i) {
            // Depth is compared first so that memcmp reads only frames both stacks filled. Stacks
            // that agree in their innermost 14 frames share one entry.
            if (g_Sites[i].depth == depth && std::memcmp(g_Sites[i].frames, frames, sizeof(void*) * depth) == 0)
                found = i;
        }
        // Once the table is full, a new stack is dropped here but remains in the total.
        if (found < 0 && g_SiteCount < kSiteSlots) {
            found = g_SiteCount++;
            std::memcpy(g_Sites[found].frames, frames, sizeof(void*) * depth);
            g_Sites[found].depth = depth;
            g_Sites[found].count = 0;
        }
        if (found >= 0)
            ++g_Sites[found].count;
    }
    t_InSite = false;
}

// The commonest stacks on standard error, most first, and the tables
// emptied.
void PrintSites(int count)
{
    std::lock_guard<std::mutex> lock(g_SitesMutex);
    for (int printed = 0; printed < count; ++printed) {
        int best = -1;
        for (int i = 0; i < g_SiteCount; ++i) {
            if (g_Sites[i].count > 0 && (best < 0 || g_Sites[i].count > g_Sites[best].count))
                best = i;
        }
        if (best < 0)
            break;
        std::fprintf(stderr, "allocation site: %ld allocations\n", g_Sites[best].count);
        // backtrace_symbols_fd writes straight to the descriptor, past stdio's buffer, so the
        // heading is flushed first to stay above its stack.
        std::fflush(stderr);
        // Frame 0 is RecordSite, 1 the wrapper.
        backtrace_symbols_fd(g_Sites[best].frames + 2, g_Sites[best].depth - 2, STDERR_FILENO);
        // Zeroing takes the entry out of the next search: counts 5, 9 and 2 with two asked for
        // print 9, then 5.
        g_Sites[best].count = 0;
    }
    g_SiteCount = 0;
}

inline void CountAllocation()
{
    if (g_Counting.load(std::memory_order_relaxed)) {
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
        // Reads the cached value, since SitesToPrint could call getenv inside malloc. The unread
        // -1 counts as off.
        if (g_SitesToPrint > 0)
            RecordSite();
    }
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
    // Each call counts as one, whether or not the block moves or the request succeeds.
    CountAllocation();
    return __libc_realloc(block, size);
}
#endif

namespace qxbench {

void StartCountingAllocations()
{
#if QX_BENCH_COUNTS_ALLOCATIONS
    SitesToPrint();
    // The unwinder loads its library on the first stack it takes.
    if (g_SitesToPrint > 0) {
        // Runs while g_Counting is still false, so what the loading allocates stays out of the
        // result.
        void* frame[1];
        backtrace(frame, 1);
    }
#endif
    g_Allocations.store(0);
    g_Counting.store(true);
}

long StopCountingAllocations()
{
    // Must precede PrintSites, which holds g_SitesMutex while it prints: an allocation counted
    // there would try to lock it again.
    g_Counting.store(false);
#if QX_BENCH_COUNTS_ALLOCATIONS
    if (g_SitesToPrint > 0)
        PrintSites(g_SitesToPrint);
#endif
    return g_Allocations.load();
}

double AllocationsPer(long allocations, long units)
{
    // 90 allocations over 30 frames give 3.0; zero units give -1 instead of a division by zero.
    if (!QX_BENCH_COUNTS_ALLOCATIONS || units <= 0)
        return -1.0;
    return static_cast<double>(allocations) / static_cast<double>(units);
}

}  // namespace qxbench
