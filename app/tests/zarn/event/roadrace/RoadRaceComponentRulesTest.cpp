// The road race while it runs, on a course laid out in code with scripted
// cars: laps, places, the time limit, the wreck, the race end and the
// restart.

#include "zarn/event/roadrace/RoadRaceComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoadRaceRig.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"

namespace zarn {
namespace event {
namespace {

using roadracetest::Course;
using roadracetest::RoadRaceRig;

// Counted among the events the driver hears: the two laps of the 1200 m oval give two, and the 800
// m lap in a later test gives none.
constexpr int kLapLeftEvent = 1140;
constexpr int kWinEvent = 1084;

// --- Races on a scripted course ---

// Drives car `index` forwards by `metres` per step until it has covered
// `total`, wrapping at the path's end.
void Drive(RoadRaceRig& rig, size_t index, float metres, float total, float length)
{
    // Stops early once the race is complete, so total may be generous. The wrap subtracts the
    // length once, so metres must be smaller than length.
    for (float done = 0.0f; done < total && !rig.race->RaceCompleteFlagSet(); done += metres) {
        float next = rig.Distance(index) + metres;
        if (next >= length)
            next -= length;
        rig.SetDistance(index, next);
        rig.Step();
    }
}

TEST(RoadRaceRun, TwoLapsOnTheOvalWinOnce)
{
    // The oval is 1200 m round with start and finish both at 100, and two laps are needed. The one
    // other car stays at 90.
    RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 1);
    rig.SetDistance(0, 95.0f);
    rig.SetDistance(1, 90.0f);
    rig.EnterInRace();
    ASSERT_TRUE(rig.race->IsInRaceState());
    rig.Step();  // the hold step: the grid is behind the line on a circuit
    EXPECT_EQ(rig.Record(0).crossingsToIgnore, 1);

    // The car goes from 95 to 105 and 115. Passing the line at 105 only uses up the ignored
    // crossing, so no lap is counted for leaving the grid.
    Drive(rig, 0, 10.0f, 20.0f, 1200.0f);  // over the line: ignored
    EXPECT_EQ(rig.Record(0).lapsCompleted, 0);
    EXPECT_EQ(rig.Record(0).crossingsToIgnore, 0);
    // A full 1200 m brings the car from 115 back to 115, over the line exactly once.
    Drive(rig, 0, 10.0f, 1200.0f, 1200.0f);
    EXPECT_EQ(rig.Record(0).lapsCompleted, 1);
    EXPECT_EQ(rig.Record(0).lapsLed, 1);
    // The second lap ends at 105, after 1190 m. The remaining metres are spare, because Drive
    // stops when the race completes.
    Drive(rig, 0, 10.0f, 1300.0f, 1200.0f);

    ASSERT_TRUE(rig.race->RaceCompleteFlagSet());
    const boost::shared_ptr<RatedEventResult> result =
        boost::dynamic_pointer_cast<RatedEventResult>(rig.race->GetEventResult(rig.Local()));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetResultType(), EventResultType::Completed);
    EXPECT_EQ(result->GetRating(), Rating::Gold);
    EXPECT_EQ(rig.race->GetCurrentState(), RaceComponent::StatePtr(rig.race->GetWinOutroState()));
    EXPECT_EQ(rig.race->completions, 1);
    EXPECT_EQ(rig.Heard(rig.driverHeard, kLapLeftEvent), 2);
    EXPECT_EQ(rig.Heard(rig.carHeard, kWinEvent), 1);
    EXPECT_EQ(rig.winRatings.ratings, std::vector<int>{0});
    EXPECT_EQ(rig.progress.saves, 1);
    EXPECT_EQ(rig.flashes, std::vector<float>{RoadRaceComponent::kFinishFlashSeconds});
    // The AI never moved and has no result.
    EXPECT_FALSE(rig.race->GetEventResult(rig.drivers[1]));
    EXPECT_FLOAT_EQ(rig.race->GetPercentCompleteForCurrentLap(rig.Local()), 100.0f);
    EXPECT_FLOAT_EQ(rig.race->GetRemainingDistanceForCurrentLap(rig.Local()), 0.0f);

