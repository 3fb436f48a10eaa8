// The screen history a return to the new-car showroom leaves behind:
// backing out of the showroom walks back through the menus the race came
// from, the event map of its tier left out when there is no race to find
// (a selected event id no race has).

#include "zarn/showroom/ReturnToShowroom.h"

#include <gtest/gtest.h>

#include <vector>

#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace {

using zarn::event::description::RaceDescriptionComponent;

TEST(ReturnToShowroom, TheHistoryWalksBackThroughTheMenusTheRaceCameFrom)
{
    RaceDescriptionComponent cop;
    cop.SetIsCopEvent(true);
    RaceDescriptionComponent racer;
    racer.SetIsCopEvent(false);
    const struct {
        const char* name;
        bool quickRace;
        const RaceDescriptionComponent* race;
        int tier;
        std::vector<int> screens;
    } cases[] = {
        {"cop tier 1", false, &cop, 0, {16, 17, 8, 27}},
        {"racer tier 3", false, &racer, 2, {16, 17, 14, 27}},
        {"quick race", true, &racer, 1, {16, 35, 13, 27}},
        {"no race of the selected id", false, nullptr, 0, {16, 17, 27}},
        {"no race after a quick race", true, nullptr, 0, {16, 35, 27}},
        {"a race without a tier", false, &cop, -1, {16, 17, 27}},
    };
    for (const auto& c : cases) {
        const orvostl::vector<int> screens = zarn::showroom::GetShowroomReturnScreens(c.quickRace, c.race, c.tier);
        EXPECT_EQ(c.screens, std::vector<int>(screens.begin(), screens.end())) << c.name;
    }
}

TEST(ReturnToShowroom, TheFactorysHistoryIsReplacedWhole)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    ASSERT_TRUE(factory);
    factory->ClearScreenStack();
    for (int screen : {16, 35, 43})
        factory->ChangedToScreen(screen);
    zarn::showroom::RebuildScreenStack(*factory, orvostl::vector<int>{16, 17, 12, 27});
    EXPECT_EQ(zarn::ui::kShowroomScreen, factory->GetCurrentScreenOnStack());
    EXPECT_EQ(12, factory->GetPreviousScreenOnStack());
    EXPECT_FALSE(factory->ScreenStackContainsScreen(zarn::ui::kQuickRaceScreen));
    EXPECT_FALSE(factory->ScreenStackContainsScreen(zarn::ui::kPauseScreen));
    EXPECT_TRUE(factory->ScreenStackContainsScreen(zarn::ui::kCareerSelectScreen));
    factory->ClearScreenStack();
}

}  // namespace
