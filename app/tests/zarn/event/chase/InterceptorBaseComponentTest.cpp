/*
 * Tests the base class of the chase modes: its default answers, its watch on an opponent that
 * turns around, the loading of cars by side, the comparison of two cars on the track, and the
 * setup, reset and start of an event. Questions that need no scene go to a BareChase on the stack;
 * the rest uses PursuitFixture, which connects a PursuitChase to recorders and stubs. A turnaround
 * test makes a loader task, loads the two cars, turns the opponent, steps InRaceCallback and then
 * reads the HUD queue and the player's voice. Table tests that load cars build a new fixture for
 * each row, so no queue, call list or watch carries over.
 */
#include "zarn/event/chase/InterceptorBaseComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PursuitRig.h"
#include "TestChaseComponent.h"
#include "support/Captured.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/objectives/ValueBasedObjectivesComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/track/CrossableLine.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace event {
namespace {

using pursuittest::Face;
using pursuittest::Place;
using pursuittest::RaycastPtr;
using racetest::ChaseRig;
using racetest::TestChaseComponent;

TEST(InterceptorBaseComponentTest, IsARaceComponentTypeWithoutItsOwnCreate)
{
    const qx::componentsold::ComponentType* type = InterceptorBaseComponent::Type();
    EXPECT_TRUE(type->IsOfType(RaceComponent::Type()));
    // Checked in the other direction as well, so that a plain race is not taken for a chase.
    EXPECT_FALSE(RaceComponent::Type()->IsOfType(type));
    EXPECT_TRUE(TestChaseComponent::Type()->IsOfType(type));
}

// The base's answers, as the helicopter sees a chase mode that fills in
// neither.
class BareChase : public InterceptorBaseComponent {
public:
    // These two overrides are there only so that the class can be instantiated; the other answers
    // stay those of the base.
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) override {}
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) override {}
};

TEST(InterceptorBaseComponentTest, BaseHasNoCopAndKeepsTheChopperOnPatrol)
{
    // It has no actor, services or cars, so these calls must work on a chase that was never set
    // up. An empty driver ranks 0.
    BareChase chase;
    EXPECT_FALSE(chase.GetCop());
    EXPECT_FALSE(chase.GetOpponent());
    EXPECT_FALSE(chase.ChopperShouldLeavePatrol());
    EXPECT_EQ(0, chase.GetRanking(RaceComponent::DriverPtr()));
    // BareChase defines no type of its own and so reports that of the base.
    EXPECT_EQ(InterceptorBaseComponent::Type(), chase.GetType());
}

TEST(InterceptorBaseComponentTest, TheHelicopterTakesEveryChaseAndNoOtherRaceForAChase)
{
    BareChase bare;
    TestChaseComponent mode;
    racetest::TestRaceComponent race;
    // The question is put through the helicopter's interface, so the virtual call is tested and
    // not just the concrete classes.
    const objects::IChopperRace& bareSeen = bare;
    const objects::IChopperRace& modeSeen = mode;
    const objects::IChopperRace& raceSeen = race;
    EXPECT_TRUE(bareSeen.IsChase()) << "the chase base itself";
    EXPECT_TRUE(modeSeen.IsChase()) << "a mode built on it";
    EXPECT_FALSE(raceSeen.IsChase()) << "a race of any other mode";
}

TEST(InterceptorBaseComponentTest, ModesAnswerThroughTheVirtuals)
{
    ChaseRig rig;
    // The answers are read through a base reference, so they come out right only if the mode
    // really overrides the base's functions.
    InterceptorBaseComponent& base = *rig.chase;
    rig.chase->cop = boost::make_shared<car::RaycastDriver>(L"cop", true);
    rig.chase->leavePatrol = true;
    EXPECT_EQ(rig.chase->cop, base.GetCop());
    EXPECT_TRUE(base.ChopperShouldLeavePatrol());

    // BuildStates registered inRace as the in-race state and idle as nothing special. Switching
    // between them shows that the answer follows the current state.
    rig.chase->SwitchTo(rig.chase->inRace);
    EXPECT_TRUE(base.IsInRaceState());
    rig.chase->SwitchTo(rig.chase->idle);
    EXPECT_FALSE(base.IsInRaceState());
}

