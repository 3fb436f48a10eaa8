/*
 * Runs a race layer against recording fakes to pin down what it stacks above itself, the order in
 * which it calls the driver actions, the race and its services, how it scales frame and fixed
 * steps, and how completion, restart, flashes and drawing behave. The fakes and the service
 * lambdas write into one shared Calls record. A test steers the layer by setting fixture members,
 * clears the record just before the step it measures, then reads the record back. Usage records
 * are kept apart, in the process-wide PELIO, which the fixture starts afresh for each test.
 */
#include "zarn/layers/RaceLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "LayerTestKit.h"
#include "RaceFakes.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/World.h"
#include "multiplayer/ConnectionManager.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/Task.h"
#include "qx/componentsold/Actor.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/pelio/PELIO.h"
#include "support/RecordingRenderer.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/layers/RaceUsageRecords.h"
#include "zarn/layers/SFXQuadLayer.h"
#include "zarn/layers/SwipeInputLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/layers/simulation/IDriverActions.h"
#include "zarn/physics/PhysicsWorld.h"

namespace zarn {
namespace layers {
namespace {

namespace cs = qx::componentsold;
using layerstest::CountingLayer;
using qx::pelio::PELIO;

using layerstest::CallLog;
using layerstest::Calls;
using layerstest::FakeDriverActions;
using layerstest::FakeRaceComponent;
using layerstest::TestInputLayer;


// A player's car that the scene can hold but that has no body yet.
class BodilessPlayer : public car::RaycastDriver {
public:
    BodilessPlayer() : RaycastDriver(boost::make_shared<cs::Actor>(L"player")) {}
    // The per-frame methods are empty, so a frame run with this player reaches no car code that
    // would need a body.
    void FrameUpdate(const qx::Timestep&) override {}
    void Update(const qx::Timestep&) override {}
    void UpdateSounds(const qx::Timestep&) override {}
    void SetTrackComponent(const TrackPtr&) override {}
};

// A race of one of the HUD kinds, and a race of none (free drive).
struct HUDCase {
    const char* name;
    bool withHUD;
};
const HUDCase kHUDCases[] = {{"with a HUD", true}, {"without a HUD", false}};

// Gives LoadHUD the running task it takes as an argument, and tells the waiting thread when it has
// returned.
class RaceTask : public qx::Task {
public:
    explicit RaceTask(RaceLayer& layer) : Task(0.0f), m_Layer(layer) {}
    void Run() override
    {
        m_Layer.LoadHUD(*this);
        done = true;
    }
    // Written by the worker and read by the loop in LoadOnTask, hence atomic. It is set after
    // LoadHUD returns, so once it is true there is no render job left to serve.
    std::atomic<bool> done{false};

private:
    RaceLayer& m_Layer;
};

// LoadHUD on a worker, its render job run here as on the game thread.
void LoadOnTask(RaceLayer& layer)
{
    RaceTask task(layer);
    // A failed ASSERT here leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(task.Start());
    // The loop has to come before Join: LoadHUD hands its render job to this thread, and a bare
    // Join would not run it. The null renderer is enough because the flush service of these tests
    // only writes a log entry.
    while (!task.done)
        task.UpdateRender(boost::intrusive_ptr<m3g::Renderer>());
    ASSERT_TRUE(task.Join());
}

// One race on a stack: an empty scene, recording race parts, a HUD and an
// interface layer that count, and the real input layer.
class RaceLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PELIO is global to the process. Shutting it down first drops records left by an earlier
        // test, so RecordsOf counts from zero.
        PELIO::Shutdown();
        ASSERT_TRUE(PELIO::Init(100));
        m_Scene = boost::make_shared<ZARNScene>();
        m_Race = boost::make_shared<FakeRaceComponent>(m_Calls);
        m_Actions = boost::make_shared<FakeDriverActions>(m_Calls);
        m_Input = boost::make_shared<TestInputLayer>();
        m_Stack = boost::make_shared<qx::LayerStack>();
    }
    void TearDown() override
    {
        // The slow-motion scale is static and would otherwise slow the races of later tests.
        debug::DebugOptions::SetInEventSlowMotionScale(1.0f);
        if (m_Layer)
            m_Stack->Clear();
        // The layer writes usage records through PELIO, so it is let go before PELIO is shut down.
        m_Layer.reset();
        PELIO::Shutdown();
    }

    // The lambdas read the fixture's members when called, not when built, so a test may change
    // m_Results, m_TwoPlayer or m_TwoPlayerState after the layer exists. They capture this, so the
    // layer must not outlive the fixture.
    RaceLayer::Services MakeServices(bool withHUD)
    {
        RaceLayer::Services services;
        // A race of no HUD kind is one whose m_LoadHUD is left empty; the layer has to load
        // without calling it.
        if (withHUD)
            services.m_LoadHUD = [this](RaceLayer&, qx::Task&) { return m_HUD; };
        services.m_GameInterfaceLayer = [this] { return m_Interface; };
        services.m_CreateScreen = [this](int id) {
            m_Calls.screensAsked.push_back(id);
            return m_Results;
        };
        services.m_HasTwoPlayerGame = [this] { return m_TwoPlayer; };
        services.m_GetTwoPlayerState = [this] { return m_TwoPlayerState; };
        services.m_SetTwoPlayerState = [this](int state) { m_Calls.twoPlayerStates.push_back(state); };
        services.m_UpdateTwoPlayer = [this](const qx::Timestep& step) {
            m_Calls.twoPlayerSteps.push_back(step.GetMilliseconds());
        };
        services.m_UpdateAchievements = [this](const qx::Timestep& step) {
            m_Calls.achievementSteps.push_back(step.GetMilliseconds());
        };
        services.m_ResetAchievements = [this] { m_Calls.log.push_back("achievements reset"); };
        services.m_SetInterfaceViewProjection = [this](const Vectormath::Aos::Matrix4& viewProjection) {
            m_InterfaceViewProjection.push_back(viewProjection);
        };
        services.m_FlushUploadTextureQueue = [this](const boost::intrusive_ptr<m3g::Renderer>&) {
            m_Calls.log.push_back("flush uploads");
        };
        return services;
    }

