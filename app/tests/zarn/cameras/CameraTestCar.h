/*
 * Stands in for the car, driver and race that the camera views read through interfaces. The
 * interface methods return public fields, so a test sets a field and the next camera update sees
 * it, with no physics step in between. Speed is held twice, as the velocity of the rigid body and
 * as the simulation's forward speed, and the two agree only when set through Drive. The actor owns
 * the components, while the raw pointers beside it are shortcuts.
 */
#pragma once
// A car actor for the car views' tests: a transform, a rigid body whose
// velocity the test sets, and a simulation component whose speed, inputs
// and engine flags the test sets; plus a driver and a race around it.
//
//     CameraTestCar car;
//     car.Place(Vector3(0, 0, 0), Quat::identity());
//     car.simulation->forwardSpeed = 10;
//     chase.SetCarActor(car.actor);

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/ICameraCar.h"
#include "zarn/cameras/ICameraDriver.h"
#include "zarn/cameras/ICameraRace.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace cameras {
namespace testing {

// Derives from both bases so that it can be added to an actor as a component and still answer as
// the car interface.
class TestCarSimulation : public qx::componentsold::Component, public ICameraCar {
public:
    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<TestCarSimulation>(L"CameraTestCarSimulation",
                                                                         Component::Type(), nullptr, nullptr);
    }
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }

    float GetForwardSpeed() const override { return forwardSpeed; }
    float GetScaledMaxSpeed() const override { return maxSpeed; }
    bool IsChangingGear() const override { return changingGear; }
    bool IsNitroActive() const override { return nitro; }
    bool IsOverdriveActive() const override { return overdrive; }
    // The enumerator is used directly as an index, so each input must have a value below the size
    // of the array, 4.
    float GetInput(Input input) const override { return inputs[input]; }
    bool IsOffroad() const override { return offroad; }
    bool IsDriverAffectedBySpikeStrip() const override { return spikeStruck; }

    float forwardSpeed = 0.0f;
    // Not zero by default, so speed ratios are defined: a forward speed of 10 is a fifth of top
    // speed. A test may set 0 to check that case.
    float maxSpeed = 50.0f;
    bool changingGear = false;
    bool nitro = false;
    bool overdrive = false;
    float inputs[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool offroad = false;
    bool spikeStruck = false;
};

class CameraTestCar {
public:
    CameraTestCar() : actor(boost::make_shared<qx::componentsold::Actor>(L"car"))
    {
        actor->AddComponent(qx::componentsold::transforms::TransformComponent::Create());
        actor->AddComponent(physics::RigidBodyComponent::Create());
        simulation = new TestCarSimulation();
        // The actor takes the component over here. The raw pointer stays usable for as long as the
        // actor keeps it, and must not be deleted.
        actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(simulation));
        // The temporary handle is dropped at once; the actor's own reference keeps the body alive.
        body = actor->FindComponent<physics::RigidBodyComponent>().get();
    }

    qx::componentsold::transforms::TransformComponent& Transform() const { return *actor->GetTransformComponent(); }

    // Const because it changes the actor and not the members of this class. It sets the pose at
    // once and leaves velocity and speed alone.
    void Place(const Vectormath::Aos::Vector3& position, const Vectormath::Aos::Quat& rotation) const
    {
        Transform().SetLocalPosition(position);
        Transform().SetLocalRotation(rotation);
    }

    // Moving along its heading at speed (metres per second), velocity and
    // speed alike.
    void Drive(float speed) const
    {
        // The car faces its local -z, hence the negated third column. The heading is read at this
        // moment, so call Place first; a later turn does not redirect the velocity. A negative
        // speed drives the car backwards.
        const Vectormath::Aos::Vector3 forward = -Transform().GetWorldTransform().getCol(2).getXYZ();
        body->SetLinearVelocity(forward * speed);
        simulation->forwardSpeed = speed;
    }

    boost::shared_ptr<qx::componentsold::Actor> actor;
    // Both raw pointers lead into the actor, so a copy of this object shares the car instead of
    // making a second one.
    TestCarSimulation* simulation;
    physics::RigidBodyComponent* body;
};

class TestDriver : public ICameraDriver {
public:
    bool IsEnabled() const override { return enabled; }
    boost::shared_ptr<qx::componentsold::Actor> GetCarActor() const override { return carActor; }
    qx::componentsold::component_ptr<track::TrackPositionComponent> GetTrackPosition() const override
    {
        return trackPosition;
    }

    bool enabled = true;
    boost::shared_ptr<qx::componentsold::Actor> carActor;
    // Empty by default, which means a driver without a place on a track; slope tests fill it in.
    qx::componentsold::component_ptr<track::TrackPositionComponent> trackPosition;
};

class TestRace : public ICameraRace {
public:
    int GetTier() const override { return tier; }
    bool IsLocalSpikeStripReady() const override { return spikeStripReady; }
    DriverList GetDrivers() const override { return drivers; }

    // Tier 2 lets the chase view run its springs, while 0 switches them off. Tests that need the
    // eye to follow without lag set 0.
    int tier = 2;
    bool spikeStripReady = false;
    DriverList drivers;
};

}  // namespace testing
}  // namespace cameras
}  // namespace zarn