// A chase whose opponent the test picks.
class PursuitChase : public InterceptorBaseComponent {
public:
    RaycastDriverPtr GetCop() const override { return cop; }
    RaycastDriverPtr GetOpponent() const override { return opponent; }
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) override {}
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) override {}

    using InterceptorBaseComponent::SetCriticalHealthLineGiven;
    using InterceptorBaseComponent::SetLowHealthLineGiven;

    // LoadPair fills only the opponent, so the turnaround tests run with this left empty; the
    // player's side comes from the loaded car.
    RaycastDriverPtr cop;
    RaycastDriverPtr opponent;
};

// Kept apart from the gtest class so that a table test can create one per row as an ordinary local
// variable.
struct PursuitFixture {
    PursuitFixture() : m_Actor(boost::make_shared<qx::componentsold::Actor>(L"chase")), m_Chase(new PursuitChase())
    {
        // From here the actor owns the chase, and m_Chase is only a plain pointer to it. The calls
        // below supply what loading and stepping use, so they come before any car is loaded.
        m_Actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(m_Chase));
        m_Chase->SetServices(pursuittest::ChaseServices(m_Recorder, m_HUD));
        m_Chase->SetZARNScene(m_Scene.scene);
        m_Chase->SetDriverLoader(m_Loader.Loader());
        m_Chase->SetPowerUpFactory(m_Gadgets.Factory());
        InterceptorBaseComponent::PursuitServices services;
        // Captures the fixture's address, so a fixture must not be copied or moved once it is
        // built.
        services.m_StartComposedMusic = [this]() { ++m_MusicStarts; };
        m_Chase->SetPursuitServices(services);
    }

    std::unique_ptr<EventLoaderTask> MakeTask(bool tutorial = false)
    {
        std::unique_ptr<EventLoaderTask> task(
            new EventLoaderTask(m_App, m_Scene.Race(), pursuittest::LoaderServices(tutorial)));
        // The task gets the same scene that the chase was given, so both work on one set of
        // actors.
        task->SetRaceScene(m_Scene.scene);
        return task;
    }

    // The player and the opponent loaded as a chase loads them.
    void LoadPair(EventLoaderTask& task, bool copPlayer)
    {
        // The player is always the local car and the other always takes the opposite side. No car
        // description is needed, since the side is passed explicitly. The player gets a controller
        // made by the chase, the other a recording one.
        m_Player = m_Chase->LoadCar(task, copPlayer ? L"Cop" : L"Racer", RaceComponent::CarDescriptionPtr(),
                                    m_Chase->CreatePlayerController(task), true, copPlayer, kRed);
        m_Other = m_Chase->LoadCar(task, copPlayer ? L"Racer" : L"Cop", RaceComponent::CarDescriptionPtr(),
                                   boost::make_shared<cartest::RecordingController>(), false, !copPlayer, kRed);
        m_Chase->opponent = m_Other;
    }

    size_t Notices() const
    {
        size_t notices = 0;
        // Matches the text and the message type, so other messages in the queue do not disturb the
        // count.
        for (const layers::HUDMessageOptions& message : m_HUD.GetEventMessageQueue().GetMessages())
            if (message.m_Text == qx::String(InterceptorBaseComponent::kTurnaroundMessage) &&
                message.m_MessageType == 0)
                ++notices;
        return notices;
    }

    // Differs from white, the colour a cop car must get, so a test can tell whether the requested
    // colour was used or replaced.
    static constexpr qx::Color kRed{200, 10, 10, 255};

    qx::app::Application m_App;
    racetest::RaceRecorder m_Recorder;
    layers::RecordingHUDLayer m_HUD;
    pursuittest::ChaseCarLoader m_Loader;
    racetest::StubPowerUpFactory m_Gadgets;
    pursuittest::ChaseScene m_Scene;
    int m_MusicStarts = 0;
    // Declared after the recorder, the HUD and the scene, so it is destroyed before them and the
    // chase does not outlive what its services refer to.
    boost::shared_ptr<qx::componentsold::Actor> m_Actor;
    PursuitChase* m_Chase;
    RaycastPtr m_Player;
    RaycastPtr m_Other;
};

