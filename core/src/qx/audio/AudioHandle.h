#pragma once
// What every handle of the audio layer holds: its system, weakly, and a
// slot with the generation the slot had when the handle was made. A
// released system, or a slot reused since, refuses the handle with
// Result::InvalidHandle instead of reaching someone else's data.
//
// Handles are small values, copied freely; they own nothing. Thread: the
// thread that uses their audio system.

#include <cstdint>
#include <memory>

namespace qx {
namespace audio {

struct AudioSystemImpl;

class AudioHandle {
public:
    AudioHandle() = default;
    AudioHandle(const std::weak_ptr<AudioSystemImpl>& system, uint32_t slot, uint32_t generation)
        : m_System(system), m_Slot(slot), m_Generation(generation)
    {
    }

    // True once the handle has been filled in, whether or not what it names
    // still lives.
    bool IsSet() const { return m_Generation != 0; }
    uint32_t GetSlot() const { return m_Slot; }
    uint32_t GetGeneration() const { return m_Generation; }
    std::shared_ptr<AudioSystemImpl> LockSystem() const { return m_System.lock(); }

    bool operator==(const AudioHandle& other) const
    {
        return m_Slot == other.m_Slot && m_Generation == other.m_Generation &&
               !m_System.owner_before(other.m_System) && !other.m_System.owner_before(m_System);
    }
    bool operator!=(const AudioHandle& other) const { return !(*this == other); }

private:
    std::weak_ptr<AudioSystemImpl> m_System;
    uint32_t m_Slot = 0;
    // 0 only in a handle never filled in; live slots start at 1.
    uint32_t m_Generation = 0;
};

}  // namespace audio
}  // namespace qx
