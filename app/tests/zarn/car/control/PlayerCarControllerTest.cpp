/*
 * Posts driving events to a player controller and checks what it writes into the car's input
 * component. The fixture builds a car rig, options and a track, then gives the controller those
 * options and a pause flag read through a callback. Events only change the controller's requests;
 * the next update turns requests into inputs. Step therefore runs the controller before the car,
 * while Control leaves the car out so that an input can be read as the controller wrote it. The
 * swipe tests also reach the controller through the screen factory, where the return value of
 * OnEvent decides whether later listeners are called.
 */
#include "zarn/car/control/PlayerCarController.h"

#include <gtest/gtest.h>

#include <memory>

#include "CarRig.h"
#include "ControllerDoubles.h"
#include "qx/serialization/Database.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/Options.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/SwipeEvent.h"

namespace cartest {
namespace {

using zarn::car::PlayerCarController;
using zarn::car::VehicleInputStateComponent;
namespace car = zarn::car;

// The box car on flat ground, driven by a player controller that reads
// options of its own and a pause flag the test sets.
class PlayerCarControllerFixture : public ::testing::Test {
protected:
    // The options fetch their database through a callback on this fixture, so m_Save is declared,
    // and therefore built, before them.
    PlayerCarControllerFixture()
        : m_Save(new qx::serialization::Database),
          m_Options(new zarn::gamedata::Options([this] { return m_Save.get(); },
                                                zarn::gamedata::DeviceLocale{{"en_US"}, "en_US.UTF-8"})),
          m_Road(NamedActor(L"track", Vectormath::Aos::Vector3(0.0f))),
          m_Track(Add<zarn::track::TrackComponent>(m_Road))
    {
        // With automatic acceleration off, throttle comes only from the events a test posts; the
        // test for that option turns it on itself.
        m_Options->m_AutoAccelerate.SetValue(false);
        m_Options->m_TiltSensitivity.SetValue(1.0f);
        PlayerCarController::Services services;
        services.options = m_Options.get();
        // The flag is read when the controller asks, so a test can change m_Paused after the
        // controller has been built.
        services.isRacePaused = [this] { return m_Paused; };
        m_Controller.reset(new PlayerCarController(services));
        m_Controller->SetVehicle(m_Rig.CarActor());
        m_Controller->SetTrackComponent(m_Track);
        m_Controller->SetActive(true);
    }

    // One fixed step: the controller, then the car.
    void Step(int steps = 1)
    {
        // The controller goes first so that the car's step already runs on the inputs written for
        // it. In the other order each event would reach the car a step late.
        for (int i = 0; i < steps; ++i) {
            m_Controller->Update(qx::Timestep(33));
            m_Rig.Step();
        }
    }

    // The controller's steps alone, for inputs the car itself rewrites (a
    // standing car lets go of its handbrake).
    void Control(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            m_Controller->Update(qx::Timestep(33));
    }

    // Reads the input component on the car, which can differ from the controller's request: a held
    // brake may come out as reverse.
    float In(VehicleInputStateComponent::InputType input) { return m_Rig.Inputs().GetInput(input); }

    std::unique_ptr<qx::serialization::Database> m_Save;
    std::unique_ptr<zarn::gamedata::Options> m_Options;
    CarRig m_Rig;
    ActorPtr m_Road;
    cs::component_ptr<zarn::track::TrackComponent> m_Track;
    bool m_Paused = false;
    // Declared last, so it is destroyed first, while the options, the car, the track and the pause
    // flag it was given still exist.
    std::unique_ptr<PlayerCarController> m_Controller;
};

// Holds the brake from speed through the stop, and notes the first step within the standing band
// and the first step with reverse engaged.
TEST_F(PlayerCarControllerFixture, BrakingThroughAStopEngagesReverseAfterTheDelay)
{
    m_Controller->OnEvent(car::StartAcceleratingEvent());
    Step(2 * kStepsPerSecond);
    // The car has to be well above the band of 2 when braking starts, or there would be no stop to
    // pass through.
    ASSERT_GT(m_Rig.Car().GetForwardSpeed(), 5.0f);
    m_Controller->OnEvent(car::StopAcceleratingEvent());
    m_Controller->OnEvent(car::StartBrakingEvent());
    int standingSince = -1;
    int reverseAt = -1;
    // Ends at the first reverse step. The ten-second bound keeps a car that never reverses from
    // looping forever, and the assertions after the loop then fail.
    for (int step = 0; step < 10 * kStepsPerSecond && reverseAt < 0; ++step) {
        Step();
        // The absolute value lets the band cover a slow roll either way. Only the first step
        // inside it is kept.
        if (standingSince < 0 && std::fabs(m_Rig.Car().GetForwardSpeed()) <= 2.0f)
            standingSince = step;
        if (In(VehicleInputStateComponent::kReverse) > 0.0f)
            reverseAt = step;
    }
    ASSERT_GE(standingSince, 0);
    ASSERT_GE(reverseAt, 0);
    // The stationary time is counted at the start of the step after the
    // speed was seen within the band.
    const float delay = static_cast<float>(reverseAt - standingSince) * kStepSeconds;
    // The tolerance is one step each way plus rounding. With steps of 0.033 s it accepts 0.799 to
    // 0.867 s, so 25 steps (0.825 s) or 26 (0.858 s) pass and 24 (0.792 s) fail.
    EXPECT_NEAR(0.8f + kStepSeconds, delay, kStepSeconds + 0.001f);
    // The same held brake request now drives reverse, and the brake input drops to zero so that
    // the two do not work against each other.
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kReverse));
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kBrake));

    // Reverse lasts only as long as the brake is held: one step after the release it is gone, with
    // no delay on this side.
    m_Controller->OnEvent(car::StopBrakingEvent());
    Step();
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kReverse));
}

