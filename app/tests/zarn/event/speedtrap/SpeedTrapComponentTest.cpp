/*
 * Runs speed trap races on a small course and checks scoring, clock and health warnings, and the
 * cop from loading to bust or wreck. Build makes a rig, writes the medal targets, loads the course
 * and starts the race; tests then cross traps at a set speed and advance time with Step, Run or
 * Frame. SpeedTrapCopTest continues from there, taking the race through the cop's spawn cinematic
 * before each test begins. Changes to a description must be made before the rig is built, so tests
 * needing other changes create the rig themselves.
 */
#include "zarn/event/speedtrap/SpeedTrapComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadedRecord.h"
#include "SpeedTrapRig.h"
#include "qx/layout/text/TextManager.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/simulation/RaceOutcomeEvents.h"
#include "zarn/event/state/CinematicStateComponent.h"

namespace zarn {
namespace event {
namespace {

using checkpointtest::Course;

// Three traps ahead of the start, like the kit oval's "course3".
const Course kThreeTraps{false, 100.0f, {200.0f, 300.0f, 400.0f}};
// With four traps the first one leaves three to go, which brings the three-left warning and keeps
// the cop from being armed.
const Course kFourTraps{false, 100.0f, {200.0f, 300.0f, 400.0f, 500.0f}};

// 66.88 mph: 66 whole miles per hour, 106 whole km/h.
constexpr float kScaledSpeed = 29.9f;
// Rule checks of this length keep the clock exact.
constexpr float kHalfSecond = 0.5f;

// The rig is empty until Build or the test itself creates one, so Race, Clock and Score may not be
// called before that.
class SpeedTrapTest : public ::testing::Test {
protected:
    // Returns with the race running. The targets are written before rig->Build, and calling this
    // again in a loop replaces the whole rig, so speeds and health set earlier are gone.
    void Build(const Course& course = kThreeTraps, int gold = 200, int silver = 150, int bronze = 100)
    {
        // The old rig restores the tuning it changed before the new one
        // changes it again.
        rig.reset();
        // A single reset straight to the new rig would construct it before destroying the old one,
        // and the old rig's restore would then overwrite the new tuning.
        rig.reset(new speedtraptest::SpeedTrapRig());
        rig->base.description->m_GoldSpeedScore = gold;
        rig->base.description->m_SilverSpeedScore = silver;
        rig->base.description->m_BronzeSpeedScore = bronze;
        Customise();
        rig->Build(course);
        rig->StartAndRun();
    }
    // A hook for derived fixtures. It runs after the targets are written and before the course is
    // built, so an override can still change both.
    virtual void Customise() {}
    SpeedTrapComponent& Race() const { return rig->Race(); }
    TimerComponent& Clock() const { return *Race().GetRaceTimer(); }
    float Score() const { return Race().GetSpeedTrapValue(rig->base.Local()); }
    // Gives null when there is no result yet or when it is not a rated one, so tests assert it
    // before reading from it.
    boost::shared_ptr<RatedEventResult> LocalResult() const
    {
        return boost::dynamic_pointer_cast<RatedEventResult>(Race().GetEventResult(rig->base.Local()));
    }
    // Trap numbers start at 1, and the traps are crossed in order because one crossed out of turn
    // is ignored.
    void CrossAll(int traps)
    {
        for (int trap = 1; trap <= traps; ++trap)
            rig->Cross(trap);
    }

