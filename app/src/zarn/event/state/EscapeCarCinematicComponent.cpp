/*
 * Stages a car's escape: activation sets the driver states, places a track camera that follows the
 * state's own target car, disables the cop and fades out the engine sounds, and finishing brings
 * those sounds back. Everything is reached through the owning cinematic state, so without an owner
 * only the clock is reset. A missing race, car, camera manager or sound service skips just the
 * part that needs it.
 */
#include "zarn/event/state/EscapeCarCinematicComponent.h"

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/TrackPositionCameraController.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {
namespace state {

namespace cs = qx::componentsold;

// Shared by the fade at activation and the volume set at the finish; both must name the same
// category, or the engines would stay silent.
const wchar_t* const EscapeCarCinematicComponent::kEngineSoundCategory = L"sounds/in_game/engine";

EscapeCarCinematicComponent::EscapeCarCinematicComponent()
{
    // Applied at construction, so a component that Create makes has a trigger time before
    // Deserialize loads its data.
    SetTriggerTime(kDefaultTriggerSeconds);
}

EscapeCarCinematicComponent::~EscapeCarCinematicComponent() = default;

const cs::ComponentType* EscapeCarCinematicComponent::Type()
{
    return cs::DefineComponentType<EscapeCarCinematicComponent>(L"EscapeCarCinematicComponent",
                                                                TimedCallbackComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* EscapeCarCinematicComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> EscapeCarCinematicComponent::Create()
{
    return cs::component_ptr<cs::Component>(new EscapeCarCinematicComponent());
}

void EscapeCarCinematicComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                              const qx::serialization::Object& record,
                                              cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<EscapeCarCinematicComponent> escape =
            cs::component_ptr_cast<EscapeCarCinematicComponent>(component))
        escape->LoadData(deserializer, record);
}

void EscapeCarCinematicComponent::OnActivate()
{
    // Done ahead of the owner check, so that each activation starts timing from zero instead of
    // carrying on from the previous run.
    InternalSetCurrentTime(0.0f);
    CinematicStateComponent* owner = GetOwner();
    if (!owner)
        return;
    RaceComponent* race = owner->GetRaceComponent();
    if (race)
        race->SetDriverStates(kEscapingState, kOffState, kTrafficOff);

    // The car is chosen by the state's own target. With no such car, or one without a track
    // position, the camera block is skipped but the cop and the sound are still handled.
    const boost::shared_ptr<car::RaycastDriver> car = owner->GetTargetDriver(kCinematicTargetOwn);
    const car::Driver::TrackPositionPtr position = car ? car->GetTrackPositionComponent() : car::Driver::TrackPositionPtr();
    if (car && position) {
        // A new controller for each activation, so no position or target is left over from an
        // earlier escape.
        const boost::shared_ptr<cameras::TrackPositionCameraController> camera =
            boost::make_shared<cameras::TrackPositionCameraController>();
        camera->SetTrackComponent(owner->GetSceneTrackComponent());
        const boost::shared_ptr<cs::Actor> actor = car->GetActor();
        if (actor && actor->GetTransformComponent())
            camera->SetTarget(cs::component_ptr<cs::transforms::TransformComponent>(actor->GetTransformComponent(), actor));
        camera->SetTrackSpaceVelocity(kCameraAlongSpeed, kCameraLateralSpeed);
        // Read here at activation, so a tweak changed during the shot waits for the next one.
        camera->heightAboveTrack = debug::Tweaks::GetInstance()->m_CameraHeightAboveTrack;
        camera->avoidCars = false;
        camera->SetMaxDistanceForFollowingTarget(kCameraMaxFollowMetres);
        camera->UpdateSplinePosition(camera->coordinate, 0.0f);
        if (const boost::shared_ptr<cameras::CameraControllerManager> cameras = owner->GetCameraControllerManager())
            cameras->CrossFadeTo(camera, 0.0f, true);
        // The camera starts at the car's distance along its current path: a car at 350 gives the
        // coordinate (350, 0). This comes after the earlier spline update, which used the
        // controller's initial coordinate.
        camera->SetTrackPosition(track::TrackSplineCoordinate(position->GetLocalPathDistance(), 0.0f),
                                 position->currentPath);
    }

    // Off even when it is not the one escaping.
    if (const boost::shared_ptr<car::RaycastDriver> cop = owner->GetCop())
        cop->SetEnabled(false);
    if (race && race->GetServices().m_StartCategoryFade)
        race->GetServices().m_StartCategoryFade(kEngineSoundCategory, 0.0f, kEngineFadeSpeed);
}

void EscapeCarCinematicComponent::OnFinish()
{
    CinematicStateComponent* owner = GetOwner();
    // The volume goes to 1 whatever it was before the fade. It is set through the owner's
    // services, so this works even when the race is missing. The camera, the driver states and the
    // disabled cop are not changed back here.
    if (owner && owner->GetCinematicServices().m_SetCategoryVolume)
        owner->GetCinematicServices().m_SetCategoryVolume(kEngineSoundCategory, 1.0f);
}

}  // namespace state
}  // namespace event
}  // namespace zarn
