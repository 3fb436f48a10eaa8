/*
 * Puts a remote car into the state of a received record and carries it over the time between that
 * record and the race clock. IsAcceptable is the gate and changes nothing; the caller runs it
 * first, because Apply does not repeat its checks. Apply then saves the present pose and sets
 * body, engine and health, Simulate steps the car forwards or the body alone backwards, and
 * Interpolate blends from the saved pose to the result. That order matters, since Interpolate
 * relies on the pose saved by the latest Apply. Parts of the car that are not there yet are looked
 * up again, and steps that need a missing one are left out.
 */
#include "zarn/multiplayer/car/RaycastCarSimulator.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/car/damage/IMultiplayerHealth.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/multiplayer/MultiplayerLog.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"
#include "zarn/multiplayer/records/Settings.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

using multiplayer::g_RaycastCarSyncWarn;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
namespace cs = qx::componentsold;

namespace {

// The default fixed step, for a body outside any world.
constexpr int32_t kDefaultFixedStepMilliseconds = 33;

// Compares squares, which saves the root: (600, 0, 800) gives 1,000,000 and just passes a limit of
// 1000. Finite components too large to square become infinity and fail.
bool InsideMagnitude(const float* v, float limit)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= limit * limit;
}

}  // namespace

RaycastCarSimulator::RaycastCarSimulator(const cs::component_ptr<RaycastCarComponent>& car)
    : m_Car(car), m_SavedPosition(0.0f), m_SavedRotation(Quat::identity()), m_WholeStep(false)
{
    InternalFindParts();
    // Gives the saved pose a real value before the first record; without a transform it stays at
    // the origin, unrotated.
    if (m_Transform) {
        m_SavedPosition = m_Transform->GetWorldTransform().getTranslation();
        m_SavedRotation = m_Transform->GetLocalRotation();
    }
}

void RaycastCarSimulator::InternalFindParts()
{
    // The controller makes the simulator when it is switched on, which the
    // race does as it builds its drivers: the car has not found its body and
    // engine yet then. What is missing is looked for again at each use.
    cs::Actor* actor = m_Car ? m_Car->GetActorPointer() : nullptr;
    if (!actor)
        return;
    // Each part is looked for only while it is null, so repeated calls keep what was found
    // earlier.
    if (!m_RigidBody)
        m_RigidBody = m_Car->GetRigidBody();
    if (!m_Engine)
        m_Engine = m_Car->GetEngine();
    if (!m_Transform)
        m_Transform = cs::component_ptr_cast<cs::transforms::TransformComponent>(
            actor->GetComponent(cs::transforms::TransformComponent::Type()));
    if (!m_TrackPosition)
        m_TrackPosition = cs::component_ptr_cast<track::TrackPositionComponent>(
            actor->GetComponent(track::TrackPositionComponent::Type()));
}

bool RaycastCarSimulator::IsAcceptable(const multiplayer::RaycastCarUpdate& record) const
{
    const multiplayer::InputState& in = record.input;
    QX_FAIL_NOT_FINITE_V(g_RaycastCarSyncWarn, false, in.steering, in.throttle, in.brake, in.handbrake, in.reverse,
                         in.driftFactor);

    const multiplayer::PhysicsState& p = record.physics;
    // Finiteness comes first because the position test below would let a NaN through: a comparison
    // with NaN is false, and that test refuses on true.
    QX_FAIL_COND_V(!qx::IsFinite(p.position, 3) || !qx::IsFinite(p.rotation, 4) || !qx::IsFinite(p.linearVelocity, 3) ||
                       !qx::IsFinite(p.angularVelocity, 3) || !qx::IsFinite(p.gravityForce, 3) ||
                       !qx::IsFinite(p.angularDamping),
                   g_RaycastCarSyncWarn, false, "body state not finite");
    QX_FAIL_COND_V(std::fabs(p.position[0]) > kMaxPosition || std::fabs(p.position[1]) > kMaxPosition ||
                       std::fabs(p.position[2]) > kMaxPosition,
                   g_RaycastCarSyncWarn, false,
                   "position " << p.position[0] << ", " << p.position[1] << ", " << p.position[2]);
    const float lengthSquared = p.rotation[0] * p.rotation[0] + p.rotation[1] * p.rotation[1] +
                                p.rotation[2] * p.rotation[2] + p.rotation[3] * p.rotation[3];
    // Written as a negated comparison so that a NaN is refused too. Finite components can still
    // overflow when squared, 1e20 for example, hence the second test.
    QX_FAIL_COND_V(!(lengthSquared >= kMinRotationLengthSquared) || !std::isfinite(lengthSquared),
                   g_RaycastCarSyncWarn, false, "rotation of squared length " << lengthSquared);
    QX_FAIL_COND_V(!InsideMagnitude(p.linearVelocity, kMaxSpeed) || !InsideMagnitude(p.angularVelocity, kMaxSpeed),
                   g_RaycastCarSyncWarn, false, "velocity beyond " << kMaxSpeed);
    // The record carries gravity as a force, so the limit grows with the mass: for 1200 kg it is
    // 1,200,000 N. Without a body the mass is 0 and this test is skipped.
    const float mass = m_RigidBody ? m_RigidBody->GetMass() : 0.0f;
    QX_FAIL_COND_V(mass > 0.0f && !InsideMagnitude(p.gravityForce, kMaxGravity * mass), g_RaycastCarSyncWarn, false,
                   "gravity force beyond " << kMaxGravity << " m/s^2");

    const multiplayer::EngineState& engine = record.engine;
    if (m_Engine) {
        // Gears are indices, so a gearbox of six takes 0 to 5. While the engine has not been
        // found, the gears go unchecked.
        const int count = m_Engine->GetGearCount();
        QX_FAIL_COND_V(engine.currentGear < 0 || engine.currentGear >= count || engine.targetGear < 0 ||
                           engine.targetGear >= count,
                       g_RaycastCarSyncWarn, false,
                       "gears " << engine.currentGear << ", " << engine.targetGear << " of " << count);
    }
    const multiplayer::ClutchState& clutch = engine.clutch;
    QX_FAIL_COND_V(clutch.state < 0 || clutch.state > 2, g_RaycastCarSyncWarn, false, "clutch state " << clutch.state);
    QX_FAIL_NOT_FINITE_V(g_RaycastCarSyncWarn, false, clutch.value, clutch.releaseDelay, clutch.duration,
                         record.scoring.health);
    QX_FAIL_COND_V(!(clutch.value >= 0.0f && clutch.value <= 1.0f), g_RaycastCarSyncWarn, false,
                   "clutch value " << clutch.value);
    return true;
}

