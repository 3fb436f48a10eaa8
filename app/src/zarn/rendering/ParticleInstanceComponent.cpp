/*
 * Turns one scene data record into a drawable effect on the actor that holds the component. Type
 * hands Create and Deserialize to the component system, and Deserialize passes the record on to
 * LoadData. LoadData reads the values, gets a duplicate effect from ParticleSystemLoader and adds
 * a ParticleSystemComponent over it to the actor. The component must already be on its actor when
 * its data load, or the values are kept and no effect is made.
 */
#include "zarn/rendering/ParticleInstanceComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/serialization/Object.h"
#include "zarn/rendering/ParticleSystemComponent.h"
#include "zarn/rendering/ParticleSystemLoader.h"
#include "zarn/rendering/RenderingLog.h"

namespace zarn {
namespace rendering {

namespace cs = qx::componentsold;

// The scale of 1 lasts only until LoadData, which puts 0 in its place when the record has no
// "Scale".
ParticleInstanceComponent::ParticleInstanceComponent() : m_SetOwnerToWorldSpace(false), m_Scale(1.0f) {}

ParticleInstanceComponent::~ParticleInstanceComponent() {}

const cs::ComponentType* ParticleInstanceComponent::Type()
{
    return cs::DefineComponentType<ParticleInstanceComponent>(L"ParticleInstanceComponent", cs::Component::Type(),
                                                              &Create, &Deserialize);
}

const cs::ComponentType* ParticleInstanceComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> ParticleInstanceComponent::Create()
{
    return cs::component_ptr<cs::Component>(new ParticleInstanceComponent());
}

void ParticleInstanceComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                            const qx::serialization::Object& record,
                                            cs::SceneDeserializer& deserializer)
{
    // A null pointer or a component of another type fails the cast, and its record is then ignored
    // without a log line.
    ParticleInstanceComponent* self = dynamic_cast<ParticleInstanceComponent*>(component.get());
    if (self)
        self->LoadData(deserializer, record);
}

int32_t ParticleInstanceComponent::GetDeserializePriority() const
{
    return kDeserializePriority;
}

void ParticleInstanceComponent::LoadData(cs::ISceneLookup& /*lookup*/, const qx::serialization::Object& record)
{
    m_Filename = record.Get<qx::String>(L"Filename", qx::String());
    m_SetOwnerToWorldSpace = record.Get<bool>(L"SetOwnerToWorldspace", false);
    m_Scale = record.Get<float>(L"Scale", 0.0f);
    // Checked before the load because the scale of a path's first load is built into the cached
    // master, from which all later duplicates are made.
    if (!qx::IsFinite(m_Scale)) {
        QX_LOG(g_ParticleSystemWarn) << "ParticleInstanceComponent: Scale " << m_Scale << " of " << m_Filename
                                     << " read as 0\n";
        m_Scale = 0.0f;
    }

    // Tested ahead of the load, so that a component without an actor reads no file and leaves the
    // particle cache untouched.
    cs::Actor* actor = GetActorPointer();
    if (!actor) {
        QX_LOG(g_ParticleSystemWarn) << "ParticleInstanceComponent: no actor to take the effect " << m_Filename
                                     << "\n";
        return;
    }
    // If one record loads a path at 2 and a later one asks for 0.5, both get the effect built at
    // 2, while GetScale still answers 0.5 for the second.
    const ParticleSystemComponent::EffectPtr effect = ParticleSystemLoader::LoadSystem(m_Filename, m_Scale);
    auto* system = new ParticleSystemComponent(effect);
    system->SetVisible(true);
    actor->AddComponent(cs::component_ptr<cs::Component>(system));
    // Without an effect there is nothing to draw in world space.
    if (m_SetOwnerToWorldSpace && effect)
        effect->SetUseWorldSpaceTransform(true);
}

}  // namespace rendering
}  // namespace zarn