// The counterpart of braking through a stop: the car already stands when the brake goes down, so a
// single counted step is enough and the 0.8 s wait does not apply.
TEST_F(PlayerCarControllerFixture, BrakePressedWhileStandingReversesOnTheNextStep)
{
    Step();  // standing: the stationary time starts
    ASSERT_GT(m_Controller->GetStationaryTime(), 0.0f);
    m_Controller->OnEvent(car::StartBrakingEvent());
    Step();
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kReverse));
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kBrake));
}

TEST_F(PlayerCarControllerFixture, HandbrakeWithBrakeNeverReverses)
{
    m_Controller->OnEvent(car::StartHandBrakingEvent());
    m_Controller->OnEvent(car::StartBrakingEvent());
    // Two seconds standing with the brake held is well past the 0.8 s delay, so the handbrake is
    // what keeps reverse out. The handbrake input is not checked here because the standing car
    // rewrites it.
    Step(2 * kStepsPerSecond);
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kReverse));
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kBrake));
}

// The fade takes 0.00025 off per millisecond, which is 1 to 0 in 4000 ms. Control is used
// throughout because the standing car would clear the handbrake itself.
TEST_F(PlayerCarControllerFixture, ReleasedHandbrakeFadesOverFourSeconds)
{
    m_Controller->OnEvent(car::StartHandBrakingEvent());
    Control();
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kHandbrake));
    m_Controller->OnEvent(car::StopHandBrakingEvent());
    Control(60);  // 1.98 s
    // 60 steps of 33 ms are 1980 ms, so 0.495 is gone and 0.505 is left.
    EXPECT_NEAR(1.0f - 60 * 33 * 0.00025f, In(VehicleInputStateComponent::kHandbrake), 1e-4f);
    // 121 steps in all make 3993 ms, which leaves 0.00175, still above zero.
    Control(61);  // 3.993 s
    EXPECT_GT(In(VehicleInputStateComponent::kHandbrake), 0.0f);
    // The next step reaches 4026 ms. The line would give -0.0065, so an exact zero shows that the
    // fade stops at zero.
    Control();
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kHandbrake));
}

// The drift input is the drift factor times the share of the handbrake already faded: none while
// it is held, more as it lets go.
TEST_F(PlayerCarControllerFixture, FadingHandbrakeScalesTheDriftDown)
{
    m_Controller->OnEvent(car::StartAcceleratingEvent());
    // The car must be rolling forward, since the drift target is zero at rest. From here on only
    // the controller runs, so the car is not slowed between samples.
    Step(kStepsPerSecond);
    ASSERT_GT(m_Rig.Car().GetForwardSpeed(), 2.0f);
    m_Controller->OnEvent(car::StartHandBrakingEvent());
    Control();
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kDriftFactor));
    m_Controller->OnEvent(car::StopHandBrakingEvent());
    for (int step = 0; step < 4; ++step) {
        // Each sample is 495 ms after the last, so the handbrake falls by 0.12375 a time: 0.87625
        // at the first sample and 0.505 at the fourth.
        Control(15);
        SCOPED_TRACE(step);
        const float handbrake = In(VehicleInputStateComponent::kHandbrake);
        // Without a positive factor the comparison below could pass as zero against zero.
        ASSERT_GT(m_Controller->GetDriftFactor(), 0.0f);
        EXPECT_NEAR((1.0f - handbrake) * m_Controller->GetDriftFactor(), In(VehicleInputStateComponent::kDriftFactor),
                    1e-6f);
    }
}

TEST_F(PlayerCarControllerFixture, AutomaticAccelerationGivesWayToTheBrakes)
{
    m_Options->m_AutoAccelerate.SetValue(true);
    struct Case {
        const char* name;
        bool brake;
        bool handbrake;
        float throttle;
    };
    const Case cases[] = {
        {"nothing held", false, false, 1.0f},
        {"brake", true, false, 0.0f},
        {"handbrake", false, true, 0.0f},
        {"brake and handbrake", true, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One controller serves all rows, so the brakes held in the last row have to be cleared or
        // they would hold back the throttle in the next.
        m_Controller->Reset();
        // Posted in every row, so in the last three the brakes win over a pressed accelerator as
        // well as over the automatic one.
        m_Controller->OnEvent(car::StartAcceleratingEvent());
        if (c.brake)
            m_Controller->OnEvent(car::StartBrakingEvent());
        if (c.handbrake)
            m_Controller->OnEvent(car::StartHandBrakingEvent());
        Step();
        EXPECT_EQ(c.throttle, In(VehicleInputStateComponent::kThrottle));
        // The request itself follows the brakes, not just the input derived from it.
        EXPECT_EQ(c.throttle, m_Controller->GetThrottleRequest());
    }
}

TEST_F(PlayerCarControllerFixture, BoostOverridesThrottleReverseAndSlowBraking)
{
    // A racer's boost is overdrive: full throttle below its full-throttle
    // speed, and at rest (below its no-brake speed) no brakes at all.
    m_Rig.Engine()->SetOverdriveActive(true);
    // Both brakes stay requested for the whole run, so the zeros below come from the boost
    // overriding them and not from nothing being pressed.
    m_Controller->OnEvent(car::StartBrakingEvent());
    m_Controller->OnEvent(car::StartHandBrakingEvent());
    Step(kStepsPerSecond * 2);
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kThrottle));
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kReverse));
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kBrake));
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kHandbrake));
}

TEST_F(PlayerCarControllerFixture, NitroNeverReversesAndGivesFullThrottle)
{
    m_Rig.Engine()->SetNitroActive(true);
    // The brake is held alone because on a standing car that is what engages reverse. With the
    // handbrake added, reverse would stay out even without nitro.
    m_Controller->OnEvent(car::StartBrakingEvent());
    Step(kStepsPerSecond * 2);
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kReverse));
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kThrottle));
}

TEST_F(PlayerCarControllerFixture, APoliceCarBoostsWithNitroNotOverdrive)
{
    const boost::shared_ptr<car::RaycastDriver> cop = boost::make_shared<car::RaycastDriver>(L"cop", true);
    // The owner driver decides which boost counts. With this one overdrive leaves the requested
    // brakes alone and nitro lifts them.
    m_Rig.Car().SetOwnerDriver(cop);
    m_Controller->OnEvent(car::StartBrakingEvent());
    m_Controller->OnEvent(car::StartHandBrakingEvent());

    m_Rig.Engine()->SetOverdriveActive(true);
    // The car is not stepped, as it would let go of the handbrake while standing and hide what the
    // controller wrote.
    Control();
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kBrake));
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kHandbrake));

    // Overdrive goes off first so that the released brakes can only be due to nitro.
    m_Rig.Engine()->SetOverdriveActive(false);
    m_Rig.Engine()->SetNitroActive(true);
    Control();
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kBrake));
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kHandbrake));
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kReverse));
}

// The rows fit three ranges. At zero or backwards the target is 0. Below 15 it is 0.7 times the
// throttle, fading in a line from 10 to 15: at 12.5 half is left, 0.35, and at 14.9 a fiftieth,
// 0.014. From 15 up it is 0.31 whatever the throttle, so the value jumps there.
TEST(PlayerCarControllerTest, DriftTargetFollowsSpeedAndThrottle)
{
    struct Case {
        float speed;
        float throttle;
        float target;
    };
    const Case cases[] = {
        {-5.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f},  {5.0f, 1.0f, 0.7f},   {10.0f, 0.5f, 0.35f},
        {12.5f, 1.0f, 0.35f}, {14.9f, 1.0f, 0.014f}, {15.0f, 1.0f, 0.31f}, {40.0f, 0.0f, 0.31f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.target, PlayerCarController::GetDriftTarget(c.speed, c.throttle), 1e-4f)
            << "v " << c.speed << " throttle " << c.throttle;
}

TEST_F(PlayerCarControllerFixture, SteeringIsLimitedAndMirrored)
{
    const float at30 = m_Controller->AdjustSteeringAngle(30.0f);
    EXPECT_GT(at30, 0.0f);
    EXPECT_LE(at30, 30.0f);
    // Anything past 30 degrees gives the same angle as 30, so tilting further steers no harder.
    EXPECT_EQ(at30, m_Controller->AdjustSteeringAngle(45.0f));
    EXPECT_EQ(-m_Controller->AdjustSteeringAngle(10.0f), m_Controller->AdjustSteeringAngle(-10.0f));
    // Inside the dead zone nothing steers.
    EXPECT_EQ(0.0f, m_Controller->AdjustSteeringAngle(1.5f));
    // NaN counts as no steering, so a bad reading does not reach the car as an angle.
    EXPECT_EQ(0.0f, m_Controller->AdjustSteeringAngle(std::nanf("")));

    m_Controller->OnEvent(car::SteeringEvent(10.0f));
    Step();
    EXPECT_EQ(m_Controller->AdjustSteeringAngle(10.0f), In(VehicleInputStateComponent::kSteeringAngle));
}

TEST_F(PlayerCarControllerFixture, InactiveControllerHoldsBrakesOnlyWhenAsked)
{
    m_Controller->OnEvent(car::StartAcceleratingEvent());
    m_Controller->SetActive(false);
    // Written straight into the input component. 0.5 is neither of the values the controller would
    // write here, 0 or 1, so finding it unchanged shows that an inactive controller writes
    // nothing.
    m_Rig.SetInput(VehicleInputStateComponent::kThrottle, 0.5f);
    Control();
    EXPECT_EQ(0.5f, In(VehicleInputStateComponent::kThrottle));
    // The hold is the exception: the controller is still inactive, yet it now overwrites the
    // inputs with no throttle and both brakes full.
    m_Controller->SetHoldBrakes(true);
    Control();
    EXPECT_EQ(0.0f, In(VehicleInputStateComponent::kThrottle));
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kBrake));
    EXPECT_EQ(1.0f, In(VehicleInputStateComponent::kHandbrake));
    // Requests are kept while inactive; Reset clears them and the hold.
    EXPECT_EQ(1.0f, m_Controller->GetThrottleRequest());
    m_Controller->Reset();
    EXPECT_EQ(0.0f, m_Controller->GetThrottleRequest());
    EXPECT_FALSE(m_Controller->IsHoldingBrakes());
}

TEST_F(PlayerCarControllerFixture, SwipesWorkTheHandbrakeUnlessPausedOrSwitchedOff)
{
    const zarn::ui::SwipeDownStartedEvent down(0, 0.0f, 0.0f);
    const zarn::ui::SwipeDownFinishedEvent up(0, 0.0f, 0.0f);
    m_Paused = true;
    // False tells the sender that the swipe was not consumed. The request must stay at zero too,
    // or the handbrake would come on after the pause.
    EXPECT_FALSE(m_Controller->OnEvent(down));
    EXPECT_EQ(0.0f, m_Controller->GetHandbrakeRequest());
    m_Paused = false;
    EXPECT_TRUE(m_Controller->OnEvent(down));
    EXPECT_EQ(1.0f, m_Controller->GetHandbrakeRequest());
    EXPECT_TRUE(m_Controller->OnEvent(up));
    EXPECT_EQ(0.0f, m_Controller->GetHandbrakeRequest());

    // The tweaks are shared by the whole process. The switch goes back on below, both for later
    // tests and so that the sideways swipe is refused for its direction, not for the switch.
    zarn::debug::Tweaks& tweaks = *zarn::debug::Tweaks::GetInstance();
    tweaks.m_ControlsSwipeTriggersHandbrake = false;
    EXPECT_FALSE(m_Controller->OnEvent(down));
    EXPECT_FALSE(m_Controller->OnEvent(up));
    tweaks.m_ControlsSwipeTriggersHandbrake = true;
    EXPECT_FALSE(m_Controller->OnEvent(zarn::ui::SwipeLeftStartedEvent(0, 0.0f, 0.0f)));
}

TEST_F(PlayerCarControllerFixture, SwipesArriveThroughTheScreenFactory)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    ASSERT_NE(nullptr, factory);
    // The test registers nothing itself, so the swipe can arrive only if the controller has added
    // itself to the factory's listeners.
    factory->PostEvent(zarn::ui::SwipeDownStartedEvent(0, 0.0f, 0.0f));
    EXPECT_EQ(1.0f, m_Controller->GetHandbrakeRequest());
    // Gone controllers are no longer reached.
    m_Controller.reset();
    // There is nothing to compare after this post: a listener left registered would be called
    // after its destruction, so returning normally is the result.
    factory->PostEvent(zarn::ui::SwipeDownStartedEvent(0, 0.0f, 0.0f));
}

// The factory stops a delivery at the first listener that consumes it: the
// controller takes the handbrake swipes it acts on, and nothing else.
TEST_F(PlayerCarControllerFixture, OnlyTheSwipesItActsOnStopAtTheController)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    ASSERT_NE(nullptr, factory);
    // Counts the events that get past the controller and consumes none of them.
    struct Later : public qx::IEventListener {
        bool OnEvent(const qx::Event&) override
        {
            ++calls;
            return false;
        }
        int calls = 0;
    } later;
    // Added after the fixture has built the controller, so the controller is asked first and can
    // stop the delivery.
    factory->AddEventListener(&later);
    const zarn::ui::SwipeDownStartedEvent handbrake(0, 0.0f, 0.0f);
    const zarn::ui::SwipeLeftStartedEvent sideways(0, 0.0f, 0.0f);
    const zarn::ui::ScreenTransitionEvent screens(16, 28);
    const zarn::ui::ScreenStateChangedEvent state(16, 3);
    const struct {
        const char* name;
        const qx::Event* event;
        bool paused;
        // 0 when the controller consumes the event, 1 when it lets it through.
        int laterCalls;
    } rows[] = {
        {"a handbrake swipe", &handbrake, false, 0},
        {"a handbrake swipe while paused", &handbrake, true, 1},
        {"a sideways swipe", &sideways, false, 1},
        {"a screen transition", &screens, false, 1},
        {"a screen state", &state, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        later.calls = 0;
        m_Paused = row.paused;
        factory->PostEvent(*row.event);
        EXPECT_EQ(row.laterCalls, later.calls);
    }
    // The factory outlives this local listener, so it has to be taken out before the function
    // returns.
    factory->RemoveEventListener(&later);
}

TEST_F(PlayerCarControllerFixture, GadgetButtonsNeedAManager)
{
    // With no manager the press is refused and not kept for later: the recorded list below starts
    // with the next press.
    EXPECT_FALSE(m_Controller->OnEvent(car::StartNitroEvent()));
    auto gadgets = boost::make_shared<RecordingPowerUpManager>();
    m_Controller->SetPowerUpManager(gadgets);
    EXPECT_TRUE(m_Controller->OnEvent(car::StartNitroEvent()));
    // Nitro is on from the press above, so the first toggle turns it off and the second on again,
    // which gives the stop event something to end.
    EXPECT_TRUE(m_Controller->OnEvent(car::ToggleNitroEvent()));
    EXPECT_TRUE(m_Controller->OnEvent(car::ToggleNitroEvent()));
    EXPECT_TRUE(m_Controller->OnEvent(car::StopNitroEvent()));
    EXPECT_TRUE(m_Controller->OnEvent(car::StartOverdriveEvent()));
    EXPECT_TRUE(m_Controller->OnEvent(car::StartOilSlickEvent()));
    EXPECT_TRUE(m_Controller->OnEvent(car::StartJammerEvent()));
    EXPECT_TRUE(m_Controller->OnEvent(car::StartRoadblockEvent()));
    EXPECT_TRUE(m_Controller->OnEvent(car::StartSpikeStripEvent()));
    EXPECT_TRUE(m_Controller->OnEvent(car::StartEMPEvent()));
    // The list is in the order of the events, so it also fixes the number each button sends: nitro
    // 3, overdrive 0, oil slick 1, jammer 2, roadblock 4, spike strip 5 and EMP 6.
    EXPECT_EQ((std::vector<std::string>{"activate 3", "deactivate 3", "activate 3", "deactivate 3", "activate 0",
                                        "activate 1", "activate 2", "activate 4", "activate 5", "activate 6"}),
              gadgets->calls);
}

}  // namespace
}  // namespace cartest
