#pragma once
// What the HUDs of the chase modes (the one-on-one chase, Sirenrun, the
// multi-takedown race and the speed trap) ask of their mode beyond what
// every race answers (IRaceComponent): the player's health, the car whose
// straight health bar floats over it, the mode's flags and timers, the
// speed trap's score and ratings, and the mode's line map and car icons.
// MakeChaseHUDRace answers over the race's own mode component; the HUDs'
// tests hand in their own.
//
// Game thread only, like the HUDs that ask.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/layers/CarIconsHUD.h"
#include "zarn/layers/LineMap.h"

namespace qx {
class TexturePack;
namespace componentsold {
class Actor;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class HealthComponent;
}  // namespace car

namespace layers {

class IRaceComponent;

class ChaseHUDRace {
public:
    typedef boost::shared_ptr<qx::componentsold::Actor> ActorPtr;
    typedef qx::componentsold::component_ptr<car::HealthComponent> HealthPtr;

    // The speed trap's ratings, whole miles per hour.
    struct RatingScores {
        int32_t bronze = 0;
        int32_t silver = 0;
        int32_t gold = 0;
    };

    virtual ~ChaseHUDRace() = default;

    // The local driver's health component (empty without one), and whether
    // the local driver is the mode's cop.
    virtual HealthPtr GetLocalDriverHealth() const = 0;
    virtual bool IsLocalDriverCop() const = 0;
    // The car the straight bar floats over: the other driver of a chase,
    // the racer in play of a multi-takedown, the chasing cop of a speed
    // trap. Its car actor (empty without one), its health component as the
    // mode hands it out now, and whether its driver exists and is enabled.
    virtual ActorPtr GetOpponentActor() const = 0;
    virtual HealthPtr GetOpponentHealth() const = 0;
    virtual bool IsOpponentEnabled() const { return static_cast<bool>(GetOpponentActor()); }

    // The chasing cop has been brought into the race (Sirenrun, speed trap).
    virtual bool IsCopSpawned() const { return false; }
    // The one-on-one chase: its tutorial intro, its final countdown.
    virtual bool IsInTutorialIntro() const { return false; }
    virtual bool IsItTheFinalCountdown() const { return false; }
    // The mode's second timer (the chase's escape timer, Sirenrun's bust
    // timer): true while it runs, with its seconds.
    virtual bool GetSecondTimer(float& seconds) const
    {
        (void)seconds;
        return false;
    }

    // The speed trap: traps passed by the local driver, traps of the race
    // (the finish included), the local driver's score (mph) and the
    // ratings.
    virtual int32_t GetNumCheckLinesCrossed() const { return 0; }
    virtual int32_t GetNumCheckpoints() const { return 0; }
    virtual float GetLocalSpeedTrapValue() const { return 0.0f; }
    virtual RatingScores GetRatingScores() const { return RatingScores(); }

    // The multi-takedown race: its opponents and how many are down.
    virtual int32_t GetOpponentCount() const { return 0; }
    virtual int32_t GetNumTakedowns() const { return 0; }

    // The mode's route map over the HUD's pack, and its car icons; empty
    // ones by default.
    virtual LineMap MakeLineMap(const boost::shared_ptr<qx::TexturePack>& pack) const
    {
        (void)pack;
        return LineMap();
    }
    virtual CarIconsHUD MakeCarIcons() const { return CarIconsHUD(); }
};

class HUDLayer;

// A chase HUD's start countdown, after the base's own step: outside its
// countdown (running false) the countdown ends; during it the counter
// layout of the side is set once (the cop's or the racer's) and, while the
// race's state is a cinematic, fed that cinematic's time left in whole
// milliseconds, cut toward zero, with the countdown type.
void FeedChaseCountdown(HUDLayer& hud, const IRaceComponent* race, bool running, bool cop, int32_t type);

// Over the mode component behind the race (held weakly: once the race has
// gone every answer is that of no race); null when the race is none of the
// chase modes.
boost::shared_ptr<ChaseHUDRace> MakeChaseHUDRace(const boost::shared_ptr<IRaceComponent>& race);

}  // namespace layers
}  // namespace zarn
