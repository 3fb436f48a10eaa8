/*
 * Runs the cop's multi-takedown event in fixed time steps, from loading through intro, spawns,
 * takedowns and time-out to the result. The fixture's Make loads a rig and attaches two listeners;
 * Start or StartRace sets the event going, and RunUntil steps it to a wanted state. SpawnNext and
 * TakeDown build on that, each starting from the in-race state and leaving the event ready for the
 * next check. The tests then compare states, clocks, results, event ids and recorded sounds. Since
 * the clocks run only in the in-race state, step counts translate into event time only there.
 */
#include "zarn/event/crackdown/CrackdownComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CrackdownRig.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/state/AnimatedIntroComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;
using crackdowntest::CrackdownRig;
using crackdowntest::RigOptions;

// Expected times are counted in these steps: 20 of them are 2 s.
constexpr int kStepMs = 100;

// The result the race holds for a driver: (type, rating); (-1, -1) for none.
std::pair<int, int> ResultOf(const CrackdownComponent& mode, const RaceComponent::DriverPtr& driver)
{
    // The cast fails for a missing result and for one without a rating, and both give (-1, -1). A
    // loaded event starts the cop at (1, 3); the rating number then falls with each takedown, down
    // to 0 for gold.
    const boost::shared_ptr<RatedEventResult> rated =
        boost::dynamic_pointer_cast<RatedEventResult>(mode.GetEventResult(driver));
    if (!rated)
        return std::make_pair(-1, -1);
    return std::make_pair(static_cast<int>(rated->GetResultType()), static_cast<int>(rated->GetRating()));
}

