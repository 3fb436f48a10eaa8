#pragma once
// The application as the race world's host (zarn::track::ISimulationHost):
// the device's tier and physics level, the options and the road-object
// record are the application's own; the race being played is the one of
// its current race layer. Every answer asks Application::GetApplication()
// afresh, as the layer and its race come and go between races; past the
// application's shut-down every answer is that of no race.
//
// Each application makes one and hands it to the race scenes built for it
// (IRaceHost::GetSimulationHost), which hold it: a scene that outlives its
// application asks a host that answers with no race.

#include <memory>

#include "zarn/track/ISimulationHost.h"

namespace qx {
namespace app {

class ApplicationSimulationHost : public zarn::track::ISimulationHost {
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

private:
    class PowerUpRace;

    std::unique_ptr<PowerUpRace> m_PowerUpRace;
};

}  // namespace app
}  // namespace qx