// Every TEST_F has a fixture of its own through this base; the table tests leave it aside and use
// their local ones.
class InterceptorBaseTest : public ::testing::Test, protected PursuitFixture {};

// One stretch of driving: the opponent faces the direction while InRaceCallback runs count times
// with the given step. For example, 2, 100, 20 means direction 2 held for 2000 ms.
struct TurnStep {
    int direction;
    int milliseconds;
    int count;
};

// The expected number applies to both the HUD notices and the player's voice calls.
struct TurnCase {
    const char* name;
    bool copPlayer;
    std::vector<TurnStep> steps;
    size_t notices;
};

TEST_F(InterceptorBaseTest, OnlyACopPlayerHearsThatTheOpponentTurnedAroundOncePerTurnHeldTwoSeconds)
{
    // The first step of a row only sets direction 1 as the one being watched. Twenty steps of 100
    // ms in direction 2 then reach 2000 ms and give a notice; 19 steps reach 1900, and turning
    // back clears them, so the next 19 do not add up to 3800. After a notice the new direction is
    // the watched one: 4 s give no second notice, but 20 steps back in direction 1 do. The limit
    // includes 2000 itself, while 1999 falls short.
    const TurnCase cases[] = {
        {"a racer player never hears it", false, {{1, 100, 1}, {2, 100, 40}}, 0},
        {"a turn held 2 s", true, {{1, 100, 1}, {2, 100, 20}}, 1},
        {"a turn held 1.9 s, then back", true, {{1, 100, 1}, {2, 100, 19}, {1, 100, 1}, {2, 100, 19}}, 0},
        {"a turn held 4 s", true, {{1, 100, 1}, {2, 100, 40}}, 1},
        {"a second turn held 2 s", true, {{1, 100, 1}, {2, 100, 20}, {1, 100, 19}, {1, 100, 1}}, 2},
        {"one step of 2 s", true, {{1, 100, 1}, {2, 2000, 1}}, 1},
        {"a step short of 2 s", true, {{1, 100, 1}, {2, 1999, 1}}, 0},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        PursuitFixture fixture;
        std::unique_ptr<EventLoaderTask> task = fixture.MakeTask();
        fixture.LoadPair(*task, c.copPlayer);
        // Both cars are dereferenced below, so a failed load has to stop the test here.
        ASSERT_TRUE(fixture.m_Player && fixture.m_Other);
        for (const TurnStep& step : c.steps)
            for (int i = 0; i < step.count; ++i) {
                // The car is turned before the step, so the first step in a new direction already
                // counts towards the two seconds.
                Face(*fixture.m_Other, step.direction);
                fixture.m_Chase->InRaceCallback(qx::Timestep(step.milliseconds));
            }
        EXPECT_EQ(c.notices, fixture.Notices());
        // The voice line must come exactly as often as the HUD notice, and from the player's car;
        // the opponent's stays silent.
        EXPECT_EQ(c.notices, pursuittest::VoiceOf(*fixture.m_Player).calls.size());
        for (const std::string& call : pursuittest::VoiceOf(*fixture.m_Player).calls)
            EXPECT_EQ("vo racer_uturn/uturn 1", call);
        EXPECT_TRUE(pursuittest::VoiceOf(*fixture.m_Other).calls.empty());
    }
}