    // Built and loaded as the event loader does, then placed on the stack
    // over a bottom layer.
    void StartRace(bool withHUD = true)
    {
        m_Layer = boost::make_shared<RaceLayer>(m_Scene, m_Actions, m_Input, m_Race, MakeServices(withHUD));
        LoadOnTask(*m_Layer);
        // Drops what loading logged, such as the texture flush, so the log opens with the
        // insertion. The record is assigned in place because the fakes hold a reference to it.
        m_Calls = Calls();
        m_Stack->Push(m_Bottom);
        m_Stack->Push(m_Layer);
    }

    // The race camera, five metres back along z, as the scene's camera.
    cs::component_ptr<cs::cameras::CameraComponent> AddRaceCamera()
    {
        // Kept in a member so that the actor, and the camera component it carries, stay alive
        // after this call returns.
        m_CameraActor = boost::make_shared<cs::Actor>(L"camera");
        m_CameraActor->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
        m_CameraActor->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(0.0f, 0.0f, 5.0f));
        const cs::component_ptr<cs::cameras::CameraComponent> camera =
            m_CameraActor->FindComponent<cs::cameras::CameraComponent>();
        m_Scene->GetCameraControllerManager()->SetCameraComponent(camera);
        return camera;
    }

    // Layers are compared by identity. The raw pointers are good only while something still holds
    // the layers.
    std::vector<const qx::Layer*> StackFromBottom() const
    {
        std::vector<const qx::Layer*> layers;
        for (const boost::shared_ptr<qx::Layer>& layer : m_Stack->GetLayers())
            layers.push_back(layer.get());
        return layers;
    }

    // Counts since SetUp: clearing m_Calls does not touch these records, so expected counts add up
    // over a whole test.
    int RecordsOf(int32_t code) const
    {
        int count = 0;
        for (const qx::pelio::UsageRecord& record : PELIO::GetPELIO().GetUsageRecords())
            count += record.code == code ? 1 : 0;
        return count;
    }

    // Declared before the fakes that refer to it, so it is destroyed after them.
    Calls m_Calls;
    boost::shared_ptr<ZARNScene> m_Scene;
    boost::shared_ptr<FakeRaceComponent> m_Race;
    boost::shared_ptr<FakeDriverActions> m_Actions;
    boost::shared_ptr<TestInputLayer> m_Input;
    boost::shared_ptr<CountingLayer> m_HUD = boost::make_shared<CountingLayer>("hud");
    boost::shared_ptr<CountingLayer> m_Interface = boost::make_shared<CountingLayer>("interface");
    boost::shared_ptr<CountingLayer> m_Results = boost::make_shared<CountingLayer>("results");
    boost::shared_ptr<CountingLayer> m_Bottom = boost::make_shared<CountingLayer>("bottom");
    boost::shared_ptr<qx::LayerStack> m_Stack;
    boost::shared_ptr<cs::Actor> m_CameraActor;
    boost::shared_ptr<RaceLayer> m_Layer;
    bool m_TwoPlayer = false;
    int m_TwoPlayerState = 0;
    std::vector<Vectormath::Aos::Matrix4> m_InterfaceViewProjection;
};

TEST_F(RaceLayerTest, InsertionStacksInterfaceHUDAndInputAboveAndStartsTheRace)
{
    StartRace();
    const boost::shared_ptr<SwipeInputLayer> swipe = m_Input->GetSwipeInputLayer();
    ASSERT_TRUE(swipe);
    const std::vector<const qx::Layer*> expected = {m_Bottom.get(), m_Layer.get(), m_Interface.get(),
                                                    m_HUD.get(),    swipe.get(),   m_Input.get()};
    EXPECT_EQ(StackFromBottom(), expected);
    // The insert notice went to the driver actions and the race first; the
    // layers put above cover the race layer (8) before the race starts.
    EXPECT_EQ(m_Calls.log,
              (CallLog{"actions event 9", "race event 9", "actions event 8", "race event 8", "start race"}));
    // Outside a two-player game the insertion writes no two-player state.
    EXPECT_TRUE(m_Calls.twoPlayerStates.empty());
}

TEST_F(RaceLayerTest, TheLoadersStartActionsRunOnceInOrderOnInsertionBeforeTheRaceStarts)
{
    m_Layer = boost::make_shared<RaceLayer>(m_Scene, m_Actions, m_Input, m_Race, MakeServices(true));
    LoadOnTask(*m_Layer);
    for (const char* name : {"first action", "second action"}) {
        m_Layer->AddStartAction([this, name](RaceLayer& race) {
            m_Calls.log.push_back(name);
            EXPECT_EQ(m_Layer.get(), &race);
        });
    }
    // An empty action has to be passed over: calling an empty function object throws, and the log
    // below shows just the two named actions.
    m_Layer->AddStartAction(RaceLayer::StartAction());
    m_Calls = Calls();
    m_Stack->Push(m_Bottom);
    m_Stack->Push(m_Layer);
    EXPECT_EQ(m_Calls.log, (CallLog{"actions event 9", "race event 9", "actions event 8", "race event 8",
                                    "first action", "second action", "start race"}));
    // Taken off and put back, the race starts again without them.
    m_Stack->Remove(*m_Layer);
    // Clears the notices of the first insertion and of the removal, so the counts below belong to
    // the second insertion alone.
    m_Calls = Calls();
    m_Stack->Push(m_Layer);
    EXPECT_EQ(0, std::count(m_Calls.log.begin(), m_Calls.log.end(), std::string("first action")));
    EXPECT_EQ(1, std::count(m_Calls.log.begin(), m_Calls.log.end(), std::string("start race")));
}

