/*
 * Passes the race layer's and the drivers' calls on to the race component. The forwarding methods
 * look the component up afresh through GetRaceComponent and keep no pointer between calls, so a
 * race that goes away between two frames is noticed at the next call. Commands simply return when
 * the lookup gives null, while questions fall back to a fixed answer. The adapter's one piece of
 * state is the component pointer given to the constructor.
 */
#include "zarn/event/race/RaceComponentAdapter.h"

#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/TimerComponent.h"

namespace zarn {
namespace event {

RaceComponentAdapter::RaceComponentAdapter(const qx::componentsold::component_ptr<RaceComponent>& component)
    : m_Component(component)
{
}

RaceComponentAdapter::~RaceComponentAdapter() = default;

// The raw pointer carries no ownership and is good only while the race-type actor lives, so use it
// within the call and don't store it.
RaceComponent* RaceComponentAdapter::GetRaceComponent() const
{
    // The actor reference is tested as well as the pointer, because a pointer that is set says
    // nothing about whether the actor behind it still exists.
    if (!m_Component || m_Component.GetActorReference().expired())
        return nullptr;
    return m_Component.get();
}

void RaceComponentAdapter::FrameUpdate(const qx::Timestep& step)
{
    if (RaceComponent* race = GetRaceComponent())
        race->FrameUpdate(step);
}

void RaceComponentAdapter::FixedUpdate(const qx::Timestep& step)
{
    if (RaceComponent* race = GetRaceComponent())
        race->FixedUpdate(step);
}

bool RaceComponentAdapter::Event(const qx::Event& event)
{
    RaceComponent* race = GetRaceComponent();
    return race && race->Event(event);
}

bool RaceComponentAdapter::Completed() const
{
    // Unlike the other yes-or-no questions here, this one answers true without a race, so a caller
    // waiting for the end isn't left waiting on a race that is gone.
    RaceComponent* race = GetRaceComponent();
    return !race || race->Completed();
}

bool RaceComponentAdapter::IsInIntro() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->IsInIntro();
}

bool RaceComponentAdapter::IsInRaceState() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->IsInRaceState();
}

void RaceComponentAdapter::StartRace()
{
    if (RaceComponent* race = GetRaceComponent())
        race->StartRace();
}

void RaceComponentAdapter::Reset()
{
    if (RaceComponent* race = GetRaceComponent())
        race->Reset();
}

bool RaceComponentAdapter::IsMultiplayer() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->IsMultiplayer();
}

bool RaceComponentAdapter::IsQuickRace() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->IsQuickRace();
}

const qx::componentsold::ComponentType* RaceComponentAdapter::GetType() const
{
    RaceComponent* race = GetRaceComponent();
    return race ? race->GetType() : nullptr;
}

layers::IRaceUsageSource::PlayerSide RaceComponentAdapter::GetPlayerSide() const
{
    RaceComponent* race = GetRaceComponent();
    if (!race)
        return layers::IRaceUsageSource::PlayerSide::kNone;
    boost::shared_ptr<car::RaycastDriver> local =
        boost::dynamic_pointer_cast<car::RaycastDriver>(race->GetLocalDriver());
    // Casting a null driver gives null too, so this one test covers both a race without a local
    // driver and a local driver that isn't a RaycastDriver.
    if (!local)
        return layers::IRaceUsageSource::PlayerSide::kNone;
    return local->IsCop() ? layers::IRaceUsageSource::PlayerSide::kCop : layers::IRaceUsageSource::PlayerSide::kRacer;
}

orvostl::vector<boost::shared_ptr<car::Driver>> RaceComponentAdapter::GetDrivers() const
{
    RaceComponent* race = GetRaceComponent();
    return race ? race->GetDrivers() : orvostl::vector<boost::shared_ptr<car::Driver>>();
}

boost::shared_ptr<car::Driver> RaceComponentAdapter::GetLocalPlayerDriver() const
{
    RaceComponent* race = GetRaceComponent();
    return race ? race->GetLocalDriver() : boost::shared_ptr<car::Driver>();
}

bool RaceComponentAdapter::IsLocalDriverGoingWrongWay() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->GetLocalDriver() && race->DriverGoingWrongWay(race->GetLocalDriver());
}

bool RaceComponentAdapter::IsInTutorial() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->IsInTutorial();
}

bool RaceComponentAdapter::ShouldDrawHUD() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->ShouldDrawHUD();
}

bool RaceComponentAdapter::ShouldDrawHUDMessagesInOutro() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->ShouldDrawHUDMessagesInOutro();
}

bool RaceComponentAdapter::RaceCompleteFlagSet() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->RaceCompleteFlagSet();
}

qx::String RaceComponentAdapter::GetTimeOfDayStringID() const
{
    RaceComponent* race = GetRaceComponent();
    return race ? race->GetTimeOfDayStringID() : qx::String();
}

int32_t RaceComponentAdapter::GetRanking(const boost::shared_ptr<car::Driver>& driver) const
{
    RaceComponent* race = GetRaceComponent();
    // Rankings count from 0, as the race-end log shows by adding 1 for the position, so -1 can't
    // be mistaken for a place.
    return race && driver ? race->GetRanking(driver) : -1;
}

bool RaceComponentAdapter::GetRaceTimerSeconds(float& seconds) const
{
    RaceComponent* race = GetRaceComponent();
    // On false the caller's seconds is left untouched, so test the return value before using it.
    if (!race || !race->GetRaceTimer())
        return false;
    seconds = race->GetRaceTimer()->GetSeconds();
    return true;
}

bool RaceComponentAdapter::GetCinematicTimeLeftSeconds(float& seconds) const
{
    RaceComponent* race = GetRaceComponent();
    // A missing race and a race without a current state both give a null state here, and the
    // answer is then false with seconds unwritten.
    const RaceComponent::StatePtr state = race ? race->GetCurrentState() : RaceComponent::StatePtr();
    return state && state->GetTimeLeftSeconds(seconds);
}

const car::Driver* RaceComponentAdapter::GetLocalDriver() const
{
    RaceComponent* race = GetRaceComponent();
    // The caller gets a bare pointer with no share in the driver; GetLocalPlayerDriver is the one
    // to use where the driver must be kept alive.
    return race ? race->GetLocalDriver().get() : nullptr;
}

bool RaceComponentAdapter::IsPathBackwards() const
{
    RaceComponent* race = GetRaceComponent();
    return race && race->IsPathBackwards();
}

}  // namespace event
}  // namespace zarn
