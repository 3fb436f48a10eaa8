// The road race's set-up: grid slots, the race's direction, the lines and
// the description read from the event data, the refused load, the
// opponents' cars and the finish-line look.

#include "zarn/event/roadrace/RoadRaceComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EventLoaderRig.h"
#include "RoadRaceRig.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "support/Captured.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/RoadRaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/race/StartingGridComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace zarn {
namespace event {
namespace {

using roadracetest::Course;
using roadracetest::RoadRaceRig;

// --- Grid ---

struct SlotCase {
    // gtest builds the test's name from this through the lambda passed to the suite below, so it
    // must be unique in the suite and hold only characters valid in a test name.
    const char* name;
    int32_t racers;
    // Counted from 0 at the front of the grid. A negative value, or one past the field, means the
    // last slot.
    int32_t playerPosition;
    // Indexed by slot from the front, each value being the index of a racer's record. Record 0 is
    // the player and 1 upwards are the opponents.
    std::vector<int32_t> slots;
};

class GridSlots : public ::testing::TestWithParam<SlotCase> {};

// Comparing the whole list, not just the player's place, is what catches a racer left out or put
// on two slots.
TEST_P(GridSlots, EveryRacerGetsExactlyOneSlot)
{
    const SlotCase& c = GetParam();
    const orvostl::vector<int32_t> slots = RoadRaceComponent::AssignGridSlots(c.racers, c.playerPosition);
    // The component returns the engine's own vector type, so the slots are copied into a
    // std::vector to be compared with the table's.
    EXPECT_EQ(std::vector<int32_t>(slots.begin(), slots.end()), c.slots);
}

// The opponents keep their order and close up around the player. With four racers and position 2,
// opponents 1 and 2 take slots 0 and 1, the player's record 0 takes slot 2 and opponent 3 the
// last, giving {1, 2, 0, 3}. Positions 9 and -7 both fall to the last slot, and a field of no
// racers yields an empty list.
INSTANTIATE_TEST_SUITE_P(
    RoadRace, GridSlots,
    ::testing::Values(SlotCase{"DefaultPutsThePlayerLast", 4, -1, {1, 2, 3, 0}},
                      SlotCase{"PositionZeroPutsThePlayerFirst", 4, 0, {0, 1, 2, 3}},
                      SlotCase{"PositionTwoOfFour", 4, 2, {1, 2, 0, 3}},
                      SlotCase{"PositionOneOfFour", 4, 1, {1, 0, 2, 3}},
                      SlotCase{"PositionPastTheFieldIsLast", 4, 9, {1, 2, 3, 0}},
                      SlotCase{"FarNegativeIsLast", 3, -7, {1, 2, 0}},
                      SlotCase{"NoOpponents", 1, -1, {0}},
                      SlotCase{"NoOpponentsAnyPosition", 1, 3, {0}},
                      SlotCase{"NoRacers", 0, -1, {}}),
    [](const ::testing::TestParamInfo<SlotCase>& entry) { return std::string(entry.param.name); });

// An untouched grid component gives rows 5 m apart, the left file at -3 m and the right one at 2
// m, which are the five metres between the files. Slots fill a row from left to right: slot 3 is
// the second place of the second row, so 5 m behind and 2 m sideways.
TEST(RoadRaceGrid, DefaultGridStandsInTwoFilesFiveMetresApart)
{
    const StartingGridComponent grid;
    const float expected[4][2] = {{0.0f, -3.0f}, {0.0f, 2.0f}, {5.0f, -3.0f}, {5.0f, 2.0f}};
    for (int32_t slot = 0; slot < 4; ++slot) {
        const RoadRaceComponent::GridSpot spot = RoadRaceComponent::ComputeGridSpot(grid, slot, false);
        EXPECT_FLOAT_EQ(spot.behind, expected[slot][0]) << "slot " << slot;
        EXPECT_FLOAT_EQ(spot.sideways, expected[slot][1]) << "slot " << slot;
    }
}

// Fractions are cut off, not rounded: 5.9 counts as 5 and 1.7 as 1. Rounding would give 6 and 2,
// and so 8 m for the third slot in place of 6.
TEST(RoadRaceGrid, OffsetsCountInWholeMetresAndReverseWithTheCourse)
{
    StartingGridComponent grid;
    grid.m_RankOffset = 5.9f;
    grid.m_LeftFrontOffset = 1.7f;
    const RoadRaceComponent::GridSpot third = RoadRaceComponent::ComputeGridSpot(grid, 2, false);
    EXPECT_FLOAT_EQ(third.behind, 6.0f);  // row 1 at 5 m, the left file's front offset 1 m
    EXPECT_FLOAT_EQ(third.sideways, -3.0f);
    // Slot 3 is in the second row's right file, which the left file's front offset doesn't touch,
    // so it stands a plain 5 m back. Reversing negates that distance only; the sideways offset
    // keeps its sign.
    const RoadRaceComponent::GridSpot reversed = RoadRaceComponent::ComputeGridSpot(grid, 3, true);
    EXPECT_FLOAT_EQ(reversed.behind, -5.0f);
    EXPECT_FLOAT_EQ(reversed.sideways, 2.0f);
}

// --- Direction ---

struct DirectionCase {
    const char* name;
    // The direction the event data asks for. It counts for a looped course and is ignored on an
    // open one, where the lines alone decide.
    bool reverseTrack;
    // Distances in metres along the path, which the test fixes at 1,000 m long. Equal values on a
    // loop make a circuit.
    float start;
    float finish;
    bool looped;
    bool backwards;
};

class RoadRaceDirection : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(RoadRaceDirection, FollowsTheLinesAndTheData)
{
    const DirectionCase& c = GetParam();
    // The length matters only for loops, where the way across the join has to be measured: from
    // 100 to 900 it is 800 m forwards but 200 m backwards.
    EXPECT_EQ(RoadRaceComponent::ResolvePathBackwards(c.reverseTrack, c.start, c.finish, 1000.0f, c.looped),
              c.backwards);
}

// On a loop with separate lines the shorter way is the normal one and reverseTrack flips it. From
// 100 to 300 is 200 m forwards against 800 m backwards, so the race runs forwards, and backwards
// once the flag is set. From 300 to 100 the short way is already backwards. With both lines at 100
// neither way is shorter and the flag decides alone.
INSTANTIATE_TEST_SUITE_P(
    RoadRace, RoadRaceDirection,
    ::testing::Values(DirectionCase{"CircuitKeepsReverseTrack", true, 100.0f, 100.0f, true, true},
                      DirectionCase{"CircuitForwards", false, 100.0f, 100.0f, true, false},
                      DirectionCase{"OpenFinishBehindStartRunsBackwards", false, 900.0f, 100.0f, false, true},
                      DirectionCase{"OpenFinishAheadRunsForwardsWhateverTheData", true, 100.0f, 900.0f, false, false},
                      DirectionCase{"LoopTakesTheShorterWayForwards", false, 100.0f, 300.0f, true, false},
                      DirectionCase{"LoopTakesTheShorterWayBackwards", false, 100.0f, 900.0f, true, true},
                      DirectionCase{"LoopReverseTakesTheLongerWay", true, 100.0f, 300.0f, true, true},
                      DirectionCase{"LoopStartAfterFinishNearIsBackwards", false, 300.0f, 100.0f, true, true}),
    [](const ::testing::TestParamInfo<DirectionCase>& entry) { return std::string(entry.param.name); });

// --- Refused load ---

TEST(RoadRaceLoad, LinesThatDoNotResolveRefuseTheLoad)
{
    // No scene, so neither line can resolve.
    RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 0);
    qx::app::Application app;
    const boost::shared_ptr<qx::componentsold::Actor> actor = boost::make_shared<qx::componentsold::Actor>(L"race2");
    // The raw pointer is kept beside the component_ptr handed to the actor, so that the race can
    // be called and questioned directly. The actor must therefore stay alive until the last check.
    RoadRaceComponent* race = new RoadRaceComponent();
    actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
    EventLoaderTask task(app, EventLoaderTask::RacePointer(rig.description, rig.descriptionActor));
    // The refusal is expected to write to stderr. Capturing it lets the test demand that the
    // message names the component.
    const std::string log = qx::testsupport::CapturedStderr([&] { race->Initialize(task); });
    EXPECT_TRUE(race->IsInitializeRefused());
    EXPECT_NE(log.find("RoadRaceComponent"), std::string::npos) << log;
    // A refused load has to stop before any driver is made, or a half-built race would be left
    // behind.
    EXPECT_TRUE(race->GetDrivers().empty());
}

// The same refusal seen from outside: the component's refusal has to reach the loader task and
// fail the whole load, not just leave a flag on the component.
TEST(RoadRaceLoad, TheLoaderFailsARoadRaceWithoutLines)
{
    eventtest::EventLoaderRig loader;
    // Nothing below means anything without a working loader, hence an assertion that ends the test
    // here.
    ASSERT_TRUE(loader.SetUp());
    // Until the road race is in the game's registry.
    if (!qx::componentsold::ComponentType::GetComponentType(L"RoadRaceComponent"))
        qx::componentsold::ComponentType::RegisterComponentType(RoadRaceComponent::Type());
    const boost::shared_ptr<qx::testsupport::MemoryFileSystem> files =
        boost::make_shared<qx::testsupport::MemoryFileSystem>();
    // The prefab holds a single road race component, so the failure can't come from some other
    // component's set-up.
    files->AddFile(L"/published/loadertest/roadtest.prefabs.sb",
                   support::ContentPrefabBuilder::Prefab({support::SceneRecord("RoadRaceComponent")}));
    // The mount must be in place before the load, because the event data refers to the prefab by
    // this path.
    qx::VFS::GetVFS()->Mount(files, L"/published/loadertest", L"/published/loadertest", qx::VFS::ReadOnly);
    // The oval's event data names no lines.
    const std::unique_ptr<description::RaceDescriptionComponent> race = eventtest::MakeRace(
        eventtest::kOvalTrack, eventtest::kDuskVariant, L"/published/loadertest/roadtest.prefabs.sb");
    loader.AttachCareer(*race, false);
    // Declared outside the lambda so that the task outlives the capture and can be examined
    // afterwards.
    std::unique_ptr<EventLoaderTask> task;
    const std::string log = qx::testsupport::CapturedStderr([&] { task = loader.Load(*race); });
    EXPECT_TRUE(task->HasFailed());
    // A failed task must not hand out a game layer, since a caller could otherwise go on to run an
    // event that has no lines.
    EXPECT_FALSE(task->GetGameLayer());
    EXPECT_NE(log.find("RoadRaceComponent"), std::string::npos) << log;
}

// --- Set-up on a scene: lines, description, grid, finish-line look ---

// A straight 1,200 m main path along +X from the origin with the lines
// "start" at 100 m and "finish" at 900 m as root actors of the race scene,
// the rig's race and cars on it, and the line names on the event data.
class RoadRaceSetUp : public ::testing::Test {
protected:
    // The rig gets an empty course and three opponents, because the track and the lines are built
    // here. The order counts: AddLine needs the inner scene as well as the path, and the race and
    // its drivers are given the scene and its track only when both are complete.
    RoadRaceSetUp()
        : rig(Course{0.0f, 0.0f, 0.0f, false, 0}, 3), scene(new layers::ZARNScene()),
          trackActor(boost::make_shared<qx::componentsold::Actor>(L"track")), track(new track::TrackComponent()),
          path(new track::PathComponent()), node(new track::PathNodeComponent()),
          spline(new track::TrackSplineComponent())
    {
        scene->SetScene(boost::make_shared<qx::componentsold::Scene>());
        trackActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(track));
        trackActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(path));
        scene->SetTrackComponent(qx::componentsold::component_ptr<track::TrackComponent>(track, trackActor));
        spline->startDistance = 0.0f;
        spline->length = 1200.0f;
        // The first node covers the whole 1,200 m, and the second only closes the path at its far
        // end, with a length of 0.
        spline->nodes.push_back(SplineNode(0.0f, 1200.0f, Vectormath::Aos::Vector3(0.0f)));
        spline->nodes.push_back(SplineNode(1200.0f, 0.0f, Vectormath::Aos::Vector3(1200.0f, 0.0f, 0.0f)));
        // The reciprocal of the distance between the two nodes. Only the first node gets one, as
        // the last has no span to divide by.
        spline->nodes[0].inverseSpan = 1.0f / 1200.0f;
        // The node and the spline sit on no actor. The fixture's unique_ptrs own them, and the
        // pointers made here and for the path's node list merely refer to them.
        node->parentSpline = qx::componentsold::component_ptr<track::TrackSplineComponent>(spline.get());
        node->parentPath = qx::componentsold::component_ptr<track::PathComponent>(path);
        path->pathNodes.push_back(qx::componentsold::component_ptr<track::PathNodeComponent>(node.get()));
        path->startDistance = 0.0f;
        path->endDistance = 1200.0f;
        AddLine(L"start", 100.0f);
        AddLine(L"finish", 900.0f);
        rig.race->SetZARNScene(scene);
        // The drivers need the track as well as the race does, because the grid and restart tests
        // place cars on it and read their positions back.
        for (const racetest::RaycastPtr& driver : rig.drivers)
            driver->SetTrackComponent(scene->GetTrackComponent());
    }

    // Makes a node whose tangent points along +X, so a distance along the path equals the X
    // coordinate. The road reaches 8 m to either side, which leaves the grid's offsets of -3 and 2
    // m well inside it.
    static track::LoadedSplineNode SplineNode(float start, float length, const Vectormath::Aos::Vector3& position)
    {
        const boost::shared_ptr<track::TrackSplineNode> spot = boost::make_shared<track::TrackSplineNode>();
        spot->startDistance = start;
        spot->length = length;
        spot->position = position;
        spot->tangent = Vectormath::Aos::Vector3(1.0f, 0.0f, 0.0f);
        spot->maximumRoadWidth = spot->maximumTrackWidth = 8.0f;
        spot->minimumRoadWidth = spot->minimumTrackWidth = -8.0f;
        return track::LoadedSplineNode{spot, 0.0f};
    }

    // Puts a line into the scene as a root actor. The actor's name is what the event data refers
    // to, and the component on it holds the place, as a distance along the main path with no
    // sideways offset.
    void AddLine(const wchar_t* name, float distance)
    {
        const boost::shared_ptr<qx::componentsold::Actor> line = boost::make_shared<qx::componentsold::Actor>(name);
        track::TrackFixedPositionComponent* position = new track::TrackFixedPositionComponent();
        // The path is paired with the actor that carries it, unlike the node and the spline, which
        // have no actor to name.
        position->path = qx::componentsold::component_ptr<track::PathComponent>(path, trackActor);
        position->distance = distance;
        position->offset = 0.0f;
        line->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(position));
        scene->GetScene()->AddRootActor(line);
    }

    // Adds a fresh component to the event's description actor, where the race looks for its data,
    // and returns it so that a test can set its fields afterwards. Each call adds another one and
    // replaces nothing.
    template <class T>
    T* AddToEvent()
    {
        T* component = new T();
        rig.descriptionActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(component));
        return component;
    }

    // Loads the line names through the components' own LoadData, so the record's keys are tested
    // along with the race. Both components read the same record. Call it once per test, since a
    // second call would add a second pair beside the first.
    void NameLines(const wchar_t* start, const wchar_t* finish, int32_t laps)
    {
        qx::serialization::Database data;
        qx::serialization::Object record = data.GetRoot();
        record.Set(qx::String(L"StartLineName"), qx::String(start));
        record.Set(qx::String(L"FinishLineName"), qx::String(finish));
        record.Set(qx::String(L"LapCount"), laps);
        racetest::TableLookup lookup;
        AddToEvent<description::StartLineNameComponent>()->LoadData(lookup, record);
        AddToEvent<description::FinishLineNameComponent>()->LoadData(lookup, record);
    }

    // Members are built in this order and destroyed in reverse. The initialiser list relies on it:
    // the scene and the track actor exist before the constructor's body joins them.
    RoadRaceRig rig;
    boost::shared_ptr<layers::ZARNScene> scene;
    boost::shared_ptr<qx::componentsold::Actor> trackActor;
    // Raw views of components that the constructor adds to trackActor; nothing in the fixture
    // deletes them.
    track::TrackComponent* track;
    track::PathComponent* path;
    std::unique_ptr<track::PathNodeComponent> node;
    std::unique_ptr<track::TrackSplineComponent> spline;
};

