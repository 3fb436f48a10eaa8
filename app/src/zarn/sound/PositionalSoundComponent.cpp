/*
 * Ties one owned Sound to the component's active time: activation makes and starts it, updates
 * move it to the actor, and deactivation stops and releases it. The transform is fetched once,
 * when the actor joins the scene, and updates reuse that pointer. The event id must be set before
 * activation, because the Sound resolves it while being constructed; a later change counts from
 * the next activation.
 */
#include "zarn/sound/PositionalSoundComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/serialization/Object.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundComponentHelpers.h"

namespace zarn {
namespace sound {

namespace cs = qx::componentsold;

PositionalSoundComponent::PositionalSoundComponent() {}

PositionalSoundComponent::~PositionalSoundComponent() {}

const cs::ComponentType* PositionalSoundComponent::Type()
{
    return cs::DefineComponentType<PositionalSoundComponent>(
        L"PositionalSoundComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* PositionalSoundComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> PositionalSoundComponent::Create()
{
    return cs::component_ptr<cs::Component>(new PositionalSoundComponent());
}

void PositionalSoundComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                           const qx::serialization::Object& record,
                                           cs::SceneDeserializer& deserializer)
{
    general::components::UpdateComponent::Deserialize(component, record, deserializer);
    PositionalSoundComponent* self = dynamic_cast<PositionalSoundComponent*>(component.get());
    if (!self)
        return;
    self->m_EventID = record.Get<qx::String>(L"EventID", qx::String());
    self->m_Looping = record.Get<bool>(L"Looping", false);
}

void PositionalSoundComponent::OnActorAddedToScene(cs::Scene* /*scene*/)
{
    m_Transform = GetActorTransform(*this);
}

void PositionalSoundComponent::OnActivated()
{
    // Made at the origin; the first Update moves it to the actor.
    m_Sound.reset(new Sound(m_EventID, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), false));
    m_Sound->Start();
}

void PositionalSoundComponent::Update(const qx::Timestep& /*step*/)
{
    if (!m_Sound)
        return;
    // Placed before the restart, so a looping event begins again from the actor's present
    // position.
    PlaceSoundAtTransform(*m_Sound, m_Transform);
    if (m_Looping && !m_Sound->IsPlaying())
        m_Sound->Start();
}

void PositionalSoundComponent::OnDeactivated()
{
    StopAndRelease(m_Sound);
}

}  // namespace sound
}  // namespace zarn
