/*
 * Answers the chase HUDs' questions by forwarding each one to the mode component behind the race.
 * MakeChaseHUDRace looks at the component's type once and picks the matching adapter class; that
 * adapter keeps a ModeLink and resolves the component again at every call. When it can't be
 * resolved, the answers are empty pointers, zeros, false or empty maps and icons, apart from the
 * side, which two of the classes fix as constants. FeedChaseCountdown stands apart from these
 * classes and works only on the HUD and race it is given.
 */
#include "zarn/layers/ChaseHUDRace.h"

#include <cmath>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/layout/LayoutData.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"

namespace zarn {
namespace layers {

namespace {

// The mode component behind the race, resolved at every question so that a
// race whose actor has gone answers as no race.
template <class Mode>
class ModeLink {
public:
    explicit ModeLink(const boost::shared_ptr<IRaceComponent>& race) : m_Race(race) {}
    // Locks the race, casts it to the adapter and casts the adapter's component to Mode. A failure
    // at any step ends in null, because dynamic_cast of a null pointer is null. The result carries
    // no ownership, so it is fetched anew for each question and not stored in the link.
    Mode* Get() const
    {
        const boost::shared_ptr<IRaceComponent> race = m_Race.lock();
        const event::RaceComponentAdapter* adapter = dynamic_cast<const event::RaceComponentAdapter*>(race.get());
        return adapter ? dynamic_cast<Mode*>(adapter->GetRaceComponent()) : nullptr;
    }

private:
    boost::weak_ptr<IRaceComponent> m_Race;
};

// Passes an absent driver on as an empty actor, so callers need not test the driver themselves.
ChaseHUDRace::ActorPtr ActorOf(const boost::shared_ptr<car::RaycastDriver>& driver)
{
    return driver ? driver->GetActor() : ChaseHUDRace::ActorPtr();
}

// The one-on-one chase and Sirenrun: the other driver, the escape timer.
template <class Mode>
class PursuitRace : public ChaseHUDRace {
public:
    // Mode is used only through the members called below, so one body serves both modes as long as
    // they keep the same method names.
    explicit PursuitRace(const boost::shared_ptr<IRaceComponent>& race) : m_Mode(race) {}
    HealthPtr GetLocalDriverHealth() const override
    {
        const Mode* mode = m_Mode.Get();
        return mode ? mode->GetLocalDriverHealthComponent() : HealthPtr();
    }
    bool IsLocalDriverCop() const override
    {
        const Mode* mode = m_Mode.Get();
        // The local driver is tested before the comparison because two null pointers are equal:
        // with neither driver present, the comparison alone would report a cop.
        return mode && mode->GetLocalDriver() && mode->GetLocalDriver() == mode->GetCop();
    }
    ActorPtr GetOpponentActor() const override
    {
        const Mode* mode = m_Mode.Get();
        return mode ? ActorOf(mode->GetOpponent()) : ActorPtr();
    }
    HealthPtr GetOpponentHealth() const override
    {
        const Mode* mode = m_Mode.Get();
        return mode ? mode->GetOpponentHealthComponent() : HealthPtr();
    }
    bool IsInTutorialIntro() const override
    {
        const Mode* mode = m_Mode.Get();
        return mode && mode->IsInTutorialIntro();
    }
    bool GetSecondTimer(float& seconds) const override
    {
        const Mode* mode = m_Mode.Get();
        // While the timer isn't running, seconds is left untouched, so a caller may read it only
        // after a true result.
        if (!mode || !mode->GetEscapeTimer().m_Running)
            return false;
        seconds = mode->GetEscapeTimer().GetSeconds();
        return true;
    }

protected:
    ModeLink<Mode> m_Mode;
};

class InterceptorRace : public PursuitRace<event::InterceptorComponent> {
public:
    using PursuitRace::PursuitRace;
    bool IsItTheFinalCountdown() const override
    {
        const event::InterceptorComponent* mode = m_Mode.Get();
        // Asked of this mode alone; the Sirenrun class keeps the base's false.
        return mode && mode->IsItTheFinalCountdown();
    }
};

class SirenrunRace : public PursuitRace<event::SirenrunComponent> {
public:
    using PursuitRace::PursuitRace;
    bool IsCopSpawned() const override
    {
        const event::SirenrunComponent* mode = m_Mode.Get();
        return mode && mode->IsCopSpawned();
    }
    LineMap MakeLineMap(const boost::shared_ptr<qx::TexturePack>& pack) const override
    {
        // The pointer is not const here, unlike in the simple questions, because the mode itself
        // is handed to the line map.
        event::SirenrunComponent* mode = m_Mode.Get();
        return mode ? LineMap(mode, pack) : LineMap();
    }
};

class CrackdownRace : public ChaseHUDRace {
public:
    explicit CrackdownRace(const boost::shared_ptr<IRaceComponent>& race) : m_Mode(race) {}
    HealthPtr GetLocalDriverHealth() const override
    {
        const event::CrackdownComponent* mode = m_Mode.Get();
        // The local driver's health is the cop's, in keeping with the fixed side below.
        return mode ? mode->GetCopHealth() : HealthPtr();
    }
    // The player always drives the cop here.
    bool IsLocalDriverCop() const override { return true; }
    ActorPtr GetOpponentActor() const override
    {
        const event::CrackdownComponent* mode = m_Mode.Get();
        return mode ? ActorOf(mode->GetOpponent()) : ActorPtr();
    }
    HealthPtr GetOpponentHealth() const override
    {
        const event::CrackdownComponent* mode = m_Mode.Get();
        return mode ? mode->GetRacerInPlayHealth() : HealthPtr();
    }
    bool IsOpponentEnabled() const override
    {
        // The base takes the presence of an actor as enabled. Here the driver's own flag decides
        // as well, so an opponent that exists but is disabled answers false.
        const event::CrackdownComponent* mode = m_Mode.Get();
        const event::CrackdownComponent::RaycastPtr opponent = mode ? mode->GetOpponent() : nullptr;
        return opponent && opponent->IsEnabled();
    }
    int32_t GetOpponentCount() const override
    {
        const event::CrackdownComponent* mode = m_Mode.Get();
        return mode ? mode->GetOpponentCount() : 0;
    }
    int32_t GetNumTakedowns() const override
    {
        const event::CrackdownComponent* mode = m_Mode.Get();
        return mode ? mode->GetNumTakedowns() : 0;
    }
    CarIconsHUD MakeCarIcons() const override
    {
        event::CrackdownComponent* mode = m_Mode.Get();
        // Building the icons from a mode runs their Reset, so this call already binds and styles
        // the row; it is meant for setting up and not for each draw. The icons keep a plain
        // pointer to the mode, not a ModeLink, so they must not be drawn once the mode has gone.
        // The empty set touches no layout.
        return mode ? CarIconsHUD(mode) : CarIconsHUD();
    }

private:
    ModeLink<event::CrackdownComponent> m_Mode;
};

class SpeedTrapRace : public ChaseHUDRace {
public:
    explicit SpeedTrapRace(const boost::shared_ptr<IRaceComponent>& race) : m_Mode(race) {}
    HealthPtr GetLocalDriverHealth() const override
    {
        const event::SpeedTrapComponent* mode = m_Mode.Get();
        return mode ? event::InterceptorBaseComponent::GetCarHealth(mode->GetLocalDriver().get()) : HealthPtr();
    }
    // The player always drives the racer here.
    bool IsLocalDriverCop() const override { return false; }
    ActorPtr GetOpponentActor() const override
    {
        const event::SpeedTrapComponent* mode = m_Mode.Get();
        return mode ? ActorOf(mode->GetCopDriver()) : ActorPtr();
    }
    HealthPtr GetOpponentHealth() const override
    {
        const event::SpeedTrapComponent* mode = m_Mode.Get();
        // The cop's driver is asked for first, so no health is reported before there is a chasing
        // car, matching the empty actor above.
        return mode && mode->GetCopDriver() ? mode->GetCopHealth() : HealthPtr();
    }
    bool IsCopSpawned() const override
    {
        const event::SpeedTrapComponent* mode = m_Mode.Get();
        return mode && mode->IsCopSpawned();
    }
    int32_t GetNumCheckLinesCrossed() const override
    {
        const event::SpeedTrapComponent* mode = m_Mode.Get();
        return mode ? mode->GetNumCheckLinesCrossed() : 0;
    }
    int32_t GetNumCheckpoints() const override
    {
        const event::SpeedTrapComponent* mode = m_Mode.Get();
        return mode ? mode->GetNumCheckpoints() : 0;
    }
    float GetLocalSpeedTrapValue() const override
    {
        const event::SpeedTrapComponent* mode = m_Mode.Get();
        // The score is looked up by driver, so without a local driver the answer is 0.
        return mode && mode->GetLocalDriver() ? mode->GetSpeedTrapValue(mode->GetLocalDriver()) : 0.0f;
    }
    RatingScores GetRatingScores() const override
    {
        const event::SpeedTrapComponent* mode = m_Mode.Get();
        // The scores start at 0 and are filled together, so a missing mode or description gives
        // three zeros and never a partial set.
        RatingScores scores;
        if (mode && mode->GetDescription()) {
            scores.bronze = mode->GetDescription()->m_BronzeSpeedScore;
            scores.silver = mode->GetDescription()->m_SilverSpeedScore;
            scores.gold = mode->GetDescription()->m_GoldSpeedScore;
        }
        return scores;
    }
    LineMap MakeLineMap(const boost::shared_ptr<qx::TexturePack>& pack) const override
    {
        event::SpeedTrapComponent* mode = m_Mode.Get();
        return mode ? LineMap(mode, pack) : LineMap();
    }

private:
    ModeLink<event::SpeedTrapComponent> m_Mode;
};

}  // namespace

// A null race changes nothing on the HUD, not even a countdown under way. The running flag is
// tested before anything is set, so a countdown that has ended gets no new layout or time.
void FeedChaseCountdown(HUDLayer& hud, const IRaceComponent* race, bool running, bool cop, int32_t type)
{
    if (!race)
        return;
    if (!running) {
        hud.EndCountdown();
        return;
    }
    // The side counts only when the layout is first set; a later change of cop has no effect while
    // a layout is present. If there is no layout data yet, the next call tries again.
    if (!hud.GetCountdownLayout()) {
        qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
        if (data)
            hud.SetCountdownLayout(data->GetLayout(cop ? HUDLayer::kCopCounterLayout : HUDLayer::kRacerCounterLayout));
    }
    float seconds = 0.0f;
    // The bound keeps the conversion within 32 bits: 2,000,000 seconds make 2,000,000,000
    // milliseconds, below the limit of 2,147,483,647, and a value outside the range would make the
    // cast undefined. A NaN fails the comparison too and is dropped. An ordinary 3.25 seconds is
    // fed as 3250.
    if (race->GetCinematicTimeLeftSeconds(seconds) && std::fabs(seconds) < 2.0e6f)
        hud.SetCountdownTimeLeftMillis(static_cast<int32_t>(seconds * 1000.0f), type);
}

// A null race, or one that is not the adapter, leaves mode null; every cast below then fails and
// the result is null. Otherwise the first matching type decides. The component found here serves
// only for that choice: the new object is given the race and finds the component again through its
// link.
boost::shared_ptr<ChaseHUDRace> MakeChaseHUDRace(const boost::shared_ptr<IRaceComponent>& race)
{
    const event::RaceComponentAdapter* adapter = dynamic_cast<const event::RaceComponentAdapter*>(race.get());
    const event::RaceComponent* mode = adapter ? adapter->GetRaceComponent() : nullptr;
    if (dynamic_cast<const event::InterceptorComponent*>(mode))
        return boost::make_shared<InterceptorRace>(race);
    if (dynamic_cast<const event::SirenrunComponent*>(mode))
        return boost::make_shared<SirenrunRace>(race);
    if (dynamic_cast<const event::CrackdownComponent*>(mode))
        return boost::make_shared<CrackdownRace>(race);
    if (dynamic_cast<const event::SpeedTrapComponent*>(mode))
        return boost::make_shared<SpeedTrapRace>(race);
    return boost::shared_ptr<ChaseHUDRace>();
}

}  // namespace layers
}  // namespace zarn