int CountOf(const std::vector<int>& ids, int id)
{
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

// Every event id heard, and the rating of each multi-takedown win.
class WinsHeard : public raceendtest::EventIds {
public:
    // Picks the rating out of a win event and then passes every event on to the base class, so
    // that ids still lists the wins together with all the others.
    bool OnEvent(const qx::Event& event) override
    {
        // The event type is a template over its id and name, so the cast matches only this kind of
        // win and not another completion event.
        typedef RaceCompletionEvent<1088, &_WinCrackdownEventName> Win;
        if (const Win* win = dynamic_cast<const Win*>(&event))
            wins.push_back(win->GetRating());
        return EventIds::OnEvent(event);
    }
    std::vector<int> wins;
};

// A loaded event with the cop's events and the local driver's events heard.
class CrackdownFixture : public ::testing::Test {
protected:
    // Loads a new event and attaches the listeners afterwards, so nothing posted during loading is
    // heard. The heard lists are not emptied here; tests that count ids call Make once. A test
    // that calls it again must first run TearDown and clear copEvents, as the old component dies
    // with the old rig.
    void Make(const RigOptions& options = RigOptions())
    {
        rig.reset();
        rig.reset(new CrackdownRig(options));
        ASSERT_TRUE(rig->Load());
        // A plain pointer into the cop's actor, which owns the component; it is good only as long
        // as this rig.
        copEvents = rig->Cop().driver->GetActor()->FindComponent<general::components::EventsComponent>().get();
        copEvents->RegisterEvent(&copHeard);
        rig->Cop().driver->AddEventListener(&localHeard);
    }
    // Members are destroyed in reverse order, so copHeard would go before the rig. The cop's
    // events must let go of it while both still exist.
    void TearDown() override
    {
        if (copEvents)
            copEvents->UnregisterEvent(&copHeard);
    }

    CrackdownComponent& Mode() { return *rig->mode; }
    // These accessors bring the differently typed states to one pointer type, so that they can be
    // compared with GetCurrentState and passed to RunUntil.
    RaceComponent::StatePtr InRace() { return Mode().GetInRaceState(); }
    RaceComponent::StatePtr Spawn() { return RaceComponent::StatePtr(Mode().GetSpawnState()); }
    RaceComponent::StatePtr Defeat() { return RaceComponent::StatePtr(Mode().GetDefeatState()); }
    RaceComponent::StatePtr TimeUp() { return RaceComponent::StatePtr(Mode().GetTimeUpOutro()); }
    RaceComponent::StatePtr CompleteOutro() { return RaceComponent::StatePtr(Mode().GetCompleteOutro()); }
    RaceComponent::StatePtr Result() { return RaceComponent::StatePtr(Mode().GetResultState()); }

    // From the in-race state: waits for the next spawn and lets its
    // cinematic play out.
    void SpawnNext()
    {
        // Two waits are needed: the first ends as the spawn cinematic begins, the second when the
        // in-race state is back and the racer can be taken down.
        ASSERT_TRUE(rig->RunUntil(Spawn()));
        ASSERT_TRUE(rig->RunUntil(InRace()));
    }
    // Takes the racer in play down at the next rule check.
    void TakeDown()
    {
        // Needs a racer in play, so SpawnNext comes first. Setting the health to 0 changes nothing
        // by itself; the step after it runs the rule check that notices.
        ASSERT_TRUE(Mode().GetOpponent());
        rig->HealthOf(Mode().GetOpponent()).SetHealth(0.0f);
        rig->Step(kStepMs);
    }

    std::unique_ptr<CrackdownRig> rig;
    general::components::EventsComponent* copEvents = nullptr;
    // Hears the cop's own events, such as 1083 for each takedown. Events of the local driver, such
    // as 1088 and 1139, go to localHeard, although both belong to the same car.
    raceendtest::EventIds copHeard;
    WinsHeard localHeard;
};

// --- Set-up ---

TEST_F(CrackdownFixture, TheCopAndThreeRacersLoadWithTheirCarsAndHealth)
{
    Make();
    // The cop is loaded first and the racers follow in list order, which is what Cop() and
    // Racer(i) rely on.
    ASSERT_EQ(rig->cars.size(), 4u);
    const crackdowntest::LoadedCar& cop = rig->Cop();
    EXPECT_EQ(cop.name, L"Cop");
    EXPECT_TRUE(cop.local);
    EXPECT_TRUE(cop.cop);
    // The side goes to the loading; the player's description is shared
    // with the garage and is not written.
    EXPECT_FALSE(cop.descriptionCopFlag);
    EXPECT_EQ(cop.description, rig->playerCar);
    EXPECT_EQ(cop.colour, qx::Color::WHITE);
    EXPECT_FALSE(rig->playerCar->m_IsCop);
    EXPECT_EQ(Mode().GetCop(), cop.driver);
    EXPECT_EQ(Mode().GetLocalDriver(), cop.driver);
    EXPECT_FLOAT_EQ(Mode().GetCopHealth()->GetMaxHealth(), 700.0f);

    // Each racer has its own maximum health and prefab, so an entry paired with the wrong car
    // would be noticed.
    const struct {
        const wchar_t* name;
        const wchar_t* prefab;
        float health;
    } racers[] = {
        {L"Opp0", L"/published/cars/racer0.prefabs.sb", 40.0f},
        {L"Opp1", L"/published/cars/racer1.prefabs.sb", 50.0f},
        {L"Opp2", L"/published/cars/racer2.prefabs.sb", 60.0f},
    };
    ASSERT_EQ(Mode().GetOpponentCount(), 3);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const crackdowntest::LoadedCar& racer = rig->Racer(i);
        EXPECT_EQ(racer.name, racers[i].name);
        EXPECT_EQ(rig->prefabsAsked.at(i), racers[i].prefab);
        EXPECT_FALSE(racer.local);
        EXPECT_FALSE(racer.cop);
        EXPECT_FALSE(racer.descriptionCopFlag);
        EXPECT_EQ(racer.colour, qx::Color(10, 20, 30, 255));
        const CrackdownComponent::CrackdownOpponent& entry = Mode().GetOpponents()[i];
        EXPECT_EQ(entry.driver, racer.driver);
        EXPECT_FLOAT_EQ(entry.health->GetMaxHealth(), racers[i].health);
        EXPECT_EQ(entry.introVoiceName, qx::String(L"voice" + qx::String(std::to_wstring(i).c_str())));
        EXPECT_FALSE(entry.spawned);
        EXPECT_FALSE(entry.defeated);
    }
    EXPECT_FLOAT_EQ(Mode().GetRacePlayingTime(), 0.0f);
    EXPECT_EQ(Mode().GetNumTakedowns(), 0);
    // After loading, the intro is only queued; StartRace enters it. The event clock already shows
    // its full 90 s but does not run yet.
    EXPECT_EQ(Mode().GetNextState(), Mode().GetIntroState());
    EXPECT_FALSE(Mode().GetEventClock().m_Running);
    EXPECT_FLOAT_EQ(Mode().GetEventClock().GetSeconds(), 90.0f);
    EXPECT_FALSE(rig->manager->IsPlayerRacer());
    EXPECT_TRUE(Mode().GetPursuitAction());
}

// The racers take places beside each other, 4 m apart from 2 to -2 to -6, and every second one
// stands 1 m further back.
TEST_F(CrackdownFixture, TheRacersStandAlternatelyOnTheLineAndAMetreBehind)
{
    Make();
    const struct {
        const char* who;
        float behind;
        float sideways;
        int32_t kind;
    } cases[] = {
        {"Opp0", 0.0f, 2.0f, 1},
        {"Opp1", 1.0f, -2.0f, 1},
        {"Opp2", 0.0f, -6.0f, 1},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].who);
        const StartPositionComponent& start = *Mode().GetOpponents()[i].startPosition;
        EXPECT_EQ(start.GetGridSlot(), cases[i].kind);
        // Behind the line means a smaller path distance, so the metres are taken off: Opp1 stands
        // at the line's distance less 1.
        EXPECT_FLOAT_EQ(start.GetStartSpot().distance, crackdowntest::kStartLineDistance - cases[i].behind);
        EXPECT_FLOAT_EQ(start.GetStartSpot().offset, cases[i].sideways);
    }
}

