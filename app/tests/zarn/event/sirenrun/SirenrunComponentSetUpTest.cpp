/*
 * Each test builds a fresh SirenrunRig, changes its scene, description or content, calls Load and
 * then reads the chase it produced. Those changes come before Load, because the tests expect
 * loading to turn them into health values, states, a spawner or a refusal. Later tests go on from
 * the loaded chase through Start or StartRace and then move it by time steps or by calling the
 * completion callbacks by hand. rig.Current() gives the name of the state reached, and the rig's
 * event recorders are counted by id.
 */
#include <gtest/gtest.h>

#include <string>

#include "SirenrunRig.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/state/AnimatedCutsceneComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace zarn {
namespace event {
namespace {

using pursuittest::SirenrunRig;
namespace cs = qx::componentsold;

// Whether a child actor carries a placeholder cutscene.
bool HasCutscene(const racetest::ActorPtr& actor)
{
    // Direct children alone are searched, and null entries are skipped. A cutscene sitting on the
    // actor itself does not count.
    for (const auto& child : actor->GetChildren())
        if (child && child->FindComponent<state::AnimatedCutsceneComponent>())
            return true;
    return false;
}

template <class T>
void RemoveFrom(const racetest::ActorPtr& actor)
{
    // ASSERT_TRUE returns from this helper and not from the calling test. The test carries on
    // after a missing component, with the failure already recorded.
    const cs::component_ptr<T> found = actor->FindComponent<T>();
    ASSERT_TRUE(found);
    actor->RemoveComponent(found.get());
}

TEST(SirenrunSetUpTest, AnEventWithoutItsRequiredDataIsRefused)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table capture nothing and reach the
        // scene through the rig they are given.
        void (*breakIt)(SirenrunRig&);
        bool twoPlayer;
    };
    const Case cases[] = {
        {"no Sirenrun description",
         [](SirenrunRig& rig) { RemoveFrom<description::SirenrunDescriptionComponent>(rig.scene.data); }, false},
        {"no start line name",
         [](SirenrunRig& rig) { RemoveFrom<description::StartLineNameComponent>(rig.scene.data); }, false},
        {"no finish line name",
         [](SirenrunRig& rig) { RemoveFrom<description::FinishLineNameComponent>(rig.scene.data); }, false},
        {"a finish line name that names nothing",
         [](SirenrunRig& rig) {
             // The name the rig already carries goes first, so the unresolvable one is the name
             // left for Load to find.
             RemoveFrom<description::FinishLineNameComponent>(rig.scene.data);
             rig.NameFinishLine(L"nowhere");
         },
         false},
        {"a two-player race", [](SirenrunRig&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SirenrunRig rig;
        // The break has to come before Load. In the two-player case it does nothing: the session
        // pointer handed to Load is the sole reason for that refusal.
        c.breakIt(rig);
        multiplayer::ZARNSessionData session;
        EXPECT_FALSE(rig.Load(c.twoPlayer ? &session : nullptr));
        // The refusal must show twice, in Load's return value and in the flag the chase keeps
        // afterwards.
        EXPECT_TRUE(rig.chase->HasInitialisationFailed());
    }
}

TEST(SirenrunSetUpTest, TheRacerHasHealthEvenWhereTheDescriptionGivesNone)
{
    struct Case {
        const char* name;
        float playerHealth;
        float expected;
    };
    // A health of 80 is kept as it is, while 0 and -3 both fall back to 100.
    const Case cases[] = {
        {"the description's health", 80.0f, 80.0f},
        {"no health", 0.0f, 100.0f},
        {"a negative health", -3.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SirenrunRig rig;
        rig.description->m_PlayerHealth = c.playerHealth;
        ASSERT_TRUE(rig.Load());
        EXPECT_FLOAT_EQ(c.expected, rig.chase->GetRacerHealth()->GetMaxHealth());
        // The cop keeps 120 in each case, which shows that the fallback touches the racer alone.
        EXPECT_FLOAT_EQ(120.0f, rig.chase->GetCopHealth()->GetMaxHealth());
        rig.Start();
        // A few steps of racing are needed here, because a racer left at zero health would end the
        // race as a wreck once the chase starts to run.
        rig.Step(100, 3);
        EXPECT_FALSE(rig.chase->IsRaceEnded()) << "the racer is not wrecked at the start";
    }
}

TEST(SirenrunSetUpTest, MissingStatesBecomePlaceholdersAimedAsTheModeNeeds)
{
    // The rig is loaded as it comes, with no states added by the test, so the ones checked below
    // are the placeholders.
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    struct Case {
        const char* name;
        // Held as the common cinematic pointer type, which is why the intro is cast before it goes
        // into the table.
        SirenrunComponent::CinematicPtr state;
        state::CinematicTarget target;
        // True for the three outros that tell of an escape or a capture. The intro and the two
        // crash cinematics carry no cutscene.
        bool cutscene;
    };
    const Case cases[] = {
        {"intro", cs::component_ptr_cast<state::CinematicStateComponent>(rig.chase->GetIntroState()),
         state::kCinematicTargetStartLine, false},
        {"racer escape", rig.chase->GetRacerEscapeOutro(), state::kCinematicTargetRacer, true},
        {"cop lost racer", rig.chase->GetCopLostRacerOutro(), state::kCinematicTargetCop, true},
        {"cop caught racer", rig.chase->GetCopCaughtRacerOutro(), state::kCinematicTargetRacer, true},
        {"racer crash", rig.chase->GetRacerCrashOutro(), state::kCinematicTargetRacer, false},
        {"cop crash", rig.chase->GetCopCrashCinematic(), state::kCinematicTargetCop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.state);
        EXPECT_EQ(c.target, c.state->GetTarget());
        // The state gives a weak reference to its actor. Locking it keeps the actor alive while
        // its children are searched.
        const racetest::ActorPtr actor = c.state.GetActorReference().lock();
        ASSERT_TRUE(actor);
        EXPECT_EQ(c.cutscene, HasCutscene(actor));
        EXPECT_EQ(rig.chase->GetRacer(), c.state->GetRacer());
        EXPECT_EQ(rig.chase->GetCop(), c.state->GetCop());
    }
    EXPECT_TRUE(rig.chase->GetSpawnOpponentCinematic());
    EXPECT_TRUE(rig.chase->GetResultState());
    EXPECT_FALSE(rig.chase->GetTutorialState());
    // The start at 100 and the finish at 900 leave 800 of the 1000 path to race over.
    EXPECT_FLOAT_EQ(100.0f, rig.chase->GetStartDistance());
    EXPECT_FLOAT_EQ(900.0f, rig.chase->GetFinishDistance());
    EXPECT_FLOAT_EQ(1000.0f, rig.chase->GetMainPathLength());
}

TEST(SirenrunSetUpTest, ReverseMovesTheCinematicStartPointAndTurnsTheSpawner)
{
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse" : "forwards");
        SirenrunRig rig;
        rig.description->m_ReverseTrack = reverse;
        ASSERT_TRUE(rig.Load());
        ASSERT_TRUE(rig.chase->GetCinematicStartPosition());
        // The point lies 5 beyond the start distance of 100 in the driving direction: 100 + 5
        // forwards, 100 - 5 in reverse.
        EXPECT_FLOAT_EQ(reverse ? 95.0f : 105.0f, rig.chase->GetCinematicStartPosition()->GetDistance());
        EXPECT_EQ(reverse, rig.chase->GetCopSpawner()->IsBackwards());
    }
}

TEST(SirenrunSetUpTest, TheHelicopterLoadsOnlyWhereTheEventHasOne)
{
    for (bool chopper : {false, true}) {
        SirenrunRig rig;
        rig.description->m_Chopper = chopper;
        ASSERT_TRUE(rig.Load());
        // The counter belongs to the rig, and each pass has its own rig, so the two counts do not
        // add up.
        EXPECT_EQ(chopper ? 1 : 0, rig.chopperLoads);
    }
}

TEST(SirenrunSetUpTest, TheTutorialRunsIntroTutorialAndTheCopsArrivalToTheResult)
{
    SirenrunRig rig;
    // This must be set before Load, which makes the tutorial states. Without it GetTutorialState()
    // stays empty, as the placeholder test checks.
    rig.content.tutorialPending = true;
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.chase->GetTutorialIntro()) << "a missing tutorial intro gets a placeholder";
    ASSERT_TRUE(rig.chase->GetTutorialState());
    ASSERT_TRUE(rig.chase->GetTutorialOutro());
    EXPECT_FALSE(rig.chase->GetTutorialIntro()->GetCop()) << "the intro films the player's car alone";
    EXPECT_EQ(rig.chase->GetRacer(), rig.chase->GetTutorialIntro()->GetRacer());
    // From here no time passes. Each completion callback is called by hand in playing order and
    // moves the chase from TutorialIntro to Tutorial, TutorialOutro and Result.
    rig.chase->StartRace();
    EXPECT_EQ("TutorialIntro", rig.Current());
    rig.chase->OnIntroComplete();
    EXPECT_EQ("Tutorial", rig.Current());
    EXPECT_TRUE(rig.chase->IsInTutorial());
    EXPECT_EQ(car::CopSpawner::StateOff, rig.chase->GetCopSpawner()->GetState()) << "the spawner is never enabled";
    rig.chase->OnTutorialComplete();
    EXPECT_EQ(1, rig.localEvents.Count("1090"));
    EXPECT_EQ("TutorialOutro", rig.Current());
    rig.chase->OnTutorialOutroComplete();
    EXPECT_EQ("Result", rig.Current());
    for (const char* never : {"1085/0", "1085/1", "1085/2", "1085/3"})
        EXPECT_EQ(0, rig.localEvents.Count(never));
    EXPECT_EQ(0, rig.copCarEvents.Count("1081"));
    EXPECT_TRUE(rig.chase->GetOutroVoicePath().empty());
    // Reaching the Result state does not give the racer a result: the tutorial leaves it unset.
    EXPECT_EQ("none", rig.Result(rig.chase->GetRacer()));
}

TEST(SirenrunSetUpTest, TheCopArrivesThroughTheSpawnCinematicWithTrafficOn)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    EXPECT_EQ(car::CopSpawner::StateWaitingToSpawn, rig.chase->GetCopSpawner()->GetState());
    // At most 40 steps of 100 ms, or 4 s of racing. The bound makes a cop that does not arrive
    // fail the assertion below instead of looping for ever.
    for (int i = 0; i < 40 && rig.Current() == "InRace"; ++i)
        rig.chase->InRaceCallback(qx::Timestep(100));
    ASSERT_EQ("SpawnOpponent", rig.Current());
    // The cinematic swings from the player's car to the arriving cop.
    EXPECT_EQ(rig.chase->GetCop(), rig.chase->GetSpawnOpponentCinematic()->GetRacer());
    // The roles are swapped here: the cop fills the racer's place and the racer the cop's, unlike
    // in the other cinematics.
    EXPECT_EQ(rig.chase->GetRacer(), rig.chase->GetSpawnOpponentCinematic()->GetCop());
    rig.chase->OnSpawnOpponentCinematicComplete();
    EXPECT_EQ("InRace", rig.Current());
    // Once the cinematic is over the cop must be back on its race controller, or it would not take
    // part in the chase.
    EXPECT_EQ(rig.chase->GetCop()->GetRaceController(), rig.chase->GetCop()->GetController());
}

TEST(SirenrunSetUpTest, ARestartPutsEveryClockAndFlagBack)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    // The chase is moved on before the restart, so that Reset has progress to undo and the checks
    // do not merely read freshly loaded values.
    rig.Drive(85.0f);
    rig.Drive(80.0f);
    rig.chase->Reset();
    EXPECT_TRUE(rig.chase->IsFinishArmed());
    EXPECT_FLOAT_EQ(0.0f, rig.chase->GetCurrentDistance());
    EXPECT_FLOAT_EQ(10.0f, rig.chase->GetBustCountdown());
    EXPECT_FALSE(rig.chase->IsResultReached());
    EXPECT_EQ("Intro", rig.Current());
}

}  // namespace
}  // namespace event
}  // namespace zarn
