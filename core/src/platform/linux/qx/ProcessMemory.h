#pragma once
// How the C library keeps the memory the program gives back. Left to
// itself, glibc maps blocks above 128 KiB on their own and returns the free
// top of its heaps to the system early, so each model, texture or track
// loaded after an unload is written into pages the kernel must first fault
// in and zero: a 20 MB model's arrays cost several times the reading of its
// file. The game loads and unloads such data every race, so the platform
// asks once, when it is made, for large blocks to come from the heap and
// for freed memory up to kKeptFreeBytes to stay with the process.
//
// Called from the platform's constructor (any thread, once); harmless to
// call again. Sanitizer builds bring their own allocator, which takes no
// settings.

#include <cstddef>

namespace qx {

// The largest block served from the heap; glibc allows no more on 64-bit
// systems. Larger blocks are still mapped and unmapped on their own.
constexpr size_t kHeapBlockBytes = 32u * 1024u * 1024u;
// Free memory at the top of a heap that is kept rather than returned: about
// what one race's models, tracks and textures take.
constexpr size_t kKeptFreeBytes = 64u * 1024u * 1024u;

// True when the allocator took both settings; otherwise the allocator's own
// rules stay in place.
bool KeepFreedMemory();

}  // namespace qx