// Each of these gaps must stop the load with the failure flag set and no racer entered. The cop
// may already be there, because the racers' cars are only asked for after the cop's.
TEST(CrackdownSetUp, EventDataTheRulesNeedIsCheckedAndTheLoadRefused)
{
    // Every case changes one option of an otherwise complete set-up, so the refusal can only come
    // from that one.
    const struct {
        const char* name;
        RigOptions options;
    } cases[] = {
        {"no multi-takedown description", [] { RigOptions o; o.withDescription = false; return o; }()},
        {"no opponent list", [] { RigOptions o; o.withOpponents = false; return o; }()},
        {"no start-line name", [] { RigOptions o; o.startLine = nullptr; return o; }()},
        {"a start line not in the scene", [] { RigOptions o; o.startLine = L"nowhere"; return o; }()},
        {"no player car", [] { RigOptions o; o.withPlayerCar = false; return o; }()},
        {"a racer's car that does not load", [] { RigOptions o; o.racerCarsLoad = false; return o; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CrackdownRig rig(c.options);
        EXPECT_FALSE(rig.Load());
        EXPECT_TRUE(rig.mode->HasInitialisationFailed());
        // Nothing but (at most) the cop got as far as loading.
        EXPECT_LE(rig.cars.size(), 1u);
        EXPECT_EQ(rig.mode->GetOpponentCount(), 0);
    }
}

// Without named states in the event data the mode makes its own, and each has to look at the right
// thing: the start line for the intro, the cop when time runs out, the racer for a win or a
// defeat.
TEST(CrackdownSetUp, MissingStatesBecomePlaceholdersAimedAsTheModeNeeds)
{
    RigOptions options;
    options.namedStates = false;
    CrackdownRig rig(options);
    ASSERT_TRUE(rig.Load());
    const cs::component_ptr<state::CinematicStateComponent> intro =
        cs::component_ptr_cast<state::CinematicStateComponent>(rig.mode->GetIntroState());
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->GetTarget(), state::kCinematicTargetStartLine);
    orvostl::vector<cs::component_ptr<state::AnimatedIntroComponent>> animated;
    // Locking the reference keeps the actor alive while its children are searched, and the same
    // pointer is handed in as the root of that search.
    const boost::shared_ptr<cs::Actor> introActor = intro.GetActorReference().lock();
    introActor->GetComponentsInChildren(introActor, animated);
    EXPECT_EQ(animated.size(), 1u);
    orvostl::vector<cs::component_ptr<state::TimedCallbackComponent>> timed;
    introActor->GetComponentsInChildren(introActor, timed);
    ASSERT_FALSE(timed.empty());
    // The last timed step of the intro is set to 2.5 s.
    EXPECT_FLOAT_EQ(timed.back()->GetTriggerTime(), 2.5f);
    ASSERT_TRUE(rig.mode->GetTimeUpOutro());
    EXPECT_EQ(rig.mode->GetTimeUpOutro()->GetTarget(), state::kCinematicTargetCop);
    EXPECT_EQ(rig.mode->GetCompleteOutro()->GetTarget(), state::kCinematicTargetRacer);
    EXPECT_EQ(rig.mode->GetDefeatState()->GetTarget(), state::kCinematicTargetRacer);
    ASSERT_TRUE(rig.mode->GetSpawnState());
    const boost::shared_ptr<cs::Actor> spawnActor = rig.mode->GetSpawnState().GetActorReference().lock();
    EXPECT_TRUE(spawnActor->FindComponent<state::SpawnCrackdownOpponentCinematicComponent>());
    orvostl::vector<cs::component_ptr<state::TimedCallbackComponent>> voice;
    spawnActor->GetComponentsInChildren(spawnActor, voice);
    bool voiceAt04 = false;
    // The voice step's place among the timed steps is not assumed, so all are searched for one at
    // 0.4 s, with a small tolerance for float rounding.
    for (const cs::component_ptr<state::TimedCallbackComponent>& step : voice)
        voiceAt04 = voiceAt04 || std::fabs(step->GetTriggerTime() - 0.4f) < 1e-6f;
    EXPECT_TRUE(voiceAt04);
    EXPECT_TRUE(rig.mode->GetResultState());
    EXPECT_TRUE(rig.mode->GetInRaceState());
}

// The same set-up is loaded twice and differs only in the two-player argument, so the helicopter
// count of 1 or 0 depends on that alone.
TEST(CrackdownSetUp, TheHelicopterJoinsOnlyASinglePlayerRace)
{
    CrackdownRig single;
    ASSERT_TRUE(single.Load());
    EXPECT_EQ(single.chopperLoads, 1);
    CrackdownRig twoPlayer;
    ASSERT_TRUE(twoPlayer.Load(true));
    EXPECT_EQ(twoPlayer.chopperLoads, 0);
}

TEST(CrackdownSetUp, NothingGoesOverTheNetwork)
{
    CrackdownRig rig;
    ASSERT_TRUE(rig.Load());
    multiplayer::RaceUpdate update;
    // A copy taken before the call is the reference. Applying an update must have no effect
    // either, so the event clock still shows its full 90 s afterwards.
    const multiplayer::RaceUpdate before = update;
    rig.mode->PrepareMultiplayerUpdate(update);
    EXPECT_EQ(0, std::memcmp(&update, &before, sizeof(update)));
    rig.mode->ApplyMultiplayerUpdate(update, qx::Timestep(16));
    EXPECT_FLOAT_EQ(rig.mode->GetEventClock().GetSeconds(), 90.0f);
}

// --- The run ---

TEST_F(CrackdownFixture, TheIntroStartsTheSoundsAndParksTheRacers)
{
    Make();
    Mode().StartRace();
    EXPECT_EQ(Mode().GetCurrentState(), Mode().GetIntroState());
    for (const CrackdownComponent::CrackdownOpponent& opponent : Mode().GetOpponents())
        EXPECT_FALSE(opponent.driver->IsEnabled());
    // The cop holds a result from the very start, so a time-out without any takedown still has one
    // to show.
    EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(1, 3));
    // 26 steps are 2.6 s, enough for the siren and the intro voice to have been started.
    rig->Run(26, kStepMs);
    EXPECT_TRUE(rig->sounds.Heard(L"siren Cop on"));
    EXPECT_TRUE(rig->sounds.Heard(L"sound vo/intro/crackdown_intro"));
    ASSERT_TRUE(rig->RunUntil(InRace()));
    EXPECT_TRUE(Mode().GetEventClock().m_Running);
    // The wait for the first racer begins on entering the in-race state, not with the intro, and
    // the clocks start at the same moment.
    EXPECT_EQ(Mode().GetSpawnDelay(), CrackdownComponent::kSpawnDelayMilliseconds);
    EXPECT_TRUE(Mode().GetRaceTimer()->m_Running);
    EXPECT_TRUE(Mode().GetRaceTimer()->m_CountingDown);
}

