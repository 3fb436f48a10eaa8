/*
 * Drives a car that is simulated with a rigid body: it collects the car's components, steps them
 * in order, keeps the body inside the track limits, reacts to flips and controls visibility,
 * gadget effects and grip. In OnUpdate the car moves first, then the track position is refreshed
 * from its transform, and the clamp and flip checks work on that fresh position. Placing the car
 * goes through the rigid body, while position and rotation are read from the transform. Most
 * methods accept a missing component and do nothing, as a driver can exist before its car does.
 */
#include "zarn/car/simulation/RaycastDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "qx/Event.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "vectormath/Matrix4.h"
#include "zarn/car/damage/IDriverHealth.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/ICollisionServices.h"
#include "zarn/car/simulation/IDriverRace.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastCarLog.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/CarEditor.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/EventIds.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpUsageRules.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kCollisionEnterEvent = physics::kOnCollisionEnterEventId;
constexpr int32_t kCollisionStayEvent = physics::kOnCollisionStayEventId;

// The rotation of a matrix's upper 3x3 (columns are the rotated axes).
Quat RotationOf(const Matrix4& m)
{
    // Expects a pure rotation without scale. The branch is chosen so that the divisor s stays well
    // away from 0. A half turn about Y has the diagonal -1, 1, -1 and the trace -1, so the third
    // case applies: s is 4, y is 1 and the rest are 0.
    const float m00 = m.getElem(0, 0), m11 = m.getElem(1, 1), m22 = m.getElem(2, 2);
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return Quat((m.getElem(1, 2) - m.getElem(2, 1)) / s, (m.getElem(2, 0) - m.getElem(0, 2)) / s,
                    (m.getElem(0, 1) - m.getElem(1, 0)) / s, 0.25f * s);
    }
    if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        return Quat(0.25f * s, (m.getElem(1, 0) + m.getElem(0, 1)) / s, (m.getElem(2, 0) + m.getElem(0, 2)) / s,
                    (m.getElem(1, 2) - m.getElem(2, 1)) / s);
    }
    if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        return Quat((m.getElem(1, 0) + m.getElem(0, 1)) / s, 0.25f * s, (m.getElem(2, 1) + m.getElem(1, 2)) / s,
                    (m.getElem(2, 0) - m.getElem(0, 2)) / s);
    }
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    return Quat((m.getElem(2, 0) + m.getElem(0, 2)) / s, (m.getElem(2, 1) + m.getElem(1, 2)) / s, 0.25f * s,
                (m.getElem(0, 1) - m.getElem(1, 0)) / s);
}

void ShowActor(const RaycastDriver::ActorPtr& actor, bool visible)
{
    // A car need not have both the chassis and the bonnet actor, so null is accepted here.
    if (!actor)
        return;
    // The actor's own node: its children follow through the scene graph.
    if (cs::m3g::NodeComponent* node = actor->GetNodeComponent())
        node->SetVisible(visible);
}

}  // namespace

// --- grip interpolator ------------------------------------------------------

float GripInterpolator::Advance(int32_t milliseconds)
{
    // Time stops at the duration, which keeps the value on the target from then on. Type 7 is
    // exempt and runs on, so its cosine repeats with the duration as its period.
    elapsed += milliseconds;
    if (elapsed > duration && type != 7)
        elapsed = duration;
    return GetValue();
}

float GripInterpolator::GetValue() const
{
    // The test for a zero duration also guards the division below: an interpolation without length
    // is at its target from the start.
    if (elapsed == duration || duration == 0)
        return target;
    float f = static_cast<float>(elapsed) / static_cast<float>(duration);
    // Each case bends the linear fraction. At a quarter of the time, type 2 gives 0.0625, type 4
    // gives 0.4375 and an unlisted type stays at 0.25.
    switch (type) {
    case 1: f = f * f * (3.0f - 2.0f * f); break;
    case 2: f = f * f; break;
    case 3: f = f * f * f; break;
    case 4: f = 1.0f - (1.0f - f) * (1.0f - f); break;
    case 5: f = 1.0f - (1.0f - f) * (1.0f - f) * (1.0f - f); break;
    // These run the other way round from the rest: the fraction is 1 at time 0, 0 at half time and
    // 1 again at the end. The value therefore begins at the target, dips to the start value and
    // comes back.
    case 6:
    case 7: f = (std::cos(2.0f * kPi * f) + 1.0f) * 0.5f; break;
    default: break;
    }
    f = std::min(1.0f, std::max(0.0f, f));
    return start + (target - start) * f;
}

// --- driver -----------------------------------------------------------------

RaycastDriver::RaycastDriver(const qx::String& name, bool cop) : m_Cop(cop), m_Name(name)
{
    // Seven empty gadget slots until the race arms them, under the rules of
    // the car's side.
    boost::shared_ptr<powerups::PowerUpUsageRules> rules;
    if (cop)
        rules = boost::make_shared<powerups::CopPowerUpUsageRules>();
    else
        rules = boost::make_shared<powerups::RacerPowerUpUsageRules>();
    // This also makes the new driver the manager's owner. There is no car yet; it comes later
    // through SetVehicleActor.
    SetPowerUpManager(boost::make_shared<powerups::PowerUpManager>(rules));
}

RaycastDriver::RaycastDriver(const ActorPtr& actor) : Driver(actor)
{
    // The base constructor does not call OnSetVehicle, so the car's parts are collected here
    // directly.
    if (m_Actor) {
        m_Name = m_Actor->GetName();
        InternalTakeCar();
    }
}

RaycastDriver::~RaycastDriver()
{
    // The car actor may outlive this driver; it must stop delivering the
    // body's collisions here.
    m_EventRegistration.Unregister();
    ReleaseDebug();
}

void RaycastDriver::InitDebug(const qx::String& name, const boost::shared_ptr<RaycastDriver>& driver)
{
    QX_FAIL_COND(driver.get() != this, g_RaycastCarWarn, "the car editor of another driver");
    // An earlier menu entry goes first, while its name is still known. The new name is then
    // stored, because ReleaseDebug needs it to build the same path.
    ReleaseDebug();
    m_DebugName = name;
    debug::DebugMenuManager::GetDebugMenuManager()->Add(L"Cars/" + name, boost::make_shared<debug::CarEditor>(driver));
}

void RaycastDriver::ReleaseDebug()
{
    // An empty name means that no entry is registered, so repeated calls do no harm. The name is
    // cleared before Remove, so a call that comes back here during the removal finds nothing left
    // to do.
    if (m_DebugName.empty())
        return;
    const qx::String path = L"Cars/" + m_DebugName;
    m_DebugName.clear();
    debug::DebugMenuManager::GetDebugMenuManager()->Remove(path);
}

void RaycastDriver::OnUpdateSounds(const qx::Timestep& step)
{
    // A sound set on the driver wins; otherwise the car's own, found once it
    // is there (the race adds it on the game thread after the car loads) and
    // kept for the collision and gadget sounds.
    if (!m_Sound && m_Actor)
        m_Sound = m_Actor->FindComponent<CarSoundComponent>();
    if (!m_Sound)
        return;
    m_Sound->Update(step);
    m_Sound->FrameUpdate(step);
}

void RaycastDriver::OnSetVehicle()
{
    InternalTakeCar();
}

void RaycastDriver::InternalTakeCar()
{
    // Needs an actor; both callers make sure of that. Called again for each new car, it replaces
    // the parts looked up for the last one.
    m_Car = m_Actor->FindComponent<RaycastCarComponent>();
    m_CarTransform = cs::component_ptr_cast<cs::transforms::TransformComponent>(
        m_Actor->GetComponent(cs::transforms::TransformComponent::Type()));
    // The base class refreshes only the rigid body when a car is set, so the track position must
    // be looked up here to belong to the new car.
    m_TrackPosition = cs::component_ptr_cast<track::TrackPositionComponent>(
        m_Actor->GetComponent(track::TrackPositionComponent::Type()));
    // From here on the car's events reach OnEvent. The destructor undoes this registration.
    m_EventRegistration.Register(
        cs::component_ptr_cast<general::components::EventsComponent>(
            m_Actor->GetComponent(general::components::EventsComponent::Type()))
            .get(),
        this);
    m_Chassis = m_Actor->FindChild(L"Chassis");
    m_Bonnet = m_Actor->FindChild(L"Bonnet");
}

