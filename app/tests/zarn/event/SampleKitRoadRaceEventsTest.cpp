// The race kit's road-race events as make-sample-content writes them, read
// back through the game's own prefab reader: lines, laps, opponents, grid,
// and a race type whose intro and outros are the named states.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/RoadRaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/race/StartingGridComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// Reads four kit events, an eliminator among them, and one race type back from generated content
// and compares them with expected values. The fixture registers the component types and mounts the
// content, then ReadBack opens the event of one EventCase and checks its components one after
// another. The last test opens the race type of the RoadOvalStates event directly and follows its
// four states to their actors. Both go through the one VFS from GetVFS(), so each clears it before
// mounting and again at the end.
struct EventCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* track;
    const wchar_t* raceType;
    const wchar_t* start;
    const wchar_t* finish;
    int32_t laps;
    size_t opponents;
    bool grid;
};

// GoogleTest builds a new fixture for each EventCase, so no case shares a temporary directory or
// an object cache with another.
class SampleKitRoadRaceEvents : public ::testing::TestWithParam<EventCase> {
protected:
    void SetUp() override
    {
        RegisterComponentTypes();
        qx::VFS::GetVFS()->Clear();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so ReadBack doesn't run
        // without content; TearDown still runs.
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
    }
    // Runs before the fixture's members are destroyed, so the VFS is emptied while m_Dir still
    // exists.
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

// Pointers are asserted before they are used, as a null one would crash the run, while plain
// values use EXPECT so that one run reports every mismatch. The eliminator goes through the same
// checks, so it must carry the road-race description, lines and opponents as well.
TEST_P(SampleKitRoadRaceEvents, ReadBack)
{
    const EventCase& c = GetParam();
    // The shared_ptr has to stay in scope to the end of the test: the components found below
    // belong to this actor.
    const boost::shared_ptr<cs::Actor> event =
        cs::SceneDeserializer::DeserializePrefab(c.path, L"root", m_Cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(event);
    const cs::component_ptr<description::RaceDescriptionComponent> race =
        event->FindComponent<description::RaceDescriptionComponent>();
    ASSERT_TRUE(race);
    // Wrapping the expected literal in a qx::String makes this a comparison of text, not of
    // pointers.
    EXPECT_EQ(race->GetTrackFilename(), qx::String(c.track));
    EXPECT_EQ(race->GetRaceTypeFilename(), qx::String(c.raceType));
    // Only its presence is checked; the lines and laps are read from components of their own.
    ASSERT_TRUE(event->FindComponent<description::RoadRaceDescriptionComponent>());
    const cs::component_ptr<description::StartLineNameComponent> start =
        event->FindComponent<description::StartLineNameComponent>();
    const cs::component_ptr<description::FinishLineNameComponent> finish =
        event->FindComponent<description::FinishLineNameComponent>();
    ASSERT_TRUE(start);
    ASSERT_TRUE(finish);
    EXPECT_EQ(start->GetStartLineName(), qx::String(c.start));
    EXPECT_EQ(finish->GetFinishLineName(), qx::String(c.finish));
    // The lap count sits with the finish line: 2 for the events on the oval, 1 for the sprint.
    EXPECT_EQ(finish->GetLapCount(), c.laps);
    const cs::component_ptr<OpponentsComponent> opponents = event->FindComponent<OpponentsComponent>();
    ASSERT_TRUE(opponents);
    ASSERT_EQ(opponents->opponents.size(), c.opponents);
    for (const OpponentsComponent::OpponentDescription& opponent : opponents->opponents)
        EXPECT_EQ(opponent.PrefabName, qx::String(L"racer_box.prefabs.sb"));
    const cs::component_ptr<StartingGridComponent> grid = event->FindComponent<StartingGridComponent>();
    // Checked both ways: RoadSprint must have no grid, and the three oval events must have one.
    EXPECT_EQ(static_cast<bool>(grid), c.grid);
    // Without this guard the sprint, which rightly has no grid, would dereference a null pointer.
    if (grid) {
        EXPECT_EQ(grid->m_PlayerPosition, -1);
    }
}

// The lambda turns the name field into the test's suffix, as in
// Kit/SampleKitRoadRaceEvents.ReadBack/RoadOval. GoogleTest needs these names to be unique and
// made of letters, digits and underscores. On the oval one line serves as start and finish; the
// sprint has two.
INSTANTIATE_TEST_SUITE_P(
    Kit, SampleKitRoadRaceEvents,
    ::testing::Values(EventCase{"RoadOval", L"/published/event/kit/road_oval.prefabs.sb",
                                L"/published/tracks/kit_oval.scene.sb",
                                L"/published/racetypes/kit_RoadRaceComponent.prefabs.sb", L"start_finish",
                                L"start_finish", 2, 3, true},
                      EventCase{"RoadOvalStates", L"/published/event/kit/road_oval_states.prefabs.sb",
                                L"/published/tracks/kit_oval.scene.sb",
                                L"/published/kit/racetypes/kit_RoadRaceComponent_states.prefabs.sb", L"start_finish", L"start_finish",
                                2, 3, true},
                      EventCase{"RoadSprint", L"/published/event/kit/road_sprint.prefabs.sb",
                                L"/published/tracks/kit_sprint.scene.sb",
                                L"/published/racetypes/kit_RoadRaceComponent.prefabs.sb", L"start", L"finish", 1, 2,
                                false},
                      EventCase{"EliminatorOval", L"/published/event/kit/eliminator_oval.prefabs.sb",
                                L"/published/tracks/kit_oval.scene.sb",
                                L"/published/racetypes/kit_EliminatorComponent.prefabs.sb", L"start_finish",
                                L"start_finish", 2, 2, true}),
    [](const ::testing::TestParamInfo<EventCase>& entry) { return std::string(entry.param.name); });

// Uses no fixture, so it repeats the registering, mounting and clearing itself.
TEST(SampleKitRoadRaceStates, TheRaceTypeNamesItsStates)
{
    RegisterComponentTypes();
    // Until the road race is in the game's registry.
    if (!cs::ComponentType::GetComponentType(L"RoadRaceComponent"))
        cs::ComponentType::RegisterComponentType(RoadRaceComponent::Type());
    // Drops whatever an earlier test left mounted, for example one that returned at a failed
    // ASSERT before its own last clear.
    qx::VFS::GetVFS()->Clear();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<cs::Actor> type = cs::SceneDeserializer::DeserializePrefab(
        L"/published/kit/racetypes/kit_RoadRaceComponent_states.prefabs.sb", L"root", cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(type);
    const cs::component_ptr<RoadRaceComponent> race = type->FindComponent<RoadRaceComponent>();
    ASSERT_TRUE(race);
    EXPECT_FLOAT_EQ(race->GetTimeLimit(), 600.0f);
    // Pairs each state with the name its actor must have, so a getter that returned another
    // state's pointer would fail on the name.
    const struct {
        const char* name;
        RaceComponent::StatePtr state;
    } states[] = {{"intro", race->GetIntroState()},
                  {"win", race->GetWinOutroState()},
                  {"lose", race->GetLoseOutroState()},
                  {"crash", race->GetCrashOutroState()}};
    for (const auto& entry : states) {
        // The streamed name tells which of the four states failed, as the line number is the same
        // for all.
        ASSERT_TRUE(entry.state) << entry.name;
        const boost::shared_ptr<cs::Actor> actor = entry.state->GetActor();
        ASSERT_TRUE(actor) << entry.name;
        // The expected name is narrow text, so the String is built from a character range, three
        // characters for "win"; that works one for one because the names are plain ASCII.
        EXPECT_EQ(actor->GetName(), qx::String(entry.name, entry.name + std::strlen(entry.name)));
    }
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace event
}  // namespace zarn