// Follows one spawn in detail: when it comes, where the racer is put, how fast it moves and who
// controls it afterwards.
TEST_F(CrackdownFixture, TheFirstRacerSpawnsTwoSecondsAfterTheIntroAheadOfTheCop)
{
    Make();
    ASSERT_TRUE(rig->Start());
    // Taken before the spawn; the cop stands still, so it serves as the reference for the distance
    // ahead.
    const float copDistance = rig->PositionOf(rig->Cop().driver).GetMainPathDistance();
    // After 19 steps, or 1.9 s, nobody may have spawned; the next step completes the 2 s and must
    // both place the racer and enter the cinematic.
    rig->Run(19, kStepMs);
    EXPECT_FALSE(Mode().GetOpponent());
    EXPECT_EQ(Mode().GetCurrentState(), InRace());
    rig->Step(kStepMs);
    ASSERT_EQ(Mode().GetOpponent(), rig->Racer(0).driver);
    EXPECT_EQ(Mode().GetCurrentState(), Spawn());
    const car::RaycastDriver& racer = *Mode().GetOpponent();
    EXPECT_TRUE(racer.IsEnabled());
    EXPECT_TRUE(Mode().GetOpponents()[0].spawned);
    const float ahead = rig->PositionOf(Mode().GetOpponent()).GetMainPathDistance() - copDistance;
    EXPECT_GE(ahead, 60.0f);
    EXPECT_LT(ahead, 80.0f);
    // The cop stands still: the racer starts at the least speed, along the
    // cop's direction of travel (the path runs along -Z).
    const Vectormath::Aos::Vector3 velocity = Mode().GetOpponent()->GetRigidBody()->GetLinearVelocity();
    EXPECT_NEAR(velocity.getZ(), -20.0f, 0.01f);
    EXPECT_NEAR(velocity.getX(), 0.0f, 0.01f);
    EXPECT_TRUE(rig->sounds.Heard(L"sound effects/eventeffects/crackdown_carintro"));
    // The racer's own line 0.4 s into the cinematic, on the player's car.
    ASSERT_TRUE(rig->RunUntil(InRace()));
    EXPECT_EQ(rig->sounds.Count(L"canonical Cop vo/intro/voice0 0"), 1);
    // Once the cinematic is over, the racer must be back on its race controller, and that
    // controller must be active, or it would not drive.
    EXPECT_EQ(Mode().GetOpponent()->GetController(), Mode().GetOpponent()->GetRaceController());
    EXPECT_TRUE(Mode().GetOpponent()->GetController()->IsActive());
    // The others stay parked through the in-race state's start.
    EXPECT_FALSE(rig->Racer(1).driver->IsEnabled());
    EXPECT_FALSE(rig->Racer(2).driver->IsEnabled());
}

