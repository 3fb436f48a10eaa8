/*
 * Loads small quick race prefabs through ContentFixture and checks the component's event lists,
 * its queries and its time of day changes. Event prefabs are added first, since loading the quick
 * race prefab loads the events it names. Loading fills m_RaceDescriptions and m_EventActors side
 * by side; GetRaceDescriptions then refills one result list and the times of day for the side and
 * environment asked for. The order of queries within a test therefore matters.
 */
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentFixture.h"
#include "support/Captured.h"
#include "zarn/event/description/RaceDescriptionComponent.h"

namespace zarn {
namespace gamedata {
namespace {

using RaceList = QuickRaceEventsDescriptionComponent::RaceList;

std::vector<std::string> EventIds(const RaceList& races)
{
    std::vector<std::string> ids;
    for (const auto& race : races)
        ids.push_back(N(race->GetEventID()));
    return ids;
}

class QuickRaceEventsTest : public ContentFixture {
protected:
    // The name serves as file name and event id alike: c_coast goes to
    // /published/event/c_coast.prefabs.sb, where the component looks for an event listed as
    // c_coast.
    void AddVariantEvent(const std::string& name, const std::string& variant)
    {
        AddPrefab("/published/event/" + name + ".prefabs.sb", {Event(name, variant)});
    }

    // Events named in the lists must have been added before this call, or they are dropped as in
    // the last test.
    QuickRaceEventsDescriptionComponent* Load(const std::vector<std::string>& cop,
                                              const std::vector<std::string>& racer)
    {
        support::SceneRecord record("QuickRaceEventsDescriptionComponent");
        // An empty argument leaves its key out of the record altogether, so Load({}, {}) tests
        // absent keys and not empty lists.
        if (!cop.empty())
            record.Filenames("CopEventPrefabFilenames", cop);
        if (!racer.empty())
            record.Filenames("RacerEventPrefabFilenames", racer);
        AddPrefab("/published/quickrace/quickrace.prefabs.sb", {record});
        return LoadRoot<QuickRaceEventsDescriptionComponent>(L"/published/quickrace/quickrace.prefabs.sb");
    }

