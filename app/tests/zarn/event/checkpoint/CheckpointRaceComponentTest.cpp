/*
 * Drives a bare checkpoint race through one rule check at a time and reads back what it concludes
 * about direction, progress, respawns and states. The usual path is Build, which makes a new rig,
 * lays out the course and hands its check lines to the race, then StartAndRun, then a series of At
 * calls that each place the car and run one check. Results come from the race's getters, the rig's
 * records of flashes and heard events, and captured stderr. Tests that expect a refusal or a
 * warning, or that choose the player's car, assemble the rig by hand, because Build asserts that
 * the course is accepted.
 */
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "CheckpointRaceRig.h"
#include "support/Captured.h"
#include "vectormath/Quat.h"
#include "zarn/event/description/CheckpointRaceDescriptionComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace zarn {
namespace event {
namespace {

using checkpointtest::Course;
using checkpointtest::kPathLength;
namespace cs = qx::componentsold;

// Kept as qx::String so that the expected mesh list can be compared in one go with the prefabs the
// race reports.
const qx::String kCheckpoint(CheckpointRaceComponent::kCheckpointPrefab);
const qx::String kFinish(CheckpointRaceComponent::kFinishLinePrefab);

// The bare checkpoint race: its course is handed over by the test, as a
// subclass's Initialize would.
class CheckpointRaceTest : public ::testing::Test {
protected:
    typedef checkpointtest::CheckpointRaceRig<CheckpointRaceComponent, description::CheckpointRaceDescriptionComponent>
        Rig;

    // Replaces the rig, so references from an earlier Race() call die here. The first reset
    // destroys the old rig before the new one is constructed; with the second reset alone, both
    // would exist for a moment. A failed assertion leaves only Build, not the calling test.
    void Build(const Course& course)
    {
        rig.reset();
        rig.reset(new Rig());
        rig->Build(course);
        ASSERT_TRUE(Race().SetCheckLineList(rig->scene, List()));
    }
    // Pairs the list component with the actor that owns it, read from the current rig at each
    // call.
    CheckpointRaceComponent::CheckLineListPtr List() const
    {
        return CheckpointRaceComponent::CheckLineListPtr(rig->list, rig->listActor);
    }
    // Valid only while the present rig lives; it must not be called before a rig exists or kept
    // across a rebuild.
    Rig::Race& Race() const { return *rig->race; }
    // One rule check with the car at the distance.
    void At(float distance)
    {
        // The car is placed before the step, so that this check already sees the new distance.
        rig->Place(distance);
        rig->Step(0.033f);
    }