// A blocked candidate is moved on by 10 m and tried again. The search is bounded: when it gives
// up, the racer is placed 100 m beyond the first candidate, whatever stands there.
TEST_F(CrackdownFixture, TheSpawnPointMovesOnPastObjectsInTenMetreSteps)
{
    // The first candidate lies 60 to 80 m ahead of the cop at 100 m; the
    // roadblocks close the road from 140 m on, up to the given distance.
    const struct {
        const char* name;
        float blockedUpTo;
        float least;
        float most;
    } cases[] = {
        {"nothing in the way", 0.0f, 60.0f, 80.0f},
        {"moved past the block", 200.0f, 110.0f, 121.0f},
        {"every try blocked: 100 m on, untested", 400.0f, 160.0f, 180.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        // Adds a block every 5 m, or none at all when the limit is 0. With blocks up to 200,
        // candidates from 160 to 180 move on to somewhere between 210 and 221, which is 110 to 121
        // m ahead of the cop. With blocks up to 400, the fallback gives 60 + 100 = 160 up to 80 +
        // 100 = 180.
        for (float at = 140.0f; at <= c.blockedUpTo; at += 5.0f)
            rig->roadblocks.distances.push_back(at);
        ASSERT_TRUE(rig->Start());
        const float copDistance = rig->PositionOf(rig->Cop().driver).GetMainPathDistance();
        ASSERT_TRUE(rig->RunUntil(Spawn()));
        const float ahead = rig->PositionOf(Mode().GetOpponent()).GetMainPathDistance() - copDistance;
        EXPECT_GE(ahead, c.least);
        EXPECT_LT(ahead, c.most);
        // The next Make destroys the component copEvents points to, so the listener is removed and
        // the pointer cleared first. Null also makes the fixture's own TearDown skip it after the
        // last case.
        TearDown();
        copEvents = nullptr;
    }
}

// Plays the whole event through. The cop's rating number goes from 3 to 2, 1 and 0, and only the
// third takedown leads to the win outro instead of the defeat cinematic.
TEST_F(CrackdownFixture, TakedownsRateTheCopAndTheLastEndsWithGold)
{
    Make();
    rig->progress.selected = gamedata::CareerType::Cop;
    ASSERT_TRUE(rig->Start());
    SpawnNext();
    TakeDown();
    EXPECT_EQ(CountOf(copHeard.ids, 1083), 1);
    EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(0, 2));
    // The takedown changes the cop's result only; the racer's own stays at its starting value.
    EXPECT_EQ(ResultOf(Mode(), rig->Racer(0).driver), std::make_pair(1, 3));
    EXPECT_EQ(Mode().GetCurrentState(), Defeat());
    EXPECT_EQ(Mode().GetNumTakedowns(), 1);
    ASSERT_TRUE(rig->RunUntil(InRace()));
    EXPECT_FALSE(Mode().GetOpponent());
    // The wrecked racer is no longer the opponent but waits in this list until it may be taken off
    // the road.
    EXPECT_EQ(Mode().GetPendingDisable().size(), 1u);
    // Left lying, uncontrolled, while the race goes on.
    EXPECT_FALSE(rig->Racer(0).driver->GetController()->IsActive());
    EXPECT_TRUE(rig->Racer(0).driver->IsEnabled());
    EXPECT_FALSE(rig->Racer(1).driver->IsEnabled());
    EXPECT_EQ(rig->Cop().driver->GetController(), rig->Cop().driver->GetRaceController());

    SpawnNext();
    EXPECT_EQ(Mode().GetOpponent(), rig->Racer(1).driver);
    TakeDown();
    EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(0, 1));
    // One racer left: said at the first rule check after the cinematic.
    EXPECT_EQ(CountOf(localHeard.ids, 1139), 0);
    ASSERT_TRUE(rig->RunUntil(InRace()));
    EXPECT_EQ(CountOf(localHeard.ids, 1139), 0);
    rig->Step(kStepMs);
    EXPECT_EQ(CountOf(localHeard.ids, 1139), 1);

    SpawnNext();
    TakeDown();
    EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(0, 0));
    EXPECT_EQ(Mode().GetCurrentState(), CompleteOutro());
    EXPECT_EQ(Mode().GetNextState(), Result());
    EXPECT_EQ(CountOf(copHeard.ids, 1083), 3);
    // One win event for the whole event, not one per takedown, and it must carry the gold rating.
    ASSERT_EQ(CountOf(localHeard.ids, 1088), 1);
    EXPECT_EQ(localHeard.wins, std::vector<int>{Rating::Gold});
    EXPECT_EQ(rig->progress.ratings[qx::String()], Rating::Gold);
    ASSERT_TRUE(rig->RunUntil(Result()));
}

// Takedowns made before the time-out count: the result is the one reached so far, and the event
// still goes through the time-up outro.
TEST_F(CrackdownFixture, TheClockEndsTheEventWithTheRatingReached)
{
    const struct {
        const char* name;
        int takedowns;
        std::pair<int, int> result;
    } cases[] = {
        {"none", 0, {1, 3}},
        {"one", 1, {0, 2}},
        {"two", 2, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions options;
        // Short enough to run out quickly, yet long enough for two takedowns, as each spawn costs
        // 2 s of clock and the cinematics cost none.
        options.totalTime = 30.0f;
        Make(options);
        ASSERT_TRUE(rig->Start());
        for (int i = 0; i < c.takedowns; ++i) {
            SpawnNext();
            TakeDown();
            ASSERT_TRUE(rig->RunUntil(InRace()));
        }
        // 30 s are 300 steps, so 400 leaves room for the run down to 0.
        ASSERT_TRUE(rig->RunUntil(TimeUp(), 400));
        EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), c.result);
        EXPECT_EQ(Mode().GetNextState(), Result());
        // A step may carry the event clock slightly below 0, so it is compared as at most 0, and
        // the value is kept to show that it no longer moves. The race timer must read exactly 0.
        const float clock = Mode().GetEventClock().GetSeconds();
        EXPECT_LE(clock, 0.0f);
        // The outro runs; the clocks stand still.
        rig->Run(3, kStepMs);
        EXPECT_EQ(Mode().GetCurrentState(), TimeUp());
        EXPECT_FLOAT_EQ(Mode().GetEventClock().GetSeconds(), clock);
        EXPECT_FLOAT_EQ(Mode().GetRaceTimer()->GetSeconds(), 0.0f);
        TearDown();
        copEvents = nullptr;
    }
}

TEST_F(CrackdownFixture, ATimeOutEndsTheRuleCheck)
{
    // The clock runs out on the step the spawn delay would: nobody spawns,
    // and the race stays in the time-up outro.
    RigOptions options;
    // 19 steps use up the 1.9 s, and the 20th is both the one that finds the clock empty and the
    // one that would complete the 2 s spawn delay. The time-out has to be looked at first and end
    // the check.
    options.totalTime = 1.9f;
    Make(options);
    ASSERT_TRUE(rig->Start());
    ASSERT_TRUE(rig->RunUntil(TimeUp(), 40));
    EXPECT_FALSE(Mode().GetOpponent());
    for (const CrackdownComponent::CrackdownOpponent& opponent : Mode().GetOpponents())
        EXPECT_FALSE(opponent.spawned);
    rig->Step(kStepMs);
    EXPECT_EQ(Mode().GetCurrentState(), TimeUp());
    EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(1, 3));
}

// The time-out is decided before the takedown is looked at, so a racer wrecked on that very step
// earns neither the takedown event nor a better rating.
TEST_F(CrackdownFixture, ATakedownOnTheTimeOutStepDoesNotCount)
{
    RigOptions options;
    // The spawn delay takes 2 s of this, which leaves about 10 steps of clock after the cinematic.
    options.totalTime = 3.0f;
    Make(options);
    ASSERT_TRUE(rig->Start());
    SpawnNext();
    // The clock stood still through the cinematic; run it down to its last
    // step, then wreck the racer on the step that finds it at 0.
    while (Mode().GetEventClock().GetSeconds() > 0.0f && Mode().GetCurrentState() == InRace())
        rig->Step(kStepMs);
    // Makes sure the loop stopped because the clock reached 0 and not because the state had
    // already changed, as the next step has to be the deciding one.
    ASSERT_EQ(Mode().GetCurrentState(), InRace());
    rig->HealthOf(Mode().GetOpponent()).SetHealth(0.0f);
    rig->Step(kStepMs);
    EXPECT_EQ(Mode().GetCurrentState(), TimeUp());
    EXPECT_EQ(CountOf(copHeard.ids, 1083), 0);
    EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(1, 3));
    // The racer is still the opponent but has been switched off for the outro.
    EXPECT_FALSE(Mode().GetOpponent()->IsEnabled());
}

// With no racers, nothing can be taken down, and the event must not count that as a win. No spawn
// is scheduled, and only the clock ends it, with the starting result.
TEST_F(CrackdownFixture, AnEmptyListRunsOutItsClockAndEnds)
{
    RigOptions options;
    options.racers = 0;
    options.totalTime = 5.0f;
    Make(options);
    ASSERT_TRUE(rig->Start());
    EXPECT_EQ(Mode().GetSpawnDelay(), 0);
    ASSERT_TRUE(rig->RunUntil(TimeUp(), 80));
    EXPECT_FALSE(Mode().GetOpponent());
    EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(1, 3));
    ASSERT_TRUE(rig->RunUntil(Result()));
}