TEST_F(RaceLayerTest, ATwoPlayerRaceIsLoadingOnceInserted)
{
    // Set before StartRace, because the layer asks about the two-player game while it is being
    // inserted.
    m_TwoPlayer = true;
    StartRace();
    EXPECT_EQ(m_Calls.twoPlayerStates, (std::vector<int>{RaceLayer::kTwoPlayerLoading}));
}

TEST_F(RaceLayerTest, EventsGoToTheDriverActionsFirstThenTheRace)
{
    StartRace();
    // The fake race consumes this id alone, while the fake driver actions answer true to any
    // event. The expected false for 1069 therefore shows that the layer returns the race's answer
    // and ignores theirs.
    m_Race->consumedEventId = 1068;
    struct Case {
        const char* name;
        int32_t id;
        bool consumed;
    };
    const Case cases[] = {
        {"consumed by the race", 1068, true},
        {"left by the race", 1069, false},
    };
    for (const Case& c : cases) {
        m_Calls.log.clear();
        EXPECT_EQ(m_Layer->OnEvent(qx::Event(c.id)), c.consumed) << c.name;
        EXPECT_EQ(m_Calls.log, (CallLog{"actions event " + std::to_string(c.id), "race event " + std::to_string(c.id)}))
            << c.name;
    }
}

TEST_F(RaceLayerTest, TheRaceStepFollowsSlowMotionTwoPlayerAndTimestepScale)
{
    struct Case {
        const char* name;
        int32_t frame;
        bool twoPlayer;
        float slowMotion;
        float timestepScale;
        int32_t race;
    };
    // The scales do not multiply: at 0.5 slow motion and a 0.25 timestep scale, 40 ms becomes 10,
    // not 5. Both truncating rows are 33 x 0.5 = 16.5, cut to 16. The last one expects 16 and not
    // 17, although the row before it left half a millisecond over and no Reset comes between them.
    const Case cases[] = {
        {"plain", 40, false, 1.0f, 1.0f, 40},
        {"slow motion outside two-player", 40, false, 0.5f, 1.0f, 20},
        {"slow motion ignored in two-player", 40, true, 0.5f, 1.0f, 40},
        {"timestep scale in two-player", 40, true, 1.0f, 0.5f, 20},
        {"timestep scale replaces slow motion", 40, false, 0.5f, 0.25f, 10},
        {"scaled step is truncated", 33, false, 1.0f, 0.5f, 16},
        {"slowed step is truncated", 33, false, 0.5f, 1.0f, 16},
    };
    StartRace();
    for (const Case& c : cases) {
        m_Calls = Calls();
        m_TwoPlayer = c.twoPlayer;
        // The setter reports whether it took the scale; a refused one would leave the row running
        // at the previous row's speed.
        ASSERT_TRUE(debug::DebugOptions::SetInEventSlowMotionScale(c.slowMotion));
        m_Layer->SetTimestepScale(c.timestepScale);
        EXPECT_FALSE(m_Layer->OnUpdate(qx::Timestep(c.frame))) << c.name;
        EXPECT_EQ(m_Calls.frameSteps, (std::vector<int32_t>{c.race})) << c.name;
        EXPECT_EQ(m_Calls.actionSteps, (std::vector<int32_t>{c.race})) << c.name;
        // The two-player flow runs on the unscaled frame step.
        const std::vector<int32_t> twoPlayerSteps = c.twoPlayer ? std::vector<int32_t>{c.frame} : std::vector<int32_t>();
        EXPECT_EQ(m_Calls.twoPlayerSteps, twoPlayerSteps) << c.name;
    }
}

// At 0.375 ms a frame the sums run 0.375, 0.75, 1.125, so the third frame yields 1 ms and keeps
// 0.125. The sixth reaches 1.25 and the eighth 1.0. At half speed 33 ms gives 16.5: first 16, then
// 17 with the carried half.
TEST_F(RaceLayerTest, TheScaledStepCarriesItsFractionIntoTheNextFrame)
{
    struct Case {
        const char* name;
        int32_t frame;
        float speed;
        // The step expected on each frame; its length also sets how many frames are run.
        std::vector<int32_t> race;
    };
    // 5 ms at 0.075 is 0.375 ms: cut to whole milliseconds every frame, a
    // slow-motion cinematic on short frames would never advance.
    const Case cases[] = {
        {"short frames at the slowest cinematic speed", 5, 0.075f, {0, 0, 1, 0, 0, 1, 0, 1}},
        {"odd frames at half speed", 33, 0.5f, {16, 17, 16, 17}},
        {"a quarter of a millisecond a frame", 1, 0.25f, {0, 0, 0, 1, 0, 0, 0, 1}},
    };
    StartRace();
    for (const Case& c : cases) {
        // Reset drops the previous row's carried fraction, but also puts the scale back to 1, so
        // the speed must be set after it.
        m_Layer->Reset();
        m_Layer->SetSimulationSpeed(c.speed);
        m_Calls = Calls();
        for (size_t i = 0; i < c.race.size(); ++i)
            m_Layer->OnUpdate(qx::Timestep(c.frame));
        EXPECT_EQ(m_Calls.frameSteps, c.race) << c.name;
        EXPECT_EQ(m_Calls.actionSteps, c.race) << c.name;
    }
}