TEST_F(RoadRaceSetUp, TheLinesComeFromTheEventData)
{
    NameLines(L"start", L"finish", 3);
    // Asserted because the distances and positions below are only meaningful once both lines have
    // been found.
    ASSERT_TRUE(rig.race->InitialiseStartFinishLine(scene));
    EXPECT_FLOAT_EQ(rig.race->GetStartLineDistance(), 100.0f);
    EXPECT_FLOAT_EQ(rig.race->GetFinishLineDistance(), 900.0f);
    EXPECT_FLOAT_EQ(rig.race->GetPathLength(), 1200.0f);
    // The lap count travels in the same record as the line names, so it shows that the race reads
    // more than the names.
    EXPECT_EQ(rig.race->GetNumLapsRequired(), 3);
    EXPECT_EQ(rig.race->GetFinishLineMeshState(), RoadRaceComponent::kFinishLineShown);
    // On this straight path from the origin a line at 100 m must lie at X = 100, which ties the
    // stored distance to a real point on the spline.
    EXPECT_FLOAT_EQ(rig.race->GetStartLineInfo().position.getX(), 100.0f);
    EXPECT_FLOAT_EQ(rig.race->GetFinishLineInfo().position.getX(), 900.0f);
}

struct RefusedLinesCase {
    const char* name;
    const wchar_t* start;
    const wchar_t* finish;
    // False leaves the two name components off the event altogether. That is a different case from
    // components that are present but name no line in the scene.
    bool named;
};

