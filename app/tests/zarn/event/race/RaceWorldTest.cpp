#include "zarn/event/race/RaceWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../layers/RaceFakes.h"
#include "qx/Event.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/PhysicsWorld.h"

namespace zarn {
namespace event {
namespace {

using layerstest::CallLog;
using layerstest::Calls;
using layerstest::FakeDriverActions;
using layerstest::FakeRaceComponent;

// Logs its step in the common record, so that the order of the parts shows.
class LoggingDriverActions : public FakeDriverActions {
public:
    explicit LoggingDriverActions(Calls& calls) : FakeDriverActions(calls), m_Calls(calls) {}
    void OnUpdate(const qx::Timestep& step) override
    {
        FakeDriverActions::OnUpdate(step);
        m_Calls.log.push_back("actions " + std::to_string(step.GetMilliseconds()));
    }

private:
    Calls& m_Calls;
};

// One race world over an empty scene (its physics world is real, so the
// scene's step runs the world's sub-steps) and recording parts.
class RaceWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Scene = boost::make_shared<layers::ZARNScene>();
        m_Race = boost::make_shared<FakeRaceComponent>(m_Calls);
        m_Actions = boost::make_shared<LoggingDriverActions>(m_Calls);
        m_Race->onFrame = [this](const qx::Timestep& step) {
            m_Calls.log.push_back("race " + std::to_string(step.GetMilliseconds()));
        };
        m_World = boost::make_shared<RaceWorld>(m_Scene, m_Actions, m_Race, MakeServices());
    }
    void TearDown() override
    {
        debug::DebugOptions::SetInEventSlowMotionScale(1.0f);
        m_World.reset();
    }

    RaceWorld::Services MakeServices()
    {
        RaceWorld::Services services;
        services.m_HasTwoPlayerGame = [this] { return m_TwoPlayer; };
        services.m_GetTwoPlayerState = [this] { return m_TwoPlayerState; };
        services.m_SetTwoPlayerState = [this](int state) { m_Calls.twoPlayerStates.push_back(state); };
        services.m_UpdateTwoPlayer = [this](const qx::Timestep& step) {
            m_Calls.log.push_back("two-player " + std::to_string(step.GetMilliseconds()));
        };
        services.m_UpdateAchievements = [this](const qx::Timestep& step) {
            m_Calls.achievementSteps.push_back(step.GetMilliseconds());
            m_Calls.log.push_back("fixed");
        };
        services.m_ResetAchievements = [this] { m_Calls.log.push_back("achievements reset"); };
        services.m_ResetMasterPitch = [this] { m_Calls.log.push_back("pitch reset"); };
        return services;
    }

    // The log without the physics sub-steps, whose number the frame decides.
    CallLog FrameLog() const
    {
        CallLog log;
        for (const std::string& entry : m_Calls.log) {
            if (entry != "fixed")
                log.push_back(entry);
        }
        return log;
    }