TEST_F(InterceptorBaseTest, ANewOpponentIsWatchedFromItsOwnDirectionWithoutANotice)
{
    std::unique_ptr<EventLoaderTask> task = MakeTask();
    LoadPair(*task, true);
    // The first step takes over the opponent and its direction without counting any time.
    m_Chase->InRaceCallback(qx::Timestep(100));
    EXPECT_EQ(m_Other, m_Chase->GetWatchedOpponent());
    EXPECT_EQ(1, m_Chase->GetWatchedDirection());
    Face(*m_Other, 2);
    // Fifteen steps make 1500 ms, a pending turn that is still below the limit when the opponent
    // is replaced.
    for (int i = 0; i < 15; ++i)
        m_Chase->InRaceCallback(qx::Timestep(100));
    EXPECT_EQ(1500, m_Chase->GetTurnaroundMilliseconds());

    const RaycastPtr second = pursuittest::MakeChaseCar(L"Racer2", false);
    // The new car already faces direction 2. Had the watch kept the old direction 1 and its 1500
    // ms, five more steps would have produced a false notice.
    Face(*second, 2);
    m_Chase->opponent = second;
    m_Chase->InRaceCallback(qx::Timestep(100));
    EXPECT_EQ(0, m_Chase->GetTurnaroundMilliseconds());
    EXPECT_EQ(2, m_Chase->GetWatchedDirection());
    // Another 3000 ms pass, well over the limit, but the car keeps the direction it was first seen
    // in, so this is no turn.
    for (int i = 0; i < 30; ++i)
        m_Chase->InRaceCallback(qx::Timestep(100));
    EXPECT_EQ(0u, Notices());

    // No opponent: nothing to watch, nothing posted.
    m_Chase->opponent.reset();
    for (int i = 0; i < 30; ++i)
        m_Chase->InRaceCallback(qx::Timestep(100));
    EXPECT_EQ(0u, Notices());
    // Losing the opponent must also empty the watch, and not leave it on the previous car.
    EXPECT_FALSE(m_Chase->GetWatchedOpponent());
}

TEST_F(InterceptorBaseTest, AChaseWithoutHUDStillWatchesAndVoicesTheTurn)
{
    // Replaces the services from the fixture, which included the HUD, with the recorder's alone.
    RaceComponent::Services services = m_Recorder.RaceServices();
    m_Chase->SetServices(services);
    std::unique_ptr<EventLoaderTask> task = MakeTask();
    LoadPair(*task, true);
    m_Chase->InRaceCallback(qx::Timestep(100));
    Face(*m_Other, 2);
    m_Chase->InRaceCallback(qx::Timestep(2000));
    // A watched direction of 2 shows that the turn was completed as usual, although no HUD was
    // there to show it.
    EXPECT_EQ(2, m_Chase->GetWatchedDirection());
    EXPECT_EQ(1u, pursuittest::VoiceOf(*m_Player).calls.size());
}

// The first four flags are the inputs and the last two the expected results. Colour, flip response
// and damage tables have no field, because the test derives them from cop and local.
struct CarCase {
    const char* name;
    bool cop;
    bool local;
    bool multiplayer;
    bool tutorial;
    bool healthLink;
    bool noDamage;
};

