#pragma once
// Allocation entry points. Every block the engine and the game take passes
// through here; the labels say what a block is for and travel as far as
// qx::Alloc, which hands the request straight to the C library.

#include <cstddef>
#include <cstdint>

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

// The memory callbacks of the audio layer (core/src/platform/linux/audio),
// which has no memory of its own: an audio system takes the callbacks
// installed when it is created and allocates every block through them for
// its whole life. Until InitFMODAllocator installs the labelled hooks above
// there are none (null), and the layer uses the C library directly.
struct AudioMemoryHooks {
    void* (*m_Alloc)(unsigned int size, unsigned int memoryType);
    void* (*m_Realloc)(void* ptr, unsigned int size, unsigned int memoryType);
    void (*m_Free)(void* ptr, unsigned int memoryType);
};
const AudioMemoryHooks* GetAudioMemoryHooks();

// What the audio hooks have served since the program started. The hooks are
// called from the game thread and from the audio output's thread, so the
// counters are atomic; a snapshot read while blocks move may be one call
// behind. Freeing null is not counted; a reallocation of null counts as an
// allocation, one to size 0 as a free.
struct AudioMemoryCounters {
    uint64_t m_Allocations = 0;
    uint64_t m_Reallocations = 0;
    uint64_t m_Frees = 0;
    uint64_t m_BytesRequested = 0;
    // Blocks handed out and not yet given back.
    int64_t GetLiveBlocks() const { return static_cast<int64_t>(m_Allocations) - static_cast<int64_t>(m_Frees); }
};
AudioMemoryCounters GetAudioMemoryCounters();

// Installs the hooks above into the libraries that take them. Where a
// library is not part of the build, the call logs one line saying so.
// InitFMODAllocator makes the audio hooks the audio layer's memory; audio
// systems created earlier keep what they were created with.
void InitFMODAllocator();
void InitBulletAllocator();

}  // namespace qx
