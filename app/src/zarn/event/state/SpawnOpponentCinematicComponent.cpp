/*
 * Runs a scripted drive of two cars and a camera on two clocks. Fixed updates advance one shared
 * main-path coordinate, place both cars from it and aim the camera; frame updates advance the
 * cinematic's time, which picks the camera phase, the physics time scale, the flash and the
 * hand-over. OnActivate has to come first: it decides whether racer or cop is the player, makes
 * the camera and sets the starting coordinate. Drivers are looked up through the owning state at
 * each use and not stored, so a car that goes away midway simply drops out.
 */
#include "zarn/event/state/SpawnOpponentCinematicComponent.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/DumbCameraController.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/state/CinematicView.h"
#include "zarn/event/state/CutsceneDriverCar.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/rendering/CutsceneRace.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {
namespace state {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace {

float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// A distance brought into 0 .. length of a looped path. The remainder is
// taken rather than whole lengths stepped off, so a hostile distance cannot
// keep the game thread looping.
float WrapIntoPath(float distance, float length)
{
    // The caller has to pass a length above zero, because fmod by zero gives NaN.
    if (distance >= 0.0f && distance < length)
        return distance;
    // fmod keeps the sign of the distance. On a 1000 m path 1050 becomes 50, while -20 stays -20
    // and needs one length added to become 980.
    float wrapped = std::fmod(distance, length);
    if (wrapped < 0.0f)
        wrapped += length;
    // A tiny negative remainder plus the length can round up to the length itself in float, which
    // lies outside the half-open range; this brings it back to 0.
    if (wrapped >= length)
        wrapped -= length;
    return wrapped;
}

}  // namespace

// Until OnActivate chooses sides both targets are kCinematicTargetOwn, for which InternalDriver
// returns no driver, so car placement and camera views have nothing to work on.
SpawnOpponentCinematicComponent::SpawnOpponentCinematicComponent()
    : m_PlayerTarget(kCinematicTargetOwn),
      m_OpponentTarget(kCinematicTargetOwn),
      m_Coordinate(0.0f, 0.0f),
      m_FlashPlayed(false),
      m_CrossFadeStarted(false)
{
    // Holds only for a component made in code: LoadData overwrites it, with 0 when the record has
    // no "TriggerTime".
    SetTriggerTime(kTriggerSeconds);
}

SpawnOpponentCinematicComponent::~SpawnOpponentCinematicComponent() = default;

const cs::ComponentType* SpawnOpponentCinematicComponent::Type()
{
    return cs::DefineComponentType<SpawnOpponentCinematicComponent>(
        L"SpawnOpponentCinematicComponent", TimedCallbackComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* SpawnOpponentCinematicComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SpawnOpponentCinematicComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SpawnOpponentCinematicComponent());
}

void SpawnOpponentCinematicComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                  const qx::serialization::Object& record,
                                                  cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<SpawnOpponentCinematicComponent> cinematic =
            cs::component_ptr_cast<SpawnOpponentCinematicComponent>(component))
        cinematic->LoadData(deserializer, record);
}

void SpawnOpponentCinematicComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    TimedCallbackComponent::LoadData(lookup, record);
}

// The thresholds are tested in rising order, so each test needs only its upper bound. At 2.625 s
// the ramp down gives 1 - 0.625 * 0.8 = 0.5, and it nears 0 just before the hold sets 0.05. On the
// way back the scale climbs by one per second, so 5.25 s gives 0.5. The negative result is a
// marker, not a scale, and must not be passed on to the physics.
float SpawnOpponentCinematicComponent::PhysicsTimeScaleAt(float seconds)
{
    if (seconds < kBehindPlayerSeconds)
        return 1.0f;
    if (seconds < kHoldOpponentSeconds)
        return 1.0f - Clamp01((seconds - kBehindPlayerSeconds) * 0.8f);
    if (seconds < kReturnSeconds)
        return kSlowMotionScale;
    if (seconds < kTriggerSeconds)
        return Clamp01(seconds - kReturnSeconds);
    return -1.0f;
}

// Returns an empty pointer without an owner or for a target other than racer or cop, so callers
// have to test the result.
SpawnOpponentCinematicComponent::DriverPtr SpawnOpponentCinematicComponent::InternalDriver(CinematicTarget target) const
{
    const CinematicStateComponent* owner = GetOwner();
    if (!owner)
        return DriverPtr();
    if (target == kCinematicTargetRacer)
        return owner->GetRacer();
    if (target == kCinematicTargetCop)
        return owner->GetCop();
    return DriverPtr();
}

