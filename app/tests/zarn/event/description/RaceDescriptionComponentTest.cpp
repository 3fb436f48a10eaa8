/*
 * Checks how a race description takes its values from a record and what it derives from them.
 * LoadData fills the fields, with a default for a key that is absent, of the wrong kind or not
 * finite; the environment and time-of-day queries then follow from keywords in the variant
 * filename. That filename arrives either through LoadData or through a setter that works only once
 * changing is allowed, so tests of the setter raise the flag first. ExpectDefaults holds the
 * default values in one place for the tests that must end up with them.
 */
#include "zarn/event/description/RaceDescriptionComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "qx/QXString.h"
#include "qx/componentsold/ISceneLookup.h"
#include "../LoadedRecord.h"
#include "qx/componentsold/SceneLookup.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/SceneRecord.h"

namespace zarn {
namespace event {
namespace description {
namespace {

TEST(RaceDescriptionTest, TheEnvironmentIsTheFirstKeywordOfTheVariantNameInTestingOrder)
{
    // The match is a case-sensitive search for a keyword, and the testing order decides when two
    // are present. In "coast_to_mountain" the word "coast" stands first, yet the answer is
    // UI_MOUNTAINS; in "desert_coast" the desert wins over the coast. A name with no keyword, or
    // an empty one, gives an empty ID.
    const struct {
        const wchar_t* variant;
        const wchar_t* environment;
    } cases[] = {
        {L"mountain_day.prefabs.sb", L"UI_MOUNTAINS"},
        {L"desert_dusk.prefabs.sb", L"UI_DESERT"},
        {L"coast_storm.prefabs.sb", L"UI_COASTAL"},
        // "mountain" is tested before "coast", wherever each stands.
        {L"coast_to_mountain.prefabs.sb", L"UI_MOUNTAINS"},
        {L"desert_coast.prefabs.sb", L"UI_DESERT"},
        // Case-sensitive.
        {L"Mountain_day.prefabs.sb", L""},
        {L"city_night.prefabs.sb", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.variant));
        RaceDescriptionComponent race;
        // Must precede the setter: a fresh description refuses a new variant, and the name would
        // stay empty.
        race.SetCanChangeEnvironmentVariant(true);
        race.SetEnvironmentVariantFilename(c.variant);
        EXPECT_EQ(race.GetEnvironmentStringID(), c.environment);
    }
}

TEST(RaceDescriptionTest, OnlyAnEventWhoseEnvironmentMayChangeTakesANewVariant)
{
    RaceDescriptionComponent race;
    EXPECT_TRUE(race.IsCopEvent());
    EXPECT_FALSE(race.CanChangeEnvironmentVariant());
    EXPECT_FALSE(race.GetTierDescription());
    // Refused without an error, since the flag is still false; the same call after the flag is
    // raised takes effect.
    race.SetEnvironmentVariantFilename(L"coast_day.prefabs.sb");
    EXPECT_TRUE(race.GetEnvironmentVariantFilename().empty());
    race.SetCanChangeEnvironmentVariant(true);
    race.SetEnvironmentVariantFilename(L"coast_day.prefabs.sb");
    EXPECT_EQ(race.GetEnvironmentVariantFilename(), L"coast_day.prefabs.sb");
}

// The description reads nothing through its lookup.
class UnusedLookup : public qx::componentsold::ISceneLookup {
public:
    // Returns a reference, so there is no empty value to hand back; after recording the failure it
    // has to throw.
    qx::componentsold::AssetCollection& GetAssetCollection() override
    {
        ADD_FAILURE() << "the description asked for the asset collection";
        throw std::logic_error("unused lookup");
    }
    qx::componentsold::component_ptr<qx::componentsold::Component>
    FindComponent(const qx::String&, const qx::componentsold::ComponentType*) override
    {
        ADD_FAILURE() << "the description looked up a component";
        // A null pointer is a valid return here, so the recorded failure alone is enough and the
        // test can run on.
        return qx::componentsold::component_ptr<qx::componentsold::Component>();
    }
};

TEST(RaceDescriptionTest, TheRaceTypeAndGadgetFlagsAreReadAndAnAbsentFlagAllowsTheGadget)
{
    // The record is built straight in a database root, so the flags are stored as real booleans.
    // The test that reads every key stores them as integers instead; both kinds must load.
    qx::serialization::Database database;
    qx::serialization::Object record = database.GetRoot();
    ASSERT_TRUE(record.Set(qx::String(L"RaceTypeFilename"), qx::String(L"interceptor")));
    // Two flags are off, one is on and three are left out. The absent ones must read as enabled,
    // so a missing key can't be confused with a stored false.
    ASSERT_TRUE(record.Set(qx::String(L"OilSlickEnabled"), false));
    ASSERT_TRUE(record.Set(qx::String(L"EMPEnabled"), false));
    ASSERT_TRUE(record.Set(qx::String(L"JammerEnabled"), true));
    RaceDescriptionComponent race;
    UnusedLookup lookup;
    race.LoadData(lookup, record);
    EXPECT_EQ(race.GetRaceType(), L"interceptor");
    const RaceDescriptionComponent::Gadgets& gadgets = race.GetGadgets();
    EXPECT_TRUE(gadgets.m_Overdrive);
    EXPECT_FALSE(gadgets.m_OilSlick);
    EXPECT_TRUE(gadgets.m_Jammer);
    EXPECT_TRUE(gadgets.m_RoadBlock);
    EXPECT_TRUE(gadgets.m_SpikeStrip);
    EXPECT_FALSE(gadgets.m_EMP);

    RaceDescriptionComponent bare;
    // The temporary database lives until the end of this full expression, so its root is still
    // valid while LoadData runs. Keeping the root in a variable and using it in a later statement
    // would outlive the database.
    bare.LoadData(lookup, qx::serialization::Database().GetRoot());
    EXPECT_TRUE(bare.GetRaceType().empty());
    EXPECT_TRUE(bare.GetGadgets().m_EMP);
}

TEST(RaceDescriptionTest, TheDerivedQueriesFollowTheirOwnTablesOfKeywords)
{
    // The environment number is 1 for coast, 2 for desert, 3 for mountain and 0 when no keyword
    // matches. Time of day is searched for separately, so one part can match without the other:
    // "city_holiday" gives 0 but UI_DAY, because "holiday" contains "day". "Mountain_Dusk" fails
    // both searches on its capitals.
    const struct {
        const wchar_t* variant;
        int environment;
        const wchar_t* timeOfDay;
    } cases[] = {
        {L"desert_coast_day", 2, L"UI_DAY"},
        {L"mountain_desert_night", 3, L"UI_NIGHT"},
        {L"coast_storm", 1, L"UI_STORM"},
        // "dusk" is tested before "day".
        {L"coast_day_dusk", 1, L"UI_DUSK"},
        // The letters of "day" inside a longer word still match.
        {L"city_holiday", 0, L"UI_DAY"},
        {L"Mountain_Dusk", 0, L""},
        {L"", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::StringToStdString(c.variant));
        RaceDescriptionComponent race;
        race.SetCanChangeEnvironmentVariant(true);
        race.SetEnvironmentVariantFilename(c.variant);
        EXPECT_EQ(race.GetEnvironmentType(), c.environment);
        EXPECT_EQ(race.GetTimeOfDayStringID(), c.timeOfDay);
    }
}

TEST(RaceDescriptionTest, AnEventWhoseEnvironmentIsFixedKeepsItsDerivedQueries)
{
    // LoadData stores the variant although changing is not allowed; the flag guards the setter
    // only.
    eventtest::LoadedRecord data(support::SceneRecord("RaceDescriptionComponent")
                                     .String("EnvironmentVariantFilename", "desert_night.prefabs.sb"));
    qx::componentsold::SceneLookup lookup(nullptr);
    RaceDescriptionComponent race;
    race.LoadData(lookup, data.Get());
    // Ignored, so the queries still answer for "desert_night": type 2 and UI_NIGHT.
    race.SetEnvironmentVariantFilename(L"coast_dusk.prefabs.sb");
    EXPECT_EQ(race.GetEnvironmentType(), 2);
    EXPECT_EQ(race.GetTimeOfDayStringID(), L"UI_NIGHT");
    // Once changing is allowed, the same name is accepted and the three queries move together to
    // the coast at dusk. An answer kept from the loaded name would show up here.
    race.SetCanChangeEnvironmentVariant(true);
    race.SetEnvironmentVariantFilename(L"coast_dusk.prefabs.sb");
    EXPECT_EQ(race.GetEnvironmentType(), 1);
    EXPECT_EQ(race.GetEnvironmentStringID(), L"UI_COASTAL");
    EXPECT_EQ(race.GetTimeOfDayStringID(), L"UI_DUSK");
}

// Compares the description with the default of each key LoadData reads. Callers use it after a
// load, also after one with bad values, so that a bad key is seen to disturb none of its
// neighbours. A changed default has to be changed here as well.
void ExpectDefaults(const RaceDescriptionComponent& race)
{
    EXPECT_TRUE(race.GetTrackFilename().empty());
    EXPECT_TRUE(race.GetEnvironmentVariantFilename().empty());
    EXPECT_TRUE(race.GetRaceName().empty());
    EXPECT_TRUE(race.GetRaceTypeFilename().empty());
    EXPECT_EQ(race.GetGoldReward(), 100000);
    EXPECT_EQ(race.GetSilverReward(), 50000);
    EXPECT_EQ(race.GetBronzeReward(), 20000);
    EXPECT_EQ(race.GetEventsRequiredToUnlock(), 0);
    EXPECT_TRUE(race.GetRankRequiredToUnlock().empty());
    EXPECT_EQ(race.GetRaceTime(), 0.0f);
    EXPECT_EQ(race.GetTrafficPopulation(), 2);
    EXPECT_EQ(race.GetMinRespawnDelay(), 4.0f);
    EXPECT_EQ(race.GetMaxRespawnDelay(), 10.0f);
    // Ids 0 to 6 are the valid range, and without keys each of them is enabled.
    for (int id = 0; id < 7; ++id)
        EXPECT_TRUE(race.IsPowerUpEnabled(id)) << "gadget " << id;
}

TEST(RaceDescriptionTest, AnObjectWithoutKeysOrNoObjectAtAllGivesTheDefaults)
{
    eventtest::LoadedRecord empty(support::SceneRecord("RaceDescriptionComponent"));
    qx::componentsold::SceneLookup lookup(nullptr);
    {
        SCOPED_TRACE("no keys");
        RaceDescriptionComponent race;
        race.LoadData(lookup, empty.Get());
        ExpectDefaults(race);
    }
    {
        SCOPED_TRACE("null object");
        RaceDescriptionComponent race;
        // A default-constructed Object refers to no record at all. Loading from it must neither
        // fail nor differ from loading an object without keys.
        race.LoadData(lookup, qx::serialization::Object());
        ExpectDefaults(race);
    }
}

TEST(RaceDescriptionTest, EveryKeyIsReadAndFlagsComeFromAnyNumber)
{
    // The values differ from the defaults, so a key that is skipped shows up. Number kinds are
    // mixed on purpose: MaxRespawnDelay is stored as the integer 3 and read as 3.0, and
    // SpikeStripEnabled is 7, since any non-zero number switches a flag on.
    eventtest::LoadedRecord data(support::SceneRecord("RaceDescriptionComponent")
                                     .String("TrackFilename", "/published/tracks/coast.scene.sb")
                                     .String("EnvironmentVariantFilename", "coast_day.prefabs.sb")
                                     .String("RaceName", "Harbour Run")
                                     .String("RaceTypeFilename", "/published/racetypes/roadrace.prefabs.sb")
                                     .Int("GoldReward", 7000)
                                     .Int("SilverReward", 6000)
                                     .Int("BronzeReward", 5000)
                                     .Int("EventsRequiredToUnlock", 3)
                                     .String("RankRequiredToUnlock", "RANK_4")
                                     .Float("RaceTime", 120.5f)
                                     .Int("TrafficPopulation", 5)
                                     .Float("MinRespawnDelay", 1.5f)
                                     .Int("MaxRespawnDelay", 3)
                                     .Int("OverdriveEnabled", 0)
                                     .Int("OilSlickEnabled", 1)
                                     .Int("JammerEnabled", 0)
                                     .Int("RoadBlockEnabled", 0)
                                     .Int("SpikeStripEnabled", 7)
                                     .Int("EMPEnabled", 0));
    qx::componentsold::SceneLookup lookup(nullptr);
    RaceDescriptionComponent race;
    race.LoadData(lookup, data.Get());
    EXPECT_EQ(race.GetTrackFilename(), L"/published/tracks/coast.scene.sb");
    EXPECT_EQ(race.GetRaceName(), L"Harbour Run");
    EXPECT_EQ(race.GetRaceTypeFilename(), L"/published/racetypes/roadrace.prefabs.sb");
    // Two getters for one value: both return what "RaceTypeFilename" held.
    EXPECT_EQ(race.GetRaceType(), race.GetRaceTypeFilename());
    EXPECT_EQ(race.GetGoldReward(), 7000);
    EXPECT_EQ(race.GetSilverReward(), 6000);
    EXPECT_EQ(race.GetBronzeReward(), 5000);
    EXPECT_EQ(race.GetEventsRequiredToUnlock(), 3);
    EXPECT_EQ(race.GetRankRequiredToUnlock(), L"RANK_4");
    EXPECT_EQ(race.GetRaceTime(), 120.5f);
    EXPECT_EQ(race.GetTrafficPopulation(), 5);
    EXPECT_EQ(race.GetMinRespawnDelay(), 1.5f);
    EXPECT_EQ(race.GetMaxRespawnDelay(), 3.0f);
    // Indexed by gadget id. The record sets six flags, of which two are non-zero, yet three of the
    // seven ids are expected to be enabled. The ids are therefore not a plain copy of the six
    // flags, and the order of this table must follow the ids.
    const bool expected[] = {false, true, false, true, false, true, false};
    for (int id = 0; id < 7; ++id)
        EXPECT_EQ(race.IsPowerUpEnabled(id), expected[id]) << "gadget " << id;
}

TEST(RaceDescriptionTest, GadgetIdsOutsideTheSevenAreNeverEnabled)
{
    RaceDescriptionComponent race;
    // One below the range, the first id past its end, and one far outside; each must give false
    // rather than read beyond the known gadgets.
    for (const int id : {-1, 7, 1000})
        EXPECT_FALSE(race.IsPowerUpEnabled(id)) << "gadget " << id;
}

// The traffic keys default to what the description already holds (a mode
// description may set its own first); the rewards always to the constants.
TEST(RaceDescriptionTest, AMissingTrafficKeyKeepsTheCurrentValueAndAMissingRewardDoesNot)
{
    // A population of 0 is a real setting. It must survive the second load as 0 and not be taken
    // for a missing value and replaced by 2.
    eventtest::LoadedRecord first(support::SceneRecord("RaceDescriptionComponent")
                                      .Int("TrafficPopulation", 0)
                                      .Float("MinRespawnDelay", 2.0f)
                                      .Float("MaxRespawnDelay", 8.0f)
                                      .Int("GoldReward", 1));
    eventtest::LoadedRecord second(support::SceneRecord("RaceDescriptionComponent"));
    qx::componentsold::SceneLookup lookup(nullptr);
    RaceDescriptionComponent race;
    // Both loads go into the same description, and the order matters: the second record has no
    // keys. Traffic stays at 0, 2.0 and 8.0 from the first load, while the gold reward of 1
    // returns to 100000.
    race.LoadData(lookup, first.Get());
    race.LoadData(lookup, second.Get());
    EXPECT_EQ(race.GetTrafficPopulation(), 0);
    EXPECT_EQ(race.GetMinRespawnDelay(), 2.0f);
    EXPECT_EQ(race.GetMaxRespawnDelay(), 8.0f);
    EXPECT_EQ(race.GetGoldReward(), 100000);
}

TEST(RaceDescriptionTest, ValuesOfTheWrongKindOrNotFiniteTakeTheDefault)
{
    const struct {
        const char* name;
        support::SceneRecord record;
        // Whether the load should report the value on stderr. A NaN or infinite float is reported;
        // a value of the wrong kind falls back to the default in silence.
        bool logged;
    } cases[] = {
        {"text for numbers",
         support::SceneRecord("RaceDescriptionComponent")
             .String("GoldReward", "lots")
             .String("RaceTime", "soon")
             .String("TrafficPopulation", "many")
             .String("EMPEnabled", "no"),
         false},
        {"NaN race time", support::SceneRecord("RaceDescriptionComponent").Float("RaceTime", NAN), true},
        {"infinite delays",
         support::SceneRecord("RaceDescriptionComponent")
             .Float("MinRespawnDelay", INFINITY)
             .Float("MaxRespawnDelay", -INFINITY),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedRecord data(c.record);
        qx::componentsold::SceneLookup lookup(nullptr);
        RaceDescriptionComponent race;
        // Only the load runs inside the capture, so the text searched below comes from it and not
        // from the checks.
        const std::string log = qx::testsupport::CapturedStderr([&] { race.LoadData(lookup, data.Get()); });
        ExpectDefaults(race);
        // Compares both ways: a missing report fails, and so does a report for a row that should
        // stay silent.
        EXPECT_EQ(c.logged, log.find("not finite") != std::string::npos) << log;
    }
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn
