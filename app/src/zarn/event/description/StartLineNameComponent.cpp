/*
 * Registers the component that holds a start line's name and loads that name from the record.
 * Deserialize casts and forwards to LoadData, which normalizes the case once, so readers of
 * GetStartLineName can compare the result with actor names directly.
 */
#include "zarn/event/description/StartLineNameComponent.h"

#include "qx/Platform.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

StartLineNameComponent::StartLineNameComponent() {}

StartLineNameComponent::~StartLineNameComponent() {}

const cs::ComponentType* StartLineNameComponent::Type()
{
    return cs::DefineComponentType<StartLineNameComponent>(L"StartLineNameComponent", Component::Type(), &Create,
                                                              &Deserialize);
}

const cs::ComponentType* StartLineNameComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> StartLineNameComponent::Create()
{
    return cs::component_ptr<cs::Component>(new StartLineNameComponent());
}

void StartLineNameComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                        cs::SceneDeserializer& deserializer)
{
    // A component of another type makes the cast null, and its record is then ignored.
    if (const cs::component_ptr<StartLineNameComponent> line = cs::component_ptr_cast<StartLineNameComponent>(component))
        line->LoadData(deserializer, record);
}

void StartLineNameComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    // Lower-casing happens here because a name typed with capitals in the data would otherwise
    // miss its actor: "StartLine_A" is stored as "startline_a". The lookup is not used, so the
    // line's actor is not searched for while loading.
    m_StartLineName = qx::Platform::StringToLowerCase(record.Get<qx::String>(L"StartLineName", qx::String()));
}

}  // namespace description
}  // namespace event
}  // namespace zarn