void RaycastDriver::OnSetController()
{
    // Remembered at the moment the controller is set, so later users need not ask the controller
    // again.
    m_Remote = GetController() && GetController()->IsRemoteCarController();
}

void RaycastDriver::OnSetTrackComponent()
{
    // The track position gets a plain pointer to the track, which this driver keeps alive through
    // m_Track. IsOnTrack is false without it.
    if (m_TrackPosition)
        m_TrackPosition->track = m_Track.get();
    // A track without ground (a bare test track) leaves the car's own.
    if (m_Car && m_Track->groundCollider)
        m_Car->SetGroundCollider(m_Track->groundCollider);
    InternalPrepareCollisionEffects();
}

Vector3 RaycastDriver::GetCarPosition() const
{
    return m_CarTransform ? m_CarTransform->GetLocalPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

Quat RaycastDriver::GetCarRotation() const
{
    return m_CarTransform ? m_CarTransform->GetLocalRotation() : Quat::identity();
}

void RaycastDriver::SetCarPosition(const Vector3& position)
{
    if (m_RigidBody)
        m_RigidBody->SetPosition(position);
}

void RaycastDriver::SetCarVelocity(const Vector3& velocity)
{
    if (m_RigidBody)
        m_RigidBody->SetLinearVelocity(velocity);
}

void RaycastDriver::SetCarAngularVelocity(const Vector3& velocity)
{
    if (m_RigidBody)
        m_RigidBody->SetAngularVelocity(velocity);
}

void RaycastDriver::SetCarTransform(const Matrix4& transform)
{
    // Only the pose is set; the body keeps its linear and angular velocity. Callers that want the
    // car at rest set those too.
    if (!m_RigidBody)
        return;
    m_RigidBody->SetPosition(transform.getTranslation());
    m_RigidBody->SetRotation(RotationOf(transform));
}

void RaycastDriver::SetCarToFaceDown(const Vector3& direction)
{
    if (!m_RigidBody)
        return;
    // The car looks along its negative z axis, so both components are negated. A direction of (0,
    // 0, -1) gives a yaw of 0, and (1, 0, 0) gives minus a quarter turn. The height part is
    // ignored, so the car stays level, and the direction need not have length 1.
    const float yaw = std::atan2(-direction.getX(), -direction.getZ());
    m_RigidBody->SetRotation(Quat(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)));
}

float RaycastDriver::GetSpeed() const
{
    return m_Car ? m_Car->GetForwardSpeed() : 0.0f;
}

float RaycastDriver::GetScaledSpeed() const
{
    return GetSpeed() / debug::Tweaks::GetInstance()->m_CarsSpeedScale;
}

bool RaycastDriver::IsEnabled() const
{
    return m_Actor && m_Actor->IsEnabled();
}

void RaycastDriver::SetEnabled(bool enabled)
{
    if (m_Actor)
        m_Actor->SetEnabled(enabled);
    if (m_RigidBody)
        m_RigidBody->SetCollisionGroup(enabled ? 2 : 0);
}

bool RaycastDriver::IsOnTrack() const
{
    // Having a track is not enough: the position must also have found a piece of it.
    return m_TrackPosition && m_TrackPosition->track && m_TrackPosition->currentPiece;
}

