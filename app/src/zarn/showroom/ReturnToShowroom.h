#pragma once
// The one way from a finished race (its pause screen, its results, the
// credits) to the new-car showroom: the screen factory's history is
// rebuilt so that backing out of the showroom walks back through the menus
// the race was chosen from, then the showroom loader starts behind a fade
// (Application::LoadShowroom), which shows the car unlocked last.
//
// The history, bottom first: the main menu (16); the quick race (35) when a
// quick race was being played, else career select (17); the event map of
// the tier of the selected event (8 to 15, MainMenuLayer::GetEventSelectScreen),
// left out when no race has the selected event id or the race has no tier;
// the showroom (27).
//
// Game thread only.

#include "qx/OrvoSTL.h"

namespace qx {
namespace app {
class Application;
}  // namespace app
}  // namespace qx

namespace zarn {
namespace event {
namespace description {
class RaceDescriptionComponent;
}  // namespace description
}  // namespace event
namespace ui {
class LayoutLayerFactory;
}  // namespace ui
namespace showroom {

// The history for the race (null: none has the selected id) and its tier's
// index in its career (below 0: the race has no tier).
orvostl::vector<int> GetShowroomReturnScreens(bool quickRace,
                                              const event::description::RaceDescriptionComponent* race,
                                              int tierIndex);
// Empties the factory's screen stack and records the screens in order.
void RebuildScreenStack(ui::LayoutLayerFactory& factory, const orvostl::vector<int>& screens);
// The history from the application's progression and content, then the
// showroom loader behind a fade. Without a progression the history is the
// path without an event map.
void ReturnToShowroom(qx::app::Application& application, bool quickRace);

}  // namespace showroom
}  // namespace zarn