    // Outro, result, then no state.
    rig.race->GetWinOutroState()->Finish();
    EXPECT_EQ(rig.race->GetCurrentState(), RaceComponent::StatePtr(rig.race->GetResultState()));
    rig.race->GetResultState()->Finish();
    EXPECT_TRUE(rig.race->Completed());
    std::vector<RaceComponent::StatePtr> states;
    for (const racetest::RaceRecorder::StateChange& change : rig.recorder.changes)
        states.push_back(change.current);
    const std::vector<RaceComponent::StatePtr> expected = {
        rig.race->GetIntroState(), rig.race->GetInRaceState(), RaceComponent::StatePtr(rig.race->GetWinOutroState()),
        RaceComponent::StatePtr(rig.race->GetResultState()), RaceComponent::StatePtr()};
    EXPECT_TRUE(states == expected) << states.size() << " state changes";
}

TEST(RoadRaceRun, TimeLimitFailsEveryRacer)
{
    // The limit is given in minutes: 0.05 is 3 s. No car is moved, so only the clock can end the
    // race.
    RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 3, 0.05f);
    rig.EnterInRace();
    // The step count bounds the loop, so a time limit that never fires fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 200 && !rig.race->RaceCompleteFlagSet(); ++i)
        rig.Step();
    ASSERT_TRUE(rig.race->RaceCompleteFlagSet());
    // The limit is noticed on a step, so the clock may have run slightly past 3 s.
    EXPECT_NEAR(rig.race->GetRacePlayingTime(), 3.0f, 0.05f);
    for (const RaceComponent::DriverPtr& driver : rig.race->GetDrivers()) {
        const boost::shared_ptr<RatedEventResult> result =
            boost::dynamic_pointer_cast<RatedEventResult>(rig.race->GetEventResult(driver));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetResultType(), EventResultType::NotCompleted);
        EXPECT_EQ(result->GetRating(), Rating::None);
    }
    EXPECT_EQ(rig.race->GetCurrentState(), RaceComponent::StatePtr(rig.race->GetLoseOutroState()));
    EXPECT_EQ(rig.Heard(rig.carHeard, kWinEvent), 0);
    EXPECT_EQ(rig.winRatings.ratings, std::vector<int>{3});
}

// The player's finish, the time-out and the wreck, alone or falling into
// one step: the race completes once, the first rule decides.
enum class Outro { kWin, kLose, kCrash };

// The three flags pick which endings fall into the last step; outro and result are what the player
// must then get. The cases together fix the precedence: a finish beats a time-out, and a time-out
// beats a wreck.
struct EndCase {
    const char* name;
    bool timeOut;
    bool wreck;
    bool finish;
    Outro outro;
    EventResultType::EventResultType result;
};

class RoadRaceEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RoadRaceEnd, CompletesOnce)
{
    const EndCase& c = GetParam();
    // A point-to-point course of one lap, from 100 to 500. The player waits at 450, short of the
    // finish, so a single move can end the race.
    RoadRaceRig rig(Course{100.0f, 500.0f, 1000.0f, false, 1}, 1, c.timeOut ? 0.05f : -1.0f);
    rig.SetDistance(0, 450.0f);
    rig.SetDistance(1, 300.0f);
    rig.EnterInRace();
    rig.Step();
    // The clock passes the limit; the next step's check sees it.
    while (c.timeOut && rig.race->GetRacePlayingTime() <= 3.0f)
        rig.Step();
    // Confirms that the clock has passed the limit without the race having ended, so the time-out
    // is still open when the other endings are added.
    ASSERT_FALSE(rig.race->RaceCompleteFlagSet());
    // The wreck and the finish are only set up here; the single step that follows sees both,
    // together with any time-out.
    if (c.wreck)
        rig.PlayerHealth()->SetHealth(0.0f);
    if (c.finish)
        rig.SetDistance(0, 510.0f);
    rig.Step();
    EXPECT_EQ(rig.race->completions, 1);
    EXPECT_EQ(rig.progress.saves, 1);
    const RoadRaceComponent::CinematicPtr outro = c.outro == Outro::kWin    ? rig.race->GetWinOutroState()
                                                  : c.outro == Outro::kLose ? rig.race->GetLoseOutroState()
                                                                            : rig.race->GetCrashOutroState();
    EXPECT_EQ(rig.race->GetCurrentState(), RaceComponent::StatePtr(outro));
    ASSERT_TRUE(rig.race->GetEventResult(rig.Local()));
    EXPECT_EQ(rig.race->GetEventResult(rig.Local())->GetResultType(), c.result);
    // The computer racer still racing is failed by a time-out or a wreck.
    const boost::shared_ptr<EventResult> other = rig.race->GetEventResult(rig.drivers[1]);
    // When the player finishes, the race ends without a result for the other racer, so its pointer
    // stays empty.
    EXPECT_EQ(static_cast<bool>(other), !c.finish);
}