TEST_F(RaceLayerTest, ThousandsOfShortSlowFramesAddUpToTheirScaledTime)
{
    // Without the carry each 0.375 ms step would be cut to 0 and the total would stay at 0 however
    // many frames were run.
    StartRace();
    m_Layer->SetSimulationSpeed(0.075f);
    int32_t total = 0;
    int longestStall = 0;
    int stall = 0;
    for (int i = 0; i < 4000; ++i) {
        m_Calls = Calls();
        m_Layer->OnUpdate(qx::Timestep(5));
        // A frame whose scaled step is 0 ms still steps the race once, with a zero step; it is not
        // skipped.
        ASSERT_EQ(m_Calls.frameSteps.size(), 1u);
        total += m_Calls.frameSteps[0];
        stall = m_Calls.frameSteps[0] == 0 ? stall + 1 : 0;
        longestStall = std::max(longestStall, stall);
    }
    // 4000 frames of 5 ms at 0.075 are 1500 ms of race time.
    EXPECT_NEAR(total, 1500, 1);
    // Three steps of 0.375 ms make 1.125 ms, so whatever fraction is carried, at most two zero
    // steps can stand between two whole milliseconds.
    EXPECT_LE(longestStall, 2);
}

TEST_F(RaceLayerTest, ARestartDropsTheCarriedFraction)
{
    StartRace();
    m_Layer->SetSimulationSpeed(0.5f);
    m_Layer->OnUpdate(qx::Timestep(33));
    m_Layer->Reset();
    // Set again because Reset returned the scale to 1.
    m_Layer->SetSimulationSpeed(0.5f);
    m_Calls = Calls();
    m_Layer->OnUpdate(qx::Timestep(33));
    // A half kept over the restart would make this 16.5 + 0.5 = 17.
    EXPECT_EQ(m_Calls.frameSteps, (std::vector<int32_t>{16}));
}

TEST_F(RaceLayerTest, ASlowMotionCinematicEndsOnShortFramesAsOnLongOnes)
{
    StartRace();
    // Real milliseconds until the multi-takedown spawn cinematic, which
    // slows the race it runs in to 0.075, has finished; 0 if it never does.
    const auto realMillisecondsToFinish = [this](int frame) {
        m_Layer->Reset();
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"spawn");
        // The actor owns the component once it is added. The raw pointer is good until the lambda
        // returns and the actor goes.
        event::state::CinematicStateComponent* state = new event::state::CinematicStateComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(state));
        state->SetServices(event::RaceStateComponent::Services());
        event::state::CinematicStateComponent::CinematicServices services;
        // This closes the loop under test: the cinematic slows the layer, and the layer's slowed
        // step is in turn what moves the cinematic on.
        services.m_SetSimulationSpeed = [this](float speed) { m_Layer->SetSimulationSpeed(speed); };
        state->SetCinematicServices(services);
        const boost::shared_ptr<cs::Actor> child = boost::make_shared<cs::Actor>(L"cinematic");
        child->AddComponent(cs::component_ptr<cs::Component>(new event::state::SpawnCrackdownOpponentCinematicComponent()));
        actor->AddChild(child);
        state->Activate();
        // Runs the state inside the race's own frame step, so it receives the scaled step and not
        // the real one.
        m_Race->onFrame = [state](const qx::Timestep& step) { state->FrameUpdate(step); };
        int real = 0;
        // Gives up after a minute of real time, which is 1818 frames at 33 ms or 12000 at 5 ms, so
        // a cinematic that stalls fails the test instead of hanging it.
        for (int i = 0; i < 60000 / frame && !state->IsFinished(); ++i) {
            m_Layer->OnUpdate(qx::Timestep(frame));
            real += frame;
        }
        // The hook holds a raw pointer to the state, so it has to go before the actor is destroyed
        // at the end of this lambda.
        m_Race->onFrame.clear();
        return state->IsFinished() ? real : 0;
    };
    const int longFrames = realMillisecondsToFinish(33);
    const int shortFrames = realMillisecondsToFinish(5);
    // About two and a half seconds of real time for 0.43 s of race time.
    EXPECT_GT(longFrames, 2000);
    EXPECT_LT(longFrames, 5000);
    EXPECT_NEAR(longFrames, shortFrames, longFrames / 10) << "5 ms frames finish too";
    // No Reset has followed the last run, so it is the cinematic's own ending that put both speeds
    // back to 1.
    EXPECT_EQ(1.0f, m_Layer->GetTimestepScale());
    EXPECT_EQ(1.0f, m_Scene->GetPhysicsWorld()->GetTimeScale());
}