TEST_F(InterceptorBaseTest, AChaseCarIsLoadedWithItsColourFlipResponseAndHealthLinkBySide)
{
    // In single player the health link is missing for an AI cop and for the tutorial player; in a
    // two-player race each car listed has one. Only the remote cars of a two-player race are
    // expected to be invulnerable, whichever side they are on.
    const CarCase cases[] = {
        {"single-player AI cop", true, false, false, false, false, false},
        {"single-player AI racer", false, false, false, false, true, false},
        {"racer player", false, true, false, false, true, false},
        {"cop player", true, true, false, false, true, false},
        {"tutorial player", false, true, false, true, false, false},
        {"two-player remote cop", true, false, true, false, true, true},
        {"two-player remote racer", false, false, true, false, true, true},
        {"two-player local cop", true, true, true, false, true, false},
    };
    // The damage tables are compared by address, so a car must point to the tables of this
    // instance, and an equal copy would fail.
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    for (const CarCase& c : cases) {
        SCOPED_TRACE(c.name);
        PursuitFixture fixture;
        std::unique_ptr<EventLoaderTask> task = fixture.MakeTask(c.tutorial);
        // Done before the car is loaded, because the health link and the invulnerability are set
        // up according to the mode.
        if (c.multiplayer)
            fixture.m_Chase->InitializeMultiplayer(*task);
        const boost::shared_ptr<car::Controller> controller = boost::make_shared<cartest::RecordingController>();
        const RaycastPtr driver = fixture.m_Chase->LoadCar(*task, L"Car", RaceComponent::CarDescriptionPtr(),
                                                           controller, c.local, c.cop, kRed);
        ASSERT_TRUE(driver);
        // Exactly one load is expected, which also makes calls[0] below valid.
        ASSERT_EQ(1u, fixture.m_Loader.calls.size());
        const pursuittest::ChaseCarLoader::Call& call = fixture.m_Loader.calls[0];
        EXPECT_EQ(c.cop, call.cop);
        EXPECT_EQ(c.local, call.local);
        // A cop car is loaded in white whatever colour was asked for; a racer keeps the requested
        // one.
        EXPECT_EQ(c.cop ? qx::Color::WHITE : kRed, call.colour);
        EXPECT_EQ(c.local ? 6u : 1u, driver->GetFlipResponse());
        // The given controller must be both the race controller and the one in use right after
        // loading.
        EXPECT_EQ(controller, driver->GetRaceController());
        EXPECT_EQ(controller, driver->GetController());

        const InterceptorBaseComponent::HealthPtr health = InterceptorBaseComponent::GetCarHealth(driver.get());
        ASSERT_TRUE(health);
        // No description was passed, so these 100 points are what a car gets without one.
        EXPECT_FLOAT_EQ(100.0f, health->GetMaxHealth());
        EXPECT_FLOAT_EQ(100.0f, health->GetHealth());
        EXPECT_EQ(c.healthLink, static_cast<bool>(InterceptorBaseComponent::GetHealthLink(driver.get())));
        EXPECT_EQ(c.noDamage, health->IsInvulnerable());
        EXPECT_EQ(c.local, health->IsLocal());
        EXPECT_EQ(c.local ? &tweaks.m_DamagePlayerCarCollisions : &tweaks.m_DamageAICarCollisions,
                  health->GetDriverDamageTable());
        EXPECT_EQ(c.local ? &tweaks.m_DamagePlayerTrafficCollisions : &tweaks.m_DamageAITrafficCollisions,
                  health->GetTrafficDamageTable());
        EXPECT_EQ(c.local ? &tweaks.m_DamagePlayerWallCollisions : &tweaks.m_DamageAIWallCollisions,
                  health->GetTrackDamageTable());
        // Its gadgets were asked for.
        EXPECT_FALSE(fixture.m_Gadgets.asked.empty());
        if (c.noDamage) {
            // The same call takes 30 points off an ordinary car in the reset test, so an unchanged
            // 100 here comes from the invulnerability.
            health->ApplyDamage(30.0f, true);
            EXPECT_FLOAT_EQ(100.0f, health->GetHealth()) << "the remote car takes no local damage";
        }
    }
}