// Intro, spawn and defeat cinematics must not cost the player any time, so both clocks are read
// across steps in those states.
TEST_F(CrackdownFixture, TheClocksStandStillOutsideTheInRaceState)
{
    Make();
    Mode().StartRace();
    rig->Run(5, kStepMs);
    EXPECT_FLOAT_EQ(Mode().GetEventClock().GetSeconds(), 90.0f);
    ASSERT_TRUE(rig->RunUntil(InRace()));
    ASSERT_TRUE(rig->RunUntil(Spawn()));
    const float clock = Mode().GetEventClock().GetSeconds();
    const float timer = Mode().GetRaceTimer()->GetSeconds();
    // Two steps are 200 ms, more than enough to show in either clock if it were still running.
    rig->Step(kStepMs);
    rig->Step(kStepMs);
    EXPECT_EQ(Mode().GetCurrentState(), Spawn());
    EXPECT_FLOAT_EQ(Mode().GetEventClock().GetSeconds(), clock);
    EXPECT_FLOAT_EQ(Mode().GetRaceTimer()->GetSeconds(), timer);
    ASSERT_TRUE(rig->RunUntil(InRace()));
    TakeDown();
    const float atDefeat = Mode().GetEventClock().GetSeconds();
    rig->Step(kStepMs);
    EXPECT_EQ(Mode().GetCurrentState(), Defeat());
    EXPECT_FLOAT_EQ(Mode().GetEventClock().GetSeconds(), atDefeat);
    // No wait for the next racer is under way during the defeat cinematic.
    EXPECT_EQ(Mode().GetSpawnDelay(), 0);
}

TEST_F(CrackdownFixture, ARaceTimerStartedAtFortyFiveSecondsPostsOnlyThirtySecondsLeft)
{
    RigOptions options;
    // Starting at 45 s, a run down to 0 passes the thirty-second mark but none above 45. Without
    // racers no cinematic interrupts it, so it takes 450 steps, within the 500 allowed.
    options.totalTime = 45.0f;
    options.racers = 0;
    Make(options);
    ASSERT_TRUE(rig->Start());
    ASSERT_TRUE(rig->RunUntil(TimeUp(), 500));
    EXPECT_EQ(CountOf(localHeard.ids, 1133), 0);
    EXPECT_EQ(CountOf(localHeard.ids, 1134), 1);
    EXPECT_FLOAT_EQ(Mode().GetRaceTimer()->GetSeconds(), 0.0f);
}

// At most one health line is started per rule check, the critical one before the low one, and
// neither is repeated for the same racer.
TEST_F(CrackdownFixture, TheHealthLinesPlayOncePerRacer)
{
    Make();
    ASSERT_TRUE(rig->Start());
    SpawnNext();
    car::HealthComponent& health = rig->HealthOf(Mode().GetOpponent());
    // 40 maximum: from full to 20 % in one step.
    health.SetHealth(8.0f);
    // 8 of 40 is 20 %, which calls for both lines at once. The first check plays the critical line
    // and leaves the low one for the next.
    rig->Step(kStepMs);
    EXPECT_EQ(rig->sounds.Count(L"career Cop racer_health/critical 1"), 1);
    EXPECT_EQ(rig->sounds.Count(L"career Cop racer_health/low 1"), 0);
    rig->Step(kStepMs);
    EXPECT_EQ(rig->sounds.Count(L"career Cop racer_health/low 1"), 1);
    // Health stays at 8 for three more checks, so a line tied only to the level would be heard
    // again here.
    rig->Run(3, kStepMs);
    EXPECT_EQ(rig->sounds.Count(L"career Cop racer_health/critical 1"), 1);
    EXPECT_EQ(rig->sounds.Count(L"career Cop racer_health/low 1"), 1);
}

