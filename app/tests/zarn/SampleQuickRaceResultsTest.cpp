// The sample content of the quick-race set-up and the results screens, as
// the tool writes it: the layouts hold every entity the screens name, and
// the quick-race list offers what the set-up screen's rows need.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/FileInfo.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/strings/EventStringDescription.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/ui/QuickRaceLayoutLayer.h"

#include "SampleLayoutsTest.h"

namespace {

namespace cs = qx::componentsold;
using zarn::event::description::RaceDescriptionComponent;
using zarn::gamedata::QuickRaceEventsDescriptionComponent;
using zarn::ui::QuickRaceLayoutLayer;

// The entity at a path of sub-layout names, or null.
boost::shared_ptr<qx::layout::Entity> At(const boost::shared_ptr<qx::layout::Layout>& layout,
                                         const std::vector<std::wstring>& path)
{
    // Each name but the last picks a sub-layout and the last picks an entity in the layout
    // reached. {BG, BAR_TOP_LEFT} makes one pass, into BG, and then asks for BAR_TOP_LEFT; a path
    // of one name skips the loop and is looked up in the layout itself. The path must hold at
    // least one name, as back() is read whenever the layout is set.
    boost::shared_ptr<qx::layout::Layout> inside = layout;
    for (size_t k = 0; inside && k + 1 < path.size(); ++k) {
        const boost::shared_ptr<qx::layout::SubLayout> sub = inside->GetSubLayout(path[k].c_str());
        // A sub-layout that is missing, or refers to no layout, leaves this null; that ends the
        // loop and the result is null, so a caller can't tell which step of the path failed.
        inside = sub ? sub->referencedLayout() : boost::shared_ptr<qx::layout::Layout>();
    }
    return inside ? inside->GetEntity(path.back().c_str()) : boost::shared_ptr<qx::layout::Entity>();
}

class SampleQuickRaceResultsTest : public zarntest::SampleLayoutsTest {
protected:
    void ExpectEntities(const wchar_t* layoutId, const std::vector<std::vector<std::wstring>>& paths)
    {
        const auto layout = m_Data.GetLayout(layoutId);
        // ASSERT leaves only this helper, not the test that called it: if UI_RESULTS_BUSTED were
        // missing, UI_RESULTS_ESCAPED would still be checked.
        ASSERT_TRUE(layout) << N(layoutId);
        for (const auto& path : paths) {
            std::wstring shown;
            for (const auto& name : path)
                shown += (shown.empty() ? L"" : L"/") + name;
            // EXPECT rather than ASSERT, so one run lists every missing entity of the layout, each
            // with its whole path.
            EXPECT_TRUE(At(layout, path)) << N(layoutId) << " has no " << N(qx::String(shown.c_str()));
        }
    }
};

TEST_F(SampleQuickRaceResultsTest, TheSetUpScreenHoldsItsRowsAndButtons)
{
    std::vector<std::vector<std::wstring>> paths;
    // The two name arrays are read with the same row index. Each row gives five paths: its
    // background, directly in the screen's layout, and four parts inside the row's sub-layout.
    for (int k = 0; k < QuickRaceLayoutLayer::kRowCount; ++k) {
        paths.push_back({QuickRaceLayoutLayer::kRowBackgrounds[k]});
        for (const wchar_t* part : {L"BTN_LEFT", L"BTN_RIGHT", L"TEXT_LEFT_RIGHT", L"BTN_SWIPE"})
            paths.push_back({QuickRaceLayoutLayer::kRowSubLayouts[k], part});
    }
    for (const wchar_t* button : {L"BTN_OK", L"BTN_RANDOM", L"LINE"})
        paths.push_back({L"UI_BUTTON_QUICKRACE", button});
    paths.push_back({L"UI_BUTTON_BACK", L"BTN_BACK"});
    // The sub-layout and the text inside it share one name, so the path repeats it.
    paths.push_back({L"UI_TITLE", L"UI_TITLE"});
    ExpectEntities(L"UI_QUICKRACE", paths);
}

TEST_F(SampleQuickRaceResultsTest, TheResultsScreensHoldEveryEntityTheyFill)
{
    std::vector<std::vector<std::wstring>> result = {
        {L"BG", L"BAR_TOP_LEFT"}, {L"BG", L"BAR_TOP_RIGHT"}, {L"BG", L"BAR_BOTTOM_LEFT"}, {L"BG", L"BAR_BOTTOM_RIGHT"},
        {L"TAP_TO_CONTINUE"},
    };
    for (const wchar_t* name :
         {L"TEXT_TITLE", L"TITLE_BG_1", L"TITLE_BG_2", L"LOGO", L"UI_DISC_BG_HUD", L"LINE_1", L"TEXT_EVENT",
          L"TEXT_TAKEDOWNS", L"TAKEDOWNS", L"TEXT_TIME", L"TIME", L"TEXT_BOUNTY_EARNED", L"BOUNTY_EARNED",
          L"TXT_BOUNTY_STARS", L"BOUNTY_STARS", L"TXT_BOUNTY_ACTIONS", L"BOUNTY_ACTIONS", L"TXT_BOUNTY_ACHIEVEMENTS",
          L"BOUNTY_ACHIEVEMENTS", L"TEXT_RATING", L"STAR_1", L"STAR_EMPTY_1", L"STAR_2", L"STAR_EMPTY_2", L"STAR_3",
          L"STAR_EMPTY_3"})
        result.push_back({name});
    // Both outcomes are held to one list, so an entity added for one of these screens has to be in
    // the other's layout too.
    ExpectEntities(L"UI_RESULTS_BUSTED", result);
    ExpectEntities(L"UI_RESULTS_ESCAPED", result);
    std::vector<std::vector<std::wstring>> page = {{L"PAGES"}, {L"TEXT_TIME"}, {L"TAP_TO_CONTINUE"},
                                                   {L"UI_TITLE", L"UI_TITLE"}};
    for (const wchar_t* name : {L"RANK_PLAYER1", L"PLAYER1_RESULT", L"PLAYER1_RESULT_LOSE", L"PLAYER1_WINS",
                                L"PLAYER1_LOSSES", L"CAR_PLAYER1", L"CAR_PLAYER2"})
        page.push_back({name});
    // Player 2's marks and counts live in its panel.
    for (const wchar_t* name :
         {L"RANK_PLAYER2", L"PLAYER2_RESULT", L"PLAYER2_RESULT_LOSE", L"PLAYER1_WINS", L"PLAYER1_LOSSES"})
        page.push_back({L"UI_MULTIPLAYER_RESULTS_PLAYER2", name});
    // PLAYER1_WINS and PLAYER1_LOSSES are looked for twice, on the page itself and inside player
    // 2's panel; the longer path keeps the two apart.
    ExpectEntities(L"UI_MULTIPLAYER_RESULTS_1", page);
}

TEST_F(SampleQuickRaceResultsTest, TheQuickRaceListOffersEverySideAndEnvironmentInEveryTimeOfDay)
{
    // These are the component types the test reads below, and they are registered before the
    // prefab that holds them is deserialized.
    for (const cs::ComponentType* type : {QuickRaceEventsDescriptionComponent::Type(), RaceDescriptionComponent::Type(),
                                          zarn::event::description::FinishLineNameComponent::Type()})
        cs::ComponentType::RegisterComponentType(type);
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<cs::Actor> root = cs::SceneDeserializer::DeserializePrefab(
        L"/published/quickrace/quickrace.prefabs.sb", L"root", cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(root);
    // The raw pointer owns nothing: root has to stay in scope for as long as quick is used.
    QuickRaceEventsDescriptionComponent* quick =
        cs::component_ptr_cast<QuickRaceEventsDescriptionComponent>(root->GetComponent(
                                                                        QuickRaceEventsDescriptionComponent::Type()))
            .get();
    ASSERT_NE(nullptr, quick);
    // Gathered over all careers and environments and compared once after the loops, since a single
    // pair need not offer all four times.
    std::set<std::string> timesSeen;
    for (const auto career : {zarn::gamedata::CareerType::Cop, zarn::gamedata::CareerType::Racer}) {
        for (const wchar_t* environment : QuickRaceLayoutLayer::kEnvironments) {
            SCOPED_TRACE(N(environment));
            const QuickRaceEventsDescriptionComponent::RaceList races = quick->GetRaceDescriptions(career, environment);
            EXPECT_FALSE(races.empty()) << career;
            // The call takes neither career nor environment, so it is made again in each pass,
            // after the races of that pair were fetched.
            const QuickRaceEventsDescriptionComponent::KeyList times = quick->GetTimesOfDay();
            EXPECT_GE(times.size(), 2u);
            // Counts this pair's races by event type name; a name not met before starts at 0.
            std::map<std::string, int> types;
            for (const auto& race : races) {
                ++types[N(zarn::event::EventStringDescription::GetEventTypeName(race->GetRaceTypeFilename(),
                                                                                  career))];
                // Each time of day offered points the race at a variant
                // that is there.
                for (const qx::String& time : times) {
                    // This changes the race itself, so it has to come before the variant's file
                    // name is read; otherwise the file looked up would belong to the time set
                    // before. Nothing here sets the race back, and it keeps the last time in the
                    // list.
                    quick->ChangeTimeOfDay(race, time);
                    qx::FileInfo info;
                    EXPECT_TRUE(qx::VFS::GetVFS()->GetFileInfo(race->GetEnvironmentVariantFilename(), info))
                        << N(race->GetEventID()) << " " << N(time) << " " << N(race->GetEnvironmentVariantFilename());
                    timesSeen.insert(N(time));
                }
            }
            // Races whose type gives no name would all be counted under the empty key, so one look
            // at the keys finds them.
            for (const auto& type : types)
                EXPECT_FALSE(type.first.empty());
            // The racers' mountains hold two road races.
            if (career == zarn::gamedata::CareerType::Racer && N(environment) == "UI_MOUNTAINS") {
                // Exactly two, while other event types may appear here in any number. With no road
                // race at all, the lookup adds the key with 0 and the check fails as 2 against 0.
                EXPECT_EQ(2, types["UI_ROADRACE"]);
            }
        }
    }
    // The sets must be equal: a time that no pair offers fails, and so does a fifth one.
    EXPECT_EQ((std::set<std::string>{"UI_DAY", "UI_DUSK", "UI_NIGHT", "UI_STORM"}), timesSeen);
    // The straight one-lap racer race.
    bool sprint = false;
    // Walked by index because the race at k and the actor at k in m_EventActors belong to the same
    // event.
    for (size_t k = 0; k < quick->m_RaceDescriptions.size(); ++k) {
        const auto& race = quick->m_RaceDescriptions[k];
        if (race->GetEventID() != L"quick_racer_mountain_sprint")
            continue;
        sprint = true;
        EXPECT_FALSE(race->IsCopEvent());
        EXPECT_EQ("/published/tracks/kit_sprint.scene.sb", N(race->GetTrackFilename()));
        // The lap count is read from a component on the event's actor, not from the race
        // description.
        const auto finish = cs::component_ptr_cast<zarn::event::description::FinishLineNameComponent>(
            quick->m_EventActors[k]->GetComponent(zarn::event::description::FinishLineNameComponent::Type()));
        ASSERT_TRUE(finish);
        EXPECT_EQ(1, finish->GetLapCount());
    }
    // Without this flag, a list lacking the sprint would skip every check in the loop and still
    // pass.
    EXPECT_TRUE(sprint);
}

}  // namespace