TEST_F(RaceLayerTest, OnlySimulationSpeedSlowsThePhysicsToo)
{
    StartRace();
    m_Layer->SetTimestepScale(0.5f);
    EXPECT_EQ(m_Scene->GetPhysicsWorld()->GetTimeScale(), 1.0f);
    m_Layer->SetSimulationSpeed(0.25f);
    EXPECT_EQ(m_Layer->GetTimestepScale(), 0.25f);
    EXPECT_EQ(m_Scene->GetPhysicsWorld()->GetTimeScale(), 0.25f);
    // A bad scale is refused and the last one kept.
    m_Layer->SetTimestepScale(std::numeric_limits<float>::quiet_NaN());
    m_Layer->SetTimestepScale(-1.0f);
    // Still 0.25 after both calls. NaN fails every ordered comparison, so a check written only as
    // "less than zero" would let it through.
    EXPECT_EQ(m_Layer->GetTimestepScale(), 0.25f);
}

TEST_F(RaceLayerTest, TheFixedStepSlowsOutsideTwoPlayerAndCountsTheRaceTime)
{
    struct Case {
        const char* name;
        bool twoPlayer;
        bool inRace;
        int32_t fixed;
        bool achievements;
    };
    // Outside two-player 33 x 0.5 = 16.5 is cut to 16 on both steps, so the fixed step carries no
    // fraction, unlike the frame step. In the intro the physics and the race time still run, but
    // the achievements do not.
    const Case cases[] = {
        {"in race", false, true, 16, true},
        {"two-player in race", true, true, 33, true},
        {"intro", false, false, 16, false},
    };
    StartRace();
    ASSERT_TRUE(debug::DebugOptions::SetInEventSlowMotionScale(0.5f));
    // The timestep scale is not the physics' business.
    m_Layer->SetTimestepScale(0.25f);
    for (const Case& c : cases) {
        m_Calls = Calls();
        // Puts the race time back to zero, so each row's total is that of its own two steps.
        m_Layer->Reset();
        m_TwoPlayer = c.twoPlayer;
        m_Race->inRace = c.inRace;
        m_Layer->OnFixedUpdate(qx::Timestep(33));
        m_Layer->OnFixedUpdate(qx::Timestep(33));
        EXPECT_EQ(m_Calls.fixedSteps, (std::vector<int32_t>{c.fixed, c.fixed})) << c.name;
        EXPECT_EQ(m_Layer->GetRaceTime(), 2 * c.fixed) << c.name;
        // The achievements take the unscaled sub-step.
        const std::vector<int32_t> achievementSteps = c.achievements ? std::vector<int32_t>{33, 33} : std::vector<int32_t>();
        EXPECT_EQ(m_Calls.achievementSteps, achievementSteps) << c.name;
    }
}

TEST_F(RaceLayerTest, TheOtherPlayersCarIsAgedByThisRacesClock)
{
    // What the remote car's controller reads of the race it runs in.
    StartRace();
    m_TwoPlayer = true;
    // Read through the interface the remote car's controller uses, to show that it is the layer's
    // own clock and not a copy.
    const car::IMultiplayerRace& race = *m_Layer;
    m_Layer->OnFixedUpdate(qx::Timestep(33));
    m_Layer->OnFixedUpdate(qx::Timestep(33));
    EXPECT_EQ(race.GetRaceClock(), 66);
    EXPECT_EQ(race.GetRaceClock(), m_Layer->GetRaceTime());
    // The clock's skip moves the race's own time on.
    m_Layer->SetRaceClock(208);
    EXPECT_EQ(m_Layer->GetRaceTime(), 208);
    m_Layer->OnFixedUpdate(qx::Timestep(33));
    // 208 + 33: later steps count on from the moved clock.
    EXPECT_EQ(race.GetRaceClock(), 241);
    for (const bool inRace : {true, false}) {
        m_Race->inRace = inRace;
        EXPECT_EQ(race.IsInRaceState(), inRace);
    }
}

TEST(RaceLayerServicesTest, TheUsageRecordsLinkIsTheSessionsConnectionType)
{
    // Read from the session each time it is asked: 1 Wi-Fi, 2 Bluetooth.
    using Type = ::multiplayer::IConnectionManager::ConnectionType;
    // Fetched once and asked three times below, so a value captured when the services were made
    // would fail the loop.
    const RaceLayer::Services services = RaceLayer::GetApplicationServices();
    ASSERT_TRUE(services.m_GetConnectionType);
    ::multiplayer::ConnectionManager& manager = ::multiplayer::ConnectionManager::GetConnectionManager();
    // The connection manager is shared by the whole process, so its type is saved here and put
    // back at the end.
    const Type before = manager.GetConnectionType();
    for (const auto& c : {std::make_pair(Type::WiFi, 1), std::make_pair(Type::Bluetooth, 2), std::make_pair(Type::None, 0)}) {
        manager.SetConnectionType(c.first);
        EXPECT_EQ(services.m_GetConnectionType(), c.second);
    }
    manager.SetConnectionType(before);
}

TEST_F(RaceLayerTest, ThePhysicsStepRunsTheFixedUpdateInsideTheFrame)
{
    StartRace();
    // No test code calls OnFixedUpdate here: the steps recorded come from the physics that this
    // frame update runs. How many there are is left open, as that depends on how the physics
    // divides the 66 ms.
    m_Layer->OnUpdate(qx::Timestep(66));
    EXPECT_FALSE(m_Calls.fixedSteps.empty());
    EXPECT_GT(m_Layer->GetRaceTime(), 0);
}

