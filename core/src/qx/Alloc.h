#pragma once
// Allocation entry points. Every block the engine and the game take passes
// through here; the labels say what a block is for and travel as far as
// qx::Alloc, which hands the request straight to the C library.

#include <cstddef>

namespace qx {

void* Alloc(unsigned long size, const char* group, const char* name, const char* file, int line);
void* Realloc(void* ptr, unsigned long size);
void Dealloc(void* ptr);

// Audio middleware hooks: the same entry points under the label "fmod".
void* AllocFunc(unsigned int size, unsigned int memoryType);
void* ReallocFunc(void* ptr, unsigned int size, unsigned int memoryType);
void FreeFunc(void* ptr, unsigned int memoryType);

// Physics library hooks: the same entry points under the label "bullet".
void* AllocFunc(unsigned long size);
void FreeFunc(void* ptr);

// Installs the hooks above into the middleware that takes them. Where a
// library is not part of the build, the call logs one line saying so. The
// game calls both once at creation, before any physics world exists.
void InitFMODAllocator();
void InitBulletAllocator();

}  // namespace qx
