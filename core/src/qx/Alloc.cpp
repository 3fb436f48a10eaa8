#include "qx/Alloc.h"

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

void InitBulletAllocator()
{
    // The physics layer installs AllocFunc/FreeFunc itself where it links the
    // physics library; the engine base does not depend on it.
    QX_LOG(log::info) << "InitBulletAllocator: physics library not linked into the engine base\n";
}

}  // namespace qx