// The case name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and, with care, underscores.
INSTANTIATE_TEST_SUITE_P(
    RoadRace, RoadRaceEnd,
    ::testing::Values(EndCase{"Finish", false, false, true, Outro::kWin, EventResultType::Completed},
                      EndCase{"TimeOut", true, false, false, Outro::kLose, EventResultType::NotCompleted},
                      EndCase{"Wreck", false, true, false, Outro::kCrash, EventResultType::NotCompleted},
                      EndCase{"TimeOutAndWreck", true, true, false, Outro::kLose, EventResultType::NotCompleted},
                      EndCase{"FinishAndWreck", false, true, true, Outro::kWin, EventResultType::Completed},
                      EndCase{"FinishAndTimeOut", true, false, true, Outro::kWin, EventResultType::Completed},
                      EndCase{"FinishTimeOutAndWreck", true, true, true, Outro::kWin, EventResultType::Completed}),
    [](const ::testing::TestParamInfo<EndCase>& entry) { return std::string(entry.param.name); });

TEST(RoadRaceRun, WithoutATimeLimitTheRaceRunsOn)
{
    RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 1);
    EXPECT_FLOAT_EQ(rig.race->GetTimeLimit(), 0.0f);
    rig.EnterInRace();
    // Two minutes of playing time with no car moving: neither the clock nor standing still may
    // complete the race.
    while (rig.race->GetRacePlayingTime() < 120.0f)
        rig.Step();
    EXPECT_FALSE(rig.race->RaceCompleteFlagSet());
    EXPECT_EQ(rig.race->completions, 0);
}

TEST(RoadRaceRun, PoliceRacerHasNoHealth)
{
    // The last argument makes the player a police racer. The second rig differs only in leaving it
    // out, which ties the missing health to that role.
    RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 1, -1.0f, true);
    EXPECT_FALSE(rig.Local()->GetHealthComponent());
    RoadRaceRig racer(Course{100.0f, 100.0f, 1200.0f, true, 2}, 1);
    ASSERT_TRUE(racer.PlayerHealth());
    EXPECT_FLOAT_EQ(racer.PlayerHealth()->GetMaxHealth(), 100.0f);
    EXPECT_FLOAT_EQ(racer.PlayerHealth()->GetHealth(), 100.0f);
    EXPECT_TRUE(racer.PlayerHealth()->IsLocal());
    EXPECT_FALSE(racer.PlayerHealth()->IsInvulnerable());
    EXPECT_TRUE(racer.PlayerHealth()->GetDriverDamageTable());
    EXPECT_FALSE(racer.drivers[1]->GetHealthComponent());
}

// --- Laps and places ---

TEST(RoadRaceLaps, BackwardFinishCrossingIsIgnoredOnce)
{
    // The finish is at 500. Going 200 to 510 counts a lap, 510 to 490 backs over the line and
    // leaves one crossing to ignore, and 490 to 505 uses that up, so shuttling over the line
    // cannot earn laps.
    RoadRaceRig rig(Course{100.0f, 500.0f, 1000.0f, false, 2}, 0);
    rig.SetDistance(0, 200.0f);
    rig.EnterInRace();
    rig.Step();
    rig.SetDistance(0, 510.0f);
    rig.Step();
    EXPECT_EQ(rig.Record(0).lapsCompleted, 1);
    rig.SetDistance(0, 490.0f);
    rig.Step();
    EXPECT_EQ(rig.Record(0).crossingsToIgnore, 1);
    rig.SetDistance(0, 505.0f);
    rig.Step();
    EXPECT_EQ(rig.Record(0).lapsCompleted, 1);
    EXPECT_EQ(rig.Record(0).crossingsToIgnore, 0);
}

TEST(RoadRaceLaps, ReversingBehindTheStartPutsTheRacerOnTheLine)
{
    RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 0);
    rig.SetDistance(0, 95.0f);
    rig.EnterInRace();
    rig.Step();
    rig.SetDistance(0, 60.0f);  // past 70, 30 m behind the line
    rig.Step();
    // Current and previous distance both move to the line, so the jump from 60 to 100 does not
    // itself look like driving. The crossing to ignore is still pending, so leaving the line again
    // earns no lap.
    EXPECT_FLOAT_EQ(rig.Record(0).distance, 100.0f);
    EXPECT_FLOAT_EQ(rig.Record(0).previousDistance, 100.0f);
    EXPECT_EQ(rig.Record(0).crossingsToIgnore, 1);
}

