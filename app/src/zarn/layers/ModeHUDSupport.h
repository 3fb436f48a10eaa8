#pragma once
// Pieces the race modes' HUDs share: the mode's own race component behind
// the race the HUD holds, the "{0}/{1}" counts of their info panels, the
// player's health when the player drives a racer, the intro's start
// countdown and the in-game texture pack their line maps draw from.
//
// Game thread only, like the HUDs (the first reset also runs on the event
// loader's task, before the HUD is inserted).

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
class TexturePack;
}  // namespace qx

namespace zarn {
namespace car {
class HealthComponent;
}  // namespace car
namespace event {
class RaceComponent;
}  // namespace event

namespace layers {

class HUDLayer;
class IRaceComponent;

// The race component of the event's mode behind the race a HUD holds; null
// for a race that is no mode component's (a test's) or whose race-type
// actor has gone.
event::RaceComponent* GetModeRaceComponent(const boost::shared_ptr<IRaceComponent>& race);

// "{0}/{1}" with both as plain decimal integers.
qx::String FormatCount(int32_t value, int32_t total);

// A float of seconds cut toward zero to a whole number; 0 for a NaN, and
// held to the int32 range rather than overflowing.
int32_t TruncateSeconds(float seconds);

// The health of the race's local driver when that driver is a racer's car;
// empty for a cop, a driver of no car or no health, and without a race.
qx::componentsold::component_ptr<car::HealthComponent> GetLocalRacerHealth(event::RaceComponent* race);

// Hands the HUD the player's health (empty: none) unless its bar already
// shows that component.
void SetPlayerHealthIfChanged(HUDLayer& hud, const qx::componentsold::component_ptr<car::HealthComponent>& health);

// The start countdown of a mode HUD, after the base's own countdown step:
// outside the intro the countdown ends; during it the counter layout is
// taken once, and the intro cinematic's time left, in whole milliseconds
// cut toward zero, is fed to the countdown (any other state leaves it).
// Nothing without a race.
void FeedIntroCountdown(HUDLayer& hud, const IRaceComponent* race, const wchar_t* counterLayout);

// The in-game interface pack, through the screen factory; null without one.
boost::shared_ptr<qx::TexturePack> GetInGameTexturePack();

}  // namespace layers
}  // namespace zarn
