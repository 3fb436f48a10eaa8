#pragma once
// A gadget that records its hooks and ends its activity when told, a seed
// source that answers fixed seeds, and the cheat switch set for a scope.

#include <string>
#include <vector>

#include "zarn/debug/Cheats.h"
#include "zarn/event/RaceSeedSource.h"
#include "zarn/powerups/PowerUp.h"

namespace gadgettest {

class RecordingGadget : public zarn::powerups::PowerUp {
public:
    explicit RecordingGadget(zarn::powerups::PowerUpID id) : PowerUp(id) {}

    void PlayRechargingVO() override { calls.push_back("recharging vo"); }
    void PlayChargedVO() override { calls.push_back("charged vo"); }
    void PlayActivatedVO() override { calls.push_back("activated vo"); }
    void OnKeepGraphicAfterDeactivated() override { calls.push_back("keep"); }
    void OnKillGraphicAfterDeactivated() override { calls.push_back("kill"); }
    float GetNitroLevel() const override { return level; }
    void SetNitroLevel(float value) override { level = value; }
    bool IsEffectActive() const override { return effectActive; }

    std::vector<std::string> calls;
    // OnUpdateActive answers this: true ends the gadget's activity.
    bool finished = false;
    float level = 0.0f;
    bool effectActive = true;

protected:
    bool OnUpdateActive(const qx::Timestep&) override
    {
        calls.push_back("update active");
        return finished;
    }
    void OnUpdateInactive(const qx::Timestep&) override { calls.push_back("update inactive"); }
    void OnActivate() override { calls.push_back("activate"); }
    void OnDeactivate() override { calls.push_back("deactivate"); }
    void OnReactivate() override { calls.push_back("reactivate"); }
};

// Installs itself as the race's seed source for its life.
class FixedSeeds : public zarn::event::IRaceSeedSource {
public:
    explicit FixedSeeds(uint32_t seed) : m_Seed(seed) { zarn::event::SetRaceSeedSource(this); }
    ~FixedSeeds() override { zarn::event::SetRaceSeedSource(nullptr); }
    FixedSeeds(const FixedSeeds&) = delete;
    FixedSeeds& operator=(const FixedSeeds&) = delete;

    uint32_t NextSeed() override { return m_Seed; }

private:
    uint32_t m_Seed;
};

class ScopedInstantRecharge {
public:
    ScopedInstantRecharge() { zarn::debug::Cheats::GetInstance()->SetPowerUpsInstantRecharge(true); }
    ~ScopedInstantRecharge() { zarn::debug::Cheats::GetInstance()->SetPowerUpsInstantRecharge(false); }
    ScopedInstantRecharge(const ScopedInstantRecharge&) = delete;
    ScopedInstantRecharge& operator=(const ScopedInstantRecharge&) = delete;
};

}  // namespace gadgettest