    std::unique_ptr<speedtraptest::SpeedTrapRig> rig;
};

TEST_F(SpeedTrapTest, TheFinishRatesTheWholeMilesPerHourSummed)
{
    // Each trap is cut to whole miles per hour before summing: 66.88 becomes 66, and three traps
    // give 198. Summing first would give about 200.6 and reach the gold target of 200, so the
    // first case also guards the rounding. At 0.4 the speed is 0.89 mph, which counts as 0.
    const struct {
        const char* name;
        float speed;
        int gold, silver, bronze;
        int score;
        EventResultType::EventResultType type;
        Rating::Rating rating;
    } cases[] = {
        {"66 a trap, 198 against 200/150/100: silver", kScaledSpeed, 200, 150, 100, 198, EventResultType::Completed,
         Rating::Silver},
        {"exactly the gold target is gold", kScaledSpeed, 198, 150, 100, 198, EventResultType::Completed, Rating::Gold},
        {"exactly bronze is bronze", kScaledSpeed, 300, 250, 198, 198, EventResultType::Completed, Rating::Bronze},
        {"one below bronze fails with every trap passed", kScaledSpeed, 300, 250, 199, 198,
         EventResultType::NotCompleted, Rating::None},
        {"backwards at speed counts the same", -kScaledSpeed, 200, 150, 100, 198, EventResultType::Completed,
         Rating::Silver},
        {"under 1 mph scores 0 and still finishes", 0.4f, 200, 150, 100, 0, EventResultType::NotCompleted,
         Rating::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(kThreeTraps, c.gold, c.silver, c.bronze);
        // Set after Build, since each case has a new rig and a speed given to the old one would be
        // lost.
        rig->SetPlayerSpeed(c.speed);
        rig->Cross(1);
        // One of three equal traps has been passed, so a third of the final score is due: 198 / 3
        // = 66.
        EXPECT_FLOAT_EQ(c.score / 3.0f, Score());
        EXPECT_EQ(1, Race().GetNumCheckLinesCrossed());
        rig->Cross(2);
        rig->Cross(3);
        EXPECT_FLOAT_EQ(static_cast<float>(c.score), Score());
        EXPECT_EQ(3, Race().GetNumCheckLinesCrossed());
        ASSERT_TRUE(LocalResult());
        EXPECT_EQ(c.type, LocalResult()->GetResultType());
        EXPECT_EQ(c.rating, LocalResult()->GetRating());
        EXPECT_TRUE(Race().RaceCompleteFlagSet());
        // The last trap ends the race by itself, and the clock stops with it.
        EXPECT_FALSE(Clock().m_Running);
        // A failed score still plays the win outro.
        EXPECT_EQ(RaceComponent::StatePtr(Race().GetPlayerWinOutro()), Race().GetCurrentState());
        // Nobody ever scores the cop; the race end silences it.
        EXPECT_FLOAT_EQ(0.0f, Race().GetSpeedTrapValue(Race().GetCopDriver()));
        EXPECT_FALSE(Race().GetCopDriver()->GetCollisionEffectsEnabled());
    }
}

TEST_F(SpeedTrapTest, TheTrapMessageShowsTheSpeedInThePlayersUnit)
{
    // The metric figure matches the whole miles per hour converted: 66 * 1.609 is 106.2, shown as
    // 106. Converting 29.9 metres per second directly would show 107.
    const struct {
        const char* name;
        bool metric;
        std::string shown;
    } cases[] = {
        {"km/h", true, "1|106|kph"},
        {"mph", false, "1|66|mph"},
    };
    qx::testsupport::MountedMemoryFileSystem folder(L"/speedtraptexts");
    qx::TextManager* texts = qx::TextManager::GetInstance();
    ASSERT_NE(nullptr, texts);
    // The three placeholders come back joined by bars, so a single comparison checks the trap, the
    // speed, the unit and their order.
    folder.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                .Pair("SPEEDTRAP_CHECKPOINT", "{0}|{1}|{2}")
                                                .Pair("UI_KPH", "kph")
                                                .Pair("UI_MPH", "mph")
                                                .Build());
    texts->LoadStringTable(L"/speedtraptexts/strings.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        rig->base.hud.SetMetric(c.metric);
        rig->SetPlayerSpeed(kScaledSpeed);
        rig->Cross(1);
        // The size is asserted first because index 0 is read next, and a missing message would
        // make that read invalid.
        ASSERT_EQ(1u, rig->base.hud.GetEventMessageQueue().GetMessages().size());
        const layers::HUDMessageOptions& message = rig->base.hud.GetEventMessageQueue().GetMessages()[0];
        EXPECT_EQ(c.shown, qx::StringToStdString(message.m_Text));
        EXPECT_EQ(0, message.m_MessageType);
        EXPECT_FALSE(message.m_HideBackground);
        EXPECT_FLOAT_EQ(2.0f, message.m_Duration);
        EXPECT_EQ(2, message.m_Priority);
        EXPECT_TRUE(message.m_RawText);
        EXPECT_FALSE(Race().IsTrapMessagePending());
    }
    // The text manager is a singleton that outlives this test. Loading an empty table takes these
    // strings away from later tests, and it has to happen while the folder is still mounted.
    folder.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
    texts->LoadStringTable(L"/speedtraptexts/strings.bin");
}

TEST_F(SpeedTrapTest, APassedTrapCountsOnceAndTrapsGoInOrder)
{
    // Four traps keep the race open through the crossings below, whereas the last trap would
    // finish it.
    Build(kFourTraps);
    rig->SetPlayerSpeed(kScaledSpeed);
    // Trap 2 is crossed before trap 1, so it neither counts nor flashes.
    rig->Cross(2);
    EXPECT_EQ(0, Race().GetNumCheckLinesCrossed());
    EXPECT_TRUE(rig->base.flashes.empty());

    rig->Cross(1);
    EXPECT_FLOAT_EQ(66.0f, Score());
    ASSERT_EQ(1u, rig->base.flashes.size());
    EXPECT_FLOAT_EQ(SpeedTrapComponent::kTrapFlashSeconds, rig->base.flashes[0]);
    EXPECT_EQ(1, rig->CarHeard(track::CrossedCheckLineEvent::kEventId));
    // Taken as a baseline, so the later check asks whether the repeated crossing added a message
    // and does not depend on how many there were.
    const size_t messages = rig->base.hud.GetEventMessageQueue().GetMessages().size();

    // Turned back over the first trap: nothing more.
    rig->SetPlayerSpeed(60.0f);
    // At 60 the trap would be worth 134 mph, so counting it again would visibly change the score
    // of 66.
    rig->Cross(1);
    EXPECT_FLOAT_EQ(66.0f, Score());
    EXPECT_EQ(1u, rig->base.flashes.size());
    EXPECT_EQ(messages, rig->base.hud.GetEventMessageQueue().GetMessages().size());
    EXPECT_EQ(1, Race().GetNumCheckLinesCrossed());

    // Crossings of other drivers and against the race change nothing.
    Race().Event(track::CrossedCheckLineEvent(rig->base.courseLines[1], Race().GetCopDriver(),
                                              track::TrackCarDirection::Forwards));
    // Trap 2 is the next one due, which leaves the direction as the reason this crossing is
    // refused.
    rig->Cross(2, track::TrackCarDirection::Backwards);
    EXPECT_EQ(1, Race().GetNumCheckLinesCrossed());
}

TEST_F(SpeedTrapTest, OnlyThreeTrapsOrFiveOrMoreLetTheFirstArmTheCop)
{
    const struct {
        const char* name;
        std::vector<float> traps;
        // The outcome follows from what the first trap leaves. One or three traps to go bring a
        // warning and no cop; two or four to go bring no warning, and the cop is armed.
        bool armed;
        bool threeLeft, oneLeft;
    } cases[] = {
        {"two traps: the one-left warning instead", {200.0f, 300.0f}, false, false, true},
        {"three traps arm", {200.0f, 300.0f, 400.0f}, true, false, false},
        {"four traps: the three-left warning instead", {200.0f, 300.0f, 400.0f, 500.0f}, false, true, false},
        {"five traps arm", {200.0f, 300.0f, 400.0f, 500.0f, 600.0f}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(Course{false, 100.0f, c.traps});
        ASSERT_TRUE(Race().GetCopSpawner());
        // Checked before the crossing, so the change of state below can be put down to the first
        // trap.
        EXPECT_EQ(car::CopSpawner::StateOff, Race().GetCopSpawner()->GetState());
        rig->Cross(1);
        EXPECT_EQ(c.armed ? car::CopSpawner::StateWaitingToSpawn : car::CopSpawner::StateOff,
                  Race().GetCopSpawner()->GetState());
        // kNoWarning marks a warning that has not been scheduled, so any other value means a time
        // on the clock has been set.
        EXPECT_EQ(c.threeLeft, Race().GetThreeLeftWarningTime() != SpeedTrapComponent::kNoWarning);
        EXPECT_EQ(c.oneLeft, Race().GetOneLeftWarningTime() != SpeedTrapComponent::kNoWarning);
    }
}

TEST_F(SpeedTrapTest, TheTrapWarningsComeTwoAndAHalfSecondsOfClockAfterTheirTrap)
{
    Build(kFourTraps);
    // The clock starts at 100, so one second of running leaves 99 when the trap is crossed.
    rig->Run(1.0f, kHalfSecond);
    rig->Cross(1);
    // Warning times are clock readings, and the clock counts down. The warning is due at 96.5: two
    // seconds later the clock shows 97 and nothing is heard, and the next half second brings it.
    EXPECT_FLOAT_EQ(99.0f - 2.5f, Race().GetThreeLeftWarningTime());
    rig->Run(2.0f, kHalfSecond);
    EXPECT_EQ(0, rig->Heard(SpeedTrapComponent::kThreeLeftEventId));
    rig->Run(0.5f, kHalfSecond);
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kThreeLeftEventId));
    // Traps 2 and 3 are crossed with no time between them. Trap 3 leaves one to go and starts its
    // own wait of 2.5 s, from 96.5 down to 94.
    rig->Cross(2);
    rig->Cross(3);
    rig->Run(2.0f, kHalfSecond);
    EXPECT_EQ(0, rig->Heard(SpeedTrapComponent::kOneLeftEventId));
    rig->Run(0.5f, kHalfSecond);
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kOneLeftEventId));
    // Five more seconds show that neither warning is repeated once its time has passed.
    rig->Run(5.0f);
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kThreeLeftEventId));
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kOneLeftEventId));
}

