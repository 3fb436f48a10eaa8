#include "platform/linux/audio/AudioMemory.h"

#include <cstdlib>
#include <limits>

namespace qx {
namespace audio {

void* AudioAlloc(const AudioMemoryHooks* hooks, std::size_t size)
{
    if (size > std::numeric_limits<unsigned int>::max())
        return nullptr;
    // A zero-byte request still gets a distinct block, as from operator new.
    const unsigned int bytes = size == 0 ? 1u : static_cast<unsigned int>(size);
    if (!hooks)
        return std::malloc(bytes);
    return hooks->m_Alloc(bytes, 0u);
}

void AudioFree(const AudioMemoryHooks* hooks, void* ptr)
{
    if (!ptr)
        return;
    if (!hooks) {
        std::free(ptr);
        return;
    }
    hooks->m_Free(ptr, 0u);
}

}  // namespace audio
}  // namespace qx
