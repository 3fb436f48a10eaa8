#include "general/components/UpdateComponent.h"

#include <algorithm>

#include "general/components/ComponentUpdateManager.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/serialization/Object.h"

namespace general {
namespace components {

const wchar_t* const UpdateComponent::kDefaultLayerName = L"Default";

UpdateComponent::UpdateComponent() : m_LayerName(kDefaultLayerName) {}

UpdateComponent::UpdateComponent(const qx::String& layerName) : m_LayerName(layerName) {}

UpdateComponent::~UpdateComponent()
{
    // Each manager drops all of its entries for us at once, and with them
    // its back-links; the erase after it only guards against a manager that
    // left one behind, which would otherwise keep this loop going.
    while (!m_Managers.empty()) {
        ComponentUpdateManager* manager = m_Managers.back();
        manager->InternalForget(this);
        m_Managers.erase(std::remove(m_Managers.begin(), m_Managers.end(), manager), m_Managers.end());
    }
}

const qx::componentsold::ComponentType* UpdateComponent::Type()
{
    return qx::componentsold::DefineComponentType<UpdateComponent>(
        L"UpdateComponent", qx::componentsold::Component::Type(), &Create, &Deserialize);
}

const qx::componentsold::ComponentType* UpdateComponent::GetType() const
{
    return Type();
}

qx::componentsold::component_ptr<qx::componentsold::Component> UpdateComponent::Create()
{
    return qx::componentsold::component_ptr<qx::componentsold::Component>(new UpdateComponent());
}

void UpdateComponent::Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                                  const qx::serialization::Object& record,
                                  qx::componentsold::SceneDeserializer& /*deserializer*/)
{
    UpdateComponent* self = dynamic_cast<UpdateComponent*>(component.get());
    if (!self)
        return;
    // Data written without the key, or with an empty name, means "the
    // class's own layer": an empty name would match no layer and the
    // component would silently never be ticked.
    const qx::String layerName = record.Get<qx::String>(L"LayerName", qx::String());
    if (!layerName.empty())
        self->m_LayerName = layerName;
}

void UpdateComponent::Activate()
{
    m_Active = true;
    OnActivated();
}

void UpdateComponent::OnActorEnabled()
{
    if (m_Active)
        return;
    m_Active = true;
    OnActivated();
}

void UpdateComponent::OnActorDisabled()
{
    if (!m_Active)
        return;
    m_Active = false;
    OnDeactivated();
}

void UpdateComponent::Update(const qx::Timestep& /*step*/) {}

void UpdateComponent::OnActivated() {}

void UpdateComponent::OnDeactivated() {}

}  // namespace components
}  // namespace general