TEST_F(SpeedTrapTest, AWarningDueAfterTheClockRunsOutNeverComes)
{
    Build(kFourTraps);
    // The warning would fall at 2.0 - 2.5 = -0.5. The race ends as soon as the clock drops below
    // zero, so that reading is not reached.
    Clock().SetSeconds(2.0f);
    rig->Cross(1);
    rig->Run(3.0f);
    EXPECT_EQ(0, rig->Heard(SpeedTrapComponent::kThreeLeftEventId));
    EXPECT_TRUE(Race().RaceCompleteFlagSet());
}

TEST_F(SpeedTrapTest, TheClockLosesOnlyBelowZeroAndWarnsAtAMinuteAndThirtySeconds)
{
    Build();
    // Running 31.5 s from 61 ends at 29.5, which passes both the 60 and the 30 second marks in one
    // run.
    Clock().SetSeconds(61.0f);
    rig->Run(31.5f, kHalfSecond);
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kOneMinuteLeftEventId));
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kThirtySecondsLeftEventId));
    // The first step of 0.1 brings the clock to 0 and the race goes on. The second takes it below
    // 0, which ends the race, and the clock is then shown as 0.
    Clock().SetSeconds(0.1f);
    rig->Step(0.1f);
    EXPECT_FALSE(Race().RaceCompleteFlagSet()) << "a clock at 0 still races";
    rig->Step(0.1f);
    ASSERT_TRUE(Race().RaceCompleteFlagSet());
    ASSERT_TRUE(LocalResult());
    EXPECT_EQ(EventResultType::NotCompleted, LocalResult()->GetResultType());
    EXPECT_EQ(Rating::None, LocalResult()->GetRating());
    EXPECT_EQ(RaceComponent::StatePtr(Race().GetPlayerLoseOutro()), Race().GetCurrentState());
    EXPECT_FLOAT_EQ(0.0f, Clock().GetSeconds());
    // Moving the clock by hand from 29.5 to 0.1 must not raise either warning again.
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kOneMinuteLeftEventId));
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kThirtySecondsLeftEventId));
}

