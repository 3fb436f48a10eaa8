/*
 * Checks how a chase event sets itself up: which two cars it loads, with what colour, controller
 * and health, and which states and sound callbacks it ends up with. The tests on InterceptorRig
 * change its career, cars or description first, then call Load, because the choices are made
 * during loading. They then read the chase together with what the rig recorded in loader.calls,
 * cars and prefabPaths. The racer is loaded first and the cop second, so index 0 is the racer
 * whichever side the player drives. Two later tests take other routes: one runs a loader task on a
 * prefab, the other hands LoadData a hand-built database.
 */
#include <gtest/gtest.h>

#include <string>

#include "EventLoaderRig.h"
#include "InterceptorRig.h"
#include "qx/componentsold/ComponentType.h"
#include "support/Captured.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/car/ai/InterceptorCopAIController.h"
#include "zarn/car/ai/InterceptorRacerAIController.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/state/AnimatedCutsceneComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace zarn {
namespace event {
namespace {

using pursuittest::InterceptorRig;
typedef RaceComponent::StatePtr StatePtr;

// A missing component reads as -1, so a comparison with an expected maximum such as 80, 120 or 150
// fails with a readable number instead of dereferencing null.
float MaxHealth(const InterceptorComponent::HealthPtr& health)
{
    return health ? health->GetMaxHealth() : -1.0f;
}

// Create hands back a base component pointer, so the check on GetType shows that the chase's own
// factory ran and not one inherited from InterceptorBaseComponent.
TEST(InterceptorComponentTest, IsRegisteredBelowThePursuitBaseWithItsOwnCreate)
{
    EXPECT_TRUE(InterceptorComponent::Type()->IsOfType(InterceptorBaseComponent::Type()));
    const qx::componentsold::component_ptr<qx::componentsold::Component> made = InterceptorComponent::Create();
    ASSERT_TRUE(made);
    EXPECT_EQ(InterceptorComponent::Type(), made->GetType());
    // The component is freed by hand because it belongs to no actor here and component_ptr does
    // not own what it points to. Other tests rely on the same rule when they wrap the address of a
    // local variable.
    delete made.get();
}

TEST(InterceptorComponentTest, TheApplicationsTutorialCarsAreTheTuningTablesOfEachCareer)
{
    debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    // Tweaks is one instance shared by the whole test program. The two names are kept here and put
    // back at the end, so that later tests read the values they expect.
    const qx::String keptCop = tweaks.m_TutorialCopCar;
    const qx::String keptRacer = tweaks.m_TutorialRacerCar;
    tweaks.m_TutorialCopCar = L"cop_tutorial_car";
    tweaks.m_TutorialRacerCar = L"racer_tutorial_car";
    const InterceptorComponent::ChaseServices services =
        InterceptorComponent::GetApplicationChaseServices();
    ASSERT_TRUE(services.m_GetTutorialCar);
    // Both careers are asked with different names in the table, so a lookup that mixed up the two
    // sides or ignored its argument would fail.
    EXPECT_EQ(qx::String(L"cop_tutorial_car"), services.m_GetTutorialCar(gamedata::CareerType::Cop));
    EXPECT_EQ(qx::String(L"racer_tutorial_car"), services.m_GetTutorialCar(gamedata::CareerType::Racer));
    tweaks.m_TutorialCopCar = keptCop;
    tweaks.m_TutorialRacerCar = keptRacer;
}

// Each case takes away exactly one of the two required components and leaves the other, so the log
// text proves which check refused the event. A refused chase must hold neither car, not just the
// one it failed on.
TEST(InterceptorComponentTest, AnEventWithoutChaseDescriptionOrStartLineIsRefused)
{
    struct Case {
        const char* name;
        bool description;
        bool startLine;
        const char* log;
    };
    const Case cases[] = {
        {"no chase description", false, true, "no chase description"},
        {"no start line", true, false, "names no start line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterceptorRig rig;
        // The removal has to come before Load, which is where the chase looks for these
        // components.
        if (!c.description)
            rig.scene.data->RemoveComponent(rig.description);
        if (!c.startLine)
            rig.scene.data->RemoveComponent(
                rig.scene.data->FindComponent<description::StartLineNameComponent>().get());
        const std::string log = qx::testsupport::CapturedStderr([&] { rig.Load(); });
        EXPECT_TRUE(rig.chase->HasInitialisationFailed());
        EXPECT_NE(std::string::npos, log.find(c.log)) << log;
        EXPECT_FALSE(rig.chase->GetRacer());
        EXPECT_FALSE(rig.chase->GetCop());
    }
}

TEST(InterceptorComponentTest, ARacerCareerChaseLoadsThePlayersRacerInItsColourAndTheAICopInWhite)
{
    InterceptorRig rig;
    rig.PlayerCar(L"racer_box");
    rig.Load();
    ASSERT_FALSE(rig.chase->HasInitialisationFailed());
    ASSERT_TRUE(rig.chase->GetRacer() && rig.chase->GetCop());
    EXPECT_EQ(rig.chase->GetRacer(), rig.chase->GetLocalDriver());
    EXPECT_EQ(rig.chase->GetCop(), rig.chase->GetOpponent());
    // Exactly two loads are expected, and their order is fixed: entry 0 is the racer and entry 1
    // the cop. The indices below depend on that order and not on who is the player.
    ASSERT_EQ(2u, rig.loader.calls.size());
    EXPECT_EQ(L"Racer", rig.loader.calls[0].name);
    EXPECT_EQ(rig.savedColour, rig.loader.calls[0].colour);
    EXPECT_FALSE(rig.loader.calls[0].cop);
    EXPECT_EQ(L"Cop", rig.loader.calls[1].name);
    // White is used for the cop even though it is the opponent here, so the opponent colour of the
    // description does not reach a police car.
    EXPECT_EQ(qx::Color::WHITE, rig.loader.calls[1].colour);
    EXPECT_TRUE(rig.loader.calls[1].cop);
    // Only the opponent is fetched as a prefab. The player's racer comes from the game's own car
    // list, so its path must not appear here.
    EXPECT_EQ(std::vector<std::wstring>{L"/published/cars/cop_box"}, rig.prefabPaths);

    // The cast checks the kind of controller as well as its presence. The AI cop needs the racer
    // as its target, and since the racer is loaded first it already exists when the cop is made.
    const car::InterceptorCopAIController* ai =
        dynamic_cast<const car::InterceptorCopAIController*>(rig.chase->GetCop()->GetController().get());
    ASSERT_TRUE(ai);
    EXPECT_EQ(rig.chase->GetRacer(), ai->GetTarget());
    EXPECT_EQ(qx::String(L"racer_box_sound"), rig.chase->GetIntroVoiceName());

    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    // The player's side takes its maximum health from the tweaks and the opponent's side gets 120.
    // The police career test below expects the same rule with the sides swapped.
    EXPECT_FLOAT_EQ(tweaks.m_InterceptorRacerHealth, MaxHealth(rig.chase->GetRacerHealth()));
    EXPECT_FLOAT_EQ(120.0f, MaxHealth(rig.chase->GetCopHealth()));
    EXPECT_FLOAT_EQ(90.0f, rig.chase->GetTimeLimit());
    EXPECT_EQ(1, rig.chopperLoads);
    // The shared descriptions keep their side.
    EXPECT_FALSE(rig.GameCar(L"racer_box")->m_IsCop);
    ASSERT_EQ(2u, rig.cars.size());
    // The cop role travels as an argument of the load call, seen above in calls[1].cop. Writing it
    // into the description instead would leave a shared car marked as police for later races.
    EXPECT_FALSE(rig.cars[1]->m_IsCop) << "the prefab's description is left as it was";
}

// The mirror image of the racer career test: the player is now the second car loaded, and the
// opponent's colour is used because the opponent is the racer.
TEST(InterceptorComponentTest, APoliceCareerChaseLoadsTheRacerInTheOpponentsColourAndThePlayersCopInWhite)
{
    InterceptorRig rig;
    rig.career = gamedata::CareerType::Cop;
    rig.PlayerCar(L"cop_box");
    rig.description->m_Opponent.PrefabName = L"racer_box";
    rig.Load();
    ASSERT_TRUE(rig.chase->GetRacer() && rig.chase->GetCop());
    EXPECT_EQ(rig.chase->GetCop(), rig.chase->GetLocalDriver());
    EXPECT_EQ(rig.chase->GetRacer(), rig.chase->GetOpponent());
    EXPECT_EQ(rig.description->m_Opponent.Color, rig.loader.calls[0].colour);
    EXPECT_FALSE(rig.loader.calls[0].local);
    EXPECT_EQ(qx::Color::WHITE, rig.loader.calls[1].colour);
    EXPECT_TRUE(rig.loader.calls[1].local && rig.loader.calls[1].cop);
    EXPECT_TRUE(dynamic_cast<const car::InterceptorRacerAIController*>(rig.chase->GetRacer()->GetController().get()));
    EXPECT_TRUE(dynamic_cast<const car::PlayerCarController*>(rig.chase->GetCop()->GetController().get()));
    // The intro voice follows the racer's car, not the player's. Here the racer is the opponent
    // loaded from a prefab, so the name is the prefab's, while in the racer career it was that of
    // the player's racer_box.
    EXPECT_EQ(qx::String(L"prefab_sound"), rig.chase->GetIntroVoiceName());
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    EXPECT_FLOAT_EQ(tweaks.m_InterceptorCopHealth, MaxHealth(rig.chase->GetCopHealth()));
    EXPECT_FLOAT_EQ(120.0f, MaxHealth(rig.chase->GetRacerHealth()));
    // Loaded as police, the player's racer-career description is not
    // turned into a police car.
    EXPECT_FALSE(rig.GameCar(L"cop_box")->m_IsCop);
}

// The selected career says racer and the tier says cop, so the two disagree on purpose and the
// result shows that the tier wins.
TEST(InterceptorComponentTest, AnEventOfAPoliceTierIsRacedAsTheCopWhateverTheSelectedCareer)
{
    InterceptorRig rig;
    rig.career = gamedata::CareerType::Racer;
    rig.PlayerCar(L"cop_box");
    gamedata::TierDescriptionComponent tier;
    tier.m_IsCopTier = true;
    rig.scene.description->SetTierDescription(
        qx::componentsold::component_ptr<gamedata::TierDescriptionComponent>(&tier));
    rig.Load();
    ASSERT_TRUE(rig.chase->GetCop());
    EXPECT_EQ(rig.chase->GetCop(), rig.chase->GetLocalDriver());
    // The tier is a local declared after the rig, so it is destroyed before the rig is. Clearing
    // the pointer here keeps the description from holding the address of a dead object during the
    // rig's teardown.
    rig.scene.description->SetTierDescription(qx::componentsold::component_ptr<gamedata::TierDescriptionComponent>());
}

// With no prefab named, the opponent is the car the player has selected for the other career.
// Nothing may then be read from a prefab path, which is why prefabPaths must stay empty.
TEST(InterceptorComponentTest, AnEmptyOpponentPrefabNameGivesThePlayersCarOfTheOtherCareer)
{
    struct Case {
        const char* name;
        gamedata::CareerType::CareerType career;
        const wchar_t* fallback;
    };
    const Case cases[] = {
        {"racer career: the selected police car", gamedata::CareerType::Racer, L"cop_box"},
        {"police career: the selected racer car", gamedata::CareerType::Cop, L"spare_box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterceptorRig rig;
        rig.career = c.career;
        rig.PlayerCar(L"racer_box");
        rig.description->m_Opponent.PrefabName = L"";
        rig.Load();
        EXPECT_TRUE(rig.prefabPaths.empty());
        ASSERT_EQ(2u, rig.cars.size());
        // The opponent's index follows from the fixed load order. A police player faces the racer,
        // at index 0, and a racer player faces the cop, at index 1.
        const size_t opponent = c.career == gamedata::CareerType::Cop ? 0u : 1u;
        EXPECT_EQ(rig.GameCar(c.fallback), rig.cars[opponent]);
        // The fallback racer is one of the player's own cars, so it appears in the saved colour
        // and not in the opponent colour of the description.
        if (c.career == gamedata::CareerType::Cop) {
            EXPECT_EQ(rig.savedColour, rig.loader.calls[opponent].colour);
        }
    }
}

TEST(InterceptorComponentTest, ATwoPlayerChaseTakesTheSessionsCarsAndTheTwoPlayerHealthAndEngine)
{
    InterceptorRig rig;
    multiplayer::ZARNSessionData session;
    // The local player is the cop, so the remote racer fills index 0 although it is not the local
    // car. The two colours differ, so a swap of the players would show.
    session.m_LocalPlayer.m_IsCop = true;
    session.m_LocalPlayer.m_CarDescription = rig.GameCar(L"cop_box");
    session.m_LocalPlayer.m_CarColour = qx::Color(9, 9, 9, 255);
    multiplayer::Opponent remote;
    remote.m_CarDescription = rig.GameCar(L"racer_box");
    remote.m_CarColour = qx::Color(7, 7, 7, 255);
    session.m_RemotePlayers.push_back(remote);
    rig.Load(&session);
    ASSERT_TRUE(rig.chase->GetRacer() && rig.chase->GetCop());
    EXPECT_EQ(rig.chase->GetCop(), rig.chase->GetLocalDriver());
    EXPECT_EQ(qx::Color(7, 7, 7, 255), rig.loader.calls[0].colour);
    EXPECT_EQ(rig.GameCar(L"racer_box"), rig.cars[0]);
    EXPECT_EQ(rig.GameCar(L"cop_box"), rig.cars[1]);
    EXPECT_FALSE(rig.GameCar(L"cop_box")->m_IsCop) << "the session's record is left as it was";
    // A two-player chase has health values of its own, 80 for the racer and 150 for the cop.
    // Neither the tweaks nor the 120 of a single-player opponent apply.
    EXPECT_FLOAT_EQ(80.0f, MaxHealth(rig.chase->GetRacerHealth()));
    EXPECT_FLOAT_EQ(150.0f, MaxHealth(rig.chase->GetCopHealth()));
    const qx::componentsold::component_ptr<car::EngineComponent> engine =
        rig.chase->GetCop()->GetCarActor()->FindComponent<car::EngineComponent>();
    // Only the cop's engine is scaled, by 1.5 for acceleration and 1.2 for speed. The racer's
    // acceleration must stay at 1.0, which is checked below.
    EXPECT_FLOAT_EQ(1.5f, engine->GetAccelerationScale());
    EXPECT_FLOAT_EQ(1.2f, engine->GetSpeedScale());
    const qx::componentsold::component_ptr<car::EngineComponent> racerEngine =
        rig.chase->GetRacer()->GetCarActor()->FindComponent<car::EngineComponent>();
    EXPECT_FLOAT_EQ(1.0f, racerEngine->GetAccelerationScale());
    // Both cars have their health link; the remote one takes no local damage.
    EXPECT_TRUE(rig.chase->GetLocalDriverHealthComponent());
    ASSERT_TRUE(rig.chase->GetOpponentHealthComponent());
    EXPECT_TRUE(rig.chase->GetOpponentHealthComponent()->IsInvulnerable());
}

// The timed callback a cinematic state starts the sounds with.
const state::TimedCallbackComponent* SoundsCallback(const StatePtr& state)
{
    // A state that is null or has no actor gives null, so the callers' ASSERT_TRUE stops the test
    // before the trigger time is read.
    if (!state || !state->GetActor())
        return nullptr;
    return state->GetActor()->FindComponent<state::TimedCallbackComponent>().get();
}

TEST(InterceptorComponentTest, WithTheTutorialPendingTheChaseStartsInTheTutorialIntroWithoutHelicopter)
{
    InterceptorRig rig;
    // The flag has to be set before Load, since the tutorial states, the tutorial's cars and the
    // missing helicopter are all decided there.
    rig.tutorialPending = true;
    rig.PlayerCar(L"racer_box");
    rig.Load();
    ASSERT_FALSE(rig.chase->HasInitialisationFailed());
    ASSERT_TRUE(rig.chase->HasTutorialState());
    EXPECT_TRUE(dynamic_cast<state::TutorialStateComponent*>(rig.chase->GetTutorialState().get()));
    ASSERT_TRUE(rig.chase->GetTutorialIntro() && rig.chase->GetTutorialOutro());
    EXPECT_EQ(0, rig.chopperLoads);
    // The tutorial's cars are the tuning table's, the player's in its own colour.
    EXPECT_EQ(std::vector<std::wstring>{L"/published/cars/cop_box.prefabs.sb"}, rig.prefabPaths);
    EXPECT_EQ(rig.GameCar(L"racer_box")->m_DefaultColor, rig.loader.calls[0].colour);
    // The racer player's tutorial films the racer alone.
    EXPECT_EQ(rig.chase->GetRacer(), rig.chase->GetTutorialOutro()->GetRacer());
    EXPECT_FALSE(rig.chase->GetTutorialOutro()->GetCop());
    EXPECT_EQ(state::kCinematicTargetRacer, rig.chase->GetTutorialOutro()->GetTarget());

    const state::TimedCallbackComponent* sounds = SoundsCallback(StatePtr(rig.chase->GetTutorialIntro()));
    ASSERT_TRUE(sounds);
    // A trigger time of 0 lets the callback fire on the first frame, so the single FrameUpdate of
    // 33 ms further down is enough to see its effect.
    EXPECT_FLOAT_EQ(0.0f, sounds->GetTriggerTime());

    rig.chase->StartRace();
    EXPECT_TRUE(rig.chase->IsInTutorialIntro());
    rig.chase->FrameUpdate(qx::Timestep(33));
    EXPECT_TRUE(rig.sounds.empty()) << "no siren line or intro effect in the tutorial";
    EXPECT_FALSE(rig.recorder.fades.empty()) << "the in-game sounds start at once";

    rig.chase->OnIntroComplete();
    EXPECT_TRUE(rig.chase->IsInTutorial());
    // Reset leaves the tutorial for good: the chase goes to its ordinary intro and not back to the
    // tutorial intro it started with.
    rig.chase->Reset();
    EXPECT_TRUE(rig.chase->IsInIntro()) << "a restart runs the intro again";
}

TEST(InterceptorComponentTest, WithoutTheTutorialTheSoundsStartOneAndAHalfSecondsIntoTheIntro)
{
    InterceptorRig rig;
    rig.PlayerCar(L"racer_box");
    rig.Load();
    EXPECT_FALSE(rig.chase->HasTutorialState());
    EXPECT_FALSE(rig.chase->GetTutorialIntro());
    const state::TimedCallbackComponent* sounds = SoundsCallback(rig.chase->GetIntroState());
    ASSERT_TRUE(sounds);
    EXPECT_FLOAT_EQ(1.5f, sounds->GetTriggerTime());

    rig.chase->StartRace();
    EXPECT_TRUE(rig.chase->IsInIntro());
    // 44 frames of 33 ms make 1452 ms, just short of the 1500 ms trigger, so nothing may have
    // played yet.
    for (int frame = 0; frame < 44; ++frame)
        rig.chase->FrameUpdate(qx::Timestep(33));
    EXPECT_TRUE(rig.sounds.empty()) << "1.452 s into the intro";
    // Frame 45 ends at 1485 ms and frame 46 at 1518 ms, which passes the trigger. Frame 47 comes
    // after it and shows that the sounds are not started a second time, because the list must
    // match exactly.
    for (int frame = 0; frame < 3; ++frame)
        rig.chase->FrameUpdate(qx::Timestep(33));
    // The order matters in this comparison: the voice line comes first, with its path built from
    // the intro voice name, and the car intro effect follows.
    const std::vector<std::wstring> expected = {L"vo/intro/racer_box_sound",
                                                L"effects/eventeffects/crackdown_carintro"};
    EXPECT_EQ(expected, rig.sounds);
}

TEST(InterceptorComponentTest, TheStatesAreCinematicPlaceholdersAimedAtTheirCars)
{
    InterceptorRig rig;
    rig.PlayerCar(L"racer_box");
    rig.Load();
    struct Case {
        const char* name;
        InterceptorComponent::CinematicPtr state;
        state::CinematicTarget target;
    };
    // Each outro knows both cars, and only the target says which one it films. A caught racer is
    // filmed as the racer although the cop has won, so the target cannot be worked out from the
    // winner.
    const Case cases[] = {
        {"RacerEscapeOutroState", rig.chase->GetRacerEscapeOutro(), state::kCinematicTargetRacer},
        {"CopLostRacerOutroState", rig.chase->GetCopLostRacerOutro(), state::kCinematicTargetCop},
        {"CopCaughtRacerOutroState", rig.chase->GetCopCaughtRacerOutro(), state::kCinematicTargetRacer},
        {"RacerCrashOutroState", rig.chase->GetRacerCrashOutro(), state::kCinematicTargetRacer},
        {"CopCrashOutroState", rig.chase->GetCopCrashOutro(), state::kCinematicTargetCop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.state);
        EXPECT_EQ(c.target, c.state->GetTarget());
        EXPECT_EQ(rig.chase->GetRacer(), c.state->GetRacer());
        EXPECT_EQ(rig.chase->GetCop(), c.state->GetCop());
    }
    EXPECT_TRUE(rig.chase->GetResultState());
    EXPECT_TRUE(rig.chase->GetInRaceState());
    EXPECT_TRUE(rig.chase->GetCopStartPosition() && rig.chase->GetRacerStartPosition());
    // The cop starts in slot 1 and the racer in slot 2, the reverse of the order in which the cars
    // are loaded.
    EXPECT_EQ(1, rig.chase->GetCopStartPosition()->GetGridSlot());
    EXPECT_EQ(2, rig.chase->GetRacerStartPosition()->GetGridSlot());
}

}  // namespace
}  // namespace event
}  // namespace zarn

namespace zarn {
namespace event {
namespace {

// The loader with the chase on the race type's root, for an event whose
// data name no start line and carry no chase description: refused.
TEST(InterceptorComponentLoadTest, TheLoaderRefusesAChaseEventItCannotSetUp)
{
    eventtest::EventLoaderRig rig;
    ASSERT_TRUE(rig.SetUp());
    // The prefab below names its component by type name, so the type is registered before the
    // loader has to turn that name into an object.
    qx::componentsold::ComponentType::RegisterComponentType(InterceptorComponent::Type());
    const boost::shared_ptr<qx::testsupport::MemoryFileSystem> files =
        boost::make_shared<qx::testsupport::MemoryFileSystem>();
    const wchar_t* const folder = L"/published/loadertest";
    const wchar_t* const path = L"/published/loadertest/chase_loader_test.prefabs.sb";
    files->AddFile(path, support::ContentPrefabBuilder::Prefab({support::SceneRecord("InterceptorComponent")}));
    // The in-memory file is mounted read-only at the folder of its own path, so the loader finds
    // it through the ordinary file system calls.
    qx::VFS::GetVFS()->Mount(files, folder, folder, qx::VFS::ReadOnly);
    const std::unique_ptr<description::RaceDescriptionComponent> race =
        eventtest::MakeRace(eventtest::kOvalTrack, eventtest::kDuskVariant, path);
    rig.AttachCareer(*race, false);
    std::unique_ptr<EventLoaderTask> task;
    const std::string log = qx::testsupport::CapturedStderr([&] { task = rig.Load(*race); });
    EXPECT_TRUE(task->HasFailed());
    EXPECT_NE(std::string::npos, log.find("could not set the event up")) << log;
    // A failed load must not leave a half-built game layer behind for a caller to pick up.
    EXPECT_FALSE(task->GetGameLayer());
}

}  // namespace
}  // namespace event
}  // namespace zarn

namespace zarn {
namespace event {
namespace {

// Finds one state at one path.
class OneStateLookup : public pursuittest::NoSceneLookup {
public:
    // The lookup keeps a plain pointer and does not own the state, so the actor that holds the
    // state has to outlive the lookup.
    OneStateLookup(const qx::String& path, qx::componentsold::Component* state) : m_Path(path), m_State(state) {}
    qx::componentsold::component_ptr<qx::componentsold::Component>
    FindComponent(const qx::String& path, const qx::componentsold::ComponentType* type) override
    {
        // Both the path and the type must fit. A state of a derived type is accepted for a request
        // of its base type, and anything else gives an empty pointer, just as an unknown path
        // does.
        if (path != m_Path || !m_State->GetType()->IsOfType(type))
            return qx::componentsold::component_ptr<qx::componentsold::Component>();
        return qx::componentsold::component_ptr<qx::componentsold::Component>(m_State);
    }

private:
    qx::String m_Path;
    qx::componentsold::Component* m_State;
};

TEST(InterceptorComponentTest, AStateTheDataNamesIsUsedAsItIsAndAnUnresolvedOneIsAPlaceholder)
{
    InterceptorRig rig;
    const boost::shared_ptr<qx::componentsold::Actor> holder = boost::make_shared<qx::componentsold::Actor>(L"escape");
    state::CinematicStateComponent* escape = racetest::AddNew<state::CinematicStateComponent>(holder);
    // This target is one the placeholders are not given in these tests. If the chase treated the
    // named state as a placeholder it would overwrite the value, and the check after LoadData
    // would notice.
    escape->SetTarget(state::kCinematicTargetOwn);
    qx::serialization::Database database;
    const qx::serialization::Object root = database.GetRoot();
    for (const wchar_t* key : {L"RacerEscapeOutroState", L"CopCrashOutroState"}) {
        const qx::serialization::Object entry = database.CreateObject();
        // The key is compared as a std::wstring because comparing two wide literals would compare
        // their addresses. The crash outro gets a path the lookup does not know, the escape outro
        // the one it does.
        entry.Set(qx::String(L"path"), qx::String(key == std::wstring(L"CopCrashOutroState") ? L"nowhere" : L"escape"));
        root.Set(qx::String(key), entry);
    }
    OneStateLookup lookup(L"escape", escape);
    rig.chase->LoadData(lookup, root);
    EXPECT_EQ(escape, rig.chase->GetRacerEscapeOutro().get());
    EXPECT_EQ(state::kCinematicTargetOwn, escape->GetTarget());
    EXPECT_FALSE(holder->FindComponent<state::AnimatedCutsceneComponent>()) << "only placeholders get a cutscene";
    ASSERT_TRUE(rig.chase->GetCopCrashOutro());
    EXPECT_NE(escape, rig.chase->GetCopCrashOutro().get());
    EXPECT_EQ(state::kCinematicTargetCop, rig.chase->GetCopCrashOutro()->GetTarget());
    // This state has no entry in the data at all. It must end up as a placeholder with a cutscene,
    // in the same way as one whose path leads nowhere.
    ASSERT_TRUE(rig.chase->GetCopCaughtRacerOutro());
    EXPECT_TRUE(rig.chase->GetCopCaughtRacerOutro()->GetActor()->FindComponent<state::AnimatedCutsceneComponent>());
}

}  // namespace
}  // namespace event
}  // namespace zarn