    // Two cop and two racer events in three environments.
    QuickRaceEventsDescriptionComponent* LoadStandard()
    {
        // The words around the underscore give environment and time: mountain is asked for as
        // UI_MOUNTAINS, coast as UI_COASTAL and desert as UI_DESERT. Both sides have a mountain
        // event, so a query must use the side to tell them apart.
        AddVariantEvent("c_mountain", "envs/mountain_day.prefabs.sb");
        AddVariantEvent("c_coast", "envs/coast_night.prefabs.sb");
        AddVariantEvent("r_mountain", "envs/mountain_storm.prefabs.sb");
        AddVariantEvent("r_desert", "envs/desert_dusk.prefabs.sb");
        return Load({"c_mountain", "c_coast"}, {"r_mountain", "r_desert"});
    }
};

TEST_F(QuickRaceEventsTest, EventsLoadCopListFirstMarkedWithTheirSideAndAsQuickRaces)
{
    QuickRaceEventsDescriptionComponent* events = LoadStandard();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(EventIds(events->m_RaceDescriptions),
              std::vector<std::string>({"c_mountain", "c_coast", "r_mountain", "r_desert"}));
    ASSERT_EQ(events->m_EventActors.size(), 4u);
    const bool cop[] = {true, true, false, false};
    // Entry i of the race list and entry i of the actor list belong to the same event, and its
    // side follows from the list that named it.
    for (size_t i = 0; i < 4; ++i) {
        const auto& race = *events->m_RaceDescriptions[i];
        EXPECT_EQ(race.IsCopEvent(), cop[i]);
        EXPECT_TRUE(race.CanChangeEnvironmentVariant());
        EXPECT_EQ(race.GetEventPrefabFilename(), L"/published/event/" + race.GetEventID() + L".prefabs.sb");
        EXPECT_EQ(race.GetActorPointer(), events->m_EventActors[i].get());
    }
}

TEST_F(QuickRaceEventsTest, AQueryPicksOneSideInOneEnvironmentAndRepeatsWithoutRebuilding)
{
    QuickRaceEventsDescriptionComponent* events = LoadStandard();
    ASSERT_NE(events, nullptr);
    // The first query equals the initial last query: the empty list.
    EXPECT_TRUE(events->GetRaceDescriptions(CareerType::Both, qx::String()).empty());

    // This reference is kept for the rest of the test: later queries refill the same list, so
    // reading result after another call shows the new answer.
    const RaceList& result = events->GetRaceDescriptions(CareerType::Cop, W("UI_MOUNTAINS"));
    EXPECT_EQ(EventIds(result), std::vector<std::string>({"c_mountain"}));
    EXPECT_EQ(events->GetTimesOfDay(), QuickRaceEventsDescriptionComponent::KeyList({L"UI_DAY", L"UI_NIGHT", L"UI_STORM"}));

    // The same query again returns the list as it stands, even when an
    // event has changed environment since.
    events->m_RaceDescriptions[0]->SetEnvironmentVariantFilename(W("envs/desert_day.prefabs.sb"));
    // The cop mountain event now has a desert variant, so a rebuilt list would be empty; finding
    // c_mountain in it shows that the old list was handed back.
    EXPECT_EQ(&events->GetRaceDescriptions(CareerType::Cop, W("UI_MOUNTAINS")), &result);
    EXPECT_EQ(EventIds(result), std::vector<std::string>({"c_mountain"}));

    // Only the side changes: rebuilt, times of day kept.
    const QuickRaceEventsDescriptionComponent::KeyList& times = events->GetTimesOfDay();
    events->GetRaceDescriptions(CareerType::Racer, W("UI_MOUNTAINS"));
    EXPECT_EQ(EventIds(result), std::vector<std::string>({"r_mountain"}));
    EXPECT_EQ(times.size(), 3u);
    // Career type 3 is the racer side.
    events->GetRaceDescriptions(CareerType::Both, W("UI_DESERT"));
    // c_mountain has had a desert variant since the change above, yet it is a cop event; its
    // absence shows that Both does not join the two sides.
    EXPECT_EQ(EventIds(result), std::vector<std::string>({"r_desert"}));
    EXPECT_EQ(events->GetTimesOfDay(), QuickRaceEventsDescriptionComponent::KeyList({L"UI_DAY", L"UI_DUSK", L"UI_NIGHT"}));
    events->GetRaceDescriptions(CareerType::Cop, W("UI_COASTAL"));
    EXPECT_EQ(EventIds(result), std::vector<std::string>({"c_coast"}));
    // The times depend on the environment asked for and not on the events found there: c_coast is
    // a night event, yet the coast offers no UI_NIGHT, while UI_DUSK and UI_STORM appear without a
    // coast event that has them.
    EXPECT_EQ(events->GetTimesOfDay(), QuickRaceEventsDescriptionComponent::KeyList({L"UI_DAY", L"UI_DUSK", L"UI_STORM"}));
    EXPECT_TRUE(events->GetRaceDescriptions(CareerType::Cop, W("UI_MOON")).empty());
    EXPECT_EQ(events->GetTimesOfDay(), QuickRaceEventsDescriptionComponent::KeyList({L"UI_DAY"}));
}

TEST_F(QuickRaceEventsTest, TimesOfDayBeforeAnyQueryAreDayAlone)
{
    QuickRaceEventsDescriptionComponent* events = LoadStandard();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->GetTimesOfDay(), QuickRaceEventsDescriptionComponent::KeyList({L"UI_DAY"}));
    // A query that keeps the environment keeps the list.
    events->GetRaceDescriptions(CareerType::Cop, qx::String());
    EXPECT_EQ(events->GetTimesOfDay(), QuickRaceEventsDescriptionComponent::KeyList({L"UI_DAY"}));
}

// The new file name is the event's pattern, the text before the first underscore, followed by an
// underscore, the time and .prefabs.sb. So coast_day.prefabs.sb has the pattern coast and becomes
// coast_storm.prefabs.sb for UI_STORM; mountain has no underscore and is taken whole.
TEST_F(QuickRaceEventsTest, ATimeOfDayPointsTheEventAtItsVariantFile)
{
    AddVariantEvent("plain", "mountain");
    AddVariantEvent("twice", "coast_day.prefabs.sb");
    AddVariantEvent("folders", "env_sets/mountain_day.prefabs.sb");
    QuickRaceEventsDescriptionComponent* events = Load({"plain", "twice", "folders"}, {});
    ASSERT_NE(events, nullptr);
    const struct {
        const char* name;
        size_t event;
        const char* key;
        const char* variant;
    } cases[] = {
        {"storm", 1, "UI_STORM", "coast_storm.prefabs.sb"},
        {"dusk", 1, "UI_DUSK", "coast_dusk.prefabs.sb"},
        {"no underscore in the name", 0, "UI_NIGHT", "mountain_night.prefabs.sb"},
        {"cut at the first underscore of the folders", 2, "UI_DAY", "env_day.prefabs.sb"},
        {"an unknown key", 1, "UI_NOON", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events->ChangeTimeOfDay(events->m_RaceDescriptions[c.event], W(c.key));
        EXPECT_EQ(N(events->m_RaceDescriptions[c.event]->GetEnvironmentVariantFilename()), c.variant);
    }
}

TEST_F(QuickRaceEventsTest, OnlyQuickRaceEventsWithAPatternChangeTheirTimeOfDay)
{
    AddVariantEvent("e", "coast_day.prefabs.sb");
    QuickRaceEventsDescriptionComponent* events = Load({"e"}, {});
    ASSERT_NE(events, nullptr);
    // A career event of the same id: the pattern is found, but the event
    // takes no new variant.
    AddStandardGame();
    AddPrefab("/published/event/cop_e1.prefabs.sb", {Event("cop_e1", "coast_day.prefabs.sb")});
    GameDescriptionComponent* game = LoadGame();
    ASSERT_NE(game, nullptr);
    const auto career = game->GetRaceDescription(W("cop_e1"));
    ASSERT_TRUE(career);
    events->ChangeTimeOfDay(career, W("UI_STORM"));
    EXPECT_EQ(N(career->GetEnvironmentVariantFilename()), "coast_day.prefabs.sb");
    // An id without a pattern changes nothing either, and a null event is refused quietly.
    const auto quick = events->m_RaceDescriptions[0];
    // Patterns are stored under the id the event had when it was loaded. Under the new id the
    // lookup finds nothing, and the variant stays as it was.
    quick->SetEventID(W("renamed"));
    events->ChangeTimeOfDay(quick, W("UI_STORM"));
    EXPECT_EQ(N(quick->GetEnvironmentVariantFilename()), "coast_day.prefabs.sb");
    events->ChangeTimeOfDay(QuickRaceEventsDescriptionComponent::RacePtr(), W("UI_STORM"));
}

TEST_F(QuickRaceEventsTest, AnEventListedTwiceLoadsTwiceAndKeepsTheLaterPattern)
{
    AddVariantEvent("e", "desert_day.prefabs.sb");
    QuickRaceEventsDescriptionComponent* events = Load({"e"}, {"e"});
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->m_RaceDescriptions.size(), 2u);
    EXPECT_TRUE(events->m_RaceDescriptions[0]->IsCopEvent());
    EXPECT_FALSE(events->m_RaceDescriptions[1]->IsCopEvent());
    // Patterns are kept by id, so the two copies share one. Both were read from the same file,
    // which makes it desert, and the cop copy becomes desert_night.prefabs.sb.
    events->ChangeTimeOfDay(events->m_RaceDescriptions[0], W("UI_NIGHT"));
    EXPECT_EQ(N(events->m_RaceDescriptions[0]->GetEnvironmentVariantFilename()), "desert_night.prefabs.sb");
}

TEST_F(QuickRaceEventsTest, AbsentListsAndUnusableEventsLeaveNothingBehind)
{
    QuickRaceEventsDescriptionComponent* empty = Load({}, {});
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_RaceDescriptions.empty());
    EXPECT_TRUE(empty->m_EventActors.empty());

    AddVariantEvent("kept", "coast_day.prefabs.sb");
    QuickRaceEventsDescriptionComponent* events = nullptr;
    // The missing event comes first to show that loading goes on to the next name.
    const std::string log = qx::testsupport::CapturedStderr([&] { events = Load({"gone", "kept"}, {}); });
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(EventIds(events->m_RaceDescriptions), std::vector<std::string>({"kept"}));
    // The failed event leaves no empty slot in either list, so positions in the two still match.
    EXPECT_EQ(events->m_EventActors.size(), 1u);
    EXPECT_NE(log.find("/published/event/gone.prefabs.sb"), std::string::npos) << log;
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
