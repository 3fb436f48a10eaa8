#pragma once
// Replays a two-player car-state record on the remote copy of a car: sets
// the body, gearbox and health from the record, re-simulates the car over
// the record's age with the car's own model, in steps of at most the
// physics world's fixed step, and blends the result with where the car was
// before the record came. Re-simulation moves the one body alone (no
// collisions) by integrating its velocities, damping and predicting its
// pose, as the world's step would.
//
// The remote car's controller makes one while it is active; the car
// component's actor must carry a transform, a rigid body and an engine (the
// health and the track position are optional).
//
// Game thread only, inside the fixed step or the event dispatch.
//
// Kept with the two-player race, above the car simulation: it steps the car
// through the car's own interfaces under the race-sync tuning.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"

namespace qx {
namespace componentsold {
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace multiplayer {
struct PhysicsState;
struct RaycastCarUpdate;
}  // namespace multiplayer
namespace physics {
class RigidBodyComponent;
}
namespace track {
class TrackPositionComponent;
}

namespace car {

class EngineComponent;
class IMultiplayerHealth;
class RaycastCarComponent;

class RaycastCarSimulator {
public:
    // With the step and the time still to simulate, both in milliseconds.
    typedef boost::function<void(int32_t step, int32_t remaining)> StepCallback;

    // Positions further out than this, in metres along any axis, are no
    // track's and are refused.
    static constexpr float kMaxPosition = 100000.0f;
    // Speeds (m/s, rad/s) and gravity (m/s^2) no car reaches.
    static constexpr float kMaxSpeed = 1000.0f;
    static constexpr float kMaxGravity = 1000.0f;
    // The longest replay whatever the tuning says: about thirty car steps,
    // so a mistyped threshold cannot stall the game thread.
    static constexpr int32_t kMaxReplayMilliseconds = 1000;
    // A rotation shorter than this (squared length) has no direction.
    static constexpr float kMinRotationLengthSquared = 1e-6f;

    explicit RaycastCarSimulator(const qx::componentsold::component_ptr<RaycastCarComponent>& car);

    // Null for a car that cannot be wrecked.
    void SetHealth(const boost::shared_ptr<IMultiplayerHealth>& health) { m_Health = health; }

    // Whether this car can take the record: finite values, a position on
    // some track, a rotation with a direction, speeds and gravity a car can
    // have, gears of this car's gearbox and a clutch state it knows. A
    // record refused gets a log line naming the first bad field.
    bool IsAcceptable(const multiplayer::RaycastCarUpdate& record) const;

    // The body, the gearbox and (with a health) the health, kept inside
    // 0 to full; the inputs and gadgets are the controller's.
    void Apply(const multiplayer::RaycastCarUpdate& record);
    // Saves the current pose for Interpolate, then sets the body.
    void ApplyRigidbody(const multiplayer::PhysicsState& state);
    // Re-simulates the span (ms, may be 0 or negative). A span longer
    // either way than the desync threshold (or kMaxReplayMilliseconds) is
    // refused with a log line: a replay that long would stall the frame.
    void Simulate(int32_t milliseconds);
    // Blends from the pose saved by ApplyRigidbody to the current one by the
    // interpolation fraction.
    void Interpolate();

    void SetPreStepCallback(const StepCallback& callback) { m_PreStep = callback; }
    void SetPostStepCallback(const StepCallback& callback) { m_PostStep = callback; }
    // One step of the whole span instead of fixed steps.
    void SetWholeStep(bool wholeStep) { m_WholeStep = wholeStep; }

    const Vectormath::Aos::Vector3& GetSavedPosition() const { return m_SavedPosition; }
    const Vectormath::Aos::Quat& GetSavedRotation() const { return m_SavedRotation; }

private:
    // The car's body, engine, transform and track position, those not found
    // yet.
    void InternalFindParts();
    int32_t InternalFixedStepMilliseconds() const;
    void InternalUpdateTrackPosition();

    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    qx::componentsold::component_ptr<physics::RigidBodyComponent> m_RigidBody;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_Transform;
    qx::componentsold::component_ptr<EngineComponent> m_Engine;
    boost::shared_ptr<IMultiplayerHealth> m_Health;
    qx::componentsold::component_ptr<track::TrackPositionComponent> m_TrackPosition;
    Vectormath::Aos::Vector3 m_SavedPosition;
    Vectormath::Aos::Quat m_SavedRotation;
    StepCallback m_PreStep;
    StepCallback m_PostStep;
    bool m_WholeStep;
};

}  // namespace car
}  // namespace zarn