TEST(RoadRaceLaps, TwoCrossingsInOneStepFurthestPastFirst)
{
    RoadRaceRig rig(Course{100.0f, 500.0f, 1000.0f, false, 1}, 2);
    for (size_t i = 0; i < 3; ++i)
        rig.SetDistance(i, 300.0f);
    rig.EnterInRace();
    rig.Step();
    // Both computer cars pass the finish at 500 within one step, and the lower-numbered one is
    // less far past it. The order must come from the 20 m against 5 m, not from the order of the
    // records.
    rig.SetDistance(1, 505.0f);
    rig.SetDistance(2, 520.0f);
    rig.Step();
    EXPECT_EQ(rig.Record(2).ranking, 0);
    EXPECT_EQ(rig.Record(1).ranking, 1);
    EXPECT_EQ(rig.Record(2).lapsLed, 1);
    EXPECT_EQ(rig.Record(1).lapsLed, 0);
    // Only the player is left racing, and the race stays open for as long as that is so.
    EXPECT_EQ(rig.race->GetActiveRacerCount(), 1);
    // Finished computer racers pull over and keep their result.
    for (size_t i : {1u, 2u}) {
        const car::AICarController* ai =
            dynamic_cast<const car::AICarController*>(rig.drivers[i]->GetController().get());
        ASSERT_TRUE(ai);
        EXPECT_TRUE(ai->IsPullOverRequested());
        EXPECT_TRUE(rig.race->DriverCompletedRace(rig.drivers[i]));
    }
    EXPECT_FALSE(rig.race->RaceCompleteFlagSet());
}

TEST(RoadRaceLaps, FourthAndFifthFinishersRateByPlace)
{
    // Places count from zero, so 3 and 4 are the fourth and fifth finishers. The rating is
    // expected to equal that number, and even fifth place gets the win outro.
    for (const int32_t place : {3, 4}) {
        RoadRaceRig rig(Course{100.0f, 500.0f, 1000.0f, false, 1}, 4);
        for (size_t i = 0; i < 5; ++i)
            rig.SetDistance(i, 300.0f);
        rig.EnterInRace();
        rig.Step();
        // One car finishes per step, which fixes the order of arrival without relying on how far
        // past the line each car is.
        for (size_t i = 1; i <= static_cast<size_t>(place); ++i) {
            rig.SetDistance(i, 510.0f);
            rig.Step();
        }
        rig.SetDistance(0, 510.0f);
        rig.Step();
        const boost::shared_ptr<RatedEventResult> result =
            boost::dynamic_pointer_cast<RatedEventResult>(rig.race->GetEventResult(rig.Local()));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetResultType(), EventResultType::Completed) << "place " << place;
        EXPECT_EQ(result->GetRating(), place);
        EXPECT_EQ(rig.Heard(rig.carHeard, kWinEvent), 1);
        EXPECT_EQ(rig.race->GetCurrentState(), RaceComponent::StatePtr(rig.race->GetWinOutroState()));
    }
}

TEST(RoadRaceLaps, EqualProgressRanksTheLaterRecordHigher)
{
    // Cars 0 and 1 tie at 200. Record 1 must take rank 0 and record 0 rank 1, while the car at 150
    // stays last; a change to the sort that swaps equal entries breaks this.
    RoadRaceRig rig(Course{100.0f, 500.0f, 1000.0f, false, 1}, 2);
    rig.SetDistance(0, 200.0f);
    rig.SetDistance(1, 200.0f);
    rig.SetDistance(2, 150.0f);
    rig.EnterInRace();
    rig.Step();
    rig.race->UpdateRanking();
    EXPECT_EQ(rig.Record(1).ranking, 0);
    EXPECT_EQ(rig.Record(0).ranking, 1);
    EXPECT_EQ(rig.Record(2).ranking, 2);
}

TEST(RoadRaceLaps, LapDistanceEventNeverOnALapShorterThanAUnit)
{
    // The lap is 800 m, from 100 to 900. Driving 780 m from 110 stops at 890, so nearly the whole
    // lap is covered without finishing.
    RoadRaceRig rig(Course{100.0f, 900.0f, 1000.0f, false, 1}, 0);
    rig.SetDistance(0, 110.0f);
    rig.EnterInRace();
    Drive(rig, 0, 20.0f, 780.0f, 1000.0f);
    EXPECT_EQ(rig.Heard(rig.driverHeard, kLapLeftEvent), 0);
}

