/*
 * Turns the event selected in the progression into a list of screen ids, writes that list into the
 * layout factory as its history, and then has the application load the showroom. The list is
 * worked out apart from the writing, from plain arguments, and a missing progression, race or tier
 * shortens it without stopping the showroom.
 */
#include "zarn/showroom/ReturnToShowroom.h"

#include "zarn/Application.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/mainmenu/MainMenuLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace showroom {

orvostl::vector<int> GetShowroomReturnScreens(bool quickRace, const event::description::RaceDescriptionComponent* race,
                                              int tierIndex)
{
    orvostl::vector<int> screens;
    screens.push_back(ui::kMainMenuScreen);
    screens.push_back(quickRace ? ui::kQuickRaceScreen : ui::kCareerSelectScreen);
    // Tier index 0 is a real tier, so only negative values leave the event map out. The career
    // comes from the race itself: a cop race of tier 0 outside quick race gives main menu, career
    // select, cop event map, showroom.
    if (race && tierIndex >= 0)
        screens.push_back(mainmenu::MainMenuLayer::GetEventSelectScreen(
            tierIndex, race->IsCopEvent() ? gamedata::CareerType::Cop : gamedata::CareerType::Racer));
    screens.push_back(ui::kShowroomScreen);
    return screens;
}

void RebuildScreenStack(ui::LayoutLayerFactory& factory, const orvostl::vector<int>& screens)
{
    // Without this the new path would lie on top of the screens visited earlier, and backing out
    // past the main menu would reach them.
    factory.ClearScreenStack();
    for (int screen : screens)
        factory.ChangedToScreen(screen);
}

void ReturnToShowroom(qx::app::Application& application, bool quickRace)
{
    const event::description::RaceDescriptionComponent* race = nullptr;
    int tierIndex = -1;
    // Held while the history is built: the lookup hands out the content's
    // own description.
    gamedata::GameDescriptionComponent::RacePtr found;
    const boost::shared_ptr<gamedata::ProgressionManager>& progression = application.GetProgressionManager();
    const auto& description = application.GetGameDescription();
    if (progression && description) {
        found = description->GetRaceDescription(progression->GetSelectedEventID());
        race = found.get();
        if (race && race->GetTierDescription())
            tierIndex = progression->GetTierIndexInCareer(race->GetTierDescription()->m_TierID);
        if (!race)
            QX_LOG(ui::g_UIWarn) << "showroom: no race has the selected event id; the history has no event map\n";
    }
    // Without a factory only the history is skipped; the showroom is still loaded.
    if (ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance())
        RebuildScreenStack(*factory, GetShowroomReturnScreens(quickRace, race, tierIndex));
    // The car just unlocked is shown, not the selected one.
    application.LoadShowroom();
}

}  // namespace showroom
}  // namespace zarn
