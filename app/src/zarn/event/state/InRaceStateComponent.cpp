/*
 * Puts cars, traffic and camera into their racing setup on activation, and has changed options
 * saved on the way out. Activation sends the stored opponent and traffic states to the race, so
 * SetOpponentState must be called before it to have an effect. A missing race, camera manager or
 * save service skips just its own step.
 */
#include "zarn/event/state/InRaceStateComponent.h"

#include "zarn/cameras/CameraControllerManager.h"

namespace zarn {
namespace event {
namespace state {

InRaceStateComponent::InRaceStateComponent()
    : m_OpponentState(RaceComponent::kDriverStateRacing), m_TrafficState(RaceComponent::kTrafficOnAndMoving)
{
}

// The base class is still intact while this body runs, so the inherited GetServices can be used
// here.
InRaceStateComponent::~InRaceStateComponent()
{
    // Options changed in the pause menu reach the save file even when the
    // race is torn down in this state.
    if (GetServices().m_SaveIfOptionsChanged)
        GetServices().m_SaveIfOptionsChanged();
}

const qx::componentsold::ComponentType* InRaceStateComponent::Type()
{
    return qx::componentsold::DefineComponentType<InRaceStateComponent>(
        L"InRaceStateComponent", RaceStateComponent::Type(), &Create, &Deserialize);
}

const qx::componentsold::ComponentType* InRaceStateComponent::GetType() const
{
    return Type();
}

qx::componentsold::component_ptr<qx::componentsold::Component> InRaceStateComponent::Create()
{
    return qx::componentsold::component_ptr<qx::componentsold::Component>(new InRaceStateComponent());
}

void InRaceStateComponent::Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>&,
                                       const qx::serialization::Object&, qx::componentsold::SceneDeserializer&)
{
}

void InRaceStateComponent::OnActivate()
{
    if (RaceComponent* race = GetRaceComponent())
        race->SetDriverStates(RaceComponent::kDriverStateRacing, m_OpponentState, m_TrafficState);
    if (boost::shared_ptr<cameras::CameraControllerManager> cameras = GetCameraControllerManager())
        cameras->SnapToInGameCamera();
}

void InRaceStateComponent::OnDeactivate()
{
    // A state that ends normally and is destroyed later calls the service twice, here and in the
    // destructor.
    if (GetServices().m_SaveIfOptionsChanged)
        GetServices().m_SaveIfOptionsChanged();
}

}  // namespace state
}  // namespace event
}  // namespace zarn