    Calls m_Calls;
    boost::shared_ptr<layers::ZARNScene> m_Scene;
    boost::shared_ptr<FakeRaceComponent> m_Race;
    boost::shared_ptr<LoggingDriverActions> m_Actions;
    boost::shared_ptr<RaceWorld> m_World;
    bool m_TwoPlayer = false;
    int m_TwoPlayerState = 0;
};

TEST_F(RaceWorldTest, AFrameStepsTheSceneThenTheDriverActionsThenTheRaceThenTheTwoPlayerFlow)
{
    m_TwoPlayer = true;
    m_World->SetTimestepScale(0.5f);
    EXPECT_FALSE(m_World->Update(qx::Timestep(132)));
    // The scene's physics ran the sub-steps before the driver actions and
    // the race saw the frame; the flow takes the unscaled step.
    ASSERT_FALSE(m_Calls.log.empty());
    EXPECT_EQ(m_Calls.log.front(), "fixed");
    EXPECT_EQ(FrameLog(), (CallLog{"actions 66", "race 66", "two-player 132"}));
    EXPECT_EQ(m_Calls.fixedSteps.size(), m_Calls.achievementSteps.size());
    int32_t raceTime = 0;
    for (const int32_t fixed : m_Calls.fixedSteps)
        raceTime += fixed;
    EXPECT_GT(raceTime, 0);
    EXPECT_EQ(m_World->GetRaceTime(), raceTime);
}

// The clock the two devices agreed on replaces the race's own; the fixed
// steps count on from it.
TEST_F(RaceWorldTest, ASetRaceClockGoesOnCountingFromTheAgreedValue)
{
    m_TwoPlayer = true;
    m_World->SetRaceTime(5000);
    EXPECT_EQ(m_World->GetRaceTime(), 5000);
    EXPECT_FALSE(m_World->Update(qx::Timestep(66)));
    int32_t stepped = 0;
    for (const int32_t fixed : m_Calls.fixedSteps)
        stepped += fixed;
    EXPECT_GT(stepped, 0);
    EXPECT_EQ(m_World->GetRaceTime(), 5000 + stepped);
}

TEST_F(RaceWorldTest, TheScaledStepCarriesItsFractionFromFrameToFrame)
{
    struct Case {
        const char* name;
        std::vector<int32_t> frames;
        float scale;
        bool simulationSpeed;
        std::vector<int32_t> race;
    };
    const Case cases[] = {
        {"plain frames", {33, 33, 33}, 1.0f, false, {33, 33, 33}},
        // 30 frames a second from a millisecond clock: 33.3 ms a frame comes
        // as 33, 33, 34, and at scale 1 the race takes each as it comes.
        {"frames of 33.3 ms at scale 1", {33, 33, 34, 33, 33, 34}, 1.0f, false, {33, 33, 34, 33, 33, 34}},
        {"odd frames at half the timestep", {33, 33, 33, 33}, 0.5f, false, {16, 17, 16, 17}},
        // Cut frame by frame, 60 Hz frames at the slowest cinematic speed
        // (1.2 and 1.275 ms) would give 1 ms each, the slow motion a fifth
        // longer or more ...
        {"60 Hz frames at the slowest cinematic speed", {16, 17, 17, 16, 17}, 0.075f, true, {1, 1, 1, 1, 2}},
        // ... and a display of 144 Hz would never move the race at all.
        {"short frames at the slowest cinematic speed", {5, 5, 5, 5, 5, 5, 5, 5}, 0.075f, true,
         {0, 0, 1, 0, 0, 1, 0, 1}},
        {"a quarter of a millisecond a frame", {1, 1, 1, 1, 1, 1, 1, 1}, 0.25f, true, {0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        m_World->Reset();
        if (c.simulationSpeed)
            m_World->SetSimulationSpeed(c.scale);
        else
            m_World->SetTimestepScale(c.scale);
        EXPECT_EQ(m_Scene->GetPhysicsWorld()->GetTimeScale(), c.simulationSpeed ? c.scale : 1.0f) << c.name;
        m_Calls = Calls();
        for (const int32_t frame : c.frames)
            m_World->Update(qx::Timestep(frame));
        EXPECT_EQ(m_Calls.frameSteps, c.race) << c.name;
        EXPECT_EQ(m_Calls.actionSteps, c.race) << c.name;
        m_World->SetSimulationSpeed(1.0f);
    }
}

TEST_F(RaceWorldTest, ABadScaleIsRefusedAndTheLastOneKept)
{
    m_World->SetSimulationSpeed(0.25f);
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
        m_World->SetTimestepScale(bad);
        m_World->SetSimulationSpeed(bad);
        EXPECT_EQ(m_World->GetTimestepScale(), 0.25f) << bad;
        EXPECT_EQ(m_Scene->GetPhysicsWorld()->GetTimeScale(), 0.25f) << bad;
    }
}

TEST_F(RaceWorldTest, ACompletedWorldDoesNotStepAndAPausedOneStillDoes)
{
    // Completed: the frame that completes the race is the last one stepped.
    m_Race->completeAfterFrames = 1;
    EXPECT_TRUE(m_World->Update(qx::Timestep(33))) << "the completing frame";
    EXPECT_TRUE(m_World->IsCompleted());
    m_Race->completeAfterFrames = 0;
    const int32_t raceTime = m_World->GetRaceTime();
    m_Calls = Calls();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(m_World->Update(qx::Timestep(33)));
    EXPECT_TRUE(m_Calls.log.empty());
    EXPECT_TRUE(m_Calls.frameSteps.empty());
    EXPECT_TRUE(m_Calls.fixedSteps.empty());
    EXPECT_EQ(m_World->GetRaceTime(), raceTime);

    // Paused: the flag is for its readers; the pause screen holds the stack,
    // so a world that is stepped anyway moves on.
    m_World->Reset();
    m_World->SetPaused(true);
    m_Calls = Calls();
    EXPECT_FALSE(m_World->Update(qx::Timestep(33)));
    EXPECT_EQ(m_Calls.frameSteps, (std::vector<int32_t>{33}));
    EXPECT_TRUE(m_World->IsPaused());
}

TEST_F(RaceWorldTest, ResetPutsTheRaceBackToItsStart)
{
    m_Race->completeAfterFrames = 1;
    m_World->SetTimestepScale(0.5f);
    EXPECT_TRUE(m_World->Update(qx::Timestep(33)));
    ASSERT_GT(m_World->GetRaceTime(), 0);
    m_Calls = Calls();
    m_World->Reset();
    EXPECT_EQ(m_Calls.log, (CallLog{"pitch reset", "actions reset", "race reset", "achievements reset"}));
    EXPECT_EQ(m_World->GetRaceTime(), 0);
    EXPECT_EQ(m_World->GetTimestepScale(), 1.0f);
    EXPECT_FALSE(m_World->IsCompleted());
    // The fraction carried at half speed went too: a whole frame again, and
    // the race may complete once more.
    m_World->SetTimestepScale(0.5f);
    m_Calls = Calls();
    m_Race->completeAfterFrames = 1;
    EXPECT_TRUE(m_World->Update(qx::Timestep(33)));
    EXPECT_EQ(m_Calls.frameSteps, (std::vector<int32_t>{16}));
}

TEST_F(RaceWorldTest, TheStartRunsTheStartActionsOnceBeforeTheRaceStarts)
{
    struct Case {
        const char* name;
        bool twoPlayer;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"one player", false, {}},
        {"two-player", true, {RaceWorld::kTwoPlayerLoading}},
    };
    for (const Case& c : cases) {
        m_TwoPlayer = c.twoPlayer;
        m_Calls = Calls();
        for (const char* name : {"first action", "second action"}) {
            m_World->AddStartAction([this, name](RaceWorld& world) {
                m_Calls.log.push_back(name);
                EXPECT_EQ(m_World.get(), &world);
            });
        }
        m_World->AddStartAction(RaceWorld::StartAction());
        m_World->Start();
        EXPECT_EQ(m_Calls.log, (CallLog{"first action", "second action", "start race"})) << c.name;
        EXPECT_EQ(m_Calls.twoPlayerStates, c.states) << c.name;
        m_Calls = Calls();
        m_World->Start();
        EXPECT_EQ(m_Calls.log, (CallLog{"start race"})) << c.name << ": the actions ran once";
    }
}

TEST_F(RaceWorldTest, EventsGoToTheDriverActionsFirstThenTheRace)
{
    m_Race->consumedEventId = 1068;
    for (const int32_t id : {1068, 1069}) {
        m_Calls = Calls();
        EXPECT_EQ(m_World->OnEvent(qx::Event(id)), id == 1068) << id;
        EXPECT_EQ(m_Calls.log, (CallLog{"actions event " + std::to_string(id), "race event " + std::to_string(id)}))
            << id;
    }
}

TEST_F(RaceWorldTest, TheSceneAsksTheWorldForTheRacesDriversAndOutlivesIt)
{
    m_Race->drivers.push_back(layers::ZARNScene::DriverPtr());
    EXPECT_EQ(m_World->GetRaceDrivers().size(), 1u);
    m_World.reset();
    m_Calls = Calls();
    m_Scene->Update(qx::Timestep(66));
    EXPECT_TRUE(m_Calls.fixedSteps.empty());
    EXPECT_TRUE(m_Calls.log.empty());
}

}  // namespace
}  // namespace event
}  // namespace zarn