void RaycastCarSimulator::Apply(const multiplayer::RaycastCarUpdate& record)
{
    // The track position is optional, so for a car without one this search is repeated with each
    // record.
    if (!m_RigidBody || !m_Engine || !m_Transform || !m_TrackPosition)
        InternalFindParts();
    ApplyRigidbody(record.physics);
    if (m_Engine)
        m_Engine->ApplyUpdate(record.engine);
    if (m_Health) {
        // A peer's health never leaves the car's own range.
        multiplayer::ScoringState scoring = record.scoring;
        // A negative maximum counts as 0, so the upper bound cannot fall below the lower one. With
        // a maximum of 100, a health of 130 becomes 100 and -5 becomes 0.
        const float maximum = std::max(0.0f, m_Health->GetMaxHealth());
        scoring.health = std::min(std::max(scoring.health, 0.0f), maximum);
        m_Health->ApplyUpdate(scoring);
    }
}

void RaycastCarSimulator::ApplyRigidbody(const multiplayer::PhysicsState& state)
{
    if (!m_RigidBody || !m_Transform)
        return;
    // Has to be read before SetTransform below replaces the pose; afterwards the blend would have
    // nothing to start from.
    m_SavedPosition = m_Transform->GetWorldTransform().getTranslation();
    m_SavedRotation = m_Transform->GetLocalRotation();

    const Vector3 position(state.position[0], state.position[1], state.position[2]);
    Quat rotation(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]);
    // The matrix built below is a pure rotation only for a quaternion of unit length. One of
    // length zero cannot be normalised and is left as it is.
    if (norm(rotation) > 0.0f)
        rotation = normalize(rotation);
    m_RigidBody->SetLinearVelocity(Vector3(state.linearVelocity[0], state.linearVelocity[1], state.linearVelocity[2]));
    m_RigidBody->SetAngularVelocity(
        Vector3(state.angularVelocity[0], state.angularVelocity[1], state.angularVelocity[2]));
    m_RigidBody->SetTransform(Matrix4(rotation, position));
    InternalUpdateTrackPosition();

    // The library keeps the gravity as a force but hands it out and takes it
    // in as an acceleration.
    btRigidBody* body = m_RigidBody->GetBody();
    // Force times inverse mass gives the acceleration setGravity expects: 11,772 N on 1200 kg is
    // 9.81 m/s^2. Passing the force itself would make gravity too strong by a factor of the mass.
    const btScalar inverseMass = body->getInvMass();
    body->setGravity(btVector3(state.gravityForce[0], state.gravityForce[1], state.gravityForce[2]) * inverseMass);
    m_RigidBody->SetDamping(0.0f, state.angularDamping);
}

