/*
 * Plays single-player chases step by step and checks who wins, with what rating, and which events,
 * voice lines and outro follow. RunningChase loads and starts an InterceptorRig for one career; a
 * test then places the cop or sets a car's health and advances time with Step, whose arguments are
 * milliseconds and a number of steps. Changes take effect only on a later step, so nearly every
 * check follows one. Results read as "outcome/rating": 0 wins and 1 loses, then 0 is gold, 1
 * silver, 2 bronze and 3 no medal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterceptorRig.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/track/PathComponent.h"

namespace zarn {
namespace event {
namespace {

using pursuittest::InterceptorRig;
typedef RaceComponent::StatePtr StatePtr;

// A single-player chase on the description times 40/60/90, running.
struct RunningChase {
    // The career decides which side the player drives, and so which box the car comes from. Both
    // must be set before Load, and Start leaves the chase running.
    explicit RunningChase(gamedata::CareerType::CareerType career)
    {
        rig.career = career;
        rig.PlayerCar(career == gamedata::CareerType::Cop ? L"cop_box" : L"racer_box");
        rig.Load();
        rig.Start();
    }
    InterceptorComponent& chase() { return *rig.chase; }
    // Turns the current state into a name, so a failed check prints something readable. The
    // getters return different pointer types, hence the conversion to StatePtr before comparing.
    std::string Current() const
    {
        const StatePtr current = rig.chase->GetCurrentState();
        struct Named {
            const char* name;
            StatePtr state;
        };
        const Named named[] = {
            {"RacerEscapeOutroState", StatePtr(rig.chase->GetRacerEscapeOutro())},
            {"CopLostRacerOutroState", StatePtr(rig.chase->GetCopLostRacerOutro())},
            {"CopCaughtRacerOutroState", StatePtr(rig.chase->GetCopCaughtRacerOutro())},
            {"RacerCrashOutroState", StatePtr(rig.chase->GetRacerCrashOutro())},
            {"CopCrashOutroState", StatePtr(rig.chase->GetCopCrashOutro())},
            {"InRace", rig.chase->GetInRaceState()},
            {"Result", StatePtr(rig.chase->GetResultState())},
        };
        // The test for a non-null current state matters: without it, a chase with no state would
        // match the first entry whose own state is null. No state gives "none", an unlisted one
        // "other".
        for (const Named& n : named)
            if (current && current == n.state)
                return n.name;
        return current ? "other" : "none";
    }
    InterceptorRig rig;
};

// Five seconds close by, then beyond the distance: the 30 s escape timer runs out at about 35 s,
// inside the 40 s gold limit. The 400 steps go on for some 10 s more, so the playing time of 35
// also shows that the clock stops at the result.
TEST(InterceptorRulesTest, ARacerWhoStaysBeyondTheEscapeDistanceForThirtySecondsEscapes)
{
    RunningChase run(gamedata::CareerType::Racer);
    run.rig.Step(100, 50);
    EXPECT_FALSE(run.chase().GetEscapeTimer().m_Running);
    run.rig.PlaceCop(151.0f);
    run.rig.Step(100, 1);
    EXPECT_TRUE(run.chase().GetEscapeTimer().m_Running);
    EXPECT_TRUE(run.chase().ChopperShouldLeavePatrol());
    run.rig.Step(100, 400);
    EXPECT_EQ("0/0", run.rig.Result(run.chase().GetRacer()));
    EXPECT_EQ("1/3", run.rig.Result(run.chase().GetCop()));
    EXPECT_EQ("RacerEscapeOutroState", run.Current());
    EXPECT_NEAR(35.0f, run.chase().GetRacePlayingTime(), 0.25f);
    EXPECT_EQ(1, run.rig.localEvents.Count("1085/0"));
    // An escape wrecks nobody, so neither car gets 1081, the event that the crash tests expect on
    // the winner's car.
    EXPECT_EQ(0, run.rig.copCarEvents.Count("1081") + run.rig.racerCarEvents.Count("1081"));

    run.chase().GetRacerEscapeOutro()->Finish();
    ASSERT_FALSE(run.rig.sounds.empty());
    EXPECT_EQ(L"vo/outro/cop_lose", run.rig.sounds.back());
    EXPECT_EQ("Result", run.Current());
}

TEST(InterceptorRulesTest, ComingBackWithinTheEscapeDistanceRestartsTheEscapeTimerFromThirtySeconds)
{
    RunningChase run(gamedata::CareerType::Racer);
    run.rig.PlaceCop(200.0f);
    run.rig.Step(100, 100);
    // 100 steps of 100 ms take 10 s off the 30; the tolerance is half a step.
    EXPECT_NEAR(20.0f, run.chase().GetEscapeTimer().GetSeconds(), 0.05f);
    run.rig.PlaceCop(100.0f);
    run.rig.Step(100, 1);
    EXPECT_FALSE(run.chase().GetEscapeTimer().m_Running);
    EXPECT_FLOAT_EQ(30.0f, run.chase().GetEscapeTimer().GetSeconds());
    run.rig.PlaceCop(200.0f);
    run.rig.Step(100, 10);
    // One second after leaving again the timer reads 29. Had it resumed from where it stopped, it
    // would read about 19.
    EXPECT_NEAR(29.0f, run.chase().GetEscapeTimer().GetSeconds(), 0.05f) << "it restarts, it does not resume";
}

TEST(InterceptorRulesTest, TheFinalCountdownBlocksTheEscapeUntilAReset)
{
    RunningChase run(gamedata::CareerType::Racer);
    // 30.2 s played out of 90 leaves 59.8 s, just under the minute at which the countdown may
    // begin.
    run.rig.Step(100, 302);
    EXPECT_TRUE(run.chase().IsItTheFinalCountdown()) << "60 s left, the escape timer stopped";
    run.rig.PlaceCop(500.0f);
    // Another 70 s passes the 90 s limit. At 500 m the escape would have come after 30 s, but the
    // countdown keeps its timer from starting, so the win comes from the time limit.
    run.rig.Step(100, 700);
    EXPECT_FALSE(run.chase().GetEscapeTimer().m_Running);
    // The racer lasted the time limit: a win, bronze.
    EXPECT_EQ("0/2", run.rig.Result(run.chase().GetRacer()));
    EXPECT_EQ("RacerEscapeOutroState", run.Current());

    run.chase().Reset();
    EXPECT_FALSE(run.chase().IsItTheFinalCountdown());
}

TEST(InterceptorRulesTest, TheFinalCountdownWaitsWhileTheEscapeTimerRuns)
{
    RunningChase run(gamedata::CareerType::Racer);
    // 29 s in, with 61 s left, the cop drops back. Two seconds later only 59 s remain, but the
    // escape timer is running and holds the countdown off.
    run.rig.Step(100, 290);
    run.rig.PlaceCop(500.0f);
    run.rig.Step(100, 20);
    EXPECT_FALSE(run.chase().IsItTheFinalCountdown());
    EXPECT_TRUE(run.chase().GetEscapeTimer().m_Running);
    run.rig.PlaceCop(50.0f);
    // Two steps leave room for the escape timer to stop in one and the countdown to begin in the
    // next.
    run.rig.Step(100, 2);
    EXPECT_TRUE(run.chase().IsItTheFinalCountdown());
}

TEST(InterceptorRulesTest, TheCopWreckedEndsTheChaseInTheCrashOutroWithATakedownForTheRacer)
{
    struct Case {
        const char* name;
        gamedata::CareerType::CareerType career;
        const char* racer;
        const char* cop;
    };
    // The racer wins both times after about 10 s, but gets gold only as the player; as the
    // opponent in the police career the win is rated 3.
    const Case cases[] = {
        {"racer career", gamedata::CareerType::Racer, "0/0", "1/3"},
        {"police career", gamedata::CareerType::Cop, "0/3", "1/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningChase run(c.career);
        run.rig.Step(100, 100);
        run.chase().GetCopHealth()->SetHealth(0.0f);
        run.rig.Step(100, 1);
        EXPECT_EQ(c.racer, run.rig.Result(run.chase().GetRacer()));
        EXPECT_EQ(c.cop, run.rig.Result(run.chase().GetCop()));
        EXPECT_EQ("CopCrashOutroState", run.Current());
        EXPECT_EQ(1, run.rig.racerCarEvents.Count("1081"));
        EXPECT_EQ(0, run.rig.copCarEvents.Count("1081"));
        EXPECT_TRUE(run.chase().GetCop()->GetCollisionEffectsEnabled());
        if (c.career == gamedata::CareerType::Cop) {
            // The number after the slash matches the player's rating in these tests: 3 for this
            // loss, 0 for a gold win.
            EXPECT_EQ(1, run.rig.localEvents.Count("1085/3")) << "a lost career chase still posts its event";
        }
    }
}

TEST(InterceptorRulesTest, ACopWhoWrecksTheRacerThirtyFiveSecondsInWinsGoldAndBrakesToAHalt)
{
    RunningChase run(gamedata::CareerType::Cop);
    // 35 s, plus the one step that notices the wreck, stays under the 40 s gold limit.
    run.rig.Step(100, 350);
    run.chase().GetRacerHealth()->SetHealth(0.0f);
    run.rig.Step(100, 1);
    EXPECT_EQ("0/0", run.rig.Result(run.chase().GetCop()));
    EXPECT_EQ("1/3", run.rig.Result(run.chase().GetRacer()));
    EXPECT_EQ("RacerCrashOutroState", run.Current());
    EXPECT_EQ(1, run.rig.copCarEvents.Count("1081"));
    EXPECT_EQ(1, run.rig.localEvents.Count("1085/0"));
    const car::PlayerCarController* player =
        dynamic_cast<const car::PlayerCarController*>(run.chase().GetCop()->GetRaceController().get());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->IsHoldingBrakes());
    run.chase().GetRacerCrashOutro()->Finish();
    EXPECT_EQ(L"vo/outro/cop_win", run.rig.sounds.back());
}

TEST(InterceptorRulesTest, TheRatingFollowsTheSecondsPlayedForEitherSide)
{
    struct Case {
        const char* name;
        int steps;
        const char* result;
    };
    // The step after the wreck counts as well: 399 + 1 steps are exactly 40.0 s and still gold,
    // 599 + 1 are 60.0 s and still silver. The other two cases land at 41.1 s and 61.1 s.
    const Case cases[] = {
        {"at 40 s: gold", 399, "0/0"},
        {"at 41 s: silver", 410, "0/1"},
        {"at 60 s: silver", 599, "0/1"},
        {"at 61 s: bronze", 610, "0/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chase for each case, because a wreck ends the chase and leaves its health and
        // result behind.
        RunningChase run(gamedata::CareerType::Cop);
        run.rig.Step(100, c.steps);
        run.chase().GetRacerHealth()->SetHealth(0.0f);
        run.rig.Step(100, 1);
        EXPECT_EQ(c.result, run.rig.Result(run.chase().GetCop()));
    }
}

TEST(InterceptorRulesTest, TheMinuteAndHalfMinuteEventsFireOncePerRun)
{
    RunningChase run(gamedata::CareerType::Racer);
    // Stops at 89.5 s, half a second before the time limit would end the chase.
    run.rig.Step(100, 895);
    EXPECT_EQ(1, run.rig.localEvents.Count("1133"));
    EXPECT_EQ(1, run.rig.localEvents.Count("1134"));
    EXPECT_LE(0.0f, run.chase().GetRaceTimer()->GetSeconds());

    run.chase().Reset();
    // Reset alone does not set the chase going again; ending the intro does. The cop is then put
    // close by, so that no escape cuts the run short.
    run.chase().OnIntroComplete();
    run.rig.PlaceCop(10.0f);
    run.rig.Step(100, 350);
    // The second run lasts 35 s and leaves 55 s, past the minute mark but not the half-minute one.
    // Only 1133 therefore fires again.
    EXPECT_EQ(2, run.rig.localEvents.Count("1133"));
    EXPECT_EQ(1, run.rig.localEvents.Count("1134"));
}

TEST(InterceptorRulesTest, AHitFromAboveHalfToAFifthGivesTheCriticalLineThenTheLowLine)
{
    RunningChase run(gamedata::CareerType::Cop);
    car::HealthComponent& racer = *run.chase().GetRacerHealth();
    // One step at full health first, so that the hit is seen as a fall from above half.
    run.rig.Step(100, 1);
    racer.SetHealth(racer.GetMaxHealth() * 0.2f);
    EXPECT_FLOAT_EQ(20.0f, run.chase().GetOpponentHealthPercent());
    cartest::RecordingCarSound& copVoice = pursuittest::VoiceOf(*run.chase().GetCop());
    // Drops whatever was said before the hit, so the exact list comparisons below hold only the
    // health lines.
    copVoice.calls.clear();
    run.rig.Step(100, 1);
    EXPECT_EQ(1, run.rig.localEvents.Count("1136"));
    EXPECT_EQ(0, run.rig.localEvents.Count("1135"));
    EXPECT_EQ(std::vector<std::string>{"vo racer_health/critical 1"}, copVoice.calls);
    run.rig.Step(100, 1);
    EXPECT_EQ(1, run.rig.localEvents.Count("1135"));
    // One hit passes both thresholds, but the lines come one per step, critical first. The extra
    // parentheses keep the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ((std::vector<std::string>{"vo racer_health/critical 1", "vo racer_health/low 1"}), copVoice.calls);
    run.rig.Step(100, 10);
    EXPECT_EQ(1, run.rig.localEvents.Count("1135"));
    EXPECT_EQ(1, run.rig.localEvents.Count("1136"));
}

TEST(InterceptorRulesTest, TheRadiusLinesWaitThirtySecondsThenFollowTheRacer)
{
    RunningChase run(gamedata::CareerType::Cop);
    cartest::RecordingCarSound& copVoice = pursuittest::VoiceOf(*run.chase().GetCop());
    cartest::RecordingCarSound& racerVoice = pursuittest::VoiceOf(*run.chase().GetRacer());
    copVoice.calls.clear();
    racerVoice.calls.clear();
    // The cop crosses the radius every second for 29 s. Each spell at 300 m lasts one second, far
    // too short for the escape timer to run out.
    for (int second = 0; second < 29; ++second) {
        run.rig.PlaceCop(second % 2 ? 10.0f : 300.0f);
        run.rig.Step(100, 10);
    }
    EXPECT_TRUE(copVoice.calls.empty()) << "no radius line in the first 30 s";
    run.rig.PlaceCop(10.0f);
    run.rig.Step(100, 20);
    run.rig.PlaceCop(300.0f);
    run.rig.Step(100, 1);
    // The list was not cleared after the loop, so the cop's return at 29 s must have been silent
    // too. Only the exit at 31 s speaks, and it sets the cooldown back to 30.
    EXPECT_EQ(std::vector<std::string>{"vo radius/exit_outer 2"}, copVoice.calls);
    EXPECT_FLOAT_EQ(30.0f, run.chase().GetRadiusVoiceCooldown());
}

TEST(InterceptorRulesTest, TheCopIsGoingTheWrongWayOnlyAheadOfTheRacerFacingOtherwise)
{
    // Declared before the chase so that it is destroyed after it, since the drivers are placed on
    // this path by its address.
    track::PathComponent path;
    RunningChase run(gamedata::CareerType::Cop);
    path.startDistance = 0.0f;
    path.endDistance = 1000.0f;
    pursuittest::Place(*run.chase().GetCop(), &path, 500.0f);
    pursuittest::Place(*run.chase().GetRacer(), &path, 400.0f);
    pursuittest::Face(*run.chase().GetRacer(), 1);
    pursuittest::Face(*run.chase().GetCop(), 1);
    EXPECT_FALSE(run.chase().DriverGoingWrongWay(run.chase().GetCop().get())) << "same direction";
    pursuittest::Face(*run.chase().GetCop(), 2);
    // Two things change from the first check: the cop now faces 2 while the racer faces 1, and it
    // moves from 500 to 300 with the racer still at 400.
    pursuittest::Place(*run.chase().GetCop(), &path, 300.0f);
    EXPECT_TRUE(run.chase().DriverGoingWrongWay(run.chase().GetCop().get()));
    EXPECT_FALSE(run.chase().DriverGoingWrongWay(run.chase().GetRacer().get())) << "never the racer";
}

}  // namespace
}  // namespace event
}  // namespace zarn
