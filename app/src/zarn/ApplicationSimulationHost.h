#pragma once
// The application as the race world's host (zarn::track::ISimulationHost):
// the device's tier and physics level, the options and the road-object
// record are the application's own; the race being played is the one of
// its current race layer. Every answer asks Application::GetApplication()
// afresh, as the layer and its race come and go between races; past the
// application's shut-down every answer is that of no race.
//
// It is the races' seed source too (zarn::event::IRaceSeedSource): the
// source the application was given, else the engine's clock; and it holds
// the AI's draws of the races (zarn::car::IAIDecisionRandomSource), which
// each race start reseeds from that source.
//
// Each application makes one and hands it to the race scenes built for it
// (IRaceHost::GetSimulationHost), which hold it: a scene that outlives its
// application asks a host that answers with no race.

#include <memory>

#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/track/ISimulationHost.h"

namespace qx {
namespace app {

class ApplicationSimulationHost : public zarn::track::ISimulationHost,
                                  public zarn::event::IRaceSeedSource,
                                  public zarn::car::IAIDecisionRandomSource {
public:
    ApplicationSimulationHost();
    ~ApplicationSimulationHost() override;

    ApplicationSimulationHost(const ApplicationSimulationHost&) = delete;
    ApplicationSimulationHost& operator=(const ApplicationSimulationHost&) = delete;

    int GetTier() const override;
    bool UseReducedPhysics() const override;
    const boost::shared_ptr<zarn::gamedata::Options>& GetOptions() const override;
    const boost::shared_ptr<zarn::track::SpecialObjectManager>& GetSpecialObjectManager() const override;
    boost::shared_ptr<zarn::track::IRaceScene> GetRaceScene() const override;
    zarn::track::IRaceRules* GetRaceRules() const override;
    bool IsRacePaused() const override;
    bool IsRaceRunning() const override;
    zarn::powerups::IPowerUpRace& GetPowerUpRace() override;
    // None: the effects join the race scene's world and cameras.
    zarn::car::ICarEffectStage* GetCarEffectStage() const override;
    uint32_t NextSeed() override;
    zarn::car::AIDecisionRandom& GetAIDecisionRandom() override;

private:
    class PowerUpRace;

    std::unique_ptr<PowerUpRace> m_PowerUpRace;
    zarn::car::AIDecisionRandom m_DecisionRandom;
};

// Lets the contact rules tell the cars of the current race's drivers, and
// whether each runs overdrive, from the drivers of the application's race
// layer; the disconnect leaves every body without a driver.
void ConnectContactRulesToGame();
void DisconnectContactRulesFromGame();

}  // namespace app
}  // namespace qx