// RoadRaceSetUp is already a gtest fixture, so only the parameter interface is added. Deriving
// from TestWithParam as well would bring in a second Test base.
class RoadRaceRefusedLines : public RoadRaceSetUp, public ::testing::WithParamInterface<RefusedLinesCase> {};

TEST_P(RoadRaceRefusedLines, BuildNoLineOnNothing)
{
    const RefusedLinesCase& c = GetParam();
    if (c.named)
        NameLines(c.start, c.finish, 2);
    // Starts as true so that the check below can pass only if the call really returned false.
    bool resolved = true;
    const std::string log =
        qx::testsupport::CapturedStderr([&] { resolved = rig.race->InitialiseStartFinishLine(scene); });
    EXPECT_FALSE(resolved);
    EXPECT_NE(log.find("RoadRaceComponent"), std::string::npos) << log;
    // Neither line may be kept, even when just one is missing. In StartLineMissing the finish
    // exists in the scene, yet its position has to stay unset too.
    EXPECT_FALSE(rig.race->GetStartLinePosition());
    EXPECT_FALSE(rig.race->GetFinishLinePosition());
}

INSTANTIATE_TEST_SUITE_P(
    RoadRace, RoadRaceRefusedLines,
    ::testing::Values(RefusedLinesCase{"NoLineNames", L"", L"", false},
                      RefusedLinesCase{"StartLineMissing", L"nowhere", L"finish", true},
                      RefusedLinesCase{"FinishLineMissing", L"start", L"nowhere", true},
                      RefusedLinesCase{"EmptyNames", L"", L"", true}),
    [](const ::testing::TestParamInfo<RefusedLinesCase>& entry) { return std::string(entry.param.name); });

