#include "zarn/physics/PhysicsAllocator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "qx/Alloc.h"

#if defined(__SANITIZE_ADDRESS__)
#define QX_PHYSICS_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_PHYSICS_POOL_POISONS 1
#endif
#endif

#if defined(QX_PHYSICS_POOL_POISONS)
#include <sanitizer/asan_interface.h>
#define QX_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define QX_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define QX_POISON(address, bytes) ((void)(address), (void)(bytes))
#define QX_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace zarn {
namespace physics {

namespace {

// The library's own aligned layout: the engine block's address sits in the
// pointer-sized slot just before the aligned address. Blocks the library's
// default aligned allocator handed out before installation have the same
// layout, so either free takes either block.
void* InternalPlainAlloc(size_t size, int alignment)
{
    const size_t extra = sizeof(void*) + static_cast<size_t>(alignment - 1);
    char* block = static_cast<char*>(qx::AllocFunc(size + extra));
    if (!block)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block + sizeof(void*));
    const uintptr_t mask = static_cast<uintptr_t>(alignment - 1);
    char* aligned = reinterpret_cast<char*>((start + mask) & ~mask);
    reinterpret_cast<void**>(aligned)[-1] = block;
    return aligned;
}

void InternalPlainFree(void* pointer)
{
    qx::FreeFunc(reinterpret_cast<void**>(pointer)[-1]);
}

// The small blocks (a new contact pair's tables, a manifold list that
// grows) come from slots of a power-of-two size, 16 to 4,096 bytes, carved
// from slabs that are never given back: a slot freed is taken again by the
// next block of its size, so the library's churn of pairs allocates nothing
// once the race has had as many at once. A slot is aligned to its size.
constexpr size_t kSmallestSlot = 16;
constexpr int kSlotSizes = 9;
constexpr size_t kLargestSlot = kSmallestSlot << (kSlotSizes - 1);
constexpr size_t kSlabBytes = 64 * 1024;

struct Slab {
    uintptr_t start;
    uintptr_t end;
    int slotSize;  // the index of its size
};

struct SlotPool {
    std::mutex mutex;
    // Each size's free slots, linked through their first word.
    void* free[kSlotSizes] = {};
    // By start address.
    std::vector<Slab> slabs;
};

// Never destroyed: the library may free a block after the program's
// statics have gone.
SlotPool& Pool()
{
    static SlotPool* pool = new SlotPool;
    return *pool;
}

size_t SlotBytes(int index)
{
    return kSmallestSlot << index;
}

// The index of the slot size that holds the block at its alignment, or -1
// for a block too large for a slot.
int SlotSizeFor(size_t size, int alignment)
{
    const size_t need = std::max(size, static_cast<size_t>(alignment));
    for (int index = 0; index < kSlotSizes; ++index) {
        if (need <= SlotBytes(index))
            return index;
    }
    return -1;
}

// A new slab of the size's slots on its free list; false when the engine
// allocator has none to give.
bool InternalAddSlab(SlotPool& pool, int index)
{
    char* block = static_cast<char*>(qx::AllocFunc(kSlabBytes + kLargestSlot - 1));
    if (!block)
        return false;
    const uintptr_t mask = static_cast<uintptr_t>(kLargestSlot - 1);
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + mask) & ~mask;
    const size_t bytes = SlotBytes(index);
    // Linked in address order, the first slot first.
    void* next = pool.free[index];
    for (uintptr_t slot = start + kSlabBytes - bytes;; slot -= bytes) {
        *reinterpret_cast<void**>(slot) = next;
        next = reinterpret_cast<void*>(slot);
        QX_POISON(reinterpret_cast<char*>(slot) + sizeof(void*), bytes - sizeof(void*));
        if (slot == start)
            break;
    }
    pool.free[index] = next;
    const Slab slab{start, start + kSlabBytes, index};
    pool.slabs.insert(std::upper_bound(pool.slabs.begin(), pool.slabs.end(), slab,
                                       [](const Slab& a, const Slab& b) { return a.start < b.start; }),
                      slab);
    return true;
}

void* InternalAlignedAlloc(size_t size, int alignment)
{
    if (alignment < static_cast<int>(sizeof(void*)))
        alignment = static_cast<int>(sizeof(void*));
    const int index = SlotSizeFor(size, alignment);
    if (index < 0)
        return InternalPlainAlloc(size, alignment);
    SlotPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (!pool.free[index] && !InternalAddSlab(pool, index))
        return nullptr;
    void* slot = pool.free[index];
    QX_UNPOISON(slot, SlotBytes(index));
    pool.free[index] = *static_cast<void**>(slot);
    return slot;
}

void InternalAlignedFree(void* pointer)
{
    if (!pointer)
        return;
    SlotPool& pool = Pool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        const auto after = std::upper_bound(pool.slabs.begin(), pool.slabs.end(), address,
                                            [](uintptr_t a, const Slab& slab) { return a < slab.start; });
        if (after != pool.slabs.begin()) {
            const Slab& slab = *(after - 1);
            if (address < slab.end) {
                *static_cast<void**>(pointer) = pool.free[slab.slotSize];
                pool.free[slab.slotSize] = pointer;
                QX_POISON(static_cast<char*>(pointer) + sizeof(void*), SlotBytes(slab.slotSize) - sizeof(void*));
                return;
            }
        }
    }
    InternalPlainFree(pointer);
}

}  // namespace

void InstallPhysicsAllocator()
{
    static std::once_flag s_Installed;
    std::call_once(s_Installed, [] {
        qx::InitBulletAllocator();
        btAlignedAllocSetCustomAligned(&InternalAlignedAlloc, &InternalAlignedFree);
    });
}

}  // namespace physics
}  // namespace zarn

#undef QX_POISON
#undef QX_UNPOISON