TEST_F(SpeedTrapTest, AHealthDropPastBothLinesWarnsCriticalThenLowTheNextFrame)
{
    Build();
    ASSERT_NE(nullptr, rig->PlayerHealth());
    EXPECT_FLOAT_EQ(100.0f, rig->PlayerHealth()->GetMaxHealth());
    // At 20 of 100 the health is under both warning lines at once. One warning is sent per frame,
    // the critical one first, so the low one has to wait for the next step.
    rig->PlayerHealth()->SetHealth(20.0f);
    rig->Step(0.1f);
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kCriticalHealthEventId));
    EXPECT_EQ(0, rig->Heard(SpeedTrapComponent::kLowHealthEventId));
    rig->Step(0.1f);
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kLowHealthEventId));
    // The health stays at 20 for another second, which would repeat the warnings if they were not
    // marked as given.
    rig->Run(1.0f);
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kCriticalHealthEventId));
    EXPECT_EQ(1, rig->Heard(SpeedTrapComponent::kLowHealthEventId));
}

TEST_F(SpeedTrapTest, ATimeOutInTheFrameOfAWreckCompletesOnceWithTheCrashOutro)
{
    Build();
    // Less than one step is left on the clock, so the same 0.1 s step finds both the time used up
    // and the racer wrecked. The wreck decides the outro.
    Clock().SetSeconds(0.05f);
    rig->PlayerHealth()->SetHealth(0.0f);
    rig->Step(0.1f);
    ASSERT_TRUE(Race().RaceCompleteFlagSet());
    EXPECT_EQ(RaceComponent::StatePtr(Race().GetCrashOutroState()), Race().GetCurrentState());
    EXPECT_EQ(RaceComponent::StatePtr(Race().GetResultState()), Race().GetNextState());
    EXPECT_EQ(1, rig->Race().raceEnds);
    // A further step with the same two conditions still true must not end the race a second time.
    rig->Step(0.1f);
    EXPECT_EQ(1, rig->Race().raceEnds);
    // Coloured flashes belong to the bust, so a wreck must leave this list empty.
    EXPECT_TRUE(rig->colouredFlashes.empty());
}

