#pragma once
// Memory of the audio layer: every block goes through the audio memory
// hooks an audio system was created with (qx::GetAudioMemoryHooks), or the
// C library when there were none. The allocator carries those hooks, so
// blocks freed later, on the output's thread too, go back where they came
// from.
//
// Thread: any; the hooks are safe for concurrent use.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qx/Alloc.h"

namespace qx {
namespace audio {

// Null when the size does not fit the hooks or they refuse it.
void* AudioAlloc(const AudioMemoryHooks* hooks, std::size_t size);
void AudioFree(const AudioMemoryHooks* hooks, void* ptr);

template <class T>
class AudioAllocator {
public:
    using value_type = T;

    explicit AudioAllocator(const AudioMemoryHooks* hooks) : m_Hooks(hooks) {}
    template <class U>
    AudioAllocator(const AudioAllocator<U>& other) : m_Hooks(other.GetHooks())
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        void* p = AudioAlloc(m_Hooks, n * sizeof(T));
        // Containers know only exceptions for a refused block; the layer's
        // entry points turn it into Result::OutOfMemory.
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) { AudioFree(m_Hooks, p); }

    const AudioMemoryHooks* GetHooks() const { return m_Hooks; }

    template <class U>
    bool operator==(const AudioAllocator<U>& other) const
    {
        return m_Hooks == other.GetHooks();
    }
    template <class U>
    bool operator!=(const AudioAllocator<U>& other) const
    {
        return m_Hooks != other.GetHooks();
    }

private:
    const AudioMemoryHooks* m_Hooks;
};

template <class T>
using AudioArray = std::vector<T, AudioAllocator<T>>;
using AudioString = std::basic_string<char, std::char_traits<char>, AudioAllocator<char>>;
template <class K, class V>
using AudioMap = std::map<K, V, std::less<K>, AudioAllocator<std::pair<const K, V>>>;

template <class T, class... Args>
std::shared_ptr<T> MakeAudioShared(const AudioMemoryHooks* hooks, Args&&... args)
{
    return std::allocate_shared<T>(AudioAllocator<T>(hooks), std::forward<Args>(args)...);
}

}  // namespace audio
}  // namespace qx
