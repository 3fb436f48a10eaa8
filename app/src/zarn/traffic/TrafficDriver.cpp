/*
 * Moves one traffic car along the track and hands its body over to the physics when something hits
 * it. OnSetVehicle caches the actor's components, SpawnCar places the car and picks a lane, and
 * Move then does the work of each step according to m_State. While driving or braking, the track
 * position leads and the body is set from it; after a crash the body leads and the track position
 * is updated from the transform. StateTransition is the one place that changes m_State, and a
 * crashed car must pass through Retiring before it is spawned again, because Retiring restores the
 * kinematic collision mask.
 */
#include "zarn/traffic/TrafficDriver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <boost/bind/bind.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/effects/ShadowComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/sound/Sound.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFollowingComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrafficLaneComponent.h"
#include "zarn/traffic/TrafficDescriptionComponent.h"
#include "zarn/traffic/TrafficDriverWheelComponent.h"

namespace zarn {
namespace traffic {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using track::TrackCarDirection::CarDirection;

const wchar_t* const TrafficDriver::kHornSound = L"effects/traffic/horn";

namespace {

// The orientation's third column gets this before it becomes a quaternion;
// the matrix is not made orthonormal again (the cars' tilt was tuned on it).
const Vector3 kOrientationBias(0.02f, 0.02f, -0.02f);

// Steps value towards target without passing it: from 9 towards 10 with a step of 3 the result is
// 10, not 12. maxChange must not be negative, or the value would move away from the target.
float Towards(float value, float target, float maxChange)
{
    if (value < target)
        return std::min(value + maxChange, target);
    return std::max(value - maxChange, target);
}

// The rotation of the matrix with these columns, by the trace method (the
// largest of w, x, y, z is found first, so no branch divides by a small
// number). The columns need not be orthonormal.
Quat QuatFromColumns(const Vector3& c0, const Vector3& c1, const Vector3& c2)
{
    const float m00 = c0.getX(), m10 = c0.getY(), m20 = c0.getZ();
    const float m01 = c1.getX(), m11 = c1.getY(), m21 = c1.getZ();
    const float m02 = c2.getX(), m12 = c2.getY(), m22 = c2.getZ();
    const float trace = m00 + m11 + m22;
    // For the identity the trace is 3, so s is 0.5 / 2 = 0.25, the vector part is 0 and w is 0.25
    // / 0.25 = 1.
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        return Quat((m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s);
    }
    if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        return Quat(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    }
    if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        return Quat((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    }
    const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    return Quat((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
}

// The actor's own components of class T first, then those of each child
// and its descendants, in child order.
template <class T>
void CollectComponents(const cs::Actor& actor, orvostl::vector<cs::component_ptr<T>>& out)
{
    const cs::component_ptr<T> own = cs::component_ptr_cast<T>(actor.GetComponent(T::Type()));
    if (own)
        out.push_back(own);
    for (const boost::shared_ptr<cs::Actor>& child : actor.GetChildren())
        actor.GetComponentsInChildren<T>(child, out);
}

Vector3 Column(const Matrix4& m, int c)
{
    return m.getCol(c).getXYZ();
}

}  // namespace

TrafficDriver::TrafficDriver() : TrafficDriver(event::GetClockSeedSource().NextSeed()) {}

// The seed decides the sequence of lane picks, the one use of m_Random here.
TrafficDriver::TrafficDriver(uint32_t seed)
    : m_Direction(static_cast<CarDirection>(0)),
      m_PlayerDirection(static_cast<CarDirection>(0)),
      m_State(None),
      m_LookAheadSeconds(0.0f),
      m_LaneSpeed(0.0f),
      m_TargetSpeed(0.0f),
      m_SpeedChangeRate(0.0f),
      m_LateralOffset(0.0f),
      m_TargetLateralOffset(0.0f),
      m_LateralSpeed(0.0f),
      m_Random(seed),
      m_Enabled(true),
      m_Speed(0.0f),
      m_InCollision(false),
      m_CrashMaskPending(false)
{
}

TrafficDriver::~TrafficDriver()
{
    // The body may outlive the car in the scene: its callback must not.
    if (m_RigidBody)
        m_RigidBody->RemoveCollisionCallback();
}

// SpawnCar and Move test this first and then use the body and the track position without further
// checks.
bool TrafficDriver::InternalHasVehicle() const
{
    return m_Actor && m_RigidBody && m_TrackPosition;
}

// OnSetVehicle makes the same assignment, so the track reaches the track position whichever of the
// two is set first.
void TrafficDriver::OnSetTrackComponent()
{
    if (m_TrackPosition)
        m_TrackPosition->track = m_Track.get();
}

// Looks up the components again for the current actor. The transform, inputs, description, shadow
// and wheels are dropped first, so that none of them stays bound to an earlier actor. Apart from
// the track position they may be missing, and their users test for null.
void TrafficDriver::OnSetVehicle()
{
    m_Transform = cs::component_ptr<cs::transforms::TransformComponent>();
    m_InputState = cs::component_ptr<car::VehicleInputStateComponent>();
    m_TrackFollowing = cs::component_ptr<track::TrackFollowingComponent>();
    m_Description = cs::component_ptr<TrafficDescriptionComponent>();
    m_Shadow = cs::component_ptr<car::ShadowComponent>();
    m_Wheels.clear();
    if (!m_Actor)
        return;
    m_Transform = cs::component_ptr_cast<cs::transforms::TransformComponent>(
        m_Actor->GetComponent(cs::transforms::TransformComponent::Type()));
    m_TrackPosition = cs::component_ptr_cast<track::TrackPositionComponent>(
        m_Actor->GetComponent(track::TrackPositionComponent::Type()));
    m_TrackFollowing = cs::component_ptr_cast<track::TrackFollowingComponent>(
        m_Actor->GetComponent(track::TrackFollowingComponent::Type()));
    m_InputState = cs::component_ptr_cast<car::VehicleInputStateComponent>(
        m_Actor->GetComponent(car::VehicleInputStateComponent::Type()));
    m_Description =
        cs::component_ptr_cast<TrafficDescriptionComponent>(m_Actor->GetComponent(TrafficDescriptionComponent::Type()));
    if (m_TrackPosition && m_Track)
        m_TrackPosition->track = m_Track.get();

    // Wheels and shadows can sit on child actors, so the whole hierarchy is searched; of several
    // shadows the first found is kept.
    CollectComponents(*m_Actor, m_Wheels);
    orvostl::vector<cs::component_ptr<car::ShadowComponent>> shadows;
    CollectComponents(*m_Actor, shadows);
    if (!shadows.empty())
        m_Shadow = shadows.front();

    if (m_RigidBody) {
        m_RigidBody->SetMass(kMass);
        m_RigidBody->SetCollisionGroup(kCollisionGroup);
        m_RigidBody->SetCollisionMask(kKinematicMask);
    }
    // Coming from None, this hides the actor until SpawnCar shows it.
    StateTransition(Idle);
}

// Runs the entry action of the new state and records the state last, so the action still sees the
// old one in m_State. Asking for the current state does nothing: a second Braking request does not
// restart the horn.
void TrafficDriver::StateTransition(CarState state)
{
    if (state == m_State)
        return;
    switch (state) {
    case Idle:
        if (m_Actor)
            m_Actor->SetEnabled(false);
        break;
    case Driving:
        if (m_Actor)
            m_Actor->SetEnabled(true);
        break;
    case Braking: {
        const Vector3 position = m_Transform ? m_Transform->GetWorldPosition() : Vector3(0.0f);
        // The new horn replaces the old one, whose destructor stops it.
        m_Horn.reset(new sound::Sound(kHornSound, position, false));
        m_Horn->Start();
        // Move eases the lane speed down to this target: 45 km/h at 22.5 km/h per second takes two
        // seconds.
        m_TargetSpeed = 0.0f;
        m_SpeedChangeRate = kBrakingRate;
        break;
    }
    case Crashed:
        if (m_RigidBody) {
            m_RigidBody->DisableKinematic();
            // One crash per spawn is enough; SpawnCar installs the callback again.
            m_RigidBody->RemoveCollisionCallback();
            m_RigidBody->SetDamping(0.4f, 0.0f);
            // When the change comes from the body's own callback, the wider mask is left to the
            // next Move.
            if (m_InCollision)
                m_CrashMaskPending = true;
            else
                InternalApplyCrashMask();
        }
        break;
    case Retiring:
        // A mask still pending from the crash would otherwise be applied by the next Move and
        // widen the filter of a body that is kinematic again.
        m_CrashMaskPending = false;
        if (m_RigidBody) {
            m_RigidBody->EnableKinematic();
            m_RigidBody->SetCollisionMask(kKinematicMask);
        }
        if (m_Actor)
            m_Actor->SetEnabled(false);
        break;
    case None:
        break;
    }
    m_State = state;
}

void TrafficDriver::InternalApplyCrashMask()
{
    m_CrashMaskPending = false;
    if (m_RigidBody)
        m_RigidBody->SetCollisionMask(kCrashedMask);
}

void TrafficDriver::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    if (!enabled && m_Actor)
        m_Actor->SetEnabled(false);
}

// The lane speed jumps to the new value at once, with no easing. While the car is Driving with
// throttle, the next Move replaces the target and the rate with its own.
void TrafficDriver::SetSpeed(float speed, float rate)
{
    m_LaneSpeed = speed;
    m_TargetSpeed = speed;
    m_SpeedChangeRate = rate;
}

float TrafficDriver::GetSpeedForDirection(CarDirection direction, CarDirection playerDirection)
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const float speed =
        direction == playerDirection ? tweaks->m_TrafficPlayerDirectionSpeed : tweaks->m_TrafficOppositeDirectionSpeed;
    // A tweak value of 100 gives 79 km/h.
    return speed * kGlobalSpeedScale;
}

// Puts the car on the track and starts it driving. The Driving transition only shows the actor, so
// the kinematic mode, the collision callback and the lateral state are set up here. It does not
// touch the lane speed, which SetSpeed provides.
void TrafficDriver::SpawnCar(const track::TrackSplineCoordinate& coordinate, CarDirection direction)
{
    if (!InternalHasVehicle())
        return;
    m_Direction = direction;
    StateTransition(Driving);
    m_RigidBody->EnableKinematic();

    // Must come before the reads of pointInfo and currentPathNode below, which it brings to the
    // new coordinate.
    m_TrackPosition->UpdateFromSplineCoordinate(coordinate);
    // This height holds until the first driving Move, which places the body by chassisRestHeight
    // instead.
    m_RigidBody->SetPosition(m_TrackPosition->pointInfo.position + Vector3(0.0f, kSpawnHeightMetres, 0.0f));

    const cs::component_ptr<track::PathNodeComponent>& node = m_TrackPosition->currentPathNode;
    if (node && node->parentSpline) {
        const track::TrackSplineComponent& spline = *node->parentSpline;
        GetRandomTrafficLane(direction == track::TrackCarDirection::Forwards ? spline.forwardTrafficLanes
                                                                             : spline.reverseTrafficLanes,
                             m_Lane);
    }
    // The callback holds a bare pointer to this car, which is why the destructor removes it.
    m_RigidBody->SetCollisionCallback(
        boost::bind(&TrafficDriver::InternalOnBodyCollision, this, boost::placeholders::_1));

    // Current and target offset start equal, so the car does not drift sideways until
    // UpdateTrafficLane sets a lane's offset as the target.
    m_LateralOffset = coordinate.offset;
    m_TargetLateralOffset = coordinate.offset;
    m_LateralSpeed = kSpawnLateralSpeed;
    if (m_Shadow)
        m_Shadow->ResetPreviousInAirAngle();
    // The swept test must start from here, not from where the car was
    // last taken back.
    m_RigidBody->OnStartPhysicsStep();
}

// Picks one entry at random. An empty list clears the lane and answers false; true only means that
// an entry was taken, and that entry may itself be null when its reference was unresolved.
bool TrafficDriver::GetRandomTrafficLane(const LaneList& lanes, LanePtr& lane)
{
    if (lanes.empty()) {
        lane = LanePtr();
        return false;
    }
    const int32_t index = m_Random.NextInt(0, static_cast<int32_t>(lanes.size()) - 1);
    lane = lanes[static_cast<size_t>(index)];
    return true;
}

// Chooses a following lane when the car has come to another path node, then aims at the lane's
// offset. When no lane continues, m_Lane becomes null and later calls return at once, so the car
// keeps its last target offset until it is spawned again.
void TrafficDriver::UpdateTrafficLane()
{
    if (!m_Lane || !m_TrackPosition)
        return;
    if (m_TrackPosition->currentPathNode != m_RememberedPathNode) {
        // A copy of the list, since the call below overwrites m_Lane, through which the list was
        // reached.
        const LaneList lanes =
            m_Direction == track::TrackCarDirection::Forwards ? m_Lane->nextTrafficLanes : m_Lane->prevTrafficLanes;
        GetRandomTrafficLane(lanes, m_Lane);
    }
    // Only the target changes here; Move brings the actual offset to it at m_LateralSpeed.
    if (m_Lane)
        m_TargetLateralOffset = m_Lane->GetLateralOffset(m_TrackPosition->pathCoordinate.distance);
}

// Advances the car by one step. Driving and Braking share the path that moves the body along the
// spline, Crashed lets the body slide, and the remaining states only refresh m_Speed.
void TrafficDriver::Move(const qx::Timestep& step)
{
    if (!InternalHasVehicle())
        return;
    if (m_CrashMaskPending)
        InternalApplyCrashMask();
    const float dt = static_cast<float>(step.GetMilliseconds());
    // Retiring thus lasts until the next Move, and the car can be told apart from an idle one in
    // between.
    if (m_State == Retiring)
        StateTransition(Idle);

    if (m_State == Driving || m_State == Braking) {
        // Braking is excluded because throttle would otherwise put the driving speed back over the
        // target of 0.
        if (m_InputState && m_InputState->GetInput(car::VehicleInputStateComponent::kThrottle) > 0.0f &&
            m_State != Braking) {
            m_TargetSpeed = GetSpeedForDirection(m_Direction, m_PlayerDirection);
            m_SpeedChangeRate = kAccelerationRate;
        }
        // Rates are per second and dt is in milliseconds, hence the 0.001: at 12.5 km/h per second
        // a 16 ms step changes the speed by 0.2 km/h.
        m_LaneSpeed = Towards(m_LaneSpeed, m_TargetSpeed, m_SpeedChangeRate * 0.001f * dt);
        m_LateralOffset = Towards(m_LateralOffset, m_TargetLateralOffset, m_LateralSpeed * 0.001f * dt);
        // For example, 72 km/h over 16 ms gives 72 * 16 * 0.0002777778 = 0.32 m. Backwards traffic
        // covers it towards smaller spline distances.
        float d = m_LaneSpeed * dt * kKilometresPerHourMillisecondsToMetres;
        if (m_Direction == track::TrackCarDirection::Backwards)
            d = -d;

        track::TrackSplineCoordinate coordinate(m_TrackPosition->pathCoordinate.distance + d, m_LateralOffset);
        // Wraps around the path's ends: with a length of 1000, 1003 becomes 3 and -2 becomes 998.
        // One correction is enough as long as a step is shorter than the path.
        if (m_TrackPosition->currentPath) {
            const float length = m_TrackPosition->currentPath->GetTotalTrackDistance();
            if (coordinate.distance < 0.0f)
                coordinate.distance += length;
            else if (coordinate.distance > length)
                coordinate.distance -= length;
        }
        for (const WheelPtr& wheel : m_Wheels) {
            if (wheel)
                wheel->UpdateRotation(d);
        }
        // Refreshes the point, the node and the path coordinate that the rest of this branch
        // reads.
        m_TrackPosition->UpdateFromSplineCoordinate(coordinate);
        Vector3 position = m_TrackPosition->pointInfo.position;
        // Has to run before m_RememberedPathNode is updated below, or a change of node would never
        // be noticed.
        UpdateTrafficLane();
        position += Vector3(0.0f, m_Description ? m_Description->chassisRestHeight : 0.0f, 0.0f);
        m_RigidBody->SetPosition(position);

        const Vector3 tangent = m_TrackPosition->pointInfo.tangent;
        const Vector3 right = m_TrackPosition->pointInfo.normal;
        const Vector3 up = cross(right, tangent);
        // The car faces along its negative z axis, so the third column is the reversed direction
        // of travel. For backwards traffic both right and forward are negated while up stays,
        // which is a half turn about the up axis.
        const Quat orientation = m_Direction == track::TrackCarDirection::Backwards
                                     ? QuatFromColumns(-right, up, tangent + kOrientationBias)
                                     : QuatFromColumns(right, up, -tangent + kOrientationBias);
        m_RigidBody->SetRotation(orientation);
        // Reads the body's z axis, so it has to follow SetRotation.
        CalculateLinearVelocity();
        m_RememberedPathNode = m_TrackPosition->currentPathNode;
    } else if (m_State == Crashed) {
        // Uses the road point found by the previous update; the track position then catches up
        // with where the body has slid.
        ApplyTyreImpulse();
        m_TrackPosition->UpdateFromTransformComponent();
        if (m_TrackFollowing)
            m_TrackFollowing->Update();
    }

    const Vector3 velocity = m_RigidBody->GetLinearVelocity();
    if (m_Transform) {
        // Forward is negative z, so the sign is turned to make forward motion positive.
        m_Speed = -m_Transform->InverseTransformDirection(velocity).getZ();
    } else {
        // The body's own axes: the z row of its transposed rotation.
        m_Speed = -dot(Column(m_RigidBody->GetWorldTransform(), 2), velocity);
    }
}

void TrafficDriver::CalculateLinearVelocity()
{
    if (!m_RigidBody)
        return;
    const Vector3 z = Column(m_RigidBody->GetWorldTransform(), 2);
    m_RigidBody->SetLinearVelocity(-z * (m_LaneSpeed * kVelocityScale));
}

void TrafficDriver::InternalOnBodyCollision(const RigidBodyPtr& other)
{
    // Tells StateTransition that a crash reported now must postpone its mask change.
    m_InCollision = true;
    OnCollision(other);
    m_InCollision = false;
}

void TrafficDriver::OnCollision(const RigidBodyPtr& other)
{
    // Static and kinematic bodies do not cause a crash, so two traffic cars that are both still
    // driving pass over each other's contacts.
    if (!other || !other->GetBody() || other->GetBody()->isStaticOrKinematicObject())
        return;
    if (m_State != Driving && m_State != Braking)
        return;
    StateTransition(Crashed);
    // The transition has just ended kinematic mode, so the body enters its slide with the speed it
    // had in its lane.
    CalculateLinearVelocity();
}

// Pushes a crashed car at two points, one ahead of and one behind its centre, as long as it stands
// roughly upright on the road. Without a track or a current piece there is no road to push against
// and nothing happens.
void TrafficDriver::ApplyTyreImpulse()
{
    if (!m_RigidBody || !m_TrackPosition || !m_TrackPosition->track || !m_TrackPosition->currentPiece)
        return;
    const Vector3 tangent = m_TrackPosition->pointInfo.tangent;
    const Vector3 right = m_TrackPosition->pointInfo.normal;
    const Vector3 n = cross(right, tangent);
    const Matrix4 pose = m_RigidBody->GetWorldTransform();
    // With unit vectors, 0.8 is the cosine of about 37 degrees; a car tilted further gets no tyre
    // impulse.
    if (dot(n, Column(pose, 1)) < kMinimumUpright)
        return;
    const Vector3 z = Column(pose, 2);
    // The forward axis with its part along the road normal removed, which leaves the heading
    // within the road plane.
    const Vector3 projected = -z + dot(z, n) * n;
    // A zero vector has no direction, and normalising it would give NaN.
    if (lengthSqr(projected) == 0.0f)
        return;
    const Vector3 heading = normalize(projected);

    const Vector3 front = -kTyreOffsetMetres * z;
    // The bias goes to the front point alone, so the front is pushed sideways even when the car
    // slides straight ahead.
    m_RigidBody->ApplyLocalImpulse(CalculateTyreImpulse(heading, n, front, kFrontTyreBiasDegrees), front, false);
    const Vector3 rear = kTyreOffsetMetres * z;
    m_RigidBody->ApplyLocalImpulse(CalculateTyreImpulse(heading, n, rear, 0.0f), rear, false);
}

// Returns a sideways impulse that grows with the angle between the motion at the given point and
// the heading, up to the full impulse. Standing still or sliding too slowly gives zero.
Vector3 TrafficDriver::CalculateTyreImpulse(Vector3 heading, const Vector3& normal, const Vector3& offset,
                                            float biasDegrees) const
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    // The traffic's three tyre values: minimum sliding speed (m/s), slip
    // angle of full impulse (degrees) and the full impulse.
    const float minimumSlidingSpeed = tweaks->m_TrafficTyreImpulseScale;
    const float fullSlipAngle = tweaks->m_TrafficTyreImpulseSpeed;
    const float fullImpulse = tweaks->m_TrafficTyreImpulseMax;
    const Vector3 zero(0.0f);
    if (!m_RigidBody)
        return zero;
    Vector3 v = m_RigidBody->GetLocalPointVelocity(offset);
    v -= dot(v, normal) * normal;
    const float speed = length(v);
    // The comparison is written negated so that a NaN speed also ends here. The tests for zero
    // guard the divisions by speed and by fullSlipAngle below.
    if (!(speed >= minimumSlidingSpeed) || speed == 0.0f || !(fullSlipAngle != 0.0f))
        return zero;
    const Vector3 u = v / speed;
    float sign = 1.0f;
    // For a car sliding backwards the heading is flipped, which keeps the angle within 90 degrees;
    // sign carries the reversal into the result.
    if (dot(u, heading) < 0.0f) {
        heading = -heading;
        sign = -1.0f;
    }
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float q = std::max(-1.0f, std::min(1.0f, dot(u, heading)));
    const float angle = std::acos(q) * 57.295776f;
    const float w = dot(cross(u, heading), normal);
    const float signedAngle = w == 0.0f ? 0.0f : (w > 0.0f ? 1.0f : -1.0f) * sign * angle;
    // With a full slip angle of 20, a slip of 5 plus the front bias of 10 gives 15 / 20 = 0.75 of
    // the full impulse; beyond 20 it stays at 1.
    const float k = std::max(-1.0f, std::min(1.0f, (signedAngle + biasDegrees) / fullSlipAngle));
    const Vector3 x = Column(m_RigidBody->GetWorldTransform(), 0);
    return x * (k * fullImpulse);
}

// The horn does not depend on the state: one started by braking plays on through a crash,
// following the sliding body.
void TrafficDriver::OnUpdate(const qx::Timestep&)
{
    if (!m_Horn)
        return;
    if (m_Horn->IsPlaying()) {
        const Vector3 position = m_Transform ? m_Transform->GetWorldPosition() : Vector3(0.0f);
        const Vector3 velocity = m_RigidBody ? m_RigidBody->GetLinearVelocity() : Vector3(0.0f);
        m_Horn->Set3DAttributes(position, velocity, Vector3(0.0f));
    } else {
        m_Horn.reset();
    }
}

void TrafficDriver::MoveAlongSpline(float distance)
{
    if (!m_TrackPosition)
        return;
    const track::TrackSplineCoordinate coordinate(m_TrackPosition->pathCoordinate.distance + distance,
                                                  m_TrackPosition->pathCoordinate.offset);
    m_TrackPosition->UpdateFromSplineCoordinate(coordinate);
}

// Tests a square rather than a circle: with radius 4, a point 3 m along and 3 m across counts as
// overlapping. The comparison is strict, so a radius of 0 never overlaps.
bool TrafficDriver::IsCollidingWithCar(float distance, float offset, float radius) const
{
    if (!m_TrackPosition)
        return false;
    if (m_TrackPosition->currentPath) {
        const float length = m_TrackPosition->currentPath->GetTotalTrackDistance();
        if (distance > length)
            distance -= length;
        else if (distance < 0.0f)
            distance += length;
    }
    return std::fabs(m_TrackPosition->pathCoordinate.distance - distance) < radius &&
           std::fabs(m_TrackPosition->pathCoordinate.offset - offset) < radius;
}

float TrafficDriver::GetPathDistance() const
{
    return m_TrackPosition ? m_TrackPosition->pathCoordinate.distance : 0.0f;
}

float TrafficDriver::GetOffset() const
{
    return m_TrackPosition ? m_TrackPosition->pathCoordinate.offset : 0.0f;
}

TrafficDriver::PathPtr TrafficDriver::GetCurrentPath() const
{
    return m_TrackPosition ? m_TrackPosition->currentPath : PathPtr();
}

// Changes the path alone; the stored distance stays and is from then on wrapped by the new path's
// length.
void TrafficDriver::SetCurrentPath(const PathPtr& path)
{
    if (m_TrackPosition)
        m_TrackPosition->currentPath = path;
}

// Without a description the radius is 0.
float TrafficDriver::GetRadius() const
{
    return m_Description ? m_Description->radius : 0.0f;
}

}  // namespace traffic
}  // namespace zarn
