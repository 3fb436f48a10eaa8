#pragma once
// A stand-in for the running game behind a raycast driver's collision
// reactions: a device tier, a race scene and race state the test sets, the
// race's drivers it lists, and the shakes and sounds asked for.

#include <vector>

#include "zarn/car/simulation/ICollisionServices.h"

namespace cartest {

class RecordingCollisionServices : public zarn::car::ICollisionServices {
public:
    int GetTier() const override { return tier; }
    bool UseReducedPhysics() const override { return reducedPhysics; }
    bool HasRaceScene() const override { return raceScene; }
    bool IsRaceRunning() const override { return running; }
    const orvostl::vector<boost::shared_ptr<zarn::car::Driver>>& GetRaceDrivers() const override
    {
        return drivers;
    }
    void ApplyScreenShake(float strength, float seconds) override { shakes.push_back({strength, seconds}); }
    void PlaySound(const qx::String& id, const Vectormath::Aos::Vector3&) override { sounds.push_back(id); }

    struct Shake {
        float strength;
        float seconds;
    };
    int tier = 3;
    bool reducedPhysics = false;
    bool raceScene = true;
    bool running = true;
    orvostl::vector<boost::shared_ptr<zarn::car::Driver>> drivers;
    std::vector<Shake> shakes;
    std::vector<qx::String> sounds;
};

}  // namespace cartest