void RaycastCarSimulator::Simulate(int32_t milliseconds)
{
    if (!m_RigidBody)
        return;
    // The smaller of the tuned threshold and the fixed cap wins, and a span equal to it is still
    // run. The negated test below also refuses every span if the threshold is NaN.
    const float limit =
        std::min(multiplayer::Settings::GetInstance().desyncThreshold, static_cast<float>(kMaxReplayMilliseconds));
    QX_FAIL_COND(!(std::fabs(static_cast<float>(milliseconds)) <= limit), g_RaycastCarSyncWarn,
                 milliseconds << " ms to re-simulate, beyond " << limit);
    btRigidBody* body = m_RigidBody->GetBody();
    // Integrating velocities reads the total force, which the loop below
    // never clears: one gravity force stands for every step.
    body->applyGravity();

    const int32_t fixedStep = InternalFixedStepMilliseconds();
    int32_t remaining = milliseconds;
    while (remaining != 0) {
        // Clamping on both sides keeps the sign of the span: with a fixed step of 33, 100 ms runs
        // as 33, 33, 33 and 1, and -50 ms as -33 and -17. The last step takes exactly what is
        // left, so the loop ends at 0.
        const int32_t step = m_WholeStep ? remaining : std::min(std::max(remaining, -fixedStep), fixedStep);
        // Reduced before the callbacks, so both are told the time left after this step.
        remaining -= step;
        // Runs before the car model, so what the callback advances is up to date for this step.
        if (m_PreStep)
            m_PreStep(step, remaining);
        if (step != 0) {
            const qx::Timestep timestep(step);
            // The car model only steps forwards (it refuses a negative step
            // with a log line); a replay backwards moves the body alone.
            if (m_Car && step > 0)
                m_Car->Update(timestep);
            m_RigidBody->Simulate(timestep);
            // The body moved alone; its actor (and so the wheels' rays of the
            // next step) follows.
            m_RigidBody->SetTransform(m_RigidBody->GetWorldTransform());
            InternalUpdateTrackPosition();
        }
        if (m_PostStep)
            m_PostStep(step, remaining);
    }
    // Takes out the gravity force added before the loop; left in, it would still be in the body's
    // total force at its next integration.
    body->clearForces();
}

void RaycastCarSimulator::Interpolate()
{
    const float f = multiplayer::Settings::GetInstance().interpolationFraction;
    // A fraction of 1 or more, or NaN, leaves the replayed pose untouched. With 0.25, a car saved
    // at x = 10 and replayed to x = 14 is shown at 11. Only the pose is blended; the velocities
    // stay as the replay left them.
    if (!(f < 1.0f) || !m_RigidBody || !m_Transform)
        return;
    const Vector3 position = m_Transform->GetWorldTransform().getTranslation();
    Quat rotation = m_Transform->GetLocalRotation();
    const Vector3 blendedPosition = m_SavedPosition + (position - m_SavedPosition) * f;

    // The shorter way round; nearly equal rotations blend linearly.
    float cosine = dot(m_SavedRotation, rotation);
    // A quaternion and its negative are the same rotation. A negative dot product means the blend
    // would go the long way, so one end is negated.
    if (cosine < 0.0f) {
        rotation = -rotation;
        cosine = -cosine;
    }
    Quat blended;
    // Near 1 the sine used as divisor below approaches 0. The limit of 0.999 corresponds to
    // rotations about 5 degrees apart, where a straight blend differs little.
    if (cosine >= 0.999f) {
        blended = m_SavedRotation + (rotation - m_SavedRotation) * f;
    } else {
        const float angle = std::acos(std::min(cosine, 1.0f));
        const float sine = std::sin(angle);
        // The weights follow the arc between the two. For rotations 90 degrees apart the
        // quaternion angle is 45 degrees, and at a fraction of 0.5 both weights are 0.383 / 0.707
        // = 0.541.
        blended = m_SavedRotation * (std::sin((1.0f - f) * angle) / sine) + rotation * (std::sin(f * angle) / sine);
    }
    // The straight blend cuts across the arc and comes out slightly short, so the length is
    // restored before the body takes it.
    if (norm(blended) > 0.0f)
        blended = normalize(blended);

    m_RigidBody->SetPosition(blendedPosition);
    m_RigidBody->SetRotation(blended);
    InternalUpdateTrackPosition();
}

int32_t RaycastCarSimulator::InternalFixedStepMilliseconds() const
{
    // A body not yet in a world has no step to ask for and uses the default. Otherwise seconds
    // become whole milliseconds: 1/30 s is rounded to 33, and a step that would round to 0 becomes
    // 1.
    const physics::PhysicsWorld* world = m_RigidBody ? m_RigidBody->GetPhysicsWorld() : nullptr;
    if (!world)
        return kDefaultFixedStepMilliseconds;
    // At least 1 ms, or the replay loop would never end.
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(world->GetFixedTimeStep() * 1000.0f)));
}

void RaycastCarSimulator::InternalUpdateTrackPosition()
{
    // Called after each change of pose in ApplyRigidbody, Simulate and Interpolate, so the place
    // on the track does not lag behind the body.
    if (m_TrackPosition)
        m_TrackPosition->UpdateFromTransformComponent();
}

}  // namespace car
}  // namespace zarn