TEST(RoadRaceLaps, WrongWayComparesWholeMetres)
{
    RoadRaceRig rig(Course{600.0f, 600.0f, 1200.0f, true, 2}, 0);
    rig.SetDistance(0, 700.0f);
    rig.EnterInRace();
    rig.Step();
    // Half a metre back is already enough to be reported as the wrong way.
    rig.SetDistance(0, 699.5f);
    rig.Step();
    // Without a transform the car reads as facing against the path.
    EXPECT_TRUE(rig.race->DriverGoingWrongWay(rig.Local()));
    // The steps around the seam show that raw distances cannot simply be compared: 1195 to 5 falls
    // but is forward, and 5 to 1199 rises but is backward.
    rig.SetDistance(0, 1195.0f);
    rig.Step();
    EXPECT_FALSE(rig.race->DriverGoingWrongWay(rig.Local()));
    rig.SetDistance(0, 5.0f);  // 10 m forward over the seam
    rig.Step();
    EXPECT_FALSE(rig.race->DriverGoingWrongWay(rig.Local()));
    rig.SetDistance(0, 1199.0f);  // 6 m back over the seam
    rig.Step();
    EXPECT_TRUE(rig.race->DriverGoingWrongWay(rig.Local()));
}

TEST(RoadRaceLaps, OtherCarsShowNearThePlayer)
{
    // Without a transform the player reads as facing against the path: the
    // window runs 150 m back and 10 m on, wrapping at the path's ends.
    RoadRaceRig rig(Course{600.0f, 600.0f, 1200.0f, true, 2}, 1);
    rig.EnterInRace();
    // Over the seam, 1150 is 100 m behind 50 on the 1200 m loop, so it shows. Exactly 150 m
    // behind, 350 against 500, is already outside.
    const struct {
        const char* name;
        float player;
        float other;
        bool visible;
    } cases[] = {
        {"just behind", 500.0f, 360.0f, true},  {"too far behind", 500.0f, 340.0f, false},
        {"just ahead", 500.0f, 505.0f, true},   {"too far ahead", 500.0f, 515.0f, false},
        {"over the seam", 50.0f, 1150.0f, true}, {"on the window's edge", 500.0f, 350.0f, false},
    };
    for (const auto& c : cases) {
        rig.SetDistance(0, c.player);
        rig.SetDistance(1, c.other);
        rig.Step();
        // Visibility is a set of flags, so only the visible bit is tested.
        EXPECT_EQ((rig.drivers[1]->GetVisibility() & car::RaycastDriver::VisibilityVisible) != 0, c.visible)
            << c.name;
    }
}

TEST(RoadRaceLaps, TheLapLineShowsFromHalfTheFirstLapToHalfTheLast)
{
    RoadRaceRig rig(Course{100.0f, 100.0f, 1200.0f, true, 2}, 0);
    rig.SetDistance(0, 95.0f);
    rig.EnterInRace();
    rig.Step();
    // Half a lap is 600 m, which puts the switch at distance 700. On the first lap 600 still shows
    // the finish line and 800 the lap line. The second 105 starts the last lap, where the same two
    // distances show the lap line and then the finish line again.
    const struct {
        float at;
        int32_t state;
    } path[] = {{105.0f, RoadRaceComponent::kFinishLineShown}, {600.0f, RoadRaceComponent::kFinishLineShown},
                {800.0f, RoadRaceComponent::kLapLineShown},    {1195.0f, RoadRaceComponent::kLapLineShown},
                {105.0f, RoadRaceComponent::kLapLineShown},    {600.0f, RoadRaceComponent::kLapLineShown},
                {800.0f, RoadRaceComponent::kFinishLineShown}, {1195.0f, RoadRaceComponent::kFinishLineShown}};
    for (const auto& step : path) {
        rig.SetDistance(0, step.at);
        rig.Step();
        EXPECT_EQ(rig.race->GetFinishLineMeshState(), step.state)
            << "at " << step.at << " after " << rig.Record(0).lapsCompleted << " laps";
    }
}

// --- Two players: the host's results record ---

struct TwoPlayerCase {
    const char* name;
    // Distances of the host's car and the client's when the last step is
    // taken; the client's first when clientFirst, else together.
    float hostDistance;
    // The client is played by the rig's second car, record 1; the host is the local player, record
    // 0.
    float clientDistance;
    bool clientFirst;
    bool hostWrecked;
    // The time limit, where 0.02 is 1.2 s. Cases that do not end by the clock pass -1.
    float minutes;
    // Expected record: host type and rating, client type and rating.
    int32_t words[4];
};