TEST_F(RaceLayerTest, TheReplayOfATwoPlayerRematchIntroGoesBackToLoading)
{
    StartRace();
    // The move back to loading is checked with all three in place: a two-player game, a race in
    // its intro and the rematch state.
    m_TwoPlayer = true;
    m_Race->inIntro = true;
    m_TwoPlayerState = RaceLayer::kTwoPlayerRematch;
    m_Layer->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(m_Calls.twoPlayerStates, (std::vector<int>{RaceLayer::kTwoPlayerLoading}));
    m_Calls = Calls();
    // The fake setter only records, so the state read back has to be moved by hand. Once it is
    // loading, a further intro frame must not write it again.
    m_TwoPlayerState = RaceLayer::kTwoPlayerLoading;
    m_Layer->OnUpdate(qx::Timestep(33));
    EXPECT_TRUE(m_Calls.twoPlayerStates.empty());
}

TEST_F(RaceLayerTest, CompletionPushesTheCareerResultsOnceAndStopsTheRace)
{
    StartRace();
    // The fake turns completed inside its first FrameUpdate, so the layer finds the race finished
    // after stepping it in the same frame.
    m_Race->completeAfterFrames = 1;
    m_Layer->OnUpdate(qx::Timestep(33));
    // The completing frame still stepped the race.
    EXPECT_EQ(m_Calls.frameSteps.size(), 1u);
    EXPECT_EQ(m_Calls.screensAsked, (std::vector<int>{RaceLayer::kCareerResultsScreen}));
    EXPECT_EQ(m_Stack->GetLayers().back(), m_Results);
    EXPECT_EQ(RecordsOf(RaceUsageRecords::kCompleteRecord), 1);
    EXPECT_TRUE(m_Layer->IsCompleted());

    // The fake still reports completion on these frames, so it is the layer that must remember
    // having handled it, or each frame would push another results screen and write another record.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(m_Layer->OnUpdate(qx::Timestep(33)));
    EXPECT_EQ(m_Calls.frameSteps.size(), 1u);
    EXPECT_TRUE(m_Calls.actionSteps.size() == 1u);
    EXPECT_EQ(m_Calls.screensAsked.size(), 1u);
    EXPECT_EQ(RecordsOf(RaceUsageRecords::kCompleteRecord), 1);
}

TEST_F(RaceLayerTest, CompletionWithoutAResultsScreenStillStopsTheRace)
{
    // The screen service now returns null: nothing may be pushed, yet the completion is recorded
    // and the race stops as before.
    m_Results.reset();
    StartRace();
    m_Race->completeAfterFrames = 1;
    const size_t layers = m_Stack->GetLayers().size();
    m_Layer->OnUpdate(qx::Timestep(33));
    m_Layer->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(m_Stack->GetLayers().size(), layers);
    EXPECT_EQ(m_Calls.frameSteps.size(), 1u);
    EXPECT_EQ(RecordsOf(RaceUsageRecords::kCompleteRecord), 1);
}

// An event chosen by name is the only owner of its content, and lets it go
// when another is chosen, while its race runs on until the next one starts:
// the layer keeps the description it names its records from.
TEST_F(RaceLayerTest, TheLayerKeepsItsDescriptionAfterTheContentThatHeldItLetsGo)
{
    namespace cs = qx::componentsold;
    using zarn::event::description::RaceDescriptionComponent;
    StartRace();
    {
        const boost::shared_ptr<cs::Actor> content = boost::make_shared<cs::Actor>(L"root");
        RaceDescriptionComponent* description = new RaceDescriptionComponent();
        content->AddComponent(cs::component_ptr<cs::Component>(description));
        description->SetEventPrefabFilename(L"/published/event/kit/road_oval.prefabs.sb");
        // The handle is made with its content as owner. When this block ends the test's own
        // reference to the content is gone, so the layer's handle must be what keeps the
        // description alive.
        m_Layer->SetRaceDescription(cs::component_ptr<RaceDescriptionComponent>(description, content));
    }
    m_Race->completeAfterFrames = 1;
    m_Layer->OnUpdate(qx::Timestep(33));
    // Guards the loop below, which would pass without comparing anything if no such record
    // existed.
    ASSERT_EQ(RecordsOf(RaceUsageRecords::kCompleteRecord), 1);
    for (const qx::pelio::UsageRecord& record : PELIO::GetPELIO().GetUsageRecords()) {
        if (record.code == RaceUsageRecords::kCompleteRecord) {
            // The name is cut from the prefab path: the folders go, and so does everything from
            // the first dot, leaving road_oval of road_oval.prefabs.sb.
            EXPECT_EQ(qx::StringToStdString(record.value2), "road_oval");
        }
    }
}

TEST_F(RaceLayerTest, ResetPutsTheRacePartsBackInOrder)
{
    StartRace();
    m_Race->completeAfterFrames = 1;
    m_Layer->OnUpdate(qx::Timestep(33));
    m_Layer->SetTimestepScale(0.5f);
    // Makes sure there is race time to clear, so the zero checked after the Reset means something.
    ASSERT_GT(m_Layer->GetRaceTime(), 0);
    m_Calls.log.clear();
    m_Layer->Reset();
    EXPECT_EQ(m_Calls.log, (CallLog{"actions reset", "race reset", "achievements reset"}));
    EXPECT_EQ(m_Layer->GetRaceTime(), 0);
    EXPECT_EQ(m_Layer->GetTimestepScale(), 1.0f);
    EXPECT_FALSE(m_Layer->IsCompleted());
}