TEST_F(InterceptorBaseTest, TheSideComesFromTheDescriptionWhenNotGivenAndTheDescriptionIsLeftAlone)
{
    std::unique_ptr<EventLoaderTask> task = MakeTask();
    car::CarDescriptionComponent police;
    police.m_IsCop = true;
    // This overload has no argument for the side, so it has to come from m_IsCop in the
    // description.
    const RaycastPtr cop = m_Chase->LoadCar(*task, L"Cop", RaceComponent::CarDescriptionPtr(&police),
                                            boost::make_shared<cartest::RecordingController>(), false, kRed);
    ASSERT_TRUE(cop);
    EXPECT_TRUE(cop->IsCop());
    EXPECT_EQ(qx::Color::WHITE, m_Loader.calls.back().colour);

    // The racer side given explicitly: the shared police description keeps
    // its flag.
    const RaycastPtr racer = m_Chase->LoadCar(*task, L"Racer", RaceComponent::CarDescriptionPtr(&police),
                                              boost::make_shared<cartest::RecordingController>(), true, false, kRed);
    ASSERT_TRUE(racer);
    // The explicit false wins over the description, which still says cop.
    EXPECT_FALSE(racer->IsCop());
    EXPECT_EQ(kRed, m_Loader.calls.back().colour);
    EXPECT_TRUE(police.m_IsCop);
    // Loading a car as local also makes it the chase's local driver; the cop above was loaded as
    // not local.
    EXPECT_EQ(racer, m_Chase->GetLocalDriver());
}

// A row asks whether A is ahead of B: 1 means ahead, 0 behind and 2 undecided. Only the direction
// of A is given, because the answer follows A's direction of travel.
struct AheadCase {
    const char* name;
    int pathA;  // 0 main, 1 branch, 2 second branch
    float distanceA;
    int directionA;
    int pathB;
    float distanceB;
    bool samePiece;
    int32_t expected;
};

TEST(InterceptorBaseChasingTest, OneCarIsAheadOfAnotherByItsDirectionOfTravel)
{
    // The main path runs from 0 to 1000, and both branches leave it at 200 and rejoin at 400.
    // Distances on a branch use the same scale: with A on a branch, B at 300 on the main path is
    // alongside and the result is 2, while B at 600 is past the end and A is behind. A at 100 on
    // the main path is before the branch, so behind a car on it, or ahead when driving against the
    // track.
    track::PathComponent paths[3];
    paths[0].startDistance = 0.0f;
    paths[0].endDistance = 1000.0f;
    for (int branch = 1; branch < 3; ++branch) {
        paths[branch].startDistance = 200.0f;
        paths[branch].endDistance = 400.0f;
        // Only the branches name a parent; the main path has none.
        paths[branch].startParent = qx::componentsold::component_ptr<track::PathComponent>(&paths[0]);
    }
    track::TrackPieceComponent pieces[2];
    const AheadCase cases[] = {
        {"same path and piece, along, ahead", 0, 500.0f, 1, 0, 400.0f, true, 1},
        {"same path and piece, along, behind", 0, 300.0f, 1, 0, 400.0f, true, 0},
        {"same distance counts as ahead", 0, 400.0f, 1, 0, 400.0f, true, 1},
        {"against the track, the smaller distance is ahead", 0, 300.0f, 2, 0, 400.0f, true, 1},
        {"against the track, the greater distance is behind", 0, 500.0f, 2, 0, 400.0f, true, 0},
        {"two branches", 1, 250.0f, 1, 2, 300.0f, false, 2},
        {"the other inside the branch", 1, 250.0f, 1, 0, 300.0f, false, 2},
        {"on a branch, the other past its end", 1, 250.0f, 1, 0, 600.0f, false, 0},
        {"on the main path before the other's branch", 0, 100.0f, 1, 1, 300.0f, false, 0},
        {"against the track before the other's branch", 0, 100.0f, 2, 1, 300.0f, false, 1},
        {"same path, different pieces", 0, 500.0f, 1, 0, 400.0f, false, 2},
    };
    for (const AheadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RaycastPtr a = pursuittest::MakeChaseCar(L"a", true);
        const RaycastPtr b = pursuittest::MakeChaseCar(L"b", false);
        Place(*a, &paths[c.pathA], c.distanceA, &pieces[0]);
        // A always stands on the first piece. Cars on the same path but on different pieces are
        // not compared, which the last row checks with 500 against 400.
        Place(*b, &paths[c.pathB], c.distanceB, &pieces[c.samePiece ? 0 : 1]);
        Face(*a, c.directionA);
        BareChase chase;
        EXPECT_EQ(c.expected, chase.CheckDriverChasingOtherDriver(a.get(), b.get()));
    }
    BareChase chase;
    const RaycastPtr a = pursuittest::MakeChaseCar(L"a", true);
    Place(*a, &paths[0], 10.0f);
    // A missing car on either side gives the undecided answer, and the call must not crash.
    EXPECT_EQ(2, chase.CheckDriverChasingOtherDriver(a.get(), nullptr));
    EXPECT_EQ(2, chase.CheckDriverChasingOtherDriver(nullptr, a.get()));
    // Made directly and not by MakeChaseCar, so it lacks the track position the comparison needs.
    const boost::shared_ptr<car::RaycastDriver> bare = boost::make_shared<car::RaycastDriver>(L"bare", false);
    EXPECT_EQ(2, chase.CheckDriverChasingOtherDriver(a.get(), bare.get())) << "a car without track position";
}