    // Null until a test builds it, since the fixture has no SetUp. Tests that loop over cases
    // replace it for each case, so that no race state carries over.
    std::unique_ptr<Rig> rig;
};

// Checks what the race derives from nothing but the start distance and the ordered check lines:
// direction, race length, the distance it counts from and each line's share of the way.
TEST_F(CheckpointRaceTest, TheCourseDecidesDirectionDistancesAndMeshes)
{
    // The path is 1000 m long. On a loop the shorter way to the first line decides the direction:
    // from 250 to 750 is 500 m either way, and the tie goes forwards; from 100 to 900 is 800 m
    // forwards but 200 m backwards, so that race runs backwards. Its finish at 800 lies above the
    // start, so the start is counted one length further on, as 1100, and 1100 - 800 gives 300 m.
    // Forwards from 900 to 50 over the seam is 1050 - 900 = 150 m.
    const struct {
        const char* name;
        Course course;
        bool backwards;
        float raceDistance;
        float currentDistance;
        // Fractions of the race distance, in driving order. From 500 back to 400 is 100 of 300 m,
        // and the finish is 1.0.
        std::vector<float> locations;
    } cases[] = {
        {"one line: only the finish, at 1.0", {false, 100.0f, {400.0f}}, false, 300.0f, 100.0f, {1.0f}},
        {"open track, first line before the start: backwards", {false, 500.0f, {400.0f, 200.0f}}, true, 300.0f,
         500.0f, {100.0f / 300.0f, 1.0f}},
        {"loop with equal gaps: forwards", {true, 250.0f, {750.0f, 900.0f}}, false, 650.0f, 250.0f,
         {500.0f / 650.0f, 1.0f}},
        {"loop, nearer backwards, finish past the start on the path", {true, 100.0f, {900.0f, 800.0f}}, true, 300.0f,
         1100.0f, {200.0f / 300.0f, 1.0f}},
        {"loop, forwards over the seam", {true, 900.0f, {950.0f, 50.0f}}, false, 150.0f, 900.0f,
         {50.0f / 150.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.course);
        EXPECT_EQ(c.backwards, Race().IsPathBackwards());
        EXPECT_FLOAT_EQ(c.course.start, Race().GetStartDistance());
        EXPECT_FLOAT_EQ(kPathLength, Race().GetPathLength());
        EXPECT_FLOAT_EQ(kPathLength, Race().GetLoopLength());
        EXPECT_FLOAT_EQ(c.raceDistance, Race().GetRaceDistance());
        // Read before any rule check, so this is the starting value that the course set, including
        // the added length of 1000 m in the backward loop case.
        EXPECT_FLOAT_EQ(c.currentDistance, Race().GetCurrentDistance());
        for (size_t i = 0; i < c.locations.size(); ++i)
            EXPECT_FLOAT_EQ(c.locations[i], Race().GetCheckpointLocation(static_cast<int32_t>(i))) << "line " << i;

        // One mesh per line, the last the finish.
        std::vector<qx::String> prefabs(c.course.lines.size() - 1, kCheckpoint);
        prefabs.push_back(kFinish);
        EXPECT_EQ(prefabs, Race().prefabs);
        EXPECT_EQ(static_cast<int32_t>(c.course.lines.size()), Race().GetNumCheckpoints());

        // The car is put on the start line facing the race direction.
        Race().ResetDriver(rig->LocalCar());
        const Vectormath::Aos::Vector3 at = rig->LocalCar()->GetCarPosition();
        EXPECT_NEAR(c.course.start, at.getX(), 1e-3f);
        // A car's nose points along its local -Z. Rotated into the world, its X part is 1 when it
        // faces up the path and -1 when it faces down it.
        const Vectormath::Aos::Vector3 facing =
            Vectormath::Aos::rotate(rig->LocalCar()->GetCarRotation(), Vectormath::Aos::Vector3(0.0f, 0.0f, -1.0f));
        EXPECT_NEAR(c.backwards ? -1.0f : 1.0f, facing.getX(), 1e-4f);
    }
}

// Any index may be asked for: below 0 reads 0, and from the last line on reads 1.
TEST_F(CheckpointRaceTest, CheckpointLocationsOfEveryIndex)
{
    Build({false, 100.0f, {200.0f, 300.0f, 400.0f, 500.0f}});
    const struct {
        int32_t index;
        float location;
    } cases[] = {{-1, 0.0f}, {-100, 0.0f}, {0, 0.25f}, {2, 0.75f}, {3, 1.0f}, {4, 1.0f}, {1000, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.location, Race().GetCheckpointLocation(c.index)) << "index " << c.index;
}

// A refused course must leave the race with no list at all rather than half of one, and the race
// must still be able to run without it.
TEST_F(CheckpointRaceTest, BadCoursesAreRefusedWithALogLine)
{
    // Each fault is put in at a different moment: the start-line name before the rig is built, the
    // others after it but before the list is handed over.
    enum Fault { kNoList, kEmptyList, kNoStartLine, kLineOnNoPath };
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"no list", kNoList},
        {"a list without lines", kEmptyList},
        {"a start line that is not in the scene", kNoStartLine},
        {"a line on no path", kLineOnNoPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.reset();
        rig.reset(new Rig());
        if (c.fault == kNoStartLine)
            rig->SetStartLineName(L"nowhere");
        rig->Build({false, 100.0f, {200.0f, 300.0f}});
        CheckpointRaceComponent::CheckLineListPtr list = List();
        if (c.fault == kNoList)
            list = CheckpointRaceComponent::CheckLineListPtr();
        if (c.fault == kEmptyList)
            rig->list->checkLines.clear();
        // Only the second line loses its path, so one bad line is enough to refuse the whole list,
        // even though the first could be placed.
        if (c.fault == kLineOnNoPath)
            rig->courseLines[1]->position->path = cs::component_ptr<track::PathComponent>();
        EXPECT_EQ(c.fault == kNoStartLine, Race().IsInitializeRefused()) << "the loader refuses a missing start line";
        bool set = true;
        // Only what is written while the lambda runs is captured, so the call under test has to
        // happen inside it.
        const std::string log =
            qx::testsupport::CapturedStderr([&] { set = Race().SetCheckLineList(rig->scene, list); });
        EXPECT_FALSE(set);
        EXPECT_NE(std::string::npos, log.find("SetCheckLineList: refused")) << log;
        EXPECT_FALSE(Race().GetCheckLineList());
        EXPECT_EQ(0, Race().GetNumCheckpoints());
        EXPECT_FLOAT_EQ(0.0f, Race().GetCheckpointLocation(0));

        // The race runs on without a course.
        rig->StartAndRun();
        // 40 is 60 m behind the start at 100, which on a valid course would put the car back on
        // the line. Without a course, no flash may follow.
        for (float distance : {150.0f, 90.0f, 40.0f}) {
            At(distance);
            EXPECT_FLOAT_EQ(0.0f, Race().GetLocalDriverPercentComplete());
        }
        EXPECT_TRUE(rig->flashes.empty());
    }
}

// A race distance of 0 is accepted with a warning, unlike the refused courses. Progress would then
// be a division by zero, and the zero readings show that this is caught; a NaN would fail
// EXPECT_FLOAT_EQ.
TEST_F(CheckpointRaceTest, AFinishOnTheStartLineReadsZero)
{
    rig.reset();
    rig.reset(new Rig());
    // The first line at 400 lies before the start at 500, which makes the race backward, while the
    // finish at 500 leaves nothing to drive. The list is not set through Build here, as the log of
    // that call has to be captured.
    rig->Build({false, 500.0f, {400.0f, 500.0f}});
    bool set = false;
    const std::string log = qx::testsupport::CapturedStderr([&] { set = Race().SetCheckLineList(rig->scene, List()); });
    EXPECT_TRUE(set);
    EXPECT_NE(std::string::npos, log.find("progress reads 0")) << log;
    ASSERT_TRUE(Race().IsPathBackwards());
    EXPECT_FLOAT_EQ(0.0f, Race().GetRaceDistance());
    rig->StartAndRun();
    At(450.0f);
    // The range covers below the first line, both lines and one past the end. With no distance to
    // divide by, even the finish reads 0 instead of 1.
    for (int32_t index : {-1, 0, 1, 2}) {
        const float location = Race().GetCheckpointLocation(index);
        EXPECT_FLOAT_EQ(0.0f, location) << "index " << index;
    }
    EXPECT_FLOAT_EQ(0.0f, Race().GetLocalDriverPercentComplete());
}

// Unlike GetCheckpointLocation, which clamps, the spline point lookup refuses an index outside the
// lines, logs it and returns a zeroed point. With two lines, index 2 is the first one too many.
TEST_F(CheckpointRaceTest, SplinePointsOutsideTheCourseAreTheZeroPoint)
{
    Build({false, 100.0f, {200.0f, 300.0f}});
    EXPECT_NEAR(300.0f, Race().GetCheckpointSplinePointInfo(1).position.getX(), 1e-3f);
    for (int32_t index : {-1, 2, 100}) {
        SCOPED_TRACE(index);
        track::TrackSplinePointInfo info = track::TrackSplinePointInfo::Zero();
        const std::string log =
            qx::testsupport::CapturedStderr([&] { info = Race().GetCheckpointSplinePointInfo(index); });
        EXPECT_NE(std::string::npos, log.find("GetCheckpointSplinePointInfo: refused")) << log;
        EXPECT_FLOAT_EQ(0.0f, info.position.getX());
        EXPECT_FLOAT_EQ(0.0f, info.coordinate.distance);
    }
}

// Before the first check, the current distance says nothing about driving, so progress is held at
// 0 until IsFirstUpdate turns false.
TEST_F(CheckpointRaceTest, ProgressReadsZeroUntilTheFirstRuleCheck)
{
    Build({false, 100.0f, {400.0f}});
    // The current distance is the start's, a whole path length forwards.
    EXPECT_FLOAT_EQ(0.0f, Race().GetLocalDriverPercentComplete());
    rig->StartAndRun();
    EXPECT_TRUE(Race().IsFirstUpdate());
    EXPECT_FLOAT_EQ(0.0f, Race().GetLocalDriverPercentComplete());
    At(160.0f);
    EXPECT_FALSE(Race().IsFirstUpdate());
    // 160 is 60 m into a race of 300 m, which is 0.2.
    EXPECT_FLOAT_EQ(0.2f, Race().GetLocalDriverPercentComplete());
    // 300 m past the finish at 400, progress stays at 1 and does not grow beyond it.
    At(700.0f);
    EXPECT_FLOAT_EQ(1.0f, Race().GetLocalDriverPercentComplete());
}

// Runs of rule checks: where the car is at each, and after each whether it
// is behind the start line, its progress, whether it was put back on the
// start line and whether it goes the wrong way.
TEST_F(CheckpointRaceTest, RunsBehindTheStartLineAndOverTheSeam)
{
    // One rule check and what must hold right after it. The wrong-way flag is not compared on a
    // check that respawns the car.
    struct Check {
        float at;
        bool behind;
        float percent;
        bool respawned;
        bool wrongWay;
    };
    // Order within a run matters, as each check is judged against the one before. With the start
    // at 100, 95 is behind and wrong way, 99 is still behind but moving forwards, and 130 gives 30
    // / 300 = 0.1. At 69 the car is 31 m behind and is put back. On the loop from 995 to 500 the
    // race is 505 m long; at 2 the car has come 5 + 2 = 7 m, and going on to 998 is 4 m backwards,
    // not 996 forwards.
    const struct {
        const char* name;
        Course course;
        std::vector<Check> run;
    } cases[] = {
        {"reversing over the start line reads 0 until crossed forwards",
         {false, 100.0f, {400.0f}},
         {{110.0f, false, 10.0f / 300.0f, false, false},
          {95.0f, true, 0.0f, false, true},
          {99.0f, true, 0.0f, false, false},
          {130.0f, false, 0.1f, false, false}}},
        {"reversing 30 m behind the start respawns on the start line",
         {false, 100.0f, {400.0f}},
         {{110.0f, false, 10.0f / 300.0f, false, false},
          {90.0f, true, 0.0f, false, true},
          {69.0f, true, 0.0f, true, false}}},
        // Never over the start line, so a whole path length ahead of it.
        {"forwards over the reset line does nothing",
         {false, 100.0f, {400.0f}},
         {{60.0f, false, 1.0f, false, false}, {75.0f, false, 1.0f, false, false}}},
        {"a backward race reverses up the path",
         {false, 500.0f, {400.0f, 200.0f}},
         {{490.0f, false, 10.0f / 300.0f, false, false},
          {520.0f, true, 0.0f, false, true},
          {531.0f, true, 0.0f, true, false}}},
        {"on a loop, a step over the seam is a few metres forwards",
         {true, 995.0f, {100.0f, 500.0f}},
         {{999.0f, false, 4.0f / 505.0f, false, false},
          {990.0f, true, 0.0f, false, true},
          {2.0f, false, 7.0f / 505.0f, false, false},
          {998.0f, false, 3.0f / 505.0f, false, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.course);
        rig->StartAndRun();
        for (const Check& check : c.run) {
            SCOPED_TRACE(check.at);
            // The rig only collects flashes, so the count before the check is kept, and growth
            // shows that this check respawned the car.
            const size_t flashes = rig->flashes.size();
            At(check.at);
            EXPECT_EQ(check.behind, Race().IsBehindStartLine());
            EXPECT_FLOAT_EQ(check.percent, Race().GetLocalDriverPercentComplete());
            EXPECT_EQ(check.respawned, rig->flashes.size() > flashes);
            if (check.respawned) {
                // Previous and current distance are both set to the start, so the jump back leaves
                // no movement between them for the next check to read.
                EXPECT_FLOAT_EQ(c.course.start, Race().GetPreviousDistance());
                EXPECT_FLOAT_EQ(c.course.start, Race().GetCurrentDistance());
                EXPECT_NEAR(c.course.start, rig->LocalCar()->GetCarPosition().getX(), 1e-3f);
            } else {
                EXPECT_EQ(check.wrongWay, Race().DriverGoingWrongWay(rig->Local()));
            }
        }
    }
}

// The answer needs a driver who is the local one, a car on the track and a last movement against
// the race direction. Taking away one of the first two must give false, even though the movement
// from 150 to 140 still stands.
TEST_F(CheckpointRaceTest, OnlyTheLocalDriverInTheRaceGoesTheWrongWay)
{
    Build({false, 100.0f, {400.0f}});
    rig->StartAndRun();
    At(150.0f);
    At(140.0f);
    EXPECT_TRUE(Race().DriverGoingWrongWay(rig->Local()));
    const boost::shared_ptr<car::RaycastDriver> other = boost::make_shared<car::RaycastDriver>(L"other", false);
    EXPECT_FALSE(Race().DriverGoingWrongWay(other));
    EXPECT_FALSE(Race().DriverGoingWrongWay(static_cast<car::Driver*>(nullptr)));
    // Off the track the last distances stand, and no answer is given.
    rig->position->currentPiece = nullptr;
    EXPECT_FALSE(Race().DriverGoingWrongWay(rig->Local()));
}

// The car's description comes from the quick-race choice or from the career choice, while the
// selected career decides side and name. The scene is built, loaded and initialized in separate
// steps, because the choices must be in place before loading and the quick-race flag is an
// argument of Initialize.
TEST_F(CheckpointRaceTest, LoadDriversTakesThePlayersChosenCar)
{
    const struct {
        const char* name;
        bool quickRace;
        gamedata::CareerType::CareerType career;
        bool cop;
        const wchar_t* driverName;
    } cases[] = {
        {"career race", false, gamedata::CareerType::Racer, false, L"Racer"},
        {"quick race: the quick-race screen's car", true, gamedata::CareerType::Racer, false, L"Racer"},
        {"police career", false, gamedata::CareerType::Cop, true, L"Cop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.reset();
        rig.reset(new Rig());
        car::CarDescriptionComponent careerCar;
        car::CarDescriptionComponent quickCar;
        rig->careerCar = RaceComponent::CarDescriptionPtr(&careerCar);
        rig->quickRaceCar = RaceComponent::CarDescriptionPtr(&quickCar);
        rig->progress.selected = c.career;
        rig->BuildScene({false, 100.0f, {400.0f}});
        rig->Load();
        rig->Initialize(c.quickRace);
        ASSERT_EQ(1u, rig->loadedCars.size());
        // Compared by address: the race must load the very description that was chosen, not an
        // equal one.
        EXPECT_EQ(c.quickRace ? &quickCar : &careerCar, rig->loadedCars[0].get());
        ASSERT_EQ(1u, Race().GetDrivers().size());
        ASSERT_TRUE(rig->LocalCar());
        EXPECT_EQ(c.cop, rig->LocalCar()->IsCop());
        EXPECT_EQ(qx::String(c.driverName), rig->LocalCar()->GetName());
        EXPECT_EQ(CheckpointRaceComponent::kPlayerFlipResponse, rig->LocalCar()->GetFlipResponse());
        EXPECT_EQ(rig->start, Race().GetStartLine());
        // The rig holds pointers to the two descriptions on this iteration's stack, so it has to
        // go before they do.
        rig.reset();
    }
}

// CompleteRace enters whatever next state has been chosen, or the result state if none has. An
// outro must therefore be set beforehand, and the result state is then queued behind it.
TEST_F(CheckpointRaceTest, TheRaceEndPlaysTheChosenOutroThenTheResult)
{
    for (bool withOutro : {true, false}) {
        SCOPED_TRACE(withOutro ? "win outro" : "no outro");
        Build({false, 100.0f, {400.0f}});
        rig->StartAndRun();
        ASSERT_TRUE(Race().IsInRaceState());
        if (withOutro)
            Race().SetNextState(Race().GetPlayerWinOutro());
        Race().SetEventResult(rig->Local(),
                              boost::make_shared<RatedEventResult>(EventResultType::Completed, Rating::Gold));
        Race().CompleteRace();
        EXPECT_EQ(withOutro ? RaceComponent::StatePtr(Race().GetPlayerWinOutro())
                            : RaceComponent::StatePtr(Race().GetResultState()),
                  Race().GetCurrentState());
        if (withOutro) {
            EXPECT_EQ(RaceComponent::StatePtr(Race().GetResultState()), Race().GetNextState());
            // The placeholder outro ends on its first frame.
            rig->race->FrameUpdate(qx::Timestep(33));
            EXPECT_EQ(RaceComponent::StatePtr(Race().GetResultState()), Race().GetCurrentState());
        }
    }
}

// The listener is emptied after Build, so the comparison of the whole list proves that exactly one
// event, with id 1089, comes from this call.
TEST_F(CheckpointRaceTest, TheWinEventCarriesTheRating)
{
    Build({false, 100.0f, {400.0f}});
    rig->driverHeard.ids.clear();
    Race().PostCompletionEvent(Rating::Silver);
    ASSERT_EQ(std::vector<int>{1089}, rig->driverHeard.ids);
}

// The fields are given values other than zero, so that a race which cleared or rewrote them would
// show up. The update is compared in its written form, before and after both calls.
TEST_F(CheckpointRaceTest, ATwoPlayerUpdateIsLeftUntouched)
{
    Build({false, 100.0f, {400.0f}});
    multiplayer::RaceUpdate update;
    update.m_EscapeTimerSeconds = 3.5f;
    update.m_RaceTimerSeconds = 12.25f;
    update.m_FinalCountdown = true;
    uint8_t before[multiplayer::RaceUpdate::kSize];
    update.Write(before);
    Race().PrepareMultiplayerUpdate(update);
    Race().ApplyMultiplayerUpdate(update, qx::Timestep(33));
    uint8_t after[multiplayer::RaceUpdate::kSize];
    update.Write(after);
    EXPECT_EQ(0, std::memcmp(before, after, sizeof before));
    EXPECT_EQ(0, Race().GetRanking(rig->Local()));
}

TEST_F(CheckpointRaceTest, ARestartPutsTheCarBackAndReturnsToTheIntro)
{
    Build({false, 100.0f, {400.0f}});
    rig->StartAndRun();
    At(250.0f);
    // The car itself is moved to 250 here, so the 100 read after Reset can only come from Reset
    // putting it back.
    rig->LocalCar()->SetCarPosition(Vectormath::Aos::Vector3(250.0f, 0.0f, 0.0f));
    Race().Reset();
    EXPECT_EQ(Race().GetIntroState(), Race().GetCurrentState());
    EXPECT_NEAR(100.0f, rig->LocalCar()->GetCarPosition().getX(), 1e-3f);
    EXPECT_TRUE(Race().IsFirstUpdate());
    EXPECT_FLOAT_EQ(0.0f, Race().GetLocalDriverPercentComplete());
}

// Loads the race directly from a database record, without the rig. Each of the three cinematic
// states must be the one its key leads to, or else a placeholder created below the race's own
// actor.
TEST(CheckpointRaceLoadData, StatesComeFromTheirKeysOrArePlaceholders)
{
    typedef qx::componentsold::component_ptr<state::CinematicStateComponent> CinematicPtr;
    const struct {
        const char* name;
        const wchar_t* introPath;
        const wchar_t* winPath;
        const wchar_t* losePath;
    } cases[] = {
        {"every state given", L"states/intro", L"states/win", L"states/lose"},
        {"no keys", nullptr, nullptr, nullptr},
        {"paths to nothing", L"states/missing", L"states/missing", L"states/missing"},
        {"the win outro only", nullptr, L"states/win", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<cs::Actor> states = boost::make_shared<cs::Actor>(L"states");
        racetest::TableLookup lookup;
        std::map<std::wstring, state::CinematicStateComponent*> given;
        // The actor's local pointer ends with each iteration, so every state actor is also hung
        // below the states actor.
        for (const wchar_t* path : {L"states/intro", L"states/win", L"states/lose"}) {
            const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"state");
            state::CinematicStateComponent* cinematic = new state::CinematicStateComponent();
            // No placeholder is expected to aim at the cop, so a given state cannot pass for one.
            cinematic->SetTarget(state::kCinematicTargetCop);
            actor->AddComponent(cs::component_ptr<cs::Component>(cinematic));
            states->AddChild(actor);
            lookup.components[path] = cs::component_ptr<cs::Component>(cinematic, actor);
            given[path] = cinematic;
        }
        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        // A null path leaves the key out of the record, whereas a path to nothing is written but
        // finds no entry in the lookup. Both must end in a placeholder.
        const std::pair<const wchar_t*, const wchar_t*> keys[] = {
            {CheckpointRaceComponent::kIntroStateKey, c.introPath},
            {CheckpointRaceComponent::kPlayerWinOutroStateKey, c.winPath},
            {CheckpointRaceComponent::kPlayerLoseOutroStateKey, c.losePath}};
        for (const auto& key : keys) {
            if (!key.second)
                continue;
            qx::serialization::Object reference = database.CreateObject();
            ASSERT_TRUE(reference.Set(qx::String(L"path"), qx::String(key.second)));
            ASSERT_TRUE(record.Set(qx::String(key.first), reference));
        }
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"race");
        CheckpointRaceComponent* race = new CheckpointRaceComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(race));
        race->LoadData(lookup, record);

        // An assertion in here leaves only the lambda, so the remaining states are still compared.
        const auto expect = [&](const CinematicPtr& state, const wchar_t* path, state::CinematicTarget placeholder) {
            ASSERT_TRUE(state);
            const auto found = path ? given.find(path) : given.end();
            if (found != given.end()) {
                EXPECT_EQ(found->second, state.get());
            } else {
                EXPECT_EQ(actor.get(), state->GetActor()->GetParent()) << "a placeholder below the race";
                EXPECT_EQ(placeholder, state->GetTarget());
            }
        };
        // The intro is held as a general state and has to be cast to reach its target; the two
        // outros are already cinematic states.
        expect(cs::component_ptr_cast<state::CinematicStateComponent>(race->GetIntroState()), c.introPath,
               state::kCinematicTargetStartLine);
        expect(race->GetPlayerWinOutro(), c.winPath, state::kCinematicTargetRacer);
        expect(race->GetPlayerLoseOutro(), c.losePath, state::kCinematicTargetRacer);
        // These two have no key in the record, so they must exist in every case, and as separate
        // states.
        ASSERT_TRUE(race->GetInRaceState());
        ASSERT_TRUE(race->GetResultState());
        EXPECT_NE(race->GetInRaceState(), RaceComponent::StatePtr(race->GetResultState()));
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn
