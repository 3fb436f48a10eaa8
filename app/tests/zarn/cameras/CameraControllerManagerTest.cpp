#include "zarn/cameras/CameraControllerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "CameraManagerTestSupport.h"
#include "CameraTestCar.h"
#include "microedition/m3g/Camera.h"
#include "qx/Event.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "zarn/cameras/BonnetCameraController.h"
#include "zarn/cameras/BumperCameraController.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/ChaseCameraController.h"
#include "zarn/cameras/HorizonTilt.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/Options.h"

namespace zarn {
namespace cameras {
namespace {

namespace cs = qx::componentsold;
using camerastest::Journal;
using camerastest::JournalController;
using camerastest::MakeController;
using Vectormath::Aos::Vector3;

typedef CameraControllerManager::ControllerPtr ControllerPtr;


// A manager with its own tuning table and options over a fresh save, and
// the journal its test controllers write to.
class CameraControllerManagerTest : public ::testing::Test {
protected:
    // The handler is set in the body because it writes to m_Visibilities, which is constructed by
    // then. It records every call, repeats included, so tests can check how often the manager
    // reports as well as what.
    CameraControllerManagerTest()
        : m_Tweaks(m_Settings.tweaks), m_Options(m_Settings.options)
    {
        m_Manager.SetTweaks(&m_Tweaks);
        m_Manager.SetOptions(m_Options.get());
        m_Manager.SetCarVisibilityHandler([this](CarVisibility v) { m_Visibilities.push_back(v); });
    }

    // The controllers made here share one journal, so it shows the order of calls across
    // controllers and not just within one.
    boost::shared_ptr<JournalController> Controller(const std::string& name)
    {
        return MakeController(name, &m_Journal);
    }

    // The three in-game views, made and handed over.
    void InstallInGameViews()
    {
        // Kept in members so that tests can compare them with the view the manager returns. The
        // order of the arguments below matches the view types 0, 1 and 2.
        m_Bumper = Controller("bumper");
        m_Bonnet = Controller("bonnet");
        m_Chase = Controller("chase");
        m_Manager.SetInGameCameras(m_Bumper, m_Bonnet, m_Chase);
    }

    // Gives -1 for a controller without a state, which tells it apart from one that is listed at
    // weight 0.
    float WeightOf(const ControllerPtr& controller) const
    {
        const CameraControllerManager::StatePtr state = m_Manager.FindState(controller);
        return state ? state->GetWeight() : -1.0f;
    }

