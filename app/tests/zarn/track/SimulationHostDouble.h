#pragma once
// A simulation host whose answers a test sets: no race scene, rules or
// road-object record unless given, the gadgets' race of no race unless one
// is given, and no stage for the effect models unless one is given.
//     auto host = boost::make_shared<tracktest::SimulationHostDouble>();
//     scene->SetContext(host);

#include <boost/shared_ptr.hpp>

#include "zarn/powerups/PowerUpRace.h"
#include "zarn/track/ISimulationHost.h"

namespace tracktest {

class SimulationHostDouble : public zarn::track::ISimulationHost {
public:
    int GetTier() const override { return tier; }
    bool UseReducedPhysics() const override { return reducedPhysics; }
    const boost::shared_ptr<zarn::gamedata::Options>& GetOptions() const override { return options; }
    const boost::shared_ptr<zarn::track::SpecialObjectManager>& GetSpecialObjectManager() const override
    {
        return roadObjects;
    }
    boost::shared_ptr<zarn::track::IRaceScene> GetRaceScene() const override { return raceScene; }
    zarn::track::IRaceRules* GetRaceRules() const override { return nullptr; }
    bool IsRacePaused() const override { return paused; }
    bool IsRaceRunning() const override { return running; }
    zarn::powerups::IPowerUpRace& GetPowerUpRace() override
    {
        return powerUpRace ? *powerUpRace : zarn::powerups::GetPowerUpRace(nullptr);
    }
    zarn::car::ICarEffectStage* GetCarEffectStage() const override { return effectStage; }

    int tier = 1;
    bool reducedPhysics = false;
    bool paused = false;
    bool running = false;
    boost::shared_ptr<zarn::gamedata::Options> options;
    boost::shared_ptr<zarn::track::SpecialObjectManager> roadObjects;
    boost::shared_ptr<zarn::track::IRaceScene> raceScene;
    // Not owned.
    zarn::powerups::IPowerUpRace* powerUpRace = nullptr;
    zarn::car::ICarEffectStage* effectStage = nullptr;
};

}  // namespace tracktest