// The lines have to be resolved before the description is read, because on an open course the
// direction follows from their distances.
TEST_F(RoadRaceSetUp, TheDescriptionSetsDirectionAndHealth)
{
    NameLines(L"finish", L"start", 1);  // on an open path the finish lies behind the start
    ASSERT_TRUE(rig.race->InitialiseStartFinishLine(scene));
    rig.race->ReadRoadRaceDescription(false);
    EXPECT_TRUE(rig.race->IsPathBackwards());
    // With no road race description on the event, the player's health falls back to 100.
    EXPECT_FLOAT_EQ(rig.race->GetPlayerMaxHealth(), 100.0f);
    // Added only after the first read, so that the second one shows the values being picked up
    // anew: health goes from 100 to 60.
    description::RoadRaceDescriptionComponent* road = AddToEvent<description::RoadRaceDescriptionComponent>();
    road->m_PlayerHealth = 60.0f;
    // Asks for forwards, against the lines, which run from 900 m back to 100 m. The lines must
    // win.
    road->m_ReverseTrack = false;
    rig.race->ReadRoadRaceDescription(false);
    EXPECT_TRUE(rig.race->IsPathBackwards()) << "an open course's lines decide";
    EXPECT_FLOAT_EQ(rig.race->GetPlayerMaxHealth(), 60.0f);
}

