#pragma once
// The main menu's 3D layer: the backdrop behind every menu screen. So far
// it answers the screens which event-map screen shows a career's tier; the
// layer that draws and drives the backdrop builds on MainMenuLoaderTask and
// MainMenuCars.

#include <cstdint>

#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace mainmenu {

class MainMenuLayer {
public:
    // The event-map screen of a tier (0 to 3) of a career: 8 to 11 for the
    // police, 12 to 15 for the racers; any other tier or career gives 8,
    // the police's first.
    static int32_t GetEventSelectScreen(int tier, gamedata::CareerType::CareerType career);
};

}  // namespace mainmenu
}  // namespace zarn