TEST_F(SpeedTrapTest, TheCopCarDescriptionIsPoliceOnlyWhileTheCopLoads)
{
    Build();
    ASSERT_TRUE(Race().GetCopDriver());
    EXPECT_TRUE(Race().GetCopDriver()->IsCop());
    // The cars are recorded in loading order, and the second entry is the cop's.
    ASSERT_EQ(2u, rig->loadedCars.size());
    EXPECT_EQ(rig->copCar, rig->loadedCars[1]);
    // The rig notes the police flag at the moment of loading. It is true then and false again
    // afterwards, so another user of the same description does not get a police car.
    EXPECT_TRUE(rig->loadedAsCop[1]);
    EXPECT_FALSE(rig->copCar->m_IsCop) << "the shared description stays a racer's";
    ASSERT_EQ(1u, rig->Race().askedPrefabs.size());
    EXPECT_EQ(qx::String(L"cop_box"), rig->Race().askedPrefabs[0]);
    ASSERT_TRUE(Race().GetCopHealth());
    EXPECT_FLOAT_EQ(700.0f, Race().GetCopHealth()->GetMaxHealth());
    // There is one entry per driver, here the player and the cop. The race without a cop has one.
    EXPECT_EQ(2u, Race().GetSpeedTrapInfos().size());
}

TEST_F(SpeedTrapTest, ACopPrefabWithoutACarTakesTheSelectedCopCareerCar)
{
    // Build is not used because its one call both makes the rig and loads the course, while the
    // prefab's car has to be removed between the two.
    rig.reset();
    rig.reset(new speedtraptest::SpeedTrapRig());
    const racetest::ActorPtr career = boost::make_shared<qx::componentsold::Actor>(L"career_cop");
    // With no car in the prefab, the loader has to turn to the career car set on the next line.
    rig->Race().prefabCar.reset();
    rig->Race().careerCopCar = speedtraptest::MakeCarDescription(career);
    rig->Build(kThreeTraps);
    ASSERT_EQ(2u, rig->loadedCars.size());
    EXPECT_EQ(rig->Race().careerCopCar, rig->loadedCars[1]);
    EXPECT_TRUE(rig->loadedAsCop[1]);
    // The flag is put back on this path too, not just when the car comes from the prefab.
    EXPECT_FALSE(rig->Race().careerCopCar->m_IsCop);
}

TEST_F(SpeedTrapTest, AnEmptyCopPrefabNameRunsWithoutACop)
{
    rig.reset();
    rig.reset(new speedtraptest::SpeedTrapRig());
    // The name has to be cleared before the course is built, so the rig is made by hand here as
    // well.
    rig->base.description->m_Opponent.PrefabName = qx::String();
    rig->Build(kThreeTraps);
    rig->StartAndRun();
    EXPECT_FALSE(Race().GetCopDriver());
    EXPECT_FALSE(Race().GetCopSpawner());
    EXPECT_FALSE(Race().IsCopSpawned());
    EXPECT_TRUE(rig->Race().askedPrefabs.empty());
    EXPECT_EQ(1u, Race().GetSpeedTrapInfos().size());
    rig->SetPlayerSpeed(kScaledSpeed);
    // Fifteen seconds is longer than the ten second bust countdown, so the race is shown to run on
    // with no cop to measure against.
    rig->Run(15.0f);
    // On a three-trap course the first trap would arm the spawner, so this also passes that step
    // with no spawner present. The silver rating rests on the rig's own targets, since Build did
    // not set others.
    CrossAll(3);
    ASSERT_TRUE(LocalResult());
    EXPECT_EQ(Rating::Silver, LocalResult()->GetRating());
}