TEST_F(InterceptorBaseTest, InitializeFindsTheStartLineAndTheObjectivesAndRefusesAnEventWithoutStartLine)
{
    struct LineCase {
        const char* name;
        const wchar_t* lineName;  // null: no start-line component
        bool ok;
        const char* log;
    };
    const LineCase cases[] = {
        {"named and on the track", L"start", true, ""},
        {"no start-line name", nullptr, false, "names no start line"},
        {"a name not on the track", L"nowhere", false, "is not on the track"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        PursuitFixture fixture;
        if (c.lineName)
            fixture.m_Scene.NameStartLine(c.lineName);
        // Added in each row before Initialize runs, so the rows differ only in the start line.
        objectives::ValueBasedObjectivesComponent* goals =
            racetest::AddNew<objectives::ValueBasedObjectivesComponent>(fixture.m_Scene.data);
        std::unique_ptr<EventLoaderTask> task = fixture.MakeTask();
        // Only Initialize runs inside the capture, so output from building the fixture cannot end
        // up in the log.
        const std::string log = qx::testsupport::CapturedStderr([&] { fixture.m_Chase->Initialize(*task); });
        EXPECT_EQ(!c.ok, fixture.m_Chase->HasInitialisationFailed());
        EXPECT_NE(std::string::npos, log.find(c.log)) << log;
        if (c.ok) {
            ASSERT_TRUE(fixture.m_Chase->GetStartLine());
            // The line must refer to the very position component in the scene, not to a copy at
            // the same place.
            EXPECT_EQ(fixture.m_Scene.startPosition, fixture.m_Chase->GetStartLine()->position.get());
            EXPECT_EQ(track::CrossableLine::Default, fixture.m_Chase->GetStartLine()->lineType);
            EXPECT_EQ(goals, fixture.m_Chase->GetObjectives().get());
        } else {
            EXPECT_FALSE(fixture.m_Chase->GetStartLine());
        }
    }
}

TEST_F(InterceptorBaseTest, WithoutObjectivesTheReferenceStaysEmpty)
{
    // With a valid start line, the missing objectives are the only difference from a complete
    // event. They are optional: the setup succeeds and the reference stays empty.
    m_Scene.NameStartLine(L"start");
    std::unique_ptr<EventLoaderTask> task = MakeTask();
    m_Chase->Initialize(*task);
    EXPECT_FALSE(m_Chase->HasInitialisationFailed());
    EXPECT_FALSE(m_Chase->GetObjectives());
}

TEST_F(InterceptorBaseTest, ResetRestoresHealthClearsTheLinesAndTheWatchAndStartStopsTheTimer)
{
    std::unique_ptr<EventLoaderTask> task = MakeTask();
    LoadPair(*task, true);
    for (const RaycastPtr& driver : {m_Player, m_Other}) {
        const InterceptorBaseComponent::HealthPtr health = InterceptorBaseComponent::GetCarHealth(driver.get());
        // A maximum of 80 less 30 damage leaves 50. The value differs from the 100 a car is loaded
        // with, so the check for 80 after the reset shows that each car's own maximum is restored.
        health->SetMaxHealth(80.0f);
        health->ApplyDamage(30.0f, true);
        ASSERT_FLOAT_EQ(50.0f, health->GetHealth());
    }
    m_Chase->SetLowHealthLineGiven(true);
    m_Chase->SetCriticalHealthLineGiven(true);
    // This step only records direction 1; the 500 ms after the turn are then a pending turn for
    // the reset to clear.
    m_Chase->InRaceCallback(qx::Timestep(100));
    Face(*m_Other, 2);
    m_Chase->InRaceCallback(qx::Timestep(500));
    ASSERT_EQ(500, m_Chase->GetTurnaroundMilliseconds());

    m_Chase->OnReset();
    for (const RaycastPtr& driver : {m_Player, m_Other}) {
        const InterceptorBaseComponent::HealthPtr health = InterceptorBaseComponent::GetCarHealth(driver.get());
        EXPECT_FLOAT_EQ(80.0f, health->GetHealth());
        EXPECT_FLOAT_EQ(0.0f, health->GetLastDamage());
        EXPECT_FLOAT_EQ(car::HealthComponent::kNeverDamaged, health->GetTimeSinceDamage());
    }
    EXPECT_FALSE(m_Chase->IsLowHealthLineGiven());
    EXPECT_FALSE(m_Chase->IsCriticalHealthLineGiven());
    // Direction 0 means that none has been recorded yet. The opponent itself stays watched, as the
    // last of these checks shows.
    EXPECT_EQ(0, m_Chase->GetWatchedDirection());
    EXPECT_EQ(0, m_Chase->GetTurnaroundMilliseconds());
    EXPECT_EQ(m_Other, m_Chase->GetWatchedOpponent());

    // The timer is set running at 42 seconds so that the start has something to stop and to set
    // back to zero.
    m_Chase->GetRaceTimer()->m_Running = true;
    m_Chase->GetRaceTimer()->SetSeconds(42.0f);
    m_Chase->OnStartRace();
    EXPECT_FALSE(m_Chase->GetRaceTimer()->m_Running);
    EXPECT_FLOAT_EQ(0.0f, m_Chase->GetRaceTimer()->GetSeconds());

    // The chase passes the request to the pursuit service from the fixture, which counts it.
    m_Chase->StartMusic();
    EXPECT_EQ(1, m_MusicStarts);
}

TEST_F(InterceptorBaseTest, TheChopperIsAddedToTheSceneWhenTheEventHasOne)
{
    std::unique_ptr<EventLoaderTask> task = MakeTask();
    // The fixture sets no chopper loader, so this must leave both references empty, and the reset
    // after it must cope with that.
    m_Chase->LoadChopper(*task);
    EXPECT_FALSE(m_Chase->GetChopperActor());
    EXPECT_FALSE(m_Chase->GetChopper());
    m_Chase->OnReset();

    const boost::shared_ptr<qx::componentsold::Actor> chopper =
        boost::make_shared<qx::componentsold::Actor>(L"chopper");
    // A new set that replaces the fixture's whole, including the music callback, which this test
    // does not use.
    InterceptorBaseComponent::PursuitServices services;
    services.m_LoadChopper = [chopper](EventLoaderTask&) { return chopper; };
    m_Chase->SetPursuitServices(services);
    m_Chase->LoadChopper(*task);
    EXPECT_EQ(chopper, m_Chase->GetChopperActor());
    // The actor is kept even though it is bare; only the reference to the helicopter component
    // stays empty.
    EXPECT_FALSE(m_Chase->GetChopper()) << "a prefab without helicopter component";
    bool inScene = false;
    // Looks for the same actor by pointer among the scene's roots, since keeping a reference in
    // the chase alone would not put it into the scene.
    for (const boost::shared_ptr<qx::componentsold::Actor>& root : m_Scene.scene->GetScene()->GetRootActors())
        inScene = inScene || root == chopper;
    EXPECT_TRUE(inScene);
}

}  // namespace
}  // namespace event
}  // namespace zarn
