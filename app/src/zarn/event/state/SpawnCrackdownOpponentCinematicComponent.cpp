#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"

#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/DumbCameraController.h"
#include "zarn/car/RaycastDriver.h"

namespace zarn {
namespace event {
namespace state {

namespace cs = qx::componentsold;

const cs::ComponentType* SpawnCrackdownOpponentCinematicComponent::Type()
{
    return cs::DefineComponentType<SpawnCrackdownOpponentCinematicComponent>(L"SpawnCrackdownOpponentCinematicComponent", TimedCallbackComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* SpawnCrackdownOpponentCinematicComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SpawnCrackdownOpponentCinematicComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SpawnCrackdownOpponentCinematicComponent());
}

void SpawnCrackdownOpponentCinematicComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const qx::serialization::Object& record,
                     cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<SpawnCrackdownOpponentCinematicComponent> cinematic = cs::component_ptr_cast<SpawnCrackdownOpponentCinematicComponent>(component))
        cinematic->LoadData(deserializer, record);
}

void SpawnCrackdownOpponentCinematicComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    TimedCallbackComponent::LoadData(lookup, record);
}

}  // namespace state
}  // namespace event
}  // namespace zarn

namespace zarn {
namespace event {
namespace state {

const wchar_t* const SpawnCrackdownOpponentCinematicComponent::kTyreSoundCategory = L"sounds/in_game/tyres";
const wchar_t* const SpawnCrackdownOpponentCinematicComponent::kPowerUpSoundCategory = L"sounds/in_game/powerups";

SpawnCrackdownOpponentCinematicComponent::SpawnCrackdownOpponentCinematicComponent()
    : m_FlashPlayed(false), m_CrossFadeStarted(false)
{
    SetTriggerTime(kTriggerSeconds);
}

SpawnCrackdownOpponentCinematicComponent::~SpawnCrackdownOpponentCinematicComponent() = default;

void SpawnCrackdownOpponentCinematicComponent::OnActivate() { TimedCallbackComponent::OnActivate(); }
void SpawnCrackdownOpponentCinematicComponent::OnReset() { TimedCallbackComponent::OnReset(); }
void SpawnCrackdownOpponentCinematicComponent::OnFixedUpdate(const qx::Timestep&) {}
void SpawnCrackdownOpponentCinematicComponent::OnFrameUpdate(const qx::Timestep& step) { InternalAdvance(step); }
void SpawnCrackdownOpponentCinematicComponent::OnFinish() {}
bool SpawnCrackdownOpponentCinematicComponent::CalculateCameraValuesBehindDriver(const DriverPtr&,
                                                                                 Vectormath::Aos::Vector3&,
                                                                                 Vectormath::Aos::Vector3&) const
{
    return false;
}
void SpawnCrackdownOpponentCinematicComponent::UpdateCamera() {}
void SpawnCrackdownOpponentCinematicComponent::UpdateCamera(const Vectormath::Aos::Vector3&,
                                                            const Vectormath::Aos::Vector3&)
{
}
void SpawnCrackdownOpponentCinematicComponent::FadeOutSoundEffects() {}
void SpawnCrackdownOpponentCinematicComponent::FadeInSoundEffects() {}
float SpawnCrackdownOpponentCinematicComponent::SimulationSpeedAt(float) { return -1.0f; }

}  // namespace state
}  // namespace event
}  // namespace zarn