TEST_F(SpeedTrapTest, DeserialisationMakesEachStateOnce)
{
    // No rig is used: the component is created through its type and read from an empty database,
    // so the states found are those that deserialisation makes by itself.
    const racetest::ActorPtr actor = boost::make_shared<qx::componentsold::Actor>(L"race");
    const qx::componentsold::component_ptr<qx::componentsold::Component> made = SpeedTrapComponent::Type()->Create();
    actor->AddComponent(made);
    qx::serialization::Database data;
    eventtest::BareDeserializer deserializer;
    SpeedTrapComponent::Type()->Deserialize(made, data.GetRoot(), deserializer.Get());
    // The cast holds because the component was created by SpeedTrapComponent's own type. The child
    // count then catches a state made twice, which would raise it above nine.
    const SpeedTrapComponent& race = static_cast<const SpeedTrapComponent&>(*made);
    // In-race, intro, win, lose, result, crash, busted, cop crash, spawn.
    EXPECT_EQ(9u, actor->GetChildren().size());
    ASSERT_TRUE(race.GetBustedOutroState());
    EXPECT_TRUE(race.GetBustedOutroState()->GetShowHUDMessages());
    EXPECT_TRUE(race.GetCrashOutroState()->GetShowHUDMessages());
    EXPECT_TRUE(race.GetPlayerWinOutro()->GetShowHUDMessages());
    EXPECT_TRUE(race.GetPlayerLoseOutro()->GetShowHUDMessages());
    // The cop's crash interrupts the race without ending it and hides HUD messages, so a trap
    // message raised meanwhile has to wait.
    EXPECT_FALSE(race.GetCopCrashOutroState()->GetShowHUDMessages());
    EXPECT_EQ(state::kCinematicTargetRacer, race.GetCrashOutroState()->GetTarget());
    EXPECT_EQ(qx::String(L"SpeedTrapComponent"), SpeedTrapComponent::Type()->GetName());
    EXPECT_EQ(CheckpointRaceComponent::Type(), SpeedTrapComponent::Type()->GetParent());
}

}  // namespace
}  // namespace event
}  // namespace zarn

