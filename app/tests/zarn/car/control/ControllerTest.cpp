/*
 * Tests what the controller base does around its hooks: when Update reaches the subclass, when
 * inputs are zeroed, and what a missing vehicle or track leaves behind. RecordingController logs
 * each hook as text, so the tests compare both which hooks ran and their order. The fixture
 * supplies a car actor with an input component, through which the controller's writes are
 * observed. Vehicle and track are set first, then activation, then Update.
 */
#include "zarn/car/control/Controller.h"

#include <gtest/gtest.h>

#include "CarRig.h"
#include "ControllerDoubles.h"
#include "zarn/car/sync/InputState.h"
#include "zarn/track/TrackComponent.h"

namespace cartest {
namespace {

using zarn::car::VehicleInputStateComponent;

// The track component lives on an actor of its own, which owns it.
struct TrackRig {
    // Members are initialised in declaration order, so actor must stay declared before track,
    // which is added to it.
    TrackRig() : actor(NamedActor(L"track", Vectormath::Aos::Vector3(0.0f))), track(Add<zarn::track::TrackComponent>(actor)) {}
    ActorPtr actor;
    cs::component_ptr<zarn::track::TrackComponent> track;
};

// A car actor with only the input component the controller looks for.
struct ControllerFixture : public ::testing::Test {
    ControllerFixture()
        : vehicle(NamedActor(L"car", Vectormath::Aos::Vector3(0.0f))),
          inputs(Add<VehicleInputStateComponent>(vehicle))
    {
    }

    // Gives every input its own value, counting up from the given one, so that two swapped inputs
    // show up in a comparison.
    void SetAllInputs(float value)
    {
        for (int i = 0; i < VehicleInputStateComponent::kInputCount; ++i)
            inputs->SetInput(static_cast<VehicleInputStateComponent::InputType>(i), value + static_cast<float>(i));
    }

