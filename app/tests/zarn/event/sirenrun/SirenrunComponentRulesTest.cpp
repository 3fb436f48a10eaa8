/*
 * Plays short chases between a racer and a cop and checks the rules that decide them: finish,
 * bust, wreck, empty clock, respawn and progress. The usual path is to load a rig, start it, then
 * move the racer with Drive or let time pass with Step, and read the outcome from the race's
 * state, the two results and the recorded events, sounds and flashes. Load must succeed before
 * Start. Tests with a table build a new rig for each case, so no timer, flag or recorded event
 * carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SirenrunRig.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"

namespace zarn {
namespace event {
namespace {

using pursuittest::SirenrunCourse;
using pursuittest::SirenrunRig;

struct FinishCase {
    const char* name;
    float secondsLeft;
    // The first number is 0 for a win and 1 for a loss; the second is the medal, 0 gold, 1 silver,
    // 2 bronze and 3 none.
    const char* racer;
    const char* win;
};

TEST(SirenrunRulesTest, AFinishLineWinRatesByTheSecondsLeftAndEndsTheRaceThroughItsCompletion)
{
    // The silver limit includes its own value: exactly 60.0 s still earns silver and 59.9 s drops
    // to bronze.
    const FinishCase cases[] = {
        {"125 s left, gold", 125.0f, "0/0", "1085/0"},
        {"60.0 s left, silver", 60.0f, "0/1", "1085/1"},
        {"59.9 s left, bronze", 59.9f, "0/2", "1085/2"},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        SirenrunRig rig;
        ASSERT_TRUE(rig.Load());
        rig.Start();
        rig.Drive(500.0f);
        EXPECT_FALSE(rig.chase->IsRaceEnded());
        // Set just before the crossing, so that the time spent on the earlier drive doesn't count
        // against the medal.
        rig.chase->GetRaceTimer()->SetSeconds(c.secondsLeft);
        rig.Drive(905.0f, 0);
        EXPECT_EQ(c.racer, rig.Result(rig.chase->GetRacer()));
        EXPECT_EQ("1/3", rig.Result(rig.chase->GetCop()));
        EXPECT_TRUE(rig.chase->IsRaceEnded()) << "the win goes through the race's completion";
        EXPECT_EQ("RacerEscapeOutroState", rig.Current());
        EXPECT_EQ(std::vector<float>{SirenrunComponent::kFinishFlashSeconds}, rig.whiteFlashes);
        EXPECT_EQ(1, rig.racerCarEvents.Count("1084"));
        EXPECT_EQ(1, rig.localEvents.Count(c.win));
        EXPECT_EQ(0, rig.copCarEvents.Count("1081"));
        // Leaving the outro is what plays the cop's losing line and moves the race on to its
        // result state.
        rig.chase->OnOutroComplete();
        ASSERT_FALSE(rig.content.sounds.empty());
        EXPECT_EQ(L"vo/outro/cop_lose", rig.content.sounds.back());
        EXPECT_EQ("Result", rig.Current());
        // A later step or check ends nothing twice.
        rig.chase->CompleteRace();
        EXPECT_EQ(1, rig.racerCarEvents.Count("1084"));
    }
}

TEST(SirenrunRulesTest, ARacerHeldSlowBesideTheCopForTheCatchTimeIsBusted)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    rig.SpawnCop(10.0f);
    ASSERT_TRUE(rig.chase->IsCopSpawned());
    rig.Speed(0.0f);
    rig.hud.SetWarningMessageVisible(false);
    // 99 steps of 100 ms make 9.9 s, just short of the 10 s needed, so the warning is up but the
    // race still runs.
    rig.Step(100, 99);
    EXPECT_FALSE(rig.chase->IsRaceEnded());
    EXPECT_TRUE(rig.hud.IsWarningMessageVisible());
    const auto& shown = rig.warnings.Seen();
    ASSERT_FALSE(shown.empty());
    // The first step already counts, so the first text shows 9.9 and not 10.0.
    EXPECT_EQ(qx::String(L"BUSTED IN 9.9"), shown.front());
    for (const qx::String& text : shown)
        EXPECT_EQ(qx::String::npos, text.find(L'-')) << "the countdown shown never goes below 0";
    // Two steps bring the total to 10.1 s. One would land right on zero, where the rounding of
    // many small subtractions could decide either way.
    rig.Step(100, 2);
    ASSERT_TRUE(rig.chase->IsRaceEnded());
    EXPECT_EQ("1/3", rig.Result(rig.chase->GetRacer()));
    EXPECT_EQ("CopCaughtRacerOutroState", rig.Current());
    ASSERT_EQ(1u, rig.colouredFlashes.size());
    EXPECT_EQ(qx::Color(255, 0, 0, 205), rig.colouredFlashes[0].colour);
    EXPECT_FLOAT_EQ(1.2f, rig.colouredFlashes[0].seconds);
    EXPECT_EQ(1, rig.copCarEvents.Count("1081"));
    EXPECT_EQ(0, rig.racerCarEvents.Count("1084"));
    // The outro's own step flashes blue 0.35 s in.
    rig.chase->FrameUpdate(qx::Timestep(300));
    EXPECT_EQ(1u, rig.colouredFlashes.size());
    rig.chase->FrameUpdate(qx::Timestep(100));
    ASSERT_EQ(2u, rig.colouredFlashes.size());
    EXPECT_EQ(qx::Color(0, 0, 255, 205), rig.colouredFlashes[1].colour);
    rig.chase->OnOutroComplete();
    EXPECT_EQ(L"vo/outro/cop_win", rig.content.sounds.back());
}

TEST(SirenrunRulesTest, TheBustCountdownRefillsOrWaitsAsTheCopAndRacerStand)
{
    struct Case {
        const char* name;
        float speed;
        float metres;
        bool spawned;
        bool copEnabled;
        // Each case first counts down from 10 to 8.0 s, then changes one thing and runs one more
        // second. A refill returns it to 10, a disabled cop holds it at 8, and counting on gives
        // 7. The limits of 10 m/s and 37.5 m themselves already refill, while 9.9 m/s and 37.4 m
        // do not.
        float countdown;  // after 2 s slow beside the cop, then the change
        bool warningVisible;
    };
    const Case cases[] = {
        {"driving at 10 m/s refills it", 10.0f, 10.0f, true, true, 10.0f, false},
        {"37.5 m away refills it", 0.0f, 37.5f, true, true, 10.0f, false},
        {"a disabled cop leaves it be", 0.0f, 10.0f, true, false, 8.0f, true},
        {"still slow and close counts on", 9.9f, 37.4f, true, true, 7.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SirenrunRig rig;
        ASSERT_TRUE(rig.Load());
        rig.Start();
        rig.SpawnCop(10.0f);
        rig.Speed(0.0f);
        rig.Step(100, 20);
        EXPECT_NEAR(8.0f, rig.chase->GetBustCountdown(), 1e-3f);
        // The change comes only after the countdown has moved; from a full 10 s a refill could not
        // be told from no effect.
        rig.Speed(c.speed);
        rig.PlaceCop(c.metres);
        rig.chase->GetCop()->SetEnabled(c.copEnabled);
        rig.Step(100, 10);
        EXPECT_NEAR(c.countdown, rig.chase->GetBustCountdown(), 1e-3f);
        EXPECT_EQ(c.warningVisible, rig.hud.IsWarningMessageVisible());
    }
}

// The cop is placed 5 m from a standing racer, well within catching range, but was never spawned.
// The rule check is called directly for 2 s, and the countdown must stay full.
TEST(SirenrunRulesTest, ACopNotYetSpawnedNeverBusts)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    rig.PlaceCop(5.0f);
    rig.Speed(0.0f);
    for (int i = 0; i < 20; ++i)
        rig.chase->InRaceCallback(qx::Timestep(100));
    EXPECT_FALSE(rig.chase->IsCopSpawned());
    EXPECT_FLOAT_EQ(10.0f, rig.chase->GetBustCountdown());
}

TEST(SirenrunRulesTest, ReversingOverTheFinishDisarmsItAndTheWinComesAtTheNextForwardCrossing)
{
    SirenrunCourse course;
    // The finish lies 10 m behind the start on a 1,000 m loop, so the way to it is 990 m and the
    // racer can reach the line at once by reversing.
    course.start = 100.0f;
    course.finish = 90.0f;
    course.looped = true;
    SirenrunRig rig(course);
    ASSERT_TRUE(rig.Load());
    rig.Start();
    EXPECT_TRUE(rig.chase->IsFinishArmed());
    rig.Drive(85.0f);
    EXPECT_FALSE(rig.chase->IsFinishArmed());
    // Behind the start the progress has to stay at 0. Measured round the loop, 85 m would
    // otherwise look like a nearly finished race.
    EXPECT_FLOAT_EQ(0.0f, rig.chase->GetLocalDriverPercentComplete());
    // Goes forwards over the line at 90, which is the same movement as a win but only makes up for
    // the earlier reversing.
    rig.Drive(95.0f);
    EXPECT_TRUE(rig.chase->IsFinishArmed());
    EXPECT_FALSE(rig.chase->IsRaceEnded()) << "forwards again only re-arms";
    // The steps from 990 to 5 pass the loop's join, where the distance drops although the racer
    // moves on.
    for (float at : {300.0f, 600.0f, 900.0f, 990.0f, 5.0f, 60.0f}) {
        rig.Drive(at);
        EXPECT_FALSE(rig.chase->IsRaceEnded()) << at;
        const float progress = rig.chase->GetLocalDriverPercentComplete();
        EXPECT_TRUE(progress >= 0.0f && progress <= 1.0f) << at;
    }
    // From the start at 100 round to 60 is 960 m of the 990 m, about 0.97.
    EXPECT_NEAR((60.0f + 1000.0f - 100.0f) / 990.0f, rig.chase->GetLocalDriverPercentComplete(), 1e-4f)
        << "counted across the wrap";
    rig.Drive(91.0f);
    EXPECT_TRUE(rig.chase->IsRaceEnded());
    EXPECT_EQ("0/0", rig.Result(rig.chase->GetRacer()));
}

TEST(SirenrunRulesTest, ProgressIsAShareOfTheWayNeverNaN)
{
    struct Case {
        const char* name;
        float start;
        float finish;
        bool reverse;
        float at;
        float progress;
    };
    // Progress is the way covered over the whole way: in reverse from 900 to 100, being at 700 is
    // 200 of 800 m, or 0.25. Where start and finish are one line the way is a full lap of 1,000 m
    // and not 0, so 100 m gives 0.1 and there is no division of zero by zero. Past the finish it
    // is held at 1.
    const Case cases[] = {
        {"forwards, half way", 100.0f, 900.0f, false, 500.0f, 0.5f},
        {"forwards, past the finish", 100.0f, 900.0f, false, 950.0f, 1.0f},
        {"reverse, a quarter", 900.0f, 100.0f, true, 700.0f, 0.25f},
        {"reverse circuit, start on the finish", 500.0f, 500.0f, true, 400.0f, 0.1f},
        {"forward circuit, start on the finish", 500.0f, 500.0f, false, 600.0f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SirenrunCourse course;
        course.start = c.start;
        course.finish = c.finish;
        course.looped = c.start == c.finish;
        SirenrunRig rig(course);
        rig.description->m_ReverseTrack = c.reverse;
        ASSERT_TRUE(rig.Load());
        rig.Start();
        // First moves one metre off the start in the race's direction, so that the racer is
        // already under way before the longer jump.
        rig.Drive(c.reverse ? c.start - 1.0f : c.start + 1.0f);
        rig.Drive(c.at);
        const float progress = rig.chase->GetLocalDriverPercentComplete();
        EXPECT_FALSE(std::isnan(progress));
        EXPECT_NEAR(c.progress, progress, 1e-4f);
    }
}

TEST(SirenrunRulesTest, ReversingPastThirtyMetresBehindTheStartRespawnsOnTheStartLine)
{
    struct Case {
        const char* name;
        float from;
        float to;
        bool respawned;
    };
    // Only a move that passes the respawn point backwards counts. 80 to 65 passes it, 100 to 75
    // stops short, and 60 to 80 passes it in the driving direction.
    const Case cases[] = {
        {"backwards past the point", 80.0f, 65.0f, true},
        {"backwards short of it", 100.0f, 75.0f, false},
        {"forwards past it", 60.0f, 80.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SirenrunRig rig;
        ASSERT_TRUE(rig.Load());
        rig.Start();
        rig.Drive(c.from);
        // A white flash is the sign of a respawn here. Those made while reaching the starting
        // place are dropped, so that only the second move is judged.
        rig.whiteFlashes.clear();
        rig.Drive(c.to);
        EXPECT_EQ(c.respawned, !rig.whiteFlashes.empty());
    }
}

TEST(SirenrunRulesTest, TheClockMarksFireOnceAndAnEmptyClockLosesUnlessTheEscapeTimerRuns)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    // Just above the mark, so one step of 100 ms takes the clock from 60.05 to 59.95 and past it.
    // The second step, already below, must not send the event again.
    rig.chase->GetRaceTimer()->SetSeconds(60.05f);
    rig.Step(100, 1);
    rig.Step(100, 1);
    EXPECT_EQ(1, rig.localEvents.Count("1133"));
    rig.chase->GetRaceTimer()->SetSeconds(30.05f);
    rig.Step(100, 3);
    EXPECT_EQ(1, rig.localEvents.Count("1134"));
    EXPECT_TRUE(rig.chase->ChopperShouldLeavePatrol());
    // The clock runs out within the first of the three steps, and the others show that the race
    // goes on while the escape timer runs.
    rig.chase->GetRaceTimer()->SetSeconds(0.05f);
    rig.chase->GetEscapeTimer().m_Running = true;
    rig.Step(100, 3);
    EXPECT_FALSE(rig.chase->IsRaceEnded()) << "the running escape timer holds the race";
    // The clock stops at 0 and doesn't run on below it while the race is held.
    EXPECT_FLOAT_EQ(0.0f, rig.chase->GetRaceTimer()->GetSeconds());
    // With the hold gone, the clock that is already empty loses the race at the very next step.
    rig.chase->GetEscapeTimer().m_Running = false;
    rig.Step(100, 1);
    EXPECT_TRUE(rig.chase->IsRaceEnded());
    EXPECT_EQ("1/3", rig.Result(rig.chase->GetRacer()));
    EXPECT_EQ("CopCaughtRacerOutroState", rig.Current());
}

TEST(SirenrunRulesTest, AWreckedRacerGetsTheCrashOutroAndTheCopItsTakedown)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    // Below zero, not exactly zero: overshooting damage has to count as a wreck as well.
    rig.chase->GetRacerHealth()->SetHealth(-5.0f);
    rig.Step(100, 1);
    ASSERT_TRUE(rig.chase->IsRaceEnded());
    EXPECT_EQ("RacerCrashOutroState", rig.Current());
    EXPECT_EQ(1, rig.copCarEvents.Count("1081"));
    // The coloured flashes belong to the bust. A wreck ends in another outro and shows none of
    // them.
    EXPECT_TRUE(rig.colouredFlashes.empty());
    rig.chase->OnOutroComplete();
    EXPECT_EQ("Result", rig.Current());
    EXPECT_TRUE(rig.chase->IsResultReached());
    rig.chase->GetRacerHealth()->SetHealth(10.0f);
    EXPECT_FALSE(rig.chase->ChopperShouldLeavePatrol()) << "not once the result state began";
}

TEST(SirenrunRulesTest, AHealthDropGivesTheCriticalLineThenTheLowLine)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    const float max = rig.chase->GetRacerHealth()->GetMaxHealth();
    // A fifth of full health lies under both warning marks at once. Only one line is given per
    // step, the critical one first and the low one in the next, and the five steps after that
    // repeat neither.
    rig.chase->GetRacerHealth()->SetHealth(0.2f * max);
    rig.Step(100, 1);
    EXPECT_EQ(1, rig.localEvents.Count("1136"));
    EXPECT_EQ(0, rig.localEvents.Count("1135"));
    rig.Step(100, 1);
    EXPECT_EQ(1, rig.localEvents.Count("1135"));
    rig.Step(100, 5);
    EXPECT_EQ(1, rig.localEvents.Count("1136"));
    EXPECT_EQ(1, rig.localEvents.Count("1135"));
}

TEST(SirenrunRulesTest, TheCopWreckedMidRacePlaysItsCinematicThenFillsTheNitroAndComesBack)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    // At 100 m the cop is spawned but too far away to start the bust countdown, so the wreck is
    // the only rule at work.
    rig.SpawnCop(100.0f);
    ASSERT_EQ("InRace", rig.Current());
    rig.chase->GetCopHealth()->SetHealth(0.0f);
    rig.Step(100, 1);
    ASSERT_EQ("CopCrashOutroState", rig.Current());
    // The AI drives the racer's car while the cinematic plays. The race controller has to come
    // back afterwards, or the player would return to a car that doesn't answer.
    EXPECT_EQ(rig.chase->GetRacer()->GetAIController(), rig.chase->GetRacer()->GetController());
    EXPECT_FALSE(rig.chase->IsRaceEnded());
    // The end of the cinematic resumes the race instead of ending it; the cop's spawner is left in
    // its wrecked state.
    rig.chase->OnCopCrashCinematicComplete();
    EXPECT_EQ("InRace", rig.Current());
    EXPECT_EQ(1, rig.racerCarEvents.Count("1082"));
    EXPECT_EQ(rig.chase->GetRacer()->GetRaceController(), rig.chase->GetRacer()->GetController());
    EXPECT_EQ(car::CopSpawner::StateWrecked, rig.chase->GetCopSpawner()->GetState());
}

// The outro object exists on the race, but an empty clock, which is a loss for the racer, must not
// lead to it.
TEST(SirenrunRulesTest, TheCopLostRacerOutroIsNeverChosen)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    rig.chase->GetRaceTimer()->SetSeconds(0.0f);
    rig.Step(100, 1);
    EXPECT_NE("CopLostRacerOutroState", rig.Current());
    EXPECT_TRUE(rig.chase->GetCopLostRacerOutro());
}

}  // namespace
}  // namespace event
}  // namespace zarn

namespace zarn {
namespace event {
namespace {

TEST(SirenrunRulesTest, WhereStartAndFinishAreOneLineTheWinComesAfterALap)
{
    struct Case {
        const char* name;
        float startAt;  // where the first rule check finds the racer
        bool reverse;
    };
    // A racer starting at 498 crosses the line within the first metres. That crossing must not
    // win, and one starting at 503 must still need the full lap.
    const Case cases[] = {
        {"on the line", 500.0f, false},
        {"just behind it", 498.0f, false},
        {"just past it", 503.0f, false},
        {"on the line, reverse", 500.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pursuittest::SirenrunCourse course;
        course.start = 500.0f;
        course.finish = 500.0f;
        course.looped = true;
        pursuittest::SirenrunRig rig(course);
        rig.description->m_ReverseTrack = c.reverse;
        ASSERT_TRUE(rig.Load());
        // The race is started by hand, without the rig's Start, so that the first Drive decides
        // where the rule check first finds the racer.
        rig.chase->StartRace();
        rig.chase->OnIntroComplete();
        rig.Drive(c.startAt);
        const float sign = c.reverse ? -1.0f : 1.0f;
        for (float ahead : {10.0f, 250.0f, 500.0f, 750.0f, 990.0f}) {
            float at = 500.0f + sign * ahead;
            // Brings the place back into 0 to 1,000 m: 990 m ahead of 500 is 1,490, so 490, and
            // 750 m ahead in reverse is -250, so 750.
            at = at < 0.0f ? at + 1000.0f : (at >= 1000.0f ? at - 1000.0f : at);
            rig.Drive(at);
            ASSERT_FALSE(rig.chase->IsRaceEnded()) << ahead << " m into the lap";
            const float progress = rig.chase->GetLocalDriverPercentComplete();
            // Measured from the line and not from where the racer stood, so all the cases share
            // the same expected share: 250 m gives 0.25.
            EXPECT_NEAR(ahead / 1000.0f, progress, 1e-3f) << ahead;
        }
        // 5 m beyond the line in the race's direction. The last place was 10 m short of it, so
        // this move makes the crossing that completes the lap.
        rig.Drive(c.reverse ? 495.0f : 505.0f);
        EXPECT_TRUE(rig.chase->IsRaceEnded());
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn
