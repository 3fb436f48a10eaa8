#pragma once
// Test doubles for the gadget side of a driver: a car sound component that
// records the sounds and voice lines a gadget hit plays, and a tuning value
// changed for one test. The gadget manager double is in ControllerDoubles.h.

#include <string>
#include <vector>

#include "qx/QXString.h"
#include "zarn/car/sound/CarSoundComponent.h"

namespace cartest {

inline std::string Narrow(const qx::String& text)
{
    return std::string(text.begin(), text.end());
}

// Silent: only the gadget sounds and voice lines are recorded, as
// "StartJammerSound" or "vo jammer/lockon 0" (name, priority).
class RecordingCarSound : public zarn::car::CarSoundComponent {
public:
    explicit RecordingCarSound(bool player = false) : CarSoundComponent(player, false, qx::String()) {}

    void StartJammerSound() override { calls.push_back("StartJammerSound"); }
    void StopJammerSound() override { calls.push_back("StopJammerSound"); }
    void StartEMPLockOnSound() override { calls.push_back("StartEMPLockOnSound"); }
    void StartEMPHitSound() override { calls.push_back("StartEMPHitSound"); }
    void StopEMPHitSound() override { calls.push_back("StopEMPHitSound"); }
    void StartSpikeStripHitSound() override { calls.push_back("StartSpikeStripHitSound"); }
    void PlayVOCareer(const qx::String& name, int priority) override
    {
        calls.push_back("vo " + Narrow(name) + " " + std::to_string(priority));
    }

    std::vector<std::string> calls;
};

// A member of the tuning table set for the life of this object.
template <class T>
class ScopedTweak {
public:
    ScopedTweak(T& member, T value) : m_Member(member), m_Old(member) { m_Member = value; }
    ~ScopedTweak() { m_Member = m_Old; }
    ScopedTweak(const ScopedTweak&) = delete;
    ScopedTweak& operator=(const ScopedTweak&) = delete;

private:
    T& m_Member;
    T m_Old;
};

}  // namespace cartest