bool RaycastDriver::IsFlipped(const qx::Timestep& step)
{
    // Flipped means too long without ground contact, whatever way up the car is. The step is
    // needed because the timer is advanced here, and touching the ground sets it back to 0.
    if (!IsOnTrack())
        return false;
    if (m_Car && m_Car->IsOnGround()) {
        m_FlipTime = 0.0f;
        return false;
    }
    m_FlipTime += step.GetSeconds();
    return m_FlipTime >= debug::Tweaks::GetInstance()->m_FlippedTimeInAirToFlipped;
}

void RaycastDriver::resetOrientation()
{
    if (!m_RigidBody || !m_TrackPosition)
        return;
    // The car is set upright, facing along the road, at the place where it is now. Both vectors
    // come from the last track position update.
    Vector3 t = m_TrackPosition->pointInfo.tangent;
    Vector3 s = m_TrackPosition->pointInfo.normal;
    const boost::shared_ptr<IDriverRace> race = GetRace();
    // On a path driven backwards both vectors are negated. Their cross product is then unchanged,
    // so up stays up while the car turns to face the other way.
    if (race && race->IsPathBackwards()) {
        t = -t;
        s = -s;
    }
    // The order of the factors matters. With s = (1, 0, 0) and t = (0, 0, -1) the result is (0, 1,
    // 0), and the matrix below is the identity: a car looking along negative z. Swapped, the car
    // would land on its roof.
    const Vector3 up = cross(s, t);
    // The car's back axis is -t: with +t the three axes would make a mirror
    // image, which no rotation is, and the car would come out turned across
    // the road.
    Matrix4 rotation = Matrix4::identity();
    rotation.setCol(0, Vectormath::Aos::Vector4(s, 0.0f));
    rotation.setCol(1, Vectormath::Aos::Vector4(up, 0.0f));
    rotation.setCol(2, Vectormath::Aos::Vector4(-t, 0.0f));
    m_RigidBody->SetRotation(RotationOf(rotation));

    Vector3 p = m_RigidBody->GetWorldTransform().getTranslation();
    // Where the track has no height the body keeps its own: y = 0 would
    // drop the car under a raised road.
    float height = 0.0f;
    if (m_Track && m_Track->GetHeight(p, height))
        p.setY(height);
    // The body's position is that of the chassis, so it is lifted off the road by its rest height,
    // along the road's up direction on a slope.
    if (m_Car)
        p += up * m_Car->GetChassisRestHeight();
    m_RigidBody->SetPosition(p);
    // Without this the car would keep tumbling or sliding with the motion it had before the reset.
    m_RigidBody->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
    m_RigidBody->SetLinearVelocity(Vector3(0.0f, 0.0f, 0.0f));
    // Restarts the time in the air; otherwise the next step would count the car as flipped again
    // before it has settled on its wheels.
    m_FlipTime = 0.0f;
}

void RaycastDriver::Reset()
{
    if (m_RigidBody)
        m_RigidBody->OnActorReset();
    if (m_Actor)
        m_Actor->SetEnabled(true);
    SetVisibility(true);
    m_CollisionEffectsEnabled = true;
    m_Wrecked = false;
    // Start and target at 1 with no duration make the interpolator return 1, which is full grip,
    // on every step until a new interpolation is set.
    m_GripInterpolator.start = 1.0f;
    m_GripInterpolator.target = 1.0f;
    m_GripInterpolator.elapsed = 0;
    m_GripInterpolator.duration = 0;
    if (m_Car && m_Car->GetEngine())
        m_Car->GetEngine()->SetEMPActive(false);
    m_DeathSparkBurstsLeft = 0;
    // No sounds, lines or events: the race starts over.
    std::fill(std::begin(m_PowerUpEffects), std::end(m_PowerUpEffects), PowerUpEffect());
}

void RaycastDriver::SetVisibility(bool visible)
{
    // Only the overall bit changes. The choice between chassis and bonnet survives hiding, so
    // showing the car again brings back the same view.
    const uint32_t next = visible ? (m_Visibility | VisibilityVisible) : (m_Visibility & ~VisibilityVisible);
    // Returning when nothing changes also leaves the nitro effect as it is.
    if (next == m_Visibility)
        return;
    m_Visibility = next;
    InternalApplyVisibility();
    if (m_Car && m_Car->GetEngine())
        m_Car->GetEngine()->EnableNitroEffect(visible);
}

