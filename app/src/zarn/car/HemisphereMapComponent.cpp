/*
 * Registers a component type whose whole state is one flag, rotateWithCar, with Create as the
 * factory and Deserialize as the record reader.
 */
#include "zarn/car/HemisphereMapComponent.h"

#include "qx/componentsold/ComponentType.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

// A new component turns the map with the car until someone clears the flag, since Deserialize
// leaves it untouched.
HemisphereMapComponent::HemisphereMapComponent() : rotateWithCar(true) {}

HemisphereMapComponent::~HemisphereMapComponent() {}

const cs::ComponentType* HemisphereMapComponent::Type()
{
    return cs::DefineComponentType<HemisphereMapComponent>(L"HemisphereMapComponent", Component::Type(), &Create,
                                                            &Deserialize);
}

const cs::ComponentType* HemisphereMapComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> HemisphereMapComponent::Create()
{
    return cs::component_ptr<cs::Component>(new HemisphereMapComponent());
}

void HemisphereMapComponent::Deserialize(const cs::component_ptr<cs::Component>&, const qx::serialization::Object&,
                                         cs::SceneDeserializer&)
{
}

}  // namespace car
}  // namespace zarn
