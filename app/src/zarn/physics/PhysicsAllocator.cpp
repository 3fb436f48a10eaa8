#include "zarn/physics/PhysicsAllocator.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

#include <LinearMath/btAlignedAllocator.h>

#include "qx/Alloc.h"

namespace zarn {
namespace physics {

namespace {

// The library's own aligned layout: the engine block's address sits in the
// pointer-sized slot just before the aligned address. Blocks the library's
// default aligned allocator handed out before installation have the same
// layout, so either free takes either block.
void* InternalAlignedAlloc(size_t size, int alignment)
{
    if (alignment < static_cast<int>(sizeof(void*)))
        alignment = static_cast<int>(sizeof(void*));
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

void InternalAlignedFree(void* pointer)
{
    if (!pointer)
        return;
    qx::FreeFunc(reinterpret_cast<void**>(pointer)[-1]);
}

void* InternalAlloc(size_t size)
{
    return qx::AllocFunc(size);
}

void InternalFree(void* pointer)
{
    qx::FreeFunc(pointer);
}

}  // namespace

void InstallPhysicsAllocator()
{
    static std::once_flag s_Installed;
    std::call_once(s_Installed, [] {
        btAlignedAllocSetCustom(&InternalAlloc, &InternalFree);
        btAlignedAllocSetCustomAligned(&InternalAlignedAlloc, &InternalAlignedFree);
    });
}

}  // namespace physics
}  // namespace zarn