void RaycastDriver::SetVisibilityChassis()
{
    // Chassis and bonnet exclude each other. The overall bit is not touched, so a hidden car stays
    // hidden and shows the new choice once it becomes visible.
    m_Visibility = (m_Visibility | VisibilityChassis) & ~VisibilityBonnet;
    InternalApplyVisibility();
}

void RaycastDriver::SetVisibilityBonnet()
{
    m_Visibility = (m_Visibility | VisibilityBonnet) & ~VisibilityChassis;
    InternalApplyVisibility();
}

void RaycastDriver::SetVisibilityNone()
{
    // Clears the choice of part, not the overall bit. SetVisibility(true) alone does not bring the
    // model back after this; one of the two parts has to be chosen again.
    m_Visibility &= ~(VisibilityChassis | VisibilityBonnet);
    InternalApplyVisibility();
}

void RaycastDriver::InternalApplyVisibility()
{
    const bool visible = (m_Visibility & VisibilityVisible) != 0;
    ShowActor(m_Chassis, visible && (m_Visibility & VisibilityChassis));
    ShowActor(m_Bonnet, visible && (m_Visibility & VisibilityBonnet));
}

bool RaycastDriver::IsPowerUpEffectActive(int powerUp) const
{
    // An index outside the table counts as not active, so callers may pass an id they have not
    // checked.
    return powerUp >= 0 && powerUp < kPowerUpCount && m_PowerUpEffects[powerUp].active;
}

void RaycastDriver::SetPowerUpEffectActive(int powerUp, bool active)
{
    if (powerUp < 0 || powerUp >= kPowerUpCount)
        return;
    // Set by hand, with no hit behind it: it runs until set off again.
    PowerUpEffect& effect = m_PowerUpEffects[powerUp];
    effect.active = active;
    if (active)
        effect.duration = std::numeric_limits<float>::max();
}

bool RaycastDriver::IsAffectedByPowerUp(int powerUp)
{
    // This is the answer that makes the base class drop a second hit by a power-up whose effect is
    // still running.
    return IsPowerUpEffectActive(powerUp);
}

bool RaycastDriver::OnEvent(const qx::Event& event)
{
    // An event of a collision id that carries no collision has nothing to
    // react to; it is answered handled all the same.
    const int32_t id = event.GetEventId();
    if (id == kCollisionEnterEvent) {
        const auto* enter = dynamic_cast<const physics::OnCollisionEnterEvent*>(&event);
        return enter ? OnCollisionEnter(*enter) : true;
    }
    if (id == kCollisionStayEvent) {
        const auto* stay = dynamic_cast<const physics::OnCollisionStayEvent*>(&event);
        return stay ? OnCollisionStay(*stay) : true;
    }
    return false;
}

void RaycastDriver::OnUpdate(const qx::Timestep& step)
{
    // A disabled car is not simulated at all, and its timers stand still. Its controller has
    // already run by then, because the base class updates it first.
    if (!IsEnabled())
        return;
    UpdateRuinedHandling(step);
    if (m_Car)
        m_Car->Update(step);
    // Must follow the car's own update and come before the clamp, which would otherwise correct
    // the position of the previous step.
    if (m_TrackPosition)
        m_TrackPosition->UpdateFromTransformComponent();
    InternalClampToTrackLimits();
    m_TimeSinceContact += step.GetSeconds();
    // While any power-up effect is active the time since contact is held at 0, so it starts to
    // count only when the last effect has ended.
    if (std::any_of(std::begin(m_PowerUpEffects), std::end(m_PowerUpEffects),
                    [](const PowerUpEffect& effect) { return effect.active; }))
        m_TimeSinceContact = 0.0f;
    InternalHandleFlip(step.GetSeconds());
    // Runs after the car's update, so the scales set here are there for the car's next one.
    InternalUpdateGrip(step);
}

