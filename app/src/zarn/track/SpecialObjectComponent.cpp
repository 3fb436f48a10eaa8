#include "zarn/track/SpecialObjectComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// Set on the game thread at start-up, read by the loader's worker thread
// only while a scene loads; the loader task's start and end order the two.
boost::weak_ptr<SpecialObjectManager>& TheManager()
{
    static boost::weak_ptr<SpecialObjectManager> manager;
    return manager;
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

void SpecialObjectComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    objectType = record.Get<int>(L"Type", 0);
    if (const boost::shared_ptr<SpecialObjectManager> manager = TheManager().lock()) {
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

boost::shared_ptr<SpecialObjectManager> SpecialObjectComponent::GetManager()
{
    return TheManager().lock();
}

void SpecialObjectComponent::SetManager(const boost::shared_ptr<SpecialObjectManager>& manager)
{
    TheManager() = manager;
}

}  // namespace track
}  // namespace zarn