// The service is an optional callback; without an owner or a callback the physics speed stays as
// it is.
void SpawnOpponentCinematicComponent::InternalSetPhysicsTimeScale(float scale) const
{
    const CinematicStateComponent* owner = GetOwner();
    if (owner && owner->GetCinematicServices().m_SetPhysicsTimeScale)
        owner->GetCinematicServices().m_SetPhysicsTimeScale(scale);
}

void SpawnOpponentCinematicComponent::OnActivate()
{
    TimedCallbackComponent::OnActivate();
    CinematicStateComponent* owner = GetOwner();
    if (!owner)
        return;
    RaceComponent* race = owner->GetRaceComponent();
    if (race)
        race->SetDriverStates(kCinematicDriverState, kCinematicDriverState, kTrafficOff);

    // A new camera is made on each activation. It is handed to the manager before it has a view;
    // the UpdateCamera call at the end of this method aims the same object.
    m_Camera = boost::make_shared<cameras::DumbCameraController>();
    m_Camera->fovy = kCameraFovyDegrees;
    if (const boost::shared_ptr<cameras::CameraControllerManager> cameras = owner->GetCameraControllerManager())
        cameras->SnapTo(m_Camera);

    // Without a race component the player counts as the racer and the opponent as the cop.
    const bool playerIsCop = race && race->IsLocalDriverCop();
    m_PlayerTarget = playerIsCop ? kCinematicTargetCop : kCinematicTargetRacer;
    m_OpponentTarget = playerIsCop ? kCinematicTargetRacer : kCinematicTargetCop;

    const DriverPtr player = InternalDriver(m_PlayerTarget);
    const DriverPtr opponent = InternalDriver(m_OpponentTarget);
    // Signed to match UpdateCarsOnSpline, so the fallback below can work back from the opponent to
    // the player's place. A cop at 100 m gives 100 + 60 = 160, and placing it at 160 - 60 puts it
    // back at 100.
    const float opponentOffset = m_OpponentTarget == kCinematicTargetRacer ? kOpponentDistanceMetres
                                                                           : -kOpponentDistanceMetres;
    m_Coordinate = track::TrackSplineCoordinate(0.0f, 0.0f);
    if (player && player->GetTrackPositionComponent()) {
        m_Coordinate.distance = player->GetTrackPositionComponent()->GetMainPathDistance();
    } else if (opponent && opponent->GetTrackPositionComponent()) {
        // Without the player's car the opponent runs from where it is.
        m_Coordinate.distance = opponent->GetTrackPositionComponent()->GetMainPathDistance() - opponentOffset;
    }
    if (!player)
        QX_LOG(warn) << "SpawnOpponentCinematicComponent: no player's car; only the opponent is shown\n";
    if (!opponent)
        QX_LOG(warn) << "SpawnOpponentCinematicComponent: no opponent's car; only the player is shown\n";

    // The zero step selects the jump in UpdateCarOnSpline, so both cars stand on the path before
    // the first camera view is worked out.
    UpdateCarsOnSpline(qx::Timestep(0));
    UpdateCamera();
}

void SpawnOpponentCinematicComponent::OnReset()
{
    TimedCallbackComponent::OnReset();
    m_FlashPlayed = false;
    m_CrossFadeStarted = false;
}

void SpawnOpponentCinematicComponent::OnFixedUpdate(const qx::Timestep& step)
{
    // The coordinate grows without being wrapped; each car's own distance is wrapped when it is
    // placed, after its offset is added. A 16 ms step adds about 0.384 m.
    m_Coordinate.distance += kCarVelocity * qx::Timestep::kSecondsPerMillisecond * static_cast<float>(step.GetMilliseconds());
    UpdateCarsOnSpline(step);
    UpdateCamera();
}

