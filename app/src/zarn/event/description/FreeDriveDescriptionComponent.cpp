/*
 * Registers a component type whose presence alone marks the event, with a factory and a
 * deserialize function that has nothing to read.
 */
#include "zarn/event/description/FreeDriveDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;

FreeDriveDescriptionComponent::FreeDriveDescriptionComponent() {}

FreeDriveDescriptionComponent::~FreeDriveDescriptionComponent() {}

const cs::ComponentType* FreeDriveDescriptionComponent::Type()
{
    return cs::DefineComponentType<FreeDriveDescriptionComponent>(L"FreeDriveDescriptionComponent", Component::Type(),
                                                                   &Create, &Deserialize);
}

const cs::ComponentType* FreeDriveDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> FreeDriveDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new FreeDriveDescriptionComponent());
}

// Kept empty on purpose of the type definition: Type() passes its address to DefineComponentType,
// as the other descriptions do with theirs. Whatever the record holds is ignored, and the
// component stays as Create made it.
void FreeDriveDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>&,
                                                const qx::serialization::Object&, cs::SceneDeserializer&)
{
}

}  // namespace description
}  // namespace event
}  // namespace zarn