TEST_F(RaceLayerTest, ARestartFadesOutResetsBehindTheBlackAndFadesBackIn)
{
    StartRace();
    m_Layer->SetPaused(true);
    EXPECT_FALSE(m_HUD->IsVisible());
    m_Layer->OnFixedUpdate(qx::Timestep(33));
    m_Layer->SetTimestepScale(0.5f);

    m_Layer->BeginRestart();
    // A second request during the restart is ignored: one fade and one usage record.
    m_Layer->BeginRestart();
    const boost::shared_ptr<FadeLayer> fade = m_Layer->GetRestartFade();
    ASSERT_TRUE(fade);
    EXPECT_EQ(RecordsOf(RaceUsageRecords::kRestartRecord), 1);
    // The fade lies over the HUD and the interface but below the input layers, which stay on top.
    const std::vector<const qx::Layer*> expected = {m_Bottom.get(), m_Layer.get(),
                                                    m_Interface.get(), m_HUD.get(),
                                                    fade.get(),        m_Input->GetSwipeInputLayer().get(),
                                                    m_Input.get()};
    EXPECT_EQ(StackFromBottom(), expected);

    // Half way to black: nothing of the race moves.
    m_Calls = Calls();
    // The fade out takes 1500 ms. These 750 reach its middle, and the 800 that follow pass the end
    // at 1550.
    m_Stack->OnUpdate(qx::Timestep(750));
    EXPECT_TRUE(m_Calls.frameSteps.empty());
    EXPECT_TRUE(m_Calls.log.empty());
    EXPECT_TRUE(m_Layer->IsRestarting());

    // Black: the race is reset, the HUD shown and the pause lifted; the
    // race then runs that frame from its start.
    m_Stack->OnUpdate(qx::Timestep(800));
    EXPECT_EQ(m_Calls.log, (CallLog{"actions reset", "race reset", "achievements reset"}));
    // The race gets the whole 800 ms frame, not just the 50 ms left after black was reached.
    EXPECT_EQ(m_Calls.frameSteps, (std::vector<int32_t>{800}));
    EXPECT_FALSE(m_Layer->IsRestarting());
    EXPECT_TRUE(m_HUD->IsVisible());
    EXPECT_FALSE(m_Layer->IsPaused());
    int32_t sinceReset = 0;
    for (int32_t fixed : m_Calls.fixedSteps)
        sinceReset += fixed;
    // The 33 ms stepped before the restart no longer count: the race time is the sum of the fixed
    // steps since the reset.
    EXPECT_EQ(m_Layer->GetRaceTime(), sinceReset);
    EXPECT_EQ(m_Layer->GetTimestepScale(), 1.0f);
    EXPECT_EQ(fade->GetState(), FadeLayer::kFadingIn);

    // While it fades back in the race runs, and a new restart waits.
    m_Calls = Calls();
    m_Stack->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(m_Calls.frameSteps, (std::vector<int32_t>{33}));
    // A fade is still on the stack, so this request starts nothing and leaves no record.
    m_Layer->BeginRestart();
    EXPECT_EQ(RecordsOf(RaceUsageRecords::kRestartRecord), 1);

    // Clear again: the fade leaves the stack.
    m_Stack->OnUpdate(qx::Timestep(1600));
    EXPECT_FALSE(m_Layer->GetRestartFade());
    EXPECT_FALSE(m_Stack->Contains(fade));
    // With the old fade gone a restart is accepted again, which makes the second record.
    m_Layer->BeginRestart();
    EXPECT_EQ(RecordsOf(RaceUsageRecords::kRestartRecord), 2);
}

TEST_F(RaceLayerTest, FlashesGoAboveTheTopOverlayAndLeaveOnceClear)
{
    for (const HUDCase& c : kHUDCases) {
        SCOPED_TRACE(c.name);
        // Both passes share one fixture, so the first race's layers come off and a new input
        // layer, with its own swipe layer, is made before the second race is built.
        m_Stack->Clear();
        m_Input = boost::make_shared<TestInputLayer>();
        StartRace(c.withHUD);
        // The flash goes above the topmost overlay, which is the HUD or, in a race without one,
        // the interface layer.
        const qx::Layer* anchor = c.withHUD ? static_cast<qx::Layer*>(m_HUD.get()) : m_Interface.get();
        m_Layer->BeginRestart();
        const boost::shared_ptr<FadeLayer> fade = m_Layer->GetRestartFade();
        m_Layer->PlayWhiteFlash(0.5f);

        const qx::LayerStack::LayerVector& layers = m_Stack->GetLayers();
        size_t at = 0;
        while (at < layers.size() && layers[at].get() != anchor)
            ++at;
        // Keeps the three indexed reads below inside the vector; it also fails if the anchor was
        // not found at all.
        ASSERT_LT(at + 3, layers.size());
        const boost::shared_ptr<SFXQuadLayer> flash = boost::dynamic_pointer_cast<SFXQuadLayer>(layers[at + 1]);
        ASSERT_TRUE(flash);
        // The flash was played after the restart began, yet it sits under the fade, so the fade to
        // black still covers it.
        EXPECT_EQ(layers[at + 2], fade);
        EXPECT_EQ(layers[at + 3], m_Input->GetSwipeInputLayer());
        EXPECT_EQ(flash->GetBlendMode(), RaceLayer::kFlashBlendMode);
        EXPECT_EQ(flash->GetAlpha(), FadeLayer::kOpaqueAlpha);
        EXPECT_EQ(flash->GetFadeSeconds(), 0.5f);

        m_Stack->OnUpdate(qx::Timestep(300));
        EXPECT_TRUE(m_Stack->Contains(flash));
        // The flash lasts 0.5 s: after 300 ms it is still fading, and at 600 ms it is clear and
        // must have left the stack.
        m_Stack->OnUpdate(qx::Timestep(300));
        EXPECT_FALSE(m_Stack->Contains(flash));
    }
}