void SpawnOpponentCinematicComponent::OnFrameUpdate(const qx::Timestep& step)
{
    // Time has to advance first, since this call can finish the cinematic and the phase checks
    // below use the new time.
    InternalAdvance(step);
    // Once finished the physics runs at normal speed; a trigger read from
    // data that ends the cinematic inside the slow part must not slow it
    // again.
    if (IsFinished())
        return;
    const float t = GetCurrentTime();
    const float scale = PhysicsTimeScaleAt(t);
    // From kTriggerSeconds on the scale is negative and is skipped, which matters when data sets a
    // later trigger time.
    if (scale >= 0.0f)
        InternalSetPhysicsTimeScale(scale);

    CinematicStateComponent* owner = GetOwner();
    // Testing with >= and a flag plays the flash once, even when a long frame steps over the exact
    // start time.
    if (!m_FlashPlayed && t >= kHoldOpponentSeconds) {
        m_FlashPlayed = true;
        PlayCinematicFlash(owner, kFlashSeconds);
    }
    if (!m_CrossFadeStarted && t >= kCrossFadeSeconds) {
        m_CrossFadeStarted = true;
        // The fade shrinks by however late this frame is: starting at 5.30 s leaves 5.7 - 5.30 =
        // 0.4 s.
        HandOverToInGameCamera(owner, kCrossFadeEndSeconds - t, true);
    }
}

void SpawnOpponentCinematicComponent::OnFinish()
{
    // A trigger time from data can end the cinematic during the hold, and without this the physics
    // would stay at 0.05 of its speed.
    InternalSetPhysicsTimeScale(1.0f);
    ApplyCarSpeed(InternalDriver(m_PlayerTarget), kCarVelocity);
    ApplyCarSpeed(InternalDriver(m_OpponentTarget), kCarVelocity);
}

void SpawnOpponentCinematicComponent::UpdateCarsOnSpline(const qx::Timestep& step)
{
    UpdateCarOnSpline(step, InternalDriver(m_PlayerTarget), 0.0f);
    // Both branches test the target explicitly, so an opponent still set to kCinematicTargetOwn is
    // not placed.
    if (m_OpponentTarget == kCinematicTargetRacer)
        UpdateCarOnSpline(step, InternalDriver(m_OpponentTarget), kOpponentDistanceMetres);
    else if (m_OpponentTarget == kCinematicTargetCop)
        UpdateCarOnSpline(step, InternalDriver(m_OpponentTarget), -kOpponentDistanceMetres);
}

