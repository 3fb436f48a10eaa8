#include "zarn/event/state/ResultStateComponent.h"

#include <gtest/gtest.h>

#include "../TestRaceComponent.h"
#include "support/Captured.h"
#include "zarn/Application.h"
#include "zarn/event/loading/EventLoaderTask.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using racetest::StandInPostRaceLayer;

// Members are built in declaration order, so the application exists before the race rig and
// outlives it. The constructor body can then hand it to the multiplayer loading task.
struct ResultRig {
    ResultRig(bool cop, bool multiplayer) : rig(2, cop)
    {
        if (multiplayer) {
            // A client of a two-player race; the screen does not depend on
            // the side.
            rig.recorder.host = false;
            EventLoaderTask task(app, EventLoaderTask::RacePointer());
            rig.race->InitializeMultiplayer(task);
        }
    }

    ResultStateComponent& Result() { return *rig.race->result; }
    // Null both when the state holds no screen and when the screen is of another type, so a test
    // has to assert it before using it.
    boost::shared_ptr<StandInPostRaceLayer> Screen() const
    {
        return boost::dynamic_pointer_cast<StandInPostRaceLayer>(rig.race->result->GetResultsScreen());
    }

    qx::app::Application app;
    racetest::RaceRig rig;
};

TEST(ResultStateComponentTest, TheResultsScreenFollowsTheKindOfRaceAndTheLocalSide)
{
    // Multiplayer is decided first: a two-player race gives 41 on either side. The local side
    // matters only in a single-player race, with 46 for police and 47 for a racer.
    const struct {
        const char* name;
        bool multiplayer;
        bool cop;
        int screen;
    } cases[] = {
        {"a racer", false, false, 47},
        {"a police player", false, true, 46},
        {"a two-player racer", true, false, 41},
        {"a two-player police player", true, true, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultRig result(c.cop, c.multiplayer);
        result.Result().Activate();
        ASSERT_EQ(1u, result.rig.recorder.screensCreated.size());
        EXPECT_EQ(c.screen, result.rig.recorder.screensCreated[0]);
        ASSERT_TRUE(result.Screen());
        EXPECT_TRUE(result.rig.recorder.Contains(result.Screen())) << "pushed on the layer stack";
        ASSERT_EQ(1u, result.rig.recorder.sounds.size());
        EXPECT_EQ(std::wstring(L"ui/unique/results/show"), result.rig.recorder.sounds[0]);
        ASSERT_EQ(1u, result.rig.recorder.driverStates.size());
        EXPECT_EQ(10, result.rig.recorder.driverStates[0].local);
        EXPECT_EQ(10, result.rig.recorder.driverStates[0].others);
        EXPECT_EQ(0, result.rig.recorder.driverStates[0].traffic);
        EXPECT_TRUE(result.rig.recorder.hudVisible.empty()) << "the HUD stays without the editor's switch";
    }
}

TEST(ResultStateComponentTest, TheStateFinishesOnTheFirstFrameAfterTheScreenFinished)
{
    const struct {
        const char* name;
        bool removedBySomeoneElse;
    } cases[] = {
        {"the screen is still on the stack", false},
        {"someone else took the screen off", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultRig result(false, false);
        int completes = 0;
        result.Result().SetOnCompleteCallback([&]() { ++completes; });
        result.Result().Activate();
        // This pointer keeps the screen alive, because the state releases its own on completion
        // and the layer stack may already have dropped the screen when the flag is set.
        const boost::shared_ptr<StandInPostRaceLayer> screen = result.Screen();
        ASSERT_TRUE(screen);
        result.Result().FrameUpdate(40);
        EXPECT_FALSE(result.Result().IsFinished());
        if (c.removedBySomeoneElse)
            result.rig.recorder.Remove(screen);
        // The flag alone changes nothing; the next FrameUpdate has to notice it. In the second
        // case the screen is already off the stack by then, and completion must still come exactly
        // once.
        screen->finished = true;
        result.Result().FrameUpdate(40);
        EXPECT_TRUE(result.Result().IsFinished());
        EXPECT_EQ(1, completes);
        EXPECT_TRUE(result.rig.recorder.stack.empty());
        EXPECT_FALSE(result.Result().GetResultsScreen()) << "released";
    }
}

// A results screen that cannot say when it is finished.
class PlainLayer : public qx::Layer {
public:
    PlainLayer() : qx::Layer("PlainLayer") {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
};

TEST(ResultStateComponentTest, AScreenOfAnyOtherKindNeverEndsTheState)
{
    ResultRig result(false, false);
    // One service is changed in a copy of the current set, so the recorder still receives
    // everything else.
    RaceStateComponent::Services services = result.Result().GetServices();
    services.m_CreateScreen = [](int) { return boost::shared_ptr<qx::Layer>(new PlainLayer()); };
    result.Result().SetServices(services);
    result.Result().Activate();
    for (int i = 0; i < 10; ++i)
        result.Result().FrameUpdate(40);
    EXPECT_FALSE(result.Result().IsFinished());
}

TEST(ResultStateComponentTest, ResettingTheRaceTakesTheScreenAway)
{
    ResultRig result(false, false);
    result.Result().Activate();
    ASSERT_EQ(1u, result.rig.recorder.stack.size());
    result.Result().Reset();
    EXPECT_TRUE(result.rig.recorder.stack.empty());
    EXPECT_FALSE(result.Result().GetResultsScreen());
    // Activated again, it shows one screen, not two.
    result.Result().Activate();
    // No Reset comes between these two activations, so the second must not add another layer.
    result.Result().Activate();
    EXPECT_EQ(1u, result.rig.recorder.stack.size());
}

TEST(ResultStateComponentTest, TheCareerEditorsSwitchHidesTheHUD)
{
    ResultRig result(false, false);
    result.rig.recorder.returnToMenuSwitch = true;
    result.Result().Activate();
    ASSERT_EQ(1u, result.rig.recorder.hudVisible.size());
    EXPECT_FALSE(result.rig.recorder.hudVisible[0]);
}

TEST(ResultStateComponentTest, AScreenThatCannotBeMadeEndsTheStateInsteadOfHoldingTheRace)
{
    ResultRig result(false, false);
    RaceStateComponent::Services services = result.Result().GetServices();
    services.m_CreateScreen = [](int) { return boost::shared_ptr<qx::Layer>(); };
    result.Result().SetServices(services);
    const std::string log = qx::testsupport::CapturedStderr([&] { result.Result().Activate(); });
    // The log must name the screen number that was asked for, 47 for a single-player racer.
    EXPECT_NE(std::string::npos, log.find("47")) << log;
    EXPECT_TRUE(result.rig.recorder.stack.empty());
    // Activate does not complete the state itself, even with no screen to wait for; the completion
    // is left to the next FrameUpdate.
    EXPECT_FALSE(result.Result().IsFinished());
    result.Result().FrameUpdate(40);
    EXPECT_TRUE(result.Result().IsFinished()) << "the first frame after";
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
