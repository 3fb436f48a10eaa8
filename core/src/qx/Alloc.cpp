#include "qx/Alloc.h"

#include <atomic>
#include <cstdlib>

#include "qx/log/LogBuffer.h"

namespace qx {

void* Alloc(unsigned long size, const char* /*group*/, const char* /*name*/, const char* /*file*/, int /*line*/)
{
    return std::malloc(size);
}

void* Realloc(void* ptr, unsigned long size)
{
    return std::realloc(ptr, size);
}

void Dealloc(void* ptr)
{
    if (ptr)
        std::free(ptr);
}

namespace {

// Counted with relaxed order: the counters say how much, not when.
struct AudioCounters {
    std::atomic<uint64_t> m_Allocations{0};
    std::atomic<uint64_t> m_Reallocations{0};
    std::atomic<uint64_t> m_Frees{0};
    std::atomic<uint64_t> m_BytesRequested{0};
};

AudioCounters& InternalAudioCounters()
{
    static AudioCounters counters;
    return counters;
}

const AudioMemoryHooks kAudioHooks = {&AllocFunc, &ReallocFunc, &FreeFunc};
std::atomic<const AudioMemoryHooks*> g_InstalledAudioHooks{nullptr};

}  // namespace

void* AllocFunc(unsigned int size, unsigned int /*memoryType*/)
{
    void* block = Alloc(size, "fmod", "fmod", __FILE__, __LINE__);
    if (block) {
        AudioCounters& counters = InternalAudioCounters();
        counters.m_Allocations.fetch_add(1, std::memory_order_relaxed);
        counters.m_BytesRequested.fetch_add(size, std::memory_order_relaxed);
    }
    return block;
}

void* ReallocFunc(void* ptr, unsigned int size, unsigned int /*memoryType*/)
{
    AudioCounters& counters = InternalAudioCounters();
    if (ptr && size == 0) {
        // realloc to 0 may free or hand out a minimal block; free it here so
        // the count means one thing.
        Dealloc(ptr);
        counters.m_Frees.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    void* block = Realloc(ptr, size);
    if (block) {
        if (ptr) {
            counters.m_Reallocations.fetch_add(1, std::memory_order_relaxed);
        } else {
            counters.m_Allocations.fetch_add(1, std::memory_order_relaxed);
        }
        counters.m_BytesRequested.fetch_add(size, std::memory_order_relaxed);
    }
    return block;
}

void FreeFunc(void* ptr, unsigned int /*memoryType*/)
{
    if (!ptr)
        return;
    Dealloc(ptr);
    InternalAudioCounters().m_Frees.fetch_add(1, std::memory_order_relaxed);
}

const AudioMemoryHooks* GetAudioMemoryHooks()
{
    return g_InstalledAudioHooks.load(std::memory_order_acquire);
}

AudioMemoryCounters GetAudioMemoryCounters()
{
    const AudioCounters& counters = InternalAudioCounters();
    AudioMemoryCounters snapshot;
    snapshot.m_Allocations = counters.m_Allocations.load(std::memory_order_relaxed);
    snapshot.m_Reallocations = counters.m_Reallocations.load(std::memory_order_relaxed);
    snapshot.m_Frees = counters.m_Frees.load(std::memory_order_relaxed);
    snapshot.m_BytesRequested = counters.m_BytesRequested.load(std::memory_order_relaxed);
    return snapshot;
}

void* AllocFunc(unsigned long size)
{
    return Alloc(size, "bullet", "bullet", __FILE__, __LINE__);
}

void FreeFunc(void* ptr)
{
    Dealloc(ptr);
}

void InitFMODAllocator()
{
    // The audio layer asks for the hooks when a system is created, so this
    // must run before the sound system starts, as the game's creation step
    // does.
    g_InstalledAudioHooks.store(&kAudioHooks, std::memory_order_release);
}

void InitBulletAllocator()
{
    // The physics layer installs AllocFunc/FreeFunc itself where it links the
    // physics library; the engine base does not depend on it.
    QX_LOG(log::info) << "InitBulletAllocator: physics library not linked into the engine base\n";
}

}  // namespace qx