void SpawnOpponentCinematicComponent::UpdateCarOnSpline(const qx::Timestep& step, const DriverPtr& driver,
                                                        float extraMetres)
{
    if (!driver || !driver->GetTrackPositionComponent() || !driver->GetTrackPositionComponent()->currentPath)
        return;
    // The car may be on another path at the moment; going through its main path gives both cars
    // the same distance scale, which the 60 m gap relies on.
    const cs::component_ptr<track::PathComponent> main = driver->GetTrackPositionComponent()->currentPath->GetMainPath();
    if (!main)
        return;
    const float length = main->endDistance - main->startDistance;
    float distance = m_Coordinate.distance + extraMetres;
    QX_FAIL_NOT_FINITE(warn, distance);
    // With a zero, negative or non-finite length there is nothing to wrap into, so the distance is
    // used as it is.
    if (length > 0.0f && qx::IsFinite(length))
        distance = WrapIntoPath(distance, length);

    const track::TrackSplinePointInfo point =
        main->GetSplinePointInfo(track::TrackSplineCoordinate(distance, m_Coordinate.offset));
    // The columns are side, up, back and position. The car faces along its negative third axis,
    // hence the negated tangent, and up is fixed to world Y, so the car does not bank with the
    // track.
    const Matrix4 transform(Vector4(point.normal, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(-point.tangent, 0.0f),
                            Vector4(point.position, 1.0f));
    CutsceneDriverCar car(driver);
    const boost::shared_ptr<const rendering::CutsceneTrack> noTrack;
    if (step.GetMilliseconds() < 1) {
        rendering::CutscenePlayer::MoveCar(noTrack, car, transform);
        // A jump, not a move: the car arrives at rest.
        car.SetCarVelocity(Vector3(0.0f, 0.0f, 0.0f));
    } else {
        rendering::CutscenePlayer::MoveCar(step, noTrack, car, transform);
    }
}

void SpawnOpponentCinematicComponent::ApplyCarSpeed(const DriverPtr& driver, float speed)
{
    if (!driver || !driver->GetActor())
        return;
    const boost::shared_ptr<cs::Actor>& actor = driver->GetActor();
    const cs::component_ptr<physics::RigidBodyComponent> body = actor->FindComponent<physics::RigidBodyComponent>();
    cs::transforms::TransformComponent* transform = actor->GetTransformComponent();
    if (!body || !transform)
        return;
    // Uses the same convention as the transform built in UpdateCarOnSpline: the third column
    // points backwards. The axis is not normalised, so the launch speed is exact only for an
    // unscaled transform.
    const Vector3 forward = -transform->GetWorldTransform().getCol(2).getXYZ();
    body->SetLinearVelocity(forward * speed);
    body->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
}

bool SpawnOpponentCinematicComponent::CalculateCameraValuesSideOfDriver(const DriverPtr& driver, Vector3& eye,
                                                                        Vector3& target) const
{
    if (!driver || !driver->GetTrackPositionComponent())
        return false;
    const track::TrackSplinePointInfo& point = driver->GetTrackPositionComponent()->pointInfo;
    const Vector3& p = point.position;
    const Vector3& t = point.tangent;
    const Vector3& s = point.normal;
    // The eye's x and z are world positions but its y is only a height above the ground; the
    // track's height is added when the camera is aimed. The target is a full world position.
    eye = Vector3(p.getX() - kSideViewBackMetres * t.getX() + kSideViewSideMetres * s.getX(), kEyeHeightMetres,
                  p.getZ() - kSideViewBackMetres * t.getZ() + kSideViewSideMetres * s.getZ());
    target = p;
    return true;
}

bool SpawnOpponentCinematicComponent::InternalBehindView(const DriverPtr& driver, Vector3& eye, Vector3& target) const
{
    if (!driver || !driver->GetTrackPositionComponent())
        return false;
    const track::TrackSplinePointInfo& point = driver->GetTrackPositionComponent()->pointInfo;
    const Vector3& p = point.position;
    const Vector3& t = point.tangent;
    eye = Vector3(p.getX() - kBehindViewBackMetres * t.getX(), kEyeHeightMetres,
                  p.getZ() - kBehindViewBackMetres * t.getZ());
    target = Vector3(p.getX(), p.getY() + kBehindViewLookUpMetres, p.getZ());
    return true;
}

void SpawnOpponentCinematicComponent::UpdateCamera()
{
    const float t = GetCurrentTime();
    // The limit is the fixed phase end, not the trigger time, so a later trigger read from data
    // leaves the camera at its last view.
    if (!m_Camera || t >= kTriggerSeconds)
        return;
    const DriverPtr player = InternalDriver(m_PlayerTarget);
    const DriverPtr opponent = InternalDriver(m_OpponentTarget);
    CinematicView behindPlayer;
    CinematicView sidePlayer;
    CinematicView sideOpponent;
    behindPlayer.valid = InternalBehindView(player, behindPlayer.eye, behindPlayer.target);
    sidePlayer.valid = CalculateCameraValuesSideOfDriver(player, sidePlayer.eye, sidePlayer.target);
    sideOpponent.valid = CalculateCameraValuesSideOfDriver(opponent, sideOpponent.eye, sideOpponent.target);

    CinematicView view;
    if (t < kBehindPlayerSeconds) {
        // The squared weight makes the swing start fast and settle gently: the side view counts 1
        // at 0 s, 0.25 at 1 s and 0 at 2 s.
        const float w = 1.0f - t * 0.5f;
        view = CinematicView::Blend(behindPlayer, sidePlayer, w * w);
    } else if (t < kHoldOpponentSeconds) {
        // The weight runs from 0 at 2 s to 1 at 3.25 s (1.25 * 0.8), so this phase starts and ends
        // on its neighbours' views without a jump.
        view = CinematicView::Blend(behindPlayer, sideOpponent, (t - kBehindPlayerSeconds) * 0.8f);
    } else if (t < kReturnSeconds) {
        view = sideOpponent;
    } else {
        // The return takes one second, so the time since its start serves directly as the weight.
        view = CinematicView::Blend(sideOpponent, behindPlayer, t - kReturnSeconds);
    }
    // Without a usable view the camera is left where it was, as in the hold when the opponent is
    // gone.
    if (view.valid)
        UpdateCamera(view.eye, view.target);
}

void SpawnOpponentCinematicComponent::UpdateCamera(const Vector3& eye, const Vector3& target)
{
    if (m_Camera)
        AimCinematicCamera(*m_Camera, GetOwner(), eye, target);
}

}  // namespace state
}  // namespace event
}  // namespace zarn
