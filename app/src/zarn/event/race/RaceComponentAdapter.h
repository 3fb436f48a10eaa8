#pragma once
// The race component as the race layer and the drivers see it: the layer
// holds its race component by shared pointer and the drivers ask their race
// weakly, while the component itself belongs to the race-type actor. The
// adapter names the component and its actor; once the actor is gone every
// question gets the answer of a race that is over (completed, no drivers)
// and every command does nothing.
//
// Game thread only, like the race component's own entry points.

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/car/simulation/IDriverRace.h"
#include "zarn/layers/scene/IRaceComponent.h"

namespace zarn {
namespace event {

class RaceComponent;

class RaceComponentAdapter : public layers::IRaceComponent, public car::IDriverRace {
public:
    explicit RaceComponentAdapter(const qx::componentsold::component_ptr<RaceComponent>& component);
    ~RaceComponentAdapter() override;

    // Null once the race-type actor is gone.
    RaceComponent* GetRaceComponent() const;

    // layers::IRaceComponent.
    void FrameUpdate(const qx::Timestep& step) override;
    void FixedUpdate(const qx::Timestep& step) override;
    bool Event(const qx::Event& event) override;
    bool Completed() const override;
    bool IsInIntro() const override;
    bool IsInRaceState() const override;
    void StartRace() override;
    void Reset() override;
    bool IsMultiplayer() const override;
    bool IsQuickRace() const override;
    const qx::componentsold::ComponentType* GetType() const override;
    layers::IRaceUsageSource::PlayerSide GetPlayerSide() const override;
    orvostl::vector<boost::shared_ptr<car::Driver>> GetDrivers() const override;
    boost::shared_ptr<car::Driver> GetLocalPlayerDriver() const override;
    bool IsLocalDriverGoingWrongWay() const override;
    bool IsInTutorial() const override;
    bool ShouldDrawHUD() const override;
    bool ShouldDrawHUDMessagesInOutro() const override;
    bool RaceCompleteFlagSet() const override;
    qx::String GetTimeOfDayStringID() const override;
    bool GetRaceTimerSeconds(float& seconds) const override;
    int32_t GetRanking(const boost::shared_ptr<car::Driver>& driver) const override;
    // The cinematic state's duration less its clock.
    bool GetCinematicTimeLeftSeconds(float& seconds) const override;

    // car::IDriverRace.
    const car::Driver* GetLocalDriver() const override;
    bool IsPathBackwards() const override;

private:
    qx::componentsold::component_ptr<RaceComponent> m_Component;
};

}  // namespace event
}  // namespace zarn
