// The event-map screen the menu answers for a career's tier.

#include "zarn/mainmenu/MainMenuLayer.h"

#include <gtest/gtest.h>

namespace zarn {
namespace mainmenu {
namespace {

using gamedata::CareerType::CareerType;

TEST(MainMenuLayer, GivesEachCareersTierItsEventMapAndAnyOtherThePolicesFirst)
{
    const struct {
        int tier;
        int career;
        int32_t screen;
    } cases[] = {
        {0, 1, 8},  {1, 1, 9},  {2, 1, 10}, {3, 1, 11},  {0, 2, 12}, {1, 2, 13}, {2, 2, 14},
        {3, 2, 15}, {4, 1, 8},  {4, 2, 8},  {-1, 2, 8},  {0, 3, 8},  {2, 3, 8},  {1, 0, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.screen, MainMenuLayer::GetEventSelectScreen(c.tier, static_cast<CareerType>(c.career)))
            << "tier " << c.tier << " career " << c.career;
}

}  // namespace
}  // namespace mainmenu
}  // namespace zarn
