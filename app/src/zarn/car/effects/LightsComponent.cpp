/*
 * Switches a car's light meshes and the tail lights of its brake lights together. The light actors
 * come from the prefab record in LoadData, while the brake lights are searched for in the actor
 * tree when the car joins a scene. EnableLights works on both lists, so it reaches brake lights
 * only after OnActorAddedToScene has run. Neither list is meant to keep a light alive, so both are
 * tested for lights that have gone.
 */
#include "zarn/car/effects/LightsComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/car/effects/BrakelightComponent.h"
#include "zarn/car/effects/CarEffectsLog.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

namespace {

// The actor's own brake lights, then its children's, depth first.
void CollectBrakelights(const cs::Actor& actor, LightsComponent::BrakelightList& out)
{
    for (const cs::owner_component_ptr& entry : actor.GetComponents()) {
        // The handle is empty for a component of another type, so only brake lights pass the test
        // below.
        const cs::component_ptr<BrakelightComponent> light = entry.Handle<BrakelightComponent>();
        if (light)
            out.push_back(light);
    }
    for (const cs::Actor::ActorPtr& child : actor.GetChildren())
        CollectBrakelights(*child, out);
}

}  // namespace

LightsComponent::LightsComponent() {}

LightsComponent::~LightsComponent() {}

const cs::ComponentType* LightsComponent::Type()
{
    return cs::DefineComponentType<LightsComponent>(L"LightsComponent", Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* LightsComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> LightsComponent::Create()
{
    return cs::component_ptr<cs::Component>(new LightsComponent());
}

void LightsComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                  cs::SceneDeserializer& deserializer)
{
    if (LightsComponent* self = dynamic_cast<LightsComponent*>(component.get()))
        self->LoadData(deserializer, record);
}

void LightsComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    const sb::Array entries = record.Get<sb::Array>(L"LightMeshArray");
    const int count = entries.Size();
    for (int i = 0; i < count; ++i) {
        const sb::Object entry = entries.Get<sb::Object>(i);
        // A null entry is not asked for its path; it goes through the same lookup and ends in the
        // same skip as a path that names no mesh.
        const qx::String path = entry.IsNull() ? qx::String() : entry.Get<qx::String>(L"path");
        const cs::component_ptr<cs::Component> mesh = lookup.FindComponent(path, cs::m3g::MeshComponent::Type());
        const cs::Actor::ActorPtr actor = mesh ? mesh->GetActor() : cs::Actor::ActorPtr();
        if (!actor) {
            QX_LOG(g_LightsWarn) << "LoadData: LightMeshArray entry " << i << " (\"" << qx::StringToStdString(path)
                                 << "\") names no mesh; skipped\n";
            continue;
        }
        // Stored as a weak pointer, so the list does not hold the actor. Entries are appended
        // without a check for repeats: an actor named twice is merely switched twice to the same
        // state.
        m_LightActors.push_back(actor);
        actor->SetEnabled(false);
    }
}

void LightsComponent::OnActorAddedToScene(cs::Scene* scene)
{
    Component::OnActorAddedToScene(scene);
    const cs::Actor* root = GetActorPointer();
    if (!root)
        return;
    // This component may sit on a child actor while the brake lights hang on a sibling branch, so
    // the search starts from the topmost parent.
    while (root->GetParent())
        root = root->GetParent();
    // The car may be added to a scene more than once; without the clear each light would be listed
    // again.
    m_Brakelights.clear();
    CollectBrakelights(*root, m_Brakelights);
}

void LightsComponent::EnableLights(bool on)
{
    for (const boost::weak_ptr<cs::Actor>& light : m_LightActors) {
        // An actor destroyed since loading fails to lock and is passed over.
        if (const cs::Actor::ActorPtr actor = light.lock())
            actor->SetEnabled(on);
    }
    for (const cs::component_ptr<BrakelightComponent>& light : m_Brakelights) {
        // The handle can be non-null after its actor has gone, so the actor reference is tested
        // before the component is touched.
        if (light && !light.GetActorReference().expired())
            light->SetTailLightsEnabled(on);
    }
}

}  // namespace car
}  // namespace zarn
