#include "qx/Alloc.h"

#include <cstddef>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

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

void* AllocFunc(unsigned int size, unsigned int /*memoryType*/)
{
    return Alloc(size, "fmod", "fmod", __FILE__, __LINE__);
}

void* ReallocFunc(void* ptr, unsigned int size, unsigned int /*memoryType*/)
{
    return Realloc(ptr, size);
}

void FreeFunc(void* ptr, unsigned int /*memoryType*/)
{
    Dealloc(ptr);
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
    // No audio middleware in this build: the sound layer brings its own
    // back end and uses the labelled hooks above directly.
    QX_LOG(log::info) << "InitFMODAllocator: no audio middleware in this build\n";
}

namespace {

// The library's hook types take size_t; ours take unsigned long.
void* InternalBulletAlloc(size_t size)
{
    return AllocFunc(static_cast<unsigned long>(size));
}

void InternalBulletFree(void* ptr)
{
    FreeFunc(ptr);
}

}  // namespace

void InitBulletAllocator()
{
    // Plain blocks only: the library derives its aligned blocks from them.
    btAlignedAllocSetCustom(&InternalBulletAlloc, &InternalBulletFree);
}

}  // namespace qx
