#include "qx/componentsold/ResettableComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/SceneLookup.h"
#include "qx/componentsold/transforms/TransformComponent.h"

namespace qx {
namespace componentsold {

namespace {

// Only transforms of exactly the transform type take part: a derived class
// may place its actor by other means, and restoring it would fight that.
transforms::TransformComponent* AsPlainTransform(Component* component)
{
    if (!component || component->GetType() != transforms::TransformComponent::Type())
        return nullptr;
    return dynamic_cast<transforms::TransformComponent*>(component);
}

}  // namespace

ResettableComponent::ResettableComponent() {}

ResettableComponent::~ResettableComponent() {}

const ComponentType* ResettableComponent::Type()
{
    return DefineComponentType<ResettableComponent>(L"ResettableComponent", Component::Type(), &Create,
                                                    &Deserialize);
}

const ComponentType* ResettableComponent::GetType() const
{
    return Type();
}

component_ptr<Component> ResettableComponent::Create()
{
    return component_ptr<Component>(new ResettableComponent());
}

void ResettableComponent::Deserialize(const component_ptr<Component>& component,
                                      const serialization::Object& record, SceneDeserializer& deserializer)
{
    component_ptr<ResettableComponent> resettable = component_ptr_cast<ResettableComponent>(component);
    if (!resettable)
        return;
    resettable->LoadData(deserializer, record);
    // The deserializer loads in ascending priority, and ours comes after the
    // transforms', so every transform of the file holds its loaded values by
    // now whatever the order of the records.
    resettable->SaveComponentData(deserializer, resettable->GetActor());
}

int32_t ResettableComponent::GetDeserializePriority() const
{
    return -2;
}

void ResettableComponent::LoadData(ISceneLookup& /*lookup*/, const serialization::Object& /*record*/)
{
    // The record carries no keys: the snapshot is all the state there is.
}

void ResettableComponent::SaveComponentData(SceneDeserializer& deserializer, const boost::shared_ptr<Actor>& actor)
{
    if (!actor)
        return;
    for (const owner_component_ptr& entry : actor->GetComponents()) {
        transforms::TransformComponent* transform = AsPlainTransform(entry.component.get());
        if (!transform)
            continue;
        TransformComponentDataStore& store = m_DataStores[transform];
        store.localPosition = transform->GetLocalPosition();
        store.localRotation = transform->GetLocalRotation();
        store.localScale = transform->GetLocalScale();
    }
    for (const boost::shared_ptr<Actor>& child : actor->GetChildren())
        SaveComponentData(deserializer, child);
}

void ResettableComponent::Reset()
{
    const boost::shared_ptr<Actor> actor = GetActor();
    if (!actor)
        return;
    SceneLookup lookup(actor->GetScene());
    RestoreComponentData(lookup, actor);
    actor->OnReset();
}

void ResettableComponent::RestoreComponentData(SceneLookup& lookup, const boost::shared_ptr<Actor>& actor)
{
    if (!actor)
        return;
    lookup.SetCurrentActor(actor);
    // The walk follows today's tree, not the one that was loaded: snapshots
    // of transforms that left the tree stay unused, and transforms that
    // joined it later have no snapshot and keep their placement.
    for (const owner_component_ptr& entry : actor->GetComponents()) {
        transforms::TransformComponent* transform =
            dynamic_cast<transforms::TransformComponent*>(entry.component.get());
        if (!transform)
            continue;
        const DataStoreMap::const_iterator found = m_DataStores.find(transform);
        if (found != m_DataStores.end())
            transform->ResetFromResettableComponent(found->second);
    }
    for (const boost::shared_ptr<Actor>& child : actor->GetChildren())
        RestoreComponentData(lookup, child);
}

}  // namespace componentsold
}  // namespace qx