    // Has to stay ahead of the two references, which bind to its members during construction.
    camerastest::ManagerSettings m_Settings;
    debug::Tweaks& m_Tweaks;
    std::unique_ptr<gamedata::Options>& m_Options;
    CameraControllerManager m_Manager;
    Journal m_Journal;
    std::vector<CarVisibility> m_Visibilities;
    boost::shared_ptr<JournalController> m_Bumper;
    boost::shared_ptr<JournalController> m_Bonnet;
    boost::shared_ptr<JournalController> m_Chase;
};

TEST_F(CameraControllerManagerTest, StartsEmptyWithTheFrustumOfTheIdentity)
{
    EXPECT_TRUE(m_Manager.GetStates().empty());
    EXPECT_FALSE(m_Manager.GetActiveState());
    EXPECT_FALSE(m_Manager.GetCurrentInGameCamera());
    EXPECT_FALSE(m_Manager.IsBlending());
    EXPECT_FALSE(m_Manager.GetShake().IsActive());
    // The planes of the unit cube of clip space: near, far, left, right,
    // top, bottom.
    const float expected[6][4] = {{0, 0, 1, 1}, {0, 0, -1, 1}, {1, 0, 0, 1},
                                  {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}};
    // A plane keeps the points where normal times point plus distance is not negative. The first
    // row, for example, reads z + 1 >= 0 and so keeps z from -1 upwards.
    for (int p = 0; p < 6; ++p) {
        const general::math::CullingPlane& plane = m_Manager.GetCullingFrustum().planes[p];
        EXPECT_EQ(expected[p][0], plane.normal.getX()) << "plane " << p;
        EXPECT_EQ(expected[p][1], plane.normal.getY()) << "plane " << p;
        EXPECT_EQ(expected[p][2], plane.normal.getZ()) << "plane " << p;
        EXPECT_EQ(expected[p][3], plane.distance) << "plane " << p;
    }
}

// The table is changed after the fixture has passed it to SetTweaks, so the test also shows that
// the manager reads the values when a camera is attached and keeps no early copy.
TEST_F(CameraControllerManagerTest, CameraTakesTheClipDistancesOfTheTuningTable)
{
    m_Tweaks.m_CameraNearClipDistance = 0.5f;
    m_Tweaks.m_CameraFarClipDistance = 250.0f;
    const boost::shared_ptr<cs::Actor> eye = boost::make_shared<cs::Actor>(L"eye");
    eye->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
    const cs::component_ptr<cs::cameras::CameraComponent> camera = eye->FindComponent<cs::cameras::CameraComponent>();

    m_Manager.SetCameraComponent(camera);
    EXPECT_EQ(camera, m_Manager.GetCameraComponent());
    EXPECT_EQ(0.5f, camera->GetCamera()->GetNearClip());
    EXPECT_EQ(250.0f, camera->GetCamera()->GetFarClip());

    // A null camera is valid and detaches the present one.
    m_Manager.SetCameraComponent(nullptr);
    EXPECT_FALSE(m_Manager.GetCameraComponent());
}

// The state snapped away from drops to weight 0 but stays listed, as removal is left to the next
// composite update. That is why two states are expected here.
TEST_F(CameraControllerManagerTest, SnapPutsTheControllerAloneAtFullWeight)
{
    const ControllerPtr a = Controller("a");
    const ControllerPtr b = Controller("b");
    m_Manager.SnapTo(a);
    m_Manager.SnapTo(b);

    ASSERT_EQ(2u, m_Manager.GetStates().size());
    EXPECT_EQ(0.0f, WeightOf(a));
    EXPECT_EQ(1.0f, WeightOf(b));
    EXPECT_EQ(b, m_Manager.GetActiveState()->controller);
    EXPECT_EQ((Journal{"a:added", "b:added"}), m_Journal);
}

// A controller that is still listed gets its old state back: same pointer, no third entry and no
// second "added" call in the journal.
TEST_F(CameraControllerManagerTest, SnapBackReusesTheFirstStateOfTheController)
{
    const ControllerPtr a = Controller("a");
    const ControllerPtr b = Controller("b");
    m_Manager.SnapTo(a);
    const CameraControllerManager::StatePtr first = m_Manager.FindState(a);
    m_Manager.SnapTo(b);
    m_Manager.SnapTo(a);

    EXPECT_EQ(first, m_Manager.FindState(a));
    EXPECT_EQ(first, m_Manager.GetActiveState());
    EXPECT_EQ(2u, m_Manager.GetStates().size());
    EXPECT_EQ((Journal{"a:added", "b:added"}), m_Journal);
}

// A refused call has to leave no trace. The new controller is not even listed at weight 0, and the
// one on screen keeps its full weight.
TEST_F(CameraControllerManagerTest, RefusesAMissingControllerOrABadFadeTime)
{
    const ControllerPtr a = Controller("a");
    m_Manager.SnapTo(a);
    m_Manager.SnapTo(ControllerPtr());
    m_Manager.CrossFadeTo(ControllerPtr(), 1.0f, false);
    for (float seconds : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        m_Manager.CrossFadeTo(Controller("b"), seconds, false);
    ASSERT_EQ(1u, m_Manager.GetStates().size());
    EXPECT_EQ(1.0f, WeightOf(a));
}

// Everything a cross-fade or a snap leaves behind, for comparing the two.
struct FadeOutcome {
    std::vector<float> weights, targets;
    // In milliseconds, one per state in list order, like the weights and targets above.
    std::vector<int> durations;
    ControllerPtr active;
    bool polar;
};

// Reads the states in list order, so two managers compare equal only if their lists are arranged
// alike. With no active state the controller stays empty and nothing is dereferenced.
FadeOutcome Outcome(const CameraControllerManager& manager)
{
    FadeOutcome outcome;
    for (const CameraControllerManager::StatePtr& state : manager.GetStates()) {
        outcome.weights.push_back(state->GetWeight());
        outcome.targets.push_back(state->GetTargetWeight());
        outcome.durations.push_back(state->weight.duration);
    }
    outcome.active = manager.GetActiveState() ? manager.GetActiveState()->controller : ControllerPtr();
    outcome.polar = manager.IsPolarBlend();
    return outcome;
}

// Two managers get the same controllers, one through a fade and one through a snap, and have to
// end up alike. In an empty list there is nothing to fade from, so the 2 seconds are ignored and
// the new controller starts at full weight.
TEST_F(CameraControllerManagerTest, CrossFadeOfZeroSecondsOrIntoAnEmptyListIsASnap)
{
    struct Case {
        const char* name;
        bool startEmpty;
        float seconds;
    };
    for (const Case& c : {Case{"ZeroSeconds", false, 0.0f}, Case{"EmptyList", true, 2.0f}}) {
        SCOPED_TRACE(c.name);
        const ControllerPtr a = Controller("a");
        const ControllerPtr b = Controller("b");
        CameraControllerManager faded;
        CameraControllerManager snapped;
        if (!c.startEmpty) {
            faded.SnapTo(a);
            snapped.SnapTo(a);
        }
        faded.CrossFadeTo(b, c.seconds, true);
        snapped.SnapTo(b);
        const FadeOutcome fo = Outcome(faded);
        const FadeOutcome so = Outcome(snapped);
        EXPECT_EQ(so.weights, fo.weights);
        EXPECT_EQ(so.targets, fo.targets);
        EXPECT_EQ(so.durations, fo.durations);
        EXPECT_EQ(so.active, fo.active);
        // Equal outcomes would also fit two managers that both did nothing, so the active
        // controller is checked by itself.
        EXPECT_EQ(b, fo.active);
    }
}

// Seconds become whole milliseconds, 2.0 to 2000. The new state starts at weight 0 but is the
// active one at once, long before it dominates the picture.
TEST_F(CameraControllerManagerTest, CrossFadeFadesTheOldOutAndTheNewInOverTheSeconds)
{
    const ControllerPtr a = Controller("a");
    const ControllerPtr b = Controller("b");
    m_Manager.SnapTo(a);
    m_Manager.CrossFadeTo(b, 2.0f, false);

    const CameraControllerManager::StatePtr sa = m_Manager.FindState(a);
    const CameraControllerManager::StatePtr sb = m_Manager.FindState(b);
    EXPECT_EQ(0.0f, sa->GetTargetWeight());
    EXPECT_EQ(2000, sa->weight.duration);
    EXPECT_EQ(1.0f, sb->GetTargetWeight());
    EXPECT_EQ(2000, sb->weight.duration);
    EXPECT_EQ(0.0f, sb->GetWeight());
    EXPECT_EQ(b, m_Manager.GetActiveState()->controller);
}

// Turning back in mid-fade may not make the picture jump, so the reused state starts from the
// weight it has now and not from 0.
TEST_F(CameraControllerManagerTest, CrossFadeBackFadesInFromThePresentWeight)
{
    const ControllerPtr a = Controller("a");
    const ControllerPtr b = Controller("b");
    m_Manager.SnapTo(a);
    m_Manager.CrossFadeTo(b, 1.0f, false);
    m_Manager.UpdateCompositeCamera(qx::Timestep(500));
    // Half-way through the smoothstep this is about 0.5. The two bounds make sure the fade really
    // is under way.
    const float present = WeightOf(a);
    ASSERT_GT(present, 0.0f);
    ASSERT_LT(present, 1.0f);

    m_Manager.CrossFadeTo(a, 1.0f, false);
    const CameraControllerManager::StatePtr sa = m_Manager.FindState(a);
    EXPECT_EQ(2u, m_Manager.GetStates().size());
    EXPECT_EQ(present, sa->weight.from);
    EXPECT_EQ(1.0f, sa->GetTargetWeight());
    // Fading in takes the requested time, whatever weight it starts from; fading out is stretched
    // by the weight.
    EXPECT_EQ(1000, sa->weight.duration);
    // b was at 0.5 and fades out over 1 / 0.5 s.
    EXPECT_EQ(2000, m_Manager.FindState(b)->weight.duration);
}

// A fade-in that has only just begun stands at weight 0; fading away from it
// at once used to give it a fade of the largest int, so it was never
// dropped.
TEST_F(CameraControllerManagerTest, StateFadedAwayAtWeightZeroIsDroppedNextFrame)
{
    const ControllerPtr a = Controller("a");
    const ControllerPtr b = Controller("b");
    const ControllerPtr c = Controller("c");
    m_Manager.SnapTo(a);
    m_Manager.CrossFadeTo(b, 1.0f, false);
    // At this point b has weight 0, so the rule of seconds divided by weight would divide by zero.
    // Its fade has to count as finished straight away.
    m_Manager.CrossFadeTo(c, 1.0f, false);
    EXPECT_TRUE(m_Manager.FindState(b)->IsWeightFadeFinished());

    m_Manager.UpdateCompositeCamera(qx::Timestep(16));
    EXPECT_FALSE(m_Manager.FindState(b));
    EXPECT_TRUE(m_Manager.FindState(a));
    // Also started at weight 0, but its target is 1, so it is not taken for a faded state.
    EXPECT_TRUE(m_Manager.FindState(c));
}

// The list holds intro, orbit and then the in-game state, added last and showing the bonnet view.
// That view is therefore updated from the list even at weight 0, and the two views without a state
// follow. No controller is updated twice in a frame.
TEST_F(CameraControllerManagerTest, ControllersAreUpdatedInListOrderThenTheHiddenInGameViews)
{
    const ControllerPtr intro = Controller("intro");
    const ControllerPtr orbit = Controller("orbit");
    m_Manager.SnapTo(intro);
    m_Manager.CrossFadeTo(orbit, 1.0f, false);
    InstallInGameViews();
    m_Manager.SwitchInGameCamera(kCameraTypeBonnet);
    // Drops the "added" entries from the setup, so that the updates alone are compared.
    m_Journal.clear();

    m_Manager.UpdateControllers(qx::Timestep(33));
    EXPECT_EQ((Journal{"intro:update", "orbit:update", "bonnet:update", "bumper:update", "chase:update"}), m_Journal);
}

TEST_F(CameraControllerManagerTest, InGameViewsAreAddedAndTheOptionsViewShown)
{
    // Has to be set before the views are installed, because that is when the manager picks the
    // view to show.
    m_Options->m_CameraMode.SetValue(kCameraTypeBumper);
    InstallInGameViews();

    // The order of these calls is fixed by the manager and differs from the order of the
    // arguments.
    EXPECT_EQ((Journal{"bonnet:added", "bumper:added", "chase:added"}), m_Journal);
    ASSERT_EQ(1u, m_Manager.GetStates().size());
    EXPECT_EQ(m_Manager.GetInGameState(), m_Manager.GetStates().front());
    // Installing the views does not put them on screen; that takes a snap or a fade to the in-game
    // camera.
    EXPECT_EQ(0.0f, m_Manager.GetInGameState()->GetWeight());
    EXPECT_EQ(kCameraTypeBumper, m_Manager.GetInGameCameraType());
    EXPECT_EQ(ControllerPtr(m_Bumper), m_Manager.GetCurrentInGameCamera());
}

// Each case has its own car, driver and manager. All three views have to follow the transform of
// that car, and the bonnet view alone depends on the cop flag: its extra z offset is -0.12 for a
// racer and 0 for a cop.
TEST_F(CameraControllerManagerTest, InitializeMakesTheThreeViewsOfTheDriversCar)
{
    struct Case {
        const char* name;
        bool isCop;
        float bonnetExtraZ;
    };
    for (const Case& c : {Case{"Racer", false, -0.12f}, Case{"Cop", true, 0.0f}}) {
        SCOPED_TRACE(c.name);
        testing::CameraTestCar car;
        const boost::shared_ptr<testing::TestDriver> driver = boost::make_shared<testing::TestDriver>();
        driver->carActor = car.actor;
        CameraControllerManager manager;
        manager.SetTweaks(&m_Tweaks);
        manager.SetOptions(m_Options.get());
        m_Options->m_CameraMode.SetValue(kCameraTypeBonnet);
        manager.InitializeInGameCameras(driver, c.isCop);

        const boost::shared_ptr<BonnetCameraController> bonnet =
            boost::dynamic_pointer_cast<BonnetCameraController>(manager.GetBonnetCamera());
        const boost::shared_ptr<BumperCameraController> bumper =
            boost::dynamic_pointer_cast<BumperCameraController>(manager.GetBumperCamera());
        const boost::shared_ptr<ChaseCameraController> chase =
            boost::dynamic_pointer_cast<ChaseCameraController>(manager.GetChaseCamera());
        ASSERT_TRUE(bonnet && bumper && chase);
        EXPECT_EQ(0.0f, bonnet->extraOffset.getX());
        EXPECT_EQ(c.bonnetExtraZ, bonnet->extraOffset.getZ());
        EXPECT_EQ(car.actor->GetTransformComponent(), bonnet->carTransform.get());
        EXPECT_EQ(car.actor->GetTransformComponent(), bumper->carTransform.get());
        EXPECT_EQ(car.actor->GetTransformComponent(), chase->carTransform.get());
        // The chase view holds the driver weakly, so it does not keep the driver alive and has to
        // lock the pointer before use.
        EXPECT_EQ(driver, chase->driver.lock());
        EXPECT_EQ(ControllerPtr(bonnet), manager.GetCurrentInGameCamera());
        // Three views were made, but they share one state.
        ASSERT_EQ(1u, manager.GetStates().size());
    }
    // A missing driver is accepted and leaves the manager without in-game views.
    m_Manager.InitializeInGameCameras(boost::shared_ptr<const ICameraDriver>(), false);
    EXPECT_FALSE(m_Manager.GetCurrentInGameCamera());
}

TEST_F(CameraControllerManagerTest, SwitchShowsTheViewOfTheTypeAndKeepsItForOthers)
{
    InstallInGameViews();
    struct Case {
        int type;
        boost::shared_ptr<JournalController> expected;
    };
    // The order matters: types 7 and -1 have no view, so they keep the one shown before them,
    // which is the chase view. The type is stored even so.
    const Case cases[] = {{0, m_Bumper}, {1, m_Bonnet}, {2, m_Chase}, {7, m_Chase}, {-1, m_Chase}};
    for (const Case& c : cases) {
        m_Manager.SwitchInGameCamera(static_cast<CameraType>(c.type));
        EXPECT_EQ(ControllerPtr(c.expected), m_Manager.GetCurrentInGameCamera()) << "type " << c.type;
        EXPECT_EQ(c.type, static_cast<int>(m_Manager.GetInGameCameraType()));
    }
}

// A type chosen early is remembered, while snapping or fading to the in-game camera does nothing
// as long as there is no in-game state.
TEST_F(CameraControllerManagerTest, WithoutInGameViewsSwitchOnlyStoresTheType)
{
    m_Manager.SwitchInGameCamera(kCameraTypeBonnet);
    EXPECT_EQ(kCameraTypeBonnet, m_Manager.GetInGameCameraType());
    EXPECT_FALSE(m_Manager.GetCurrentInGameCamera());
    m_Manager.SnapToInGameCamera();
    m_Manager.CrossFadeToInGameCamera(1.0f, true);
    EXPECT_TRUE(m_Manager.GetStates().empty());
}

// Raises the state made at installation from weight 0 to 1 instead of adding another.
TEST_F(CameraControllerManagerTest, SnapToInGameCameraGivesTheInGameStateFullWeight)
{
    InstallInGameViews();
    m_Manager.SnapTo(Controller("intro"));
    m_Manager.SnapToInGameCamera();
    EXPECT_EQ(1.0f, m_Manager.GetInGameState()->GetWeight());
    EXPECT_EQ(m_Manager.GetInGameState(), m_Manager.GetActiveState());
}

TEST_F(CameraControllerManagerTest, CarShowsWhatTheInGameViewAllows)
{
    InstallInGameViews();
    m_Manager.SnapToInGameCamera();
    struct Case {
        CameraType type;
        CarVisibility expected;
    };
    for (const Case& c : {Case{kCameraTypeBumper, kCarVisibilityNone}, Case{kCameraTypeBonnet, kCarVisibilityBonnet},
                          Case{kCameraTypeChase, kCarVisibilityChassis}}) {
        // Cleared before each switch, so the comparison also proves that a switch reports exactly
        // once.
        m_Visibilities.clear();
        m_Manager.SwitchInGameCamera(c.type);
        EXPECT_EQ((std::vector<CarVisibility>{c.expected}), m_Visibilities) << "type " << c.type;
    }
    // A view from outside the in-game set needs the whole car, whatever in-game type is selected.
    m_Manager.SnapTo(Controller("cinematic"));
    EXPECT_EQ(kCarVisibilityChassis, m_Visibilities.back());
}

// The bumper view alone would hide the car, which would make it vanish while the outside view is
// still blended in. The true passed to the fade keeps the whole car shown until the blend is over.
TEST_F(CameraControllerManagerTest, WholeCarShowsDuringAChassisFadeUntilOneViewRemains)
{
    m_Options->m_CameraMode.SetValue(kCameraTypeBumper);
    InstallInGameViews();
    m_Manager.SnapTo(Controller("intro"));
    m_Manager.CrossFadeToInGameCamera(1.0f, true);
    EXPECT_TRUE(m_Manager.IsBlending());
    EXPECT_EQ(kCarVisibilityChassis, m_Visibilities.back());

    m_Manager.UpdateCompositeCamera(qx::Timestep(500));
    EXPECT_EQ(kCarVisibilityChassis, m_Visibilities.back());
    m_Manager.UpdateCompositeCamera(qx::Timestep(500));
    // One more frame after the full 1000 ms, so that the check comes when a single view is left.
    m_Manager.UpdateCompositeCamera(qx::Timestep(16));
    EXPECT_EQ(kCarVisibilityNone, m_Visibilities.back());
    EXPECT_FALSE(m_Manager.IsBlending());
}

TEST_F(CameraControllerManagerTest, WithoutACarNothingIsShownOrHidden)
{
    // An empty handler replaces the one from the fixture. The manager has to skip the call but
    // still work out which visibility it wants.
    m_Manager.SetCarVisibilityHandler(CameraControllerManager::CarVisibilityHandler());
    InstallInGameViews();
    m_Manager.SnapToInGameCamera();
    EXPECT_TRUE(m_Visibilities.empty());
    EXPECT_EQ(kCarVisibilityChassis, m_Manager.GetWantedCarVisibility());
}

// Events go to the chase view first, even while it is hidden, and then to the controller of the
// active state. The result stays false, so the caller can pass the event on to others.
TEST_F(CameraControllerManagerTest, EventsReachTheChaseViewAndTheActiveStateAndAreNeverConsumed)
{
    InstallInGameViews();
    const ControllerPtr menu = Controller("menu");
    m_Manager.SnapTo(menu);
    m_Journal.clear();
    EXPECT_FALSE(m_Manager.OnEvent(qx::Event(1001)));
    EXPECT_FALSE(m_Manager.OnEvent(qx::Event(1124)));
    EXPECT_EQ((Journal{"chase:event", "menu:event", "chase:event", "menu:event"}), m_Journal);

    // The chase view hears each event once, also when it is the one shown.
    m_Manager.SwitchInGameCamera(kCameraTypeChase);
    // Now the chase view is also the active one, and sending to both places would reach it twice.
    m_Manager.SnapToInGameCamera();
    m_Journal.clear();
    EXPECT_FALSE(m_Manager.OnEvent(qx::Event(1001)));
    EXPECT_EQ((Journal{"chase:event"}), m_Journal);    EXPECT_FALSE(m_Manager.OnActivatePowerUp(qx::Event(CameraControllerManager::kActivatePowerUpEventId)));
}

TEST_F(CameraControllerManagerTest, StrongerShakeReplacesARunningOne)
{
    m_Manager.ApplyScreenShake(0.1f, 1.0f);
    EXPECT_TRUE(m_Manager.GetShake().IsActive());
    EXPECT_EQ(0.1f, m_Manager.GetShake().GetStrength());
    // Half-way the progress is 0.5: 0.5 x 0.1 = 0.05 is below 0.08.
    m_Manager.UpdateControllers(qx::Timestep(500));
    // Weaker than the 0.05 left, so the running shake goes on unchanged.
    m_Manager.ApplyScreenShake(0.04f, 1.0f);
    EXPECT_EQ(0.1f, m_Manager.GetShake().GetStrength());
    // Below the original 0.1 but above the 0.05 left, so it takes over and its progress starts
    // again from 0.
    m_Manager.ApplyScreenShake(0.08f, 1.0f);
    EXPECT_EQ(0.08f, m_Manager.GetShake().GetStrength());
    EXPECT_EQ(0.0f, m_Manager.GetShake().GetProgress());
}

// The weight moves at a steady rate of 1 divided by the seconds given, measured over the full
// range from 0 to 1 and not over the distance left.
TEST_F(CameraControllerManagerTest, HorizonTiltFadesInOverTheFirstSecondAndAtOnePerSecondForZero)
{
    const boost::shared_ptr<HorizonTilt>& tilt = m_Manager.GetHorizonTilt();
    EXPECT_EQ(0.0f, tilt->GetWeight());
    EXPECT_EQ(1.0f, tilt->GetTargetWeight());
    m_Manager.UpdateControllers(qx::Timestep(500));
    EXPECT_FLOAT_EQ(0.5f, tilt->GetWeight());

    // A rate of 1 / 0.25 = 4 per second takes off 0.4 in 100 ms: 0.5 - 0.4 = 0.1.
    m_Manager.DisableHorizonTilt(0.25f);
    m_Manager.UpdateControllers(qx::Timestep(100));
    EXPECT_FLOAT_EQ(0.1f, tilt->GetWeight());

    // Zero seconds does not jump but falls back to 1 per second: 0.1 + 0.1 = 0.2.
    m_Manager.EnableHorizonTilt(0.0f);
    m_Manager.UpdateControllers(qx::Timestep(100));
    EXPECT_FLOAT_EQ(0.2f, tilt->GetWeight());

    // Negative and NaN times are refused. The second call would otherwise have set the target to
    // 0.
    m_Manager.EnableHorizonTilt(-1.0f);
    m_Manager.DisableHorizonTilt(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(1.0f, tilt->GetTargetWeight());
}

// No in-game views are installed, so the scale follows the stored type alone. The types 3 and -2
// are unknown and leave the tilt unscaled.
TEST_F(CameraControllerManagerTest, TiltRadiansCarryTheScaleOfTheInGameView)
{
    m_Manager.GetHorizonTilt()->SetDeviceTilt(boost::make_shared<camerastest::UprightDevice>(30.0f));
    m_Manager.UpdateControllers(qx::Timestep(1000));
    const HorizonTilt& tilt = *m_Manager.GetHorizonTilt();
    // At full weight the fade of the tilt has no influence on the result, and a non-zero tilt
    // keeps the products below from all being 0.
    ASSERT_EQ(1.0f, tilt.GetWeight());
    ASSERT_NE(0.0f, tilt.GetTilt());
    struct Case {
        int type;
        float scale;
    };
    for (const Case& c : {Case{0, 0.25f}, Case{1, 1.03f}, Case{2, 0.6f}, Case{3, 1.0f}, Case{-2, 1.0f}}) {
        m_Manager.SwitchInGameCamera(static_cast<CameraType>(c.type));
        EXPECT_FLOAT_EQ(tilt.GetTilt() * c.scale, m_Manager.GetTiltRadians()) << "type " << c.type;
    }
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