TEST(RoadRaceTwoPlayers, OneWinnerInTheHostsRecord)
{
    const int32_t kDone = EventResultType::Completed;
    const int32_t kNot = EventResultType::NotCompleted;
    // The record names one winner even where nobody reached the line: a wrecked host hands the win
    // to the client 150 m behind, and a time-out gives it to whoever is further along. A beaten
    // host can be NotCompleted and still carry a Silver rating.
    const TwoPlayerCase cases[] = {
        {"the host finishes first", 510.0f, 450.0f, false, false, -1.0f, {kDone, Rating::Gold, kNot, Rating::None}},
        {"the client finishes first", 510.0f, 510.0f, true, false, -1.0f, {kNot, Rating::Silver, kDone, Rating::Gold}},
        {"the host is wrecked", 450.0f, 300.0f, false, true, -1.0f, {kNot, Rating::None, kDone, Rating::Gold}},
        {"time runs out, the client ahead", 300.0f, 400.0f, false, false, 0.02f,
         {kNot, Rating::None, kDone, Rating::Gold}},
        {"time runs out, the host ahead", 400.0f, 300.0f, false, false, 0.02f,
         {kDone, Rating::Gold, kNot, Rating::None}},
    };
    for (const TwoPlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        RoadRaceRig rig(Course{100.0f, 500.0f, 1000.0f, false, 1}, 1, c.minutes);
        rig.SetDistance(0, 200.0f);
        rig.SetDistance(1, 200.0f);
        rig.EnterInRace();
        rig.Step();
        // Stepping between the two moves lets the client's finish be handled first. Otherwise both
        // cars move within the same step.
        if (c.clientFirst) {
            rig.SetDistance(1, c.clientDistance);
            rig.Step();
        } else {
            rig.SetDistance(1, c.clientDistance);
        }
        rig.SetDistance(0, c.hostDistance);
        rig.Step();
        // The wreck is set directly as the host's result, so this case does not depend on the
        // health component.
        if (c.hostWrecked)
            rig.race->SetEventResult(rig.Local(), boost::make_shared<RatedEventResult>(EventResultType::NotCompleted,
                                                                                       Rating::None));
        // Only the timed cases wait for the race to complete; the others read the record straight
        // after the last step.
        for (int i = 0; i < 200 && c.minutes > 0.0f && !rig.race->RaceCompleteFlagSet(); ++i)
            rig.Step();
        const multiplayer::HostResult result = rig.race->GetAllResults();
        EXPECT_EQ(c.words[0], result.GetHostResultType());
        EXPECT_EQ(c.words[1], result.GetHostRating());
        EXPECT_EQ(c.words[2], result.GetResultType());
        EXPECT_EQ(c.words[3], result.GetRating());
        // Each comparison adds 0 or 1, so the sum rules out two winners as well as none.
        EXPECT_EQ(1, (result.GetHostResultType() == kDone) + (result.GetResultType() == kDone)) << "one winner";
    }
}

TEST(RoadRaceRestart, ClearsLapsAndStartFlags)
{
    // Three laps are needed, so crossing the finish once leaves the race running and gives the
    // restart laps to clear.
    RoadRaceRig rig(Course{100.0f, 500.0f, 1000.0f, false, 3}, 1);
    rig.SetDistance(0, 200.0f);
    rig.SetDistance(1, 200.0f);
    rig.EnterInRace();
    rig.Step();
    rig.SetDistance(0, 510.0f);
    rig.SetDistance(1, 505.0f);
    rig.Step();
    // Makes sure that there is a lap and a start flag to clear, since the checks after the reset
    // would otherwise pass on untouched records.
    ASSERT_EQ(rig.Record(0).lapsCompleted, 1);
    ASSERT_TRUE(rig.Record(0).hasStarted);
    rig.race->Reset();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rig.Record(i).lapsCompleted, 0) << i;
        EXPECT_EQ(rig.Record(i).lapsLed, 0) << i;
        EXPECT_FALSE(rig.Record(i).hasStarted) << i;
        EXPECT_TRUE(rig.Record(i).isRacing) << i;
    }
    EXPECT_EQ(rig.race->GetFinishLineMeshState(), RoadRaceComponent::kFinishLineShown);
    EXPECT_FALSE(rig.race->RaceCompleteFlagSet());
}

}  // namespace
}  // namespace event
}  // namespace zarn