TEST_F(RoadRaceSetUp, TheGridFillsOneSlotPerRacer)
{
    NameLines(L"start", L"finish", 1);
    ASSERT_TRUE(rig.race->InitialiseStartFinishLine(scene));
    rig.race->LoadStartPositions(scene);
    // Slots 0 to 3: opponents 1 to 3, then the player.
    const size_t records[] = {1, 2, 3, 0};
    const float behind[] = {0.0f, 0.0f, 5.0f, 5.0f};
    const float sideways[] = {-3.0f, 2.0f, -3.0f, 2.0f};
    for (int32_t slot = 0; slot < 4; ++slot) {
        const RoadRaceComponent::RacerInformation& racer = rig.Record(records[slot]);
        ASSERT_TRUE(racer.startPosition) << "slot " << slot;
        // Grid slots are counted from 1 on the start position but from 0 in the assignment, hence
        // the added one.
        EXPECT_EQ(racer.startPosition->GetGridSlot(), slot + 1);
        // Behind means a smaller distance on a forward course: the second row stands at 100 - 5 =
        // 95 m.
        EXPECT_FLOAT_EQ(racer.startPosition->GetStartSpot().distance, 100.0f - behind[slot]) << "slot " << slot;
        EXPECT_FLOAT_EQ(racer.startPosition->GetStartSpot().offset, sideways[slot]) << "slot " << slot;
    }

    // Until here the race used default grid values. With a grid component on the event, a second
    // load must replace the first: position 0 moves the player to slot 1 and pushes opponent 3 to
    // slot 4.
    StartingGridComponent* grid = AddToEvent<StartingGridComponent>();
    grid->m_PlayerPosition = 0;
    rig.race->LoadStartPositions(scene);
    EXPECT_EQ(rig.Record(0).startPosition->GetGridSlot(), 1);
    EXPECT_EQ(rig.Record(3).startPosition->GetGridSlot(), 4);
}

// The expected places are taken from the cars after the grid is loaded, not worked out again, so
// the test holds for whatever grid the set-up produced.
TEST_F(RoadRaceSetUp, ARestartPutsEveryRacerBackOnItsSlot)
{
    NameLines(L"start", L"finish", 2);
    ASSERT_TRUE(rig.race->InitialiseStartFinishLine(scene));
    rig.race->LoadStartPositions(scene);
    std::vector<Vectormath::Aos::Vector3> slots;
    for (const racetest::RaycastPtr& driver : rig.drivers) {
        slots.push_back(driver->GetCarPosition());
        // All cars go to one spot far from the grid, so a racer that Reset passes over would be
        // about 500 m off its slot.
        driver->SetCarPosition(Vectormath::Aos::Vector3(600.0f, 0.0f, 1.0f));
    }
    rig.race->Reset();
    for (size_t i = 0; i < rig.drivers.size(); ++i) {
        const Vectormath::Aos::Vector3 at = rig.drivers[i]->GetCarPosition();
        // Only the ground plane is compared; the height is left out.
        EXPECT_NEAR(at.getX(), slots[i].getX(), 1e-3f) << i;
        EXPECT_NEAR(at.getZ(), slots[i].getZ(), 1e-3f) << i;
    }
}

TEST_F(RoadRaceSetUp, PoliceEventSixShowsTheBlueFinishLine)
{
    NameLines(L"start", L"finish", 2);
    ASSERT_TRUE(rig.race->InitialiseStartFinishLine(scene));
    // The second ID has text both before and after "cop_06" and still gets the blue line, so an
    // exact match on the ID would not do. Event five shows that other police events keep the plain
    // one.
    const struct {
        const wchar_t* id;
        const char* prefab;
    } cases[] = {{L"cop_06", "finishline_blue.prefabs.sb"},
                 {L"career_cop_06b", "finishline_blue.prefabs.sb"},
                 {L"cop_05", "finishline.prefabs.sb"}};
    for (const auto& c : cases) {
        rig.description->SetEventID(c.id);
        // No prefab loads here; the line names the one it asked for.
        const std::string log = qx::testsupport::CapturedStderr([&] { rig.race->CreateFinishLineMesh(scene); });
        // The folder is part of the search, and the plain name has ".prefabs" straight after
        // "finishline", so a request for the blue prefab can't satisfy the plain case.
        EXPECT_NE(log.find(std::string("objects/") + c.prefab), std::string::npos) << log;
        EXPECT_NE(log.find("checkpoint.prefabs.sb"), std::string::npos) << log;
        // The state says the line should be shown, and it holds even though no mesh could be
        // loaded.
        EXPECT_EQ(rig.race->GetFinishLineMeshState(), RoadRaceComponent::kFinishLineShown);
    }
}

