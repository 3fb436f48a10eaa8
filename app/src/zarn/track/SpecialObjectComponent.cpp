#include "zarn/track/SpecialObjectComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// The scene the lookup loads: the deserializer builds it, and the actors
// join it only once every component has its data.
const cs::Scene* LoadingScene(cs::ISceneLookup& lookup, const cs::Actor* actor)
{
    if (const cs::SceneDeserializer* deserializer = dynamic_cast<const cs::SceneDeserializer*>(&lookup))
        if (const boost::shared_ptr<cs::Scene>& scene = deserializer->GetScene())
            return scene.get();
    return actor ? actor->GetScene() : nullptr;
}

// The road-object record of the scene's simulation host, or null.
boost::shared_ptr<SpecialObjectManager> RoadObjectsOf(const cs::Scene* scene)
{
    const ISimulationHost* host = GetSimulationHost(scene);
    return host ? host->GetSpecialObjectManager() : boost::shared_ptr<SpecialObjectManager>();
}

}  // namespace

SpecialObjectComponent::SpecialObjectComponent() : objectType(0) {}

SpecialObjectComponent::~SpecialObjectComponent() {}

const cs::ComponentType* SpecialObjectComponent::Type()
{
    return cs::DefineComponentType<SpecialObjectComponent>(L"SpecialObjectComponent", Component::Type(), &Create,
                                                           &Deserialize);
}

const cs::ComponentType* SpecialObjectComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SpecialObjectComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SpecialObjectComponent());
}

void SpecialObjectComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                         cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<SpecialObjectComponent> special =
            cs::component_ptr_cast<SpecialObjectComponent>(component))
        special->LoadData(deserializer, record);
}

void SpecialObjectComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    objectType = record.Get<int>(L"Type", 0);
    const boost::shared_ptr<SpecialObjectManager> manager = RoadObjectsOf(LoadingScene(lookup, GetActorPointer()));
    if (manager) {
        manager->AddSpecialObject(this);
        return;
    }
    // Without a manager no gadget will ever raise the slot's roadblock: it
    // stays off the road all the same.
    if (objectType == kRoadblockSlot) {
        if (const boost::shared_ptr<cs::Actor> actor = GetActor())
            actor->SetEnabled(false);
    }
}

int SpecialObjectComponent::GetObjectType() const
{
    return objectType;
}

}  // namespace track
}  // namespace zarn
