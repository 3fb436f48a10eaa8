/*
 * Stages the wreck of a cinematic's target car. Activation rewinds the clock, sets the driver
 * states, reads the car's velocity, starts the crash sequence and then places the camera; the
 * velocity has to be read before the crash changes it. Each fixed step advances the inherited
 * trigger clock and a separate slow-motion clock, steps the crash and sends the resulting time
 * scale to the owner's service. Deactivation puts speed and traffic spawning back, so every
 * activation needs one. The owner's services are optional: one that is not set costs only its own
 * effect.
 */
#include "zarn/event/state/ExplodeCarCinematicComponent.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/TrackPositionCameraController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/traffic/TrafficDriver.h"

namespace zarn {
namespace event {
namespace state {

namespace cs = qx::componentsold;

ExplodeCarCinematicComponent::ExplodeCarCinematicComponent() : m_IsOutro(false), m_SlowMotionClock(0.0f) {}

ExplodeCarCinematicComponent::~ExplodeCarCinematicComponent() = default;

const cs::ComponentType* ExplodeCarCinematicComponent::Type()
{
    return cs::DefineComponentType<ExplodeCarCinematicComponent>(
        L"ExplodeCarCinematicComponent", FixedUpdateTimedCallbackComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* ExplodeCarCinematicComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> ExplodeCarCinematicComponent::Create()
{
    return cs::component_ptr<cs::Component>(new ExplodeCarCinematicComponent());
}

void ExplodeCarCinematicComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                               const qx::serialization::Object& record,
                                               cs::SceneDeserializer& deserializer)
{
    // A component that does not cast to this class is left as it is and its record goes unread.
    if (const cs::component_ptr<ExplodeCarCinematicComponent> explode =
            cs::component_ptr_cast<ExplodeCarCinematicComponent>(component))
        explode->LoadData(deserializer, record);
}

void ExplodeCarCinematicComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    // The trigger time read here counts only for an explosion that is not an outro; OnActivate
    // replaces it with kOutroTriggerSeconds for one that is.
    TimedCallbackComponent::LoadData(lookup, record);
    m_IsOutro = record.Get<bool>(L"IsOutro", false);
}

// Both branches give kSlowScale at kSlowSeconds, so the scale does not jump when the rise begins.
// At 0.34 s it is 0.2 + 0.14 * 2.857143 = 0.6, and from 0.48 s on std::min holds it at 1.
float ExplodeCarCinematicComponent::TimeScaleAt(float seconds)
{
    if (seconds <= kSlowSeconds)
        return kSlowScale;
    return std::min(1.0f, kSlowScale + (seconds - kSlowSeconds) * kScaleRisePerSecond);
}

void ExplodeCarCinematicComponent::OnActivate()
{
    InternalSetCurrentTime(0.0f);
    CinematicStateComponent* owner = GetOwner();
    RaceComponent* race = owner ? owner->GetRaceComponent() : nullptr;
    if (race && race->GetServices().m_PlayWhiteFlash)
        race->GetServices().m_PlayWhiteFlash(kFlashSeconds);
    // The car can only come from an owner, so a non-null car below also proves that the owner
    // exists. The two Internal helpers rely on this and do not test the owner again.
    const boost::shared_ptr<car::RaycastDriver> car =
        owner ? owner->GetTargetDriver(kCinematicTargetOwn) : boost::shared_ptr<car::RaycastDriver>();

    // The outro goes through the race and needs no target car, so the other cars are stopped even
    // when the target is missing. The other branch needs both the car and the service.
    if (m_IsOutro) {
        if (race)
            race->SetDriverStates(kWreckState, kWreckState, kTrafficNoSpawning);
    } else if (car && owner->GetCinematicServices().m_SetStateForRaycastDriver) {
        owner->GetCinematicServices().m_SetStateForRaycastDriver(*car, kWreckState);
    }

    // The direction of travel is the car's own: the crash sequence launches
    // a slow car along the road, which would give a car at rest a side.
    const Vectormath::Aos::Vector3 velocity = car && car->GetRigidBody() ? car->GetRigidBody()->GetLinearVelocity()
                                                                         : Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f);
    m_Crash.Initialize(car, car::CarCrashManager::CrashTypeRoll);
    if (car) {
        // The wreck stays where it lands.
        car->SetFlipResponse(car->GetFlipResponse() & ~kAutomaticFlipReset);
        InternalPlaceCamera(car, velocity);
        InternalKeepTrafficCarHit(car);
    }
    if (m_IsOutro)
        SetTriggerTime(kOutroTriggerSeconds);
    // Without this a second activation would start with the old clock, past the slow part of the
    // ramp.
    m_SlowMotionClock = 0.0f;
}

void ExplodeCarCinematicComponent::InternalPlaceCamera(const boost::shared_ptr<car::RaycastDriver>& car,
                                                       const Vectormath::Aos::Vector3& velocity)
{
    CinematicStateComponent* owner = GetOwner();
    // Without a track position there is no tangent to judge the direction by and no path to stand
    // on, so no camera is made and the manager is not called.
    const car::Driver::TrackPositionPtr& position = car->GetTrackPositionComponent();
    if (!position)
        return;
    // Ahead in the direction of travel; a car at rest gets the camera at
    // its own distance, standing still.
    const float along = Vectormath::Aos::dot(position->pointInfo.tangent, velocity);
    // Only the sign of the speed along the track matters. At 12 m/s along the tangent the camera
    // goes 50 m further along the path; at -12 m/s it goes 50 m back along it, which is again
    // ahead of the car.
    const float side = along > 0.0f ? 1.0f : (along < 0.0f ? -1.0f : 0.0f);

    m_Camera = boost::make_shared<cameras::TrackPositionCameraController>();
    m_Camera->SetTrackComponent(owner->GetSceneTrackComponent());
    const boost::shared_ptr<cs::Actor> actor = car->GetActor();
    if (actor && actor->GetTransformComponent())
        m_Camera->SetTarget(cs::component_ptr<cs::transforms::TransformComponent>(actor->GetTransformComponent(), actor));
    // The sign turns the drift round together with the offset: -10 m/s for a car following the
    // tangent, +10 m/s for one going against it, so the camera drifts towards the oncoming wreck
    // both times. The sideways offset and drift are not mirrored.
    m_Camera->SetTrackSpaceVelocity(kCameraAlongSpeed * side, kCameraLateralSpeed);
    m_Camera->heightAboveTrack = debug::Tweaks::GetInstance()->m_CameraHeightAboveTrack;
    m_Camera->zoomByDistance = true;
    m_Camera->avoidCars = true;

    track::TrackSplineCoordinate at(position->GetLocalPathDistance() + kCameraAheadMetres * side, kCameraSideMetres);
    if (const boost::shared_ptr<cameras::CameraControllerManager> cameras = owner->GetCameraControllerManager())
        cameras->SnapTo(m_Camera);
    m_Camera->SetTrackPosition(at, position->currentPath);
    // Takes the coordinate from the camera itself, so it has to follow SetTrackPosition; the zero
    // step places the camera without any drift.
    m_Camera->UpdateSplinePosition(m_Camera->coordinate, 0.0f);
}

void ExplodeCarCinematicComponent::InternalKeepTrafficCarHit(const boost::shared_ptr<car::RaycastDriver>& car)
{
    CinematicStateComponent* owner = GetOwner();
    if (!m_IsOutro || !owner->GetCinematicServices().m_GetTrafficCars)
        return;
    // The other party of the last damaging collision, if it had a body.
    cs::Actor* hit = nullptr;
    // A car without a HealthComponent, or one whose last collision names no second body, leaves
    // hit null.
    if (const car::HealthComponent* health = dynamic_cast<const car::HealthComponent*>(car->GetHealthComponent().get()))
        if (health->GetLastCollision().bodyB)
            hit = health->GetLastCollision().bodyB->GetActorPointer();
    for (const boost::shared_ptr<traffic::TrafficDriver>& traffic : owner->GetCinematicServices().m_GetTrafficCars()) {
        if (!traffic)
            continue;
        const boost::shared_ptr<cs::Actor> actor = traffic->GetActor();
        // Testing hit first matters: a traffic car without an actor would otherwise equal a null
        // hit and stay enabled. With no hit recorded, every car in the list is switched off.
        traffic->SetEnabled(hit && actor.get() == hit);
    }
}

void ExplodeCarCinematicComponent::OnFixedUpdate(const qx::Timestep& step)
{
    // This may finish the component, but the rest of the step still runs, so the scale is also
    // sent on the finishing step; OnDeactivate resets it afterwards.
    InternalAdvance(step);
    m_SlowMotionClock += static_cast<float>(step.GetMilliseconds()) * qx::Timestep::kSecondsPerMillisecond;
    // The scale is sent on every fixed step, also after it has reached 1, so a speed set elsewhere
    // during the explosion lasts only until the next step.
    const float scale = TimeScaleAt(m_SlowMotionClock);
    m_Crash.Update(step);
    CinematicStateComponent* owner = GetOwner();
    if (owner && owner->GetCinematicServices().m_SetSimulationSpeed)
        owner->GetCinematicServices().m_SetSimulationSpeed(scale);
}

void ExplodeCarCinematicComponent::OnDeactivate()
{
    CinematicStateComponent* owner = GetOwner();
    if (!owner)
        return;
    // Done after each explosion, although only an outro asks for kTrafficNoSpawning.
    if (owner->GetCinematicServices().m_SetTrafficSpawning)
        owner->GetCinematicServices().m_SetTrafficSpawning(true);
    // Whatever the ramp had reached when the state ended, the race goes on
    // at full speed.
    if (owner->GetCinematicServices().m_SetSimulationSpeed)
        owner->GetCinematicServices().m_SetSimulationSpeed(1.0f);
}

}  // namespace state
}  // namespace event
}  // namespace zarn