    ActorPtr vehicle;
    cs::component_ptr<VehicleInputStateComponent> inputs;
    TrackRig trackRig;
    // A reference to the rig's member, so it must be declared after trackRig.
    cs::component_ptr<zarn::track::TrackComponent>& track = trackRig.track;
    RecordingController controller;
};

// An inactive controller still gets its update hook; only the power-up manager is held back.
// Without a live vehicle or a track neither runs, even when active.
TEST_F(ControllerFixture, UpdateNeedsLiveVehicleAndTrackAndStepsGadgetsOnlyWhenActive)
{
    struct Case {
        const char* name;
        bool vehicle;
        bool destroyVehicle;
        bool track;
        bool active;
        bool expectUpdate;
        bool expectGadgets;
    };
    const Case cases[] = {
        {"active with all", true, false, true, true, true, true},
        {"inactive with all", true, false, true, false, true, false},
        {"no track", true, false, false, true, false, false},
        {"no vehicle", false, false, true, true, false, false},
        {"vehicle destroyed", true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackRig road;
        RecordingController subject;
        auto manager = boost::make_shared<RecordingPowerUpManager>();
        ActorPtr car = NamedActor(L"car", Vectormath::Aos::Vector3(0.0f));
        Add<VehicleInputStateComponent>(car);
        if (c.vehicle)
            subject.SetVehicle(car);
        if (c.track)
            subject.SetTrackComponent(road.track);
        subject.SetPowerUpManager(manager);
        subject.SetActive(c.active);
        // Drops the test's own reference to the car. The row expects no update afterwards, so the
        // controller must not keep the car alive itself.
        if (c.destroyVehicle)
            car.reset();
        // Setup has already logged hooks; clearing them leaves only what Update adds.
        subject.hooks.clear();
        subject.Update(qx::Timestep(33));
        // The empty check must come first, since back() on an empty vector is undefined.
        EXPECT_EQ(c.expectUpdate, !subject.hooks.empty() && subject.hooks.back() == "update 33");
        EXPECT_EQ(c.expectGadgets ? std::vector<int>{33} : std::vector<int>{}, manager->updates);
    }
}

// Repeating SetActive with the same value changes nothing and calls no hook. Deactivation must
// zero the inputs, or the car would keep driving on the last values written.
TEST_F(ControllerFixture, DeactivationZeroesTheSixInputsAndHooksRunOncePerChange)
{
    controller.SetVehicle(vehicle);
    controller.SetActive(true);
    controller.SetActive(true);
    SetAllInputs(1.0f);
    controller.SetActive(false);
    controller.SetActive(false);
    EXPECT_EQ((std::vector<std::string>{"vehicle", "activate", "deactivate"}), controller.hooks);
    for (int i = 0; i < VehicleInputStateComponent::kInputCount; ++i)
        EXPECT_EQ(0.0f, inputs->GetInput(static_cast<VehicleInputStateComponent::InputType>(i))) << "input " << i;
}

// Setting the state it already has is no change, so the inputs are not zeroed and the throttle
// stays at 1.
TEST_F(ControllerFixture, NewControllerIsInactiveAndDeactivatingItTouchesNothing)
{
    controller.SetVehicle(vehicle);
    SetAllInputs(1.0f);
    controller.SetActive(false);
    EXPECT_FALSE(controller.IsActive());
    EXPECT_EQ(1.0f, inputs->GetInput(VehicleInputStateComponent::kThrottle));
}

// An expired weak pointer locks to null, so both cases reach SetVehicle as a null pointer.
// Afterwards GetVehicle is empty while GetInputState still returns the first car's component, so
// one must not be taken as proof of the other.
TEST_F(ControllerFixture, NullOrExpiredVehicleKeepsTheInputComponentAndCallsNoHook)
{
    controller.SetVehicle(vehicle);
    controller.SetVehicle(ActorPtr());
    ActorPtr gone = NamedActor(L"gone", Vectormath::Aos::Vector3(0.0f));
    boost::weak_ptr<cs::Actor> weak = gone;
    gone.reset();
    controller.SetVehicle(weak.lock());
    EXPECT_EQ((std::vector<std::string>{"vehicle"}), controller.hooks);
    EXPECT_EQ(inputs.get(), controller.GetInputState().get());
    EXPECT_FALSE(controller.GetVehicle());
}

// Unlike a null vehicle, a live one without the component replaces the stored input state with
// null. Braking and deactivating must then cope with having nowhere to write.
TEST_F(ControllerFixture, VehicleWithoutInputComponentGivesNullAndWritesAreDropped)
{
    ActorPtr bare = NamedActor(L"bare", Vectormath::Aos::Vector3(0.0f));
    controller.SetVehicle(vehicle);
    controller.SetVehicle(bare);
    EXPECT_FALSE(controller.GetInputState());
    controller.ApplyBrake();
    controller.SetActive(true);
    controller.SetActive(false);
    EXPECT_EQ(0.0f, inputs->GetInput(VehicleInputStateComponent::kBrake));
}

TEST_F(ControllerFixture, NullTrackIsStoredWithoutHook)
{
    controller.SetTrackComponent(track);
    controller.SetTrackComponent(cs::component_ptr<zarn::track::TrackComponent>());
    EXPECT_EQ((std::vector<std::string>{"track"}), controller.hooks);
    EXPECT_FALSE(controller.GetTrackComponent());
}

// Starting from 10, the inputs hold throttle 10, brake 11, handbrake 12, reverse 13, steering 14
// and drift 15. ApplyBrake replaces only the 11 with 1, and PrepareUpdate must copy each input to
// the field of its own name, although the state lists steering first here.
TEST_F(ControllerFixture, ApplyBrakeAndPrepareUpdateOrder)
{
    controller.SetVehicle(vehicle);
    SetAllInputs(10.0f);  // throttle 10, brake 11, ... drift 15
    controller.ApplyBrake();
    zarn::multiplayer::InputState state;
    controller.PrepareUpdate(state);
    EXPECT_EQ(14.0f, state.steering);
    EXPECT_EQ(10.0f, state.throttle);
    EXPECT_EQ(1.0f, state.brake);
    EXPECT_EQ(12.0f, state.handbrake);
    EXPECT_EQ(13.0f, state.reverse);
    EXPECT_EQ(15.0f, state.driftFactor);
}

}  // namespace
}  // namespace cartest
