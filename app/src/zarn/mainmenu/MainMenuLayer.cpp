#include "zarn/mainmenu/MainMenuLayer.h"

#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace mainmenu {

namespace {

constexpr int kTiersPerCareer = 4;
constexpr int32_t kFirstCopEventMap = 8;
constexpr int32_t kFirstRacerEventMap = kFirstCopEventMap + kTiersPerCareer;

static_assert(kFirstRacerEventMap + kTiersPerCareer - 1 == ui::kLastEventMapScreen,
              "the racers' last tier is the last event map");

}  // namespace

int32_t MainMenuLayer::GetEventSelectScreen(int tier, gamedata::CareerType::CareerType career)
{
    if (tier < 0 || tier >= kTiersPerCareer)
        return kFirstCopEventMap;
    switch (career) {
    case gamedata::CareerType::Cop:
        return kFirstCopEventMap + tier;
    case gamedata::CareerType::Racer:
        return kFirstRacerEventMap + tier;
    default:
        return kFirstCopEventMap;
    }
}

}  // namespace mainmenu
}  // namespace zarn