void RaycastDriver::InternalClampToTrackLimits()
{
    // A body without mass or a kinematic one is not pushed by the simulation, so it is left where
    // it was put.
    if (!m_RigidBody || !m_TrackPosition || m_RigidBody->GetMass() <= 0.0f || m_RigidBody->IsKinematic())
        return;
    // Without a path there are no limits to keep to.
    if (!m_TrackPosition->currentPath)
        return;
    track::TrackSplineCoordinate coordinate = m_TrackPosition->pathCoordinate;
    // The limits are offsets across the road, drawn in by the margin on both sides. With limits of
    // -6 and 6 and a margin of 0.5, a car at 6.2 is put back to 5.5, and one at 3 is left alone.
    const float lo = m_TrackPosition->pointInfo.minimumTrackWidth + kTrackLimitMargin;
    const float hi = m_TrackPosition->pointInfo.maximumTrackWidth - kTrackLimitMargin;
    if (coordinate.offset < lo)
        coordinate.offset = lo;
    else if (coordinate.offset > hi)
        coordinate.offset = hi;
    else
        return;
    // Recomputes the point on the track for the corrected offset, so the track position and the
    // body agree afterwards.
    m_TrackPosition->UpdateFromSplineCoordinate(coordinate);
    Vector3 position = m_TrackPosition->pointInfo.position;
    // The height is the car's own: the height of the path point would pull a car in the air down
    // or press one into the road. The velocity is not changed either.
    position.setY(m_CarTransform ? m_CarTransform->GetWorldPosition().getY()
                                 : m_RigidBody->GetWorldTransform().getTranslation().getY());
    m_RigidBody->SetPosition(position);
}

void RaycastDriver::InternalHandleFlip(float seconds)
{
    if (!IsOnTrack()) {
        m_FlippedDamageTime = 0.0f;
        return;
    }
    if (m_Car && m_Car->IsOnGround()) {
        m_FlipTime = 0.0f;
        m_FlippedDamageTime = 0.0f;
        return;
    }
    // Counts the time without ground contact. The damage clock below stays at 0 until this passes
    // the tweak threshold, so an ordinary jump costs nothing.
    m_FlipTime += seconds;
    if (m_FlipTime < debug::Tweaks::GetInstance()->m_FlippedTimeInAirToFlipped) {
        m_FlippedDamageTime = 0.0f;
        return;
    }
    m_FlippedDamageTime += seconds;
    // Both bits are required: the wish to reset and the permission for it. With only one set, the
    // car stays as it is.
    if ((m_FlipResponse & (FlipReset | FlipResetAllowed)) == (FlipReset | FlipResetAllowed))
        resetOrientation();
    // At most one second of damage per step, however long the step.
    if ((m_FlipResponse & FlipDamage) && m_Health && m_FlippedDamageTime >= 1.0f) {
        m_Health->ApplyDamage(m_Health->GetMaxHealth() * debug::Tweaks::GetInstance()->m_InterceptorFlippedDamagePerSecond,
                              true);
        // Subtracting keeps the remainder. After a step of 2.5 s one second's damage is applied
        // and 1.5 s remain, so the next step applies another if the car is still flipped.
        m_FlippedDamageTime -= 1.0f;
    }
}

void RaycastDriver::InternalUpdateGrip(const qx::Timestep& step)
{
    // Advanced even without a car component, so the interpolation keeps its time.
    const float value = m_GripInterpolator.Advance(step.GetMilliseconds());
    if (!m_Car)
        return;
    m_Car->SetSidewaysGripScale(value);
    // With effect 1 active, traction follows the grip value but not below one half: at 0.2 the
    // sideways grip is 0.2 and the traction 0.5. Without it traction is full, whatever the
    // interpolator says.
    m_Car->SetTractionScale(IsPowerUpEffectActive(1) ? std::max(value, 0.5f) : 1.0f);
}

}  // namespace car
}  // namespace zarn