// The opponents' cars through the driver loading seam: the description
// prefab read from "/published/cars/", the side taken from the player.
TEST(RoadRaceOpponents, DriveOnThePlayersSide)
{
    RegisterComponentTypes();
    const boost::shared_ptr<qx::testsupport::MemoryFileSystem> files =
        boost::make_shared<qx::testsupport::MemoryFileSystem>();
    files->AddFile(L"/published/cars/kit_racer.prefabs.sb",
                   support::ContentPrefabBuilder::Prefab({support::SceneRecord("CarDescriptionComponent")
                                                              .String("PrefabFilename", "/published/cars/models/x.sb")
                                                              .String("SoundBaseName", "boxv8")}));
    // The file system is shared by the whole process, so mounts left by other tests are dropped
    // before this one is added.
    qx::VFS::GetVFS()->Clear();
    qx::VFS::GetVFS()->Mount(files, L"/published/cars", L"/published/cars", qx::VFS::ReadOnly);

    // What the race passed to the driver loader, copied out so that it can be checked after the
    // call.
    struct Loaded {
        std::wstring name;
        bool local;
        bool cop;
        // Read from the car description, while cop is the loader's argument. The two are set
        // separately and have to agree.
        bool carIsCop;
        qx::Color colour;
    };
    for (const bool playerIsCop : {false, true}) {
        SCOPED_TRACE(playerIsCop ? "police player" : "racer player");
        RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 0);
        std::vector<Loaded> loaded;
        // Stands in for the real driver loading: it notes the arguments and returns a driver with
        // a simple car actor, so no model is needed. It has to attach the controller it receives,
        // because the test later reads the controller's type from the driver.
        rig.race->SetDriverLoader([&loaded](EventLoaderTask&, const RaceComponent::CarDescriptionPtr& car,
                                            const boost::shared_ptr<car::Controller>& controller,
                                            const qx::String& name, bool local, bool cop, bool,
                                            const qx::Color& colour) {
            loaded.push_back(Loaded{name.c_str(), local, cop, car && car->m_IsCop, colour});
            const boost::shared_ptr<car::RaycastDriver> driver = boost::make_shared<car::RaycastDriver>(name, cop);
            driver->SetVehicleActor(racetest::MakeCarActor(name.c_str()));
            driver->SetRaceController(controller);
            return driver;
        });
        qx::app::Application app;
        EventLoaderTask task(app, EventLoaderTask::RacePointer(rig.description, rig.descriptionActor));
        OpponentsComponent::OpponentDescription opponent;
        opponent.DriverName = L"AI_KIT_1";
        opponent.PrefabName = L"kit_racer.prefabs.sb";
        opponent.Color = qx::Color(255, 200, 10, 10);
        // The last argument is the player's side, from which the opponent's side is taken.
        const RoadRaceComponent::RacerInformation record =
            rig.race->LoadOpponentCarDescription(0, task, opponent, playerIsCop);
        ASSERT_TRUE(record.driver);
        ASSERT_TRUE(record.carDescription);
        ASSERT_TRUE(record.carActor);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].name, L"AI_KIT_1");
        // An opponent is never the local driver, whichever side the player is on.
        EXPECT_FALSE(loaded[0].local);
        EXPECT_EQ(loaded[0].cop, playerIsCop);
        EXPECT_EQ(loaded[0].carIsCop, playerIsCop);
        // Police opponents are white whatever colour the event data gives; racers keep the colour
        // from their description.
        const qx::Color expected = playerIsCop ? qx::Color(255, 255, 255, 255) : opponent.Color;
        EXPECT_EQ(loaded[0].colour.GetARGB(), expected.GetARGB());
        EXPECT_TRUE(dynamic_cast<car::AICarController*>(record.driver->GetController().get()));
        EXPECT_EQ(rig.race->GetRacerDescriptions().size(), 2u);
    }

    // A car whose prefab can't be found must give back a record without a driver and name the file
    // in the log, not stop the load with a crash.
    RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 0);
    qx::app::Application app;
    EventLoaderTask task(app, EventLoaderTask::RacePointer(rig.description, rig.descriptionActor));
    OpponentsComponent::OpponentDescription missing;
    missing.PrefabName = L"no_such_car.prefabs.sb";
    RoadRaceComponent::RacerInformation record;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { record = rig.race->LoadOpponentCarDescription(1, task, missing, false); });
    EXPECT_FALSE(record.driver);
    EXPECT_NE(log.find("no_such_car"), std::string::npos) << log;
    // Drops the shared mount so that tests run later in the same process don't find this car.
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace event
}  // namespace zarn