TEST_F(RaceLayerTest, ARaceWithoutAHUDKindStillUploadsItsTextures)
{
    for (const HUDCase& c : kHUDCases) {
        m_Calls = Calls();
        // This layer is loaded but not put on a stack, so the log holds what loading alone does:
        // one texture flush, with or without a HUD.
        RaceLayer layer(m_Scene, m_Actions, m_Input, m_Race, MakeServices(c.withHUD));
        LoadOnTask(layer);
        EXPECT_EQ(m_Calls.log, (CallLog{"flush uploads"})) << c.name;
        EXPECT_EQ(layer.GetHUD() == m_HUD, c.withHUD) << c.name;
        // Pausing and restarting a race without a HUD skip it.
        layer.SetPaused(true);
        EXPECT_TRUE(layer.IsPaused()) << c.name;
        // Pausing hides the HUD the layer loaded. In the second pass the layer has none, so the
        // fixture's HUD must stay visible.
        EXPECT_EQ(m_HUD->IsVisible(), !c.withHUD) << c.name;
        // The same HUD object serves both passes, so it is shown again; left hidden, it would fail
        // the second pass.
        m_HUD->SetVisible(true);
    }
}

TEST_F(RaceLayerTest, TheSoundUpdateLeavesTheListenerAloneWithoutAPlayersCar)
{
    StartRace();
    // No player at all, then a player whose car has no body yet.
    ASSERT_FALSE(m_Scene->GetPlayer());
    m_Layer->UpdateSound(qx::Timestep(33));
    m_Scene->SetPlayer(boost::make_shared<BodilessPlayer>());
    m_Layer->UpdateSound(qx::Timestep(33));
    // A full frame has to get through with the bodiless player as well, and still step the race.
    m_Layer->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(m_Calls.frameSteps, (std::vector<int32_t>{33}));
}

TEST_F(RaceLayerTest, ASceneThatOutlivesItsLayerStepsWithoutIt)
{
    StartRace();
    // The stack holds a reference too, so both must let go before the layer is really destroyed.
    m_Stack->Clear();
    m_Layer.reset();
    m_Calls = Calls();
    // 66 ms is enough for fixed steps to run, as the frame test above shows. A scene still holding
    // the dead layer's callback would call into freed memory here.
    m_Scene->Update(qx::Timestep(66));
    EXPECT_TRUE(m_Calls.fixedSteps.empty());
}

TEST_F(RaceLayerTest, TheDrawClearsDepthAndRendersTheWorldThroughTheRaceCamera)
{
    support::RecordingScene meshes;
    boost::intrusive_ptr<support::RecordingRenderer> renderer(new support::RecordingRenderer());
    StartRace();
    meshes.AddMesh(m_Layer->GetWorld(), "world mesh", meshes.Look(0, 68));
    // Gives this renderer the names the mesh was registered under, so its draw is logged as "draw
    // world mesh".
    renderer->names = meshes.renderer.names;

    // Without a camera only the debug lines could be drawn.
    m_Layer->OnDraw(renderer);
    EXPECT_TRUE(renderer->calls.empty());
    // The interface is handed no matrix either when there is no camera to make one from.
    EXPECT_TRUE(m_InterfaceViewProjection.empty());

    const cs::component_ptr<cs::cameras::CameraComponent> camera = AddRaceCamera();
    m_Layer->OnDraw(renderer);
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"clear", "camera", "push", "draw world mesh", "pop"}));
    // The camera stands at z = +5, so its view transform is the inverse, a move by -5, applied
    // before the projection.
    const Vectormath::Aos::Matrix4 expected =
        camera->GetProjectionTransform() *
        Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(0.0f, 0.0f, -5.0f));
    ASSERT_EQ(m_InterfaceViewProjection.size(), 1u);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_FLOAT_EQ(m_Layer->GetViewProjection().getElem(column, row), expected.getElem(column, row));
            EXPECT_FLOAT_EQ(m_InterfaceViewProjection[0].getElem(column, row), expected.getElem(column, row));
        }
    }
}

TEST_F(RaceLayerTest, RotatingTheDeviceFitsTheRaceCamerasAspectRatio)
{
    const cs::component_ptr<cs::cameras::CameraComponent> camera = AddRaceCamera();
    ASSERT_TRUE(camera);
    StartRace();
    struct Case {
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{480, 320}, {320, 480}};
    for (const Case& c : cases) {
        // Width over height: 480 x 320 gives 1.5 and 320 x 480 about 0.667, both set on the camera
        // that the scene already holds.
        m_Layer->SetOrientation(boost::make_shared<qx::Orientation>(c.width, c.height, 0));
        EXPECT_FLOAT_EQ(camera->GetCamera()->GetAspectRatio(),
                        static_cast<float>(c.width) / static_cast<float>(c.height))
            << c.width << "x" << c.height;
    }
}

TEST_F(RaceLayerTest, FlashesAndRestartsOffTheStackAreRefused)
{
    // Built but not pushed: off the stack there is no place to put a flash or a fade, so both
    // calls must do nothing and the restart leaves no record.
    m_Layer = boost::make_shared<RaceLayer>(m_Scene, m_Actions, m_Input, m_Race, MakeServices(true));
    m_Layer->PlayWhiteFlash(0.5f);
    m_Layer->BeginRestart();
    EXPECT_FALSE(m_Layer->GetRestartFade());
    EXPECT_EQ(RecordsOf(RaceUsageRecords::kRestartRecord), 0);
    m_Layer.reset();
}

}  // namespace
}  // namespace layers
}  // namespace zarn