namespace zarn {
namespace event {
namespace {

// The cop of a three-trap course, armed by the first trap and brought
// into play 3 s later through its spawn cinematic.
class SpeedTrapCopTest : public SpeedTrapTest {
protected:
    // Brings the race to the point where the cop is in play and racing has resumed. Trap 1 is used
    // up on the way, so trap 2 is the next one a test can cross.
    void BuildAndSpawn()
    {
        Build();
        rig->Place(150.0f);
        rig->Cross(1);
        ASSERT_EQ(car::CopSpawner::StateWaitingToSpawn, Race().GetCopSpawner()->GetState());
        // The delay is checked from both sides: no cop after 2.5 s, and a spawned one after 3 s.
        // Half-second steps add up exactly, so the boundary does not drift.
        rig->Run(2.5f, kHalfSecond);
        EXPECT_FALSE(Race().IsCopSpawned());
        rig->Run(0.5f, kHalfSecond);
        ASSERT_TRUE(Race().IsCopSpawned());
        ASSERT_EQ(RaceComponent::StatePtr(Race().GetCopSpawnState()), Race().GetCurrentState());
        // The cop takes the racer's place in this cinematic and the player's car takes the cop's.
        EXPECT_EQ(Race().GetCopDriver(), Race().GetCopSpawnState()->GetRacer());
        EXPECT_EQ(rig->base.LocalCar(), Race().GetCopSpawnState()->GetCop());
        // Limited to 50 frames, so a cinematic that does not end fails the assertion instead of
        // hanging the test.
        for (int frame = 0; frame < 50 && !Race().IsInRaceState(); ++frame)
            rig->Frame();
        ASSERT_TRUE(Race().IsInRaceState()) << "the spawn cinematic never ended";
        EXPECT_TRUE(rig->traffic->spawningEnabled) << "the cop brings the traffic";
        // Both cars must be back on their race controllers once the cinematic hands the race back.
        EXPECT_EQ(Race().GetCopDriver()->GetRaceController(), Race().GetCopDriver()->GetController());
        EXPECT_EQ(rig->player->GetRaceController(), rig->player->GetController());
    }
    // The cop right beside the player, who stands still.
    void PutCopBeside(float metres = 10.0f)
    {
        // The player is stopped as well as approached, because the bust countdown needs a low
        // speed and a short distance together. The default of 10 metres is close enough, while 40
        // is too far.
        rig->player->SetCarVelocity(Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f));
        Race().GetCopDriver()->SetCarPosition(rig->player->GetCarPosition() +
                                              Vectormath::Aos::Vector3(metres, 0.0f, 0.0f));
    }
};

TEST_F(SpeedTrapCopTest, TenSecondsBesideTheCopBustTheRacerWithARedThenABlueFlash)
{
    BuildAndSpawn();
    PutCopBeside();
    // The countdown is ten seconds. The warning is on screen at 9.5 s with the race still open,
    // and the last half second ends it.
    rig->Run(9.5f, kHalfSecond);
    EXPECT_FALSE(Race().RaceCompleteFlagSet());
    EXPECT_TRUE(rig->base.hud.IsWarningMessageVisible());
    EXPECT_TRUE(rig->base.hud.IsWarningMessageOwnText());
    rig->Run(0.5f, kHalfSecond);
    ASSERT_TRUE(Race().RaceCompleteFlagSet());
    ASSERT_TRUE(LocalResult());
    EXPECT_EQ(EventResultType::NotCompleted, LocalResult()->GetResultType());
    EXPECT_EQ(Rating::None, LocalResult()->GetRating());
    EXPECT_EQ(RaceComponent::StatePtr(Race().GetBustedOutroState()), Race().GetCurrentState());
    ASSERT_EQ(1u, rig->colouredFlashes.size());
    EXPECT_FLOAT_EQ(1.2f, rig->colouredFlashes[0].seconds);
    EXPECT_FLOAT_EQ(255.0f, rig->colouredFlashes[0].red);
    EXPECT_FLOAT_EQ(0.0f, rig->colouredFlashes[0].blue);
    EXPECT_FLOAT_EQ(205.0f, rig->colouredFlashes[0].alpha);
    // The blue flash is due between 0.3 and 0.4 s after the bust, while the red one of 1.2 s is
    // still running.
    rig->Frame(0.3f);
    EXPECT_EQ(1u, rig->colouredFlashes.size());
    rig->Frame(0.1f);
    ASSERT_EQ(2u, rig->colouredFlashes.size());
    EXPECT_FLOAT_EQ(0.0f, rig->colouredFlashes[1].red);
    EXPECT_FLOAT_EQ(255.0f, rig->colouredFlashes[1].blue);
    EXPECT_FLOAT_EQ(205.0f, rig->colouredFlashes[1].alpha);
}

TEST_F(SpeedTrapCopTest, LeavingTheBustDistanceOrSpeedingUpForOneFrameRefillsTheCountdown)
{
    // Each case breaks one of the two bust conditions and keeps the other: 40 metres while
    // standing still, or 10 metres at a speed of 10.5.
    const struct {
        const char* name;
        float metres;
        float speed;
    } escapes[] = {
        {"out of the bust distance", 40.0f, 0.0f},
        {"faster than the bust speed", 10.0f, 10.5f},
    };
    for (const auto& c : escapes) {
        SCOPED_TRACE(c.name);
        BuildAndSpawn();
        PutCopBeside();
        rig->Run(5.0f, kHalfSecond);
        EXPECT_FLOAT_EQ(5.0f, Race().GetBustedCountdown());
        PutCopBeside(c.metres);
        // The speed comes after PutCopBeside, which sets the velocity to zero.
        rig->player->SetCarVelocity(Vectormath::Aos::Vector3(c.speed, 0.0f, 0.0f));
        rig->Step(kHalfSecond);
        EXPECT_FLOAT_EQ(10.0f, Race().GetBustedCountdown());
        EXPECT_FALSE(rig->base.hud.IsWarningMessageVisible());
        PutCopBeside();
        // Had the countdown merely paused at 5, the bust would come halfway through this run.
        // Lasting 9.5 s shows it was filled up to 10.
        rig->Run(9.5f, kHalfSecond);
        EXPECT_FALSE(Race().RaceCompleteFlagSet());
    }
}

TEST_F(SpeedTrapCopTest, AWreckedCopPlaysItsCrashThenPaysTheTakedown)
{
    BuildAndSpawn();
    PutCopBeside();
    // Two seconds beside the cop put the warning on screen, so that the wreck has something to
    // hide.
    rig->Run(2.0f, kHalfSecond);
    ASSERT_TRUE(rig->base.hud.IsWarningMessageVisible());
    Race().GetCopHealth()->SetHealth(0.0f);
    rig->Step(kHalfSecond);
    ASSERT_EQ(RaceComponent::StatePtr(Race().GetCopCrashOutroState()), Race().GetCurrentState());
    EXPECT_FALSE(rig->base.hud.IsWarningMessageVisible()) << "the bust countdown is hidden";
    EXPECT_EQ(rig->base.LocalCar(), Race().GetCopCrashOutroState()->GetRacer());
    EXPECT_EQ(Race().GetCopDriver(), Race().GetCopCrashOutroState()->GetCop());
    // The takedown is not paid when the cop is wrecked but when its crash cinematic has ended.
    EXPECT_EQ(0, rig->CarHeard(SirenrunCopTakedownEvent::kEventId));

    // A trap passed during the cinematic scores at once; its message waits.
    const size_t messages = rig->base.hud.GetEventMessageQueue().GetMessages().size();
    rig->SetPlayerSpeed(kScaledSpeed);
    rig->Cross(2);
    // The whole score comes from trap 2. BuildAndSpawn crossed trap 1 without setting a speed, and
    // it added nothing.
    EXPECT_FLOAT_EQ(66.0f, Score());
    EXPECT_TRUE(Race().IsTrapMessagePending());
    EXPECT_EQ(messages, rig->base.hud.GetEventMessageQueue().GetMessages().size());

    // One frame ends the cinematic, and what was held back follows: the takedown event, the
    // spawner's wrecked state, the traffic's removal and the waiting trap message.
    rig->Frame();
    EXPECT_TRUE(Race().IsInRaceState());
    EXPECT_EQ(1, rig->CarHeard(SirenrunCopTakedownEvent::kEventId));
    EXPECT_EQ(car::CopSpawner::StateWrecked, Race().GetCopSpawner()->GetState());
    EXPECT_FALSE(rig->traffic->spawningEnabled) << "the wreck takes the traffic away";
    EXPECT_EQ(messages + 1, rig->base.hud.GetEventMessageQueue().GetMessages().size());
    EXPECT_FALSE(Race().IsTrapMessagePending());
    EXPECT_FALSE(Race().RaceCompleteFlagSet());
}

TEST_F(SpeedTrapCopTest, WithoutAHudTrapsStillScoreAndTheBustStillComes)
{
    BuildAndSpawn();
    // A copy of the services is changed and handed back, so the HUD lookup alone is replaced and
    // the others stay as the rig set them.
    RaceComponent::Services services = Race().GetServices();
    services.m_GetHUD = []() { return static_cast<layers::HUDLayer*>(nullptr); };
    Race().SetServices(services);
    rig->SetPlayerSpeed(kScaledSpeed);
    rig->Cross(2);
    EXPECT_FLOAT_EQ(66.0f, Score());
    PutCopBeside();
    rig->Run(10.0f, kHalfSecond);
    ASSERT_TRUE(Race().RaceCompleteFlagSet());
    EXPECT_EQ(RaceComponent::StatePtr(Race().GetBustedOutroState()), Race().GetCurrentState());
    // The rig's HUD, handed nothing, shows no warning.
    EXPECT_FALSE(rig->base.hud.IsWarningMessageVisible());
    EXPECT_FALSE(rig->base.hud.IsWarningMessageOwnText()) << "no mode's warning reached it";
    // The restart also has to work with no HUD to hide the warning on.
    Race().Reset();
    EXPECT_FLOAT_EQ(10.0f, Race().GetBustedCountdown());
}

TEST_F(SpeedTrapCopTest, ARestartPutsTheCopBackFullAndTheCountdownAtTen)
{
    BuildAndSpawn();
    PutCopBeside();
    rig->Run(4.0f, kHalfSecond);
    // Both healths are lowered first, the cop to 300 of 700 and the player to 20 of 100, so that
    // Reset has something to refill.
    Race().GetCopHealth()->SetHealth(300.0f);
    rig->PlayerHealth()->SetHealth(20.0f);
    // One step is needed for the low health to be noticed. Without it the warned flag would still
    // be false and its reset would prove nothing.
    rig->Step(kHalfSecond);
    ASSERT_TRUE(Race().IsCriticalHealthWarned());
    Race().Reset();
    EXPECT_FLOAT_EQ(10.0f, Race().GetBustedCountdown());
    EXPECT_FLOAT_EQ(700.0f, Race().GetCopHealth()->GetHealth());
    EXPECT_FLOAT_EQ(100.0f, rig->PlayerHealth()->GetHealth());
    EXPECT_FALSE(Race().IsCriticalHealthWarned());
    EXPECT_FALSE(Race().IsLowHealthWarned());
    EXPECT_EQ(0, Race().GetNumCheckLinesCrossed());
    EXPECT_FLOAT_EQ(0.0f, Score());
    EXPECT_FALSE(rig->base.hud.IsWarningMessageVisible());
    // The cop goes back to the start point, and the small tolerance allows for rounding in the
    // position.
    const Vectormath::Aos::Vector3 start = Race().GetStartPoint().position;
    EXPECT_NEAR(0.0f, Vectormath::Aos::length(Race().GetCopDriver()->GetCarPosition() - start), 1e-3f);
    // The spawner is off again, so after a restart the first trap has to arm the cop once more.
    EXPECT_EQ(car::CopSpawner::StateOff, Race().GetCopSpawner()->GetState());
    EXPECT_FALSE(Clock().m_Running);
}

}  // namespace
}  // namespace event
}  // namespace zarn
