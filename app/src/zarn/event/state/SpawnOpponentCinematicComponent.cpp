#include "zarn/event/state/SpawnOpponentCinematicComponent.h"

#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/DumbCameraController.h"
#include "zarn/car/RaycastDriver.h"

namespace zarn {
namespace event {
namespace state {

namespace cs = qx::componentsold;

const cs::ComponentType* SpawnOpponentCinematicComponent::Type()
{
    return cs::DefineComponentType<SpawnOpponentCinematicComponent>(L"SpawnOpponentCinematicComponent", TimedCallbackComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* SpawnOpponentCinematicComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SpawnOpponentCinematicComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SpawnOpponentCinematicComponent());
}

void SpawnOpponentCinematicComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const qx::serialization::Object& record,
                     cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<SpawnOpponentCinematicComponent> cinematic = cs::component_ptr_cast<SpawnOpponentCinematicComponent>(component))
        cinematic->LoadData(deserializer, record);
}

void SpawnOpponentCinematicComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    TimedCallbackComponent::LoadData(lookup, record);
}

}  // namespace state
}  // namespace event
}  // namespace zarn

namespace zarn {
namespace event {
namespace state {

SpawnOpponentCinematicComponent::SpawnOpponentCinematicComponent()
    : m_PlayerTarget(kCinematicTargetOwn),
      m_OpponentTarget(kCinematicTargetOwn),
      m_Coordinate(0.0f, 0.0f),
      m_FlashPlayed(false),
      m_CrossFadeStarted(false)
{
    SetTriggerTime(kTriggerSeconds);
}

SpawnOpponentCinematicComponent::~SpawnOpponentCinematicComponent() = default;

void SpawnOpponentCinematicComponent::OnActivate() { TimedCallbackComponent::OnActivate(); }
void SpawnOpponentCinematicComponent::OnReset() { TimedCallbackComponent::OnReset(); }
void SpawnOpponentCinematicComponent::OnFixedUpdate(const qx::Timestep&) {}
void SpawnOpponentCinematicComponent::OnFrameUpdate(const qx::Timestep& step) { InternalAdvance(step); }
void SpawnOpponentCinematicComponent::OnFinish() {}
bool SpawnOpponentCinematicComponent::CalculateCameraValuesSideOfDriver(const DriverPtr&, Vectormath::Aos::Vector3&,
                                                                        Vectormath::Aos::Vector3&) const
{
    return false;
}
void SpawnOpponentCinematicComponent::UpdateCarOnSpline(const qx::Timestep&, const DriverPtr&, float) {}
void SpawnOpponentCinematicComponent::UpdateCarsOnSpline(const qx::Timestep&) {}
void SpawnOpponentCinematicComponent::ApplyCarSpeed(const DriverPtr&, float) {}
void SpawnOpponentCinematicComponent::UpdateCamera() {}
void SpawnOpponentCinematicComponent::UpdateCamera(const Vectormath::Aos::Vector3&, const Vectormath::Aos::Vector3&) {}
float SpawnOpponentCinematicComponent::PhysicsTimeScaleAt(float) { return -1.0f; }

}  // namespace state
}  // namespace event
}  // namespace zarn