// A wreck stays on the road while it is within 300 m of the cop along the path, ahead or behind,
// and is switched off beyond that.
TEST_F(CrackdownFixture, ADefeatedRacerLeavesTheRoadOnlyFarFromTheCop)
{
    // Exactly 300 m still counts as near. Positions 50 and 1900 look 1850 m apart but are close
    // over the lap seam, so the shorter way round decides.
    const struct {
        const char* name;
        float cop;
        float racer;
        bool stays;
    } cases[] = {
        {"close behind", 1000.0f, 800.0f, true},
        {"300 m ahead", 500.0f, 800.0f, true},
        {"past 300 m", 400.0f, 800.0f, false},
        {"across the lap seam", 50.0f, 1900.0f, true},
        {"far across the seam", 400.0f, 1900.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        ASSERT_TRUE(rig->Start());
        SpawnNext();
        // Kept here because the mode lets go of its opponent once the racer is defeated.
        const CrackdownComponent::RaycastPtr racer = Mode().GetOpponent();
        TakeDown();
        ASSERT_TRUE(rig->RunUntil(InRace()));
        ASSERT_EQ(Mode().GetPendingDisable().size(), 1u);
        // Wrecked and left lying: no longer put back upright.
        EXPECT_EQ(racer->GetFlipResponse() & 4u, 0u);
        // Both cars are moved only after the event is back in the in-race state, so the single
        // step that follows judges exactly these distances.
        rig->Place(rig->Cop().driver, c.cop);
        rig->Place(racer, c.racer);
        rig->Step(kStepMs);
        EXPECT_EQ(racer->IsEnabled(), c.stays);
        EXPECT_EQ(Mode().GetPendingDisable().size(), c.stays ? 1u : 0u);
        TearDown();
        copEvents = nullptr;
    }
}

// Restarts after a takedown, when there is a result, a wreck waiting and a used-up racer to clear.
// All of it must be gone at once, with the intro already running.
TEST_F(CrackdownFixture, ARestartParksTheRacersAndClearsTheResult)
{
    Make();
    ASSERT_TRUE(rig->Start());
    SpawnNext();
    TakeDown();
    ASSERT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(0, 2));
    Mode().Reset();
    EXPECT_EQ(Mode().GetCurrentState(), Mode().GetIntroState());
    EXPECT_EQ(ResultOf(Mode(), rig->Cop().driver), std::make_pair(1, 3));
    EXPECT_FALSE(Mode().GetOpponent());
    EXPECT_TRUE(Mode().GetPendingDisable().empty());
    EXPECT_EQ(Mode().GetNumTakedowns(), 0);
    for (size_t i = 0; i < Mode().GetOpponents().size(); ++i) {
        SCOPED_TRACE(i);
        const CrackdownComponent::CrackdownOpponent& opponent = Mode().GetOpponents()[i];
        EXPECT_FALSE(opponent.driver->IsEnabled());
        EXPECT_FALSE(opponent.spawned);
        EXPECT_FALSE(opponent.defeated);
    }
    // And the event runs again from the intro.
    ASSERT_TRUE(rig->RunUntil(InRace()));
    SpawnNext();
    // The first racer comes again, which needs its spawned and defeated marks to have been
    // cleared.
    EXPECT_EQ(Mode().GetOpponent(), rig->Racer(0).driver);
}

TEST_F(CrackdownFixture, TheCopGoesTheWrongWayOnlyAheadOfTheRacerAndFacingIt)
{
    // The path runs along -Z: a car facing +Z drives against it.
    const Vectormath::Aos::Vector3 along(0.0f, 0.0f, -1.0f);
    // In the two rows that give true, the cars drive apart: the cop at 400 heads up the path while
    // the racer at 300 heads down it, or the same mirrored with the cop at 200. With the cop at
    // 200 heading up towards the racer at 300, the racer is still in front, so the answer is
    // false.
    const struct {
        const char* name;
        float cop;
        bool copAgainst;
        float racer;
        bool racerAgainst;
        bool wrongWay;
    } cases[] = {
        {"ahead and facing the racer", 400.0f, false, 300.0f, true, true},
        {"ahead, both the same way", 400.0f, false, 300.0f, false, false},
        {"behind, facing each other", 200.0f, false, 300.0f, true, false},
        {"ahead against the track, facing the racer", 200.0f, true, 300.0f, false, true},
    };
    Make();
    ASSERT_TRUE(rig->Start());
    // With no racer in play yet, there is nobody to drive away from, so the answer is false.
    EXPECT_FALSE(Mode().DriverGoingWrongWay(rig->Cop().driver.get()));
    SpawnNext();
    const CrackdownComponent::RaycastPtr cop = rig->Cop().driver;
    const CrackdownComponent::RaycastPtr racer = Mode().GetOpponent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig->Place(cop, c.cop);
        rig->Place(racer, c.racer);
        cop->SetCarToFaceDown(c.copAgainst ? -along : along);
        racer->SetCarToFaceDown(c.racerAgainst ? -along : along);
        EXPECT_EQ(Mode().DriverGoingWrongWay(cop.get()), c.wrongWay);
        // Only the player's own driver is asked about.
        EXPECT_FALSE(Mode().DriverGoingWrongWay(racer.get()));
    }
}

// Adds one condition after another: before the start, in the race without a racer and during the
// spawn cinematic the answer is false. It turns true with the racer in play and false again as
// soon as that racer is disabled.
TEST_F(CrackdownFixture, TheHelicopterLeavesItsPatrolOnlyForAnEnabledRacerInTheRace)
{
    Make();
    EXPECT_FALSE(Mode().ChopperShouldLeavePatrol());
    ASSERT_TRUE(rig->Start());
    EXPECT_FALSE(Mode().ChopperShouldLeavePatrol());
    ASSERT_TRUE(rig->RunUntil(Spawn()));
    EXPECT_FALSE(Mode().ChopperShouldLeavePatrol());
    ASSERT_TRUE(rig->RunUntil(InRace()));
    EXPECT_TRUE(Mode().ChopperShouldLeavePatrol());
    Mode().GetOpponent()->SetEnabled(false);
    EXPECT_FALSE(Mode().ChopperShouldLeavePatrol());
}

}  // namespace
}  // namespace event
}  // namespace zarn
