/*
 * Reads the finish line's name and the lap count from a record and keeps them for the two getters.
 * Deserialize casts the component it is given and forwards the record to LoadData, which replaces
 * both values at each load.
 */
#include "zarn/event/description/FinishLineNameComponent.h"

#include "qx/Platform.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

FinishLineNameComponent::FinishLineNameComponent() {}

FinishLineNameComponent::~FinishLineNameComponent() {}

const cs::ComponentType* FinishLineNameComponent::Type()
{
    return cs::DefineComponentType<FinishLineNameComponent>(L"FinishLineNameComponent", Component::Type(), &Create,
                                                              &Deserialize);
}

const cs::ComponentType* FinishLineNameComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> FinishLineNameComponent::Create()
{
    return cs::component_ptr<cs::Component>(new FinishLineNameComponent());
}

void FinishLineNameComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                        cs::SceneDeserializer& deserializer)
{
    // A failed cast leaves the component as it was and reports nothing.
    if (const cs::component_ptr<FinishLineNameComponent> line = cs::component_ptr_cast<FinishLineNameComponent>(component))
        line->LoadData(deserializer, record);
}

void FinishLineNameComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    // Lowering the case once at load lets users of the getter compare the name directly:
    // "Finish_A" is stored as "finish_a". An absent name stays empty.
    m_FinishLineName = qx::Platform::StringToLowerCase(record.Get<qx::String>(L"FinishLineName", qx::String()));
    m_LapCount = record.Get<int32_t>(L"LapCount", 0);
}

}  // namespace description
}  // namespace event
}  // namespace zarn
