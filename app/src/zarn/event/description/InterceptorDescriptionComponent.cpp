/*
 * Fills a one-on-one chase's data from a record: one opponent and three rating times. Deserialize
 * does the work directly instead of going through LoadData, and leaves the opponent's fields to
 * OpponentDescription, the same reader the opponent list uses.
 */
#include "zarn/event/description/InterceptorDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

InterceptorDescriptionComponent::InterceptorDescriptionComponent() {}

InterceptorDescriptionComponent::~InterceptorDescriptionComponent() {}

const cs::ComponentType* InterceptorDescriptionComponent::Type()
{
    return cs::DefineComponentType<InterceptorDescriptionComponent>(L"InterceptorDescriptionComponent",
                                                                     Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* InterceptorDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> InterceptorDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new InterceptorDescriptionComponent());
}

void InterceptorDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                  const sb::Object& record, cs::SceneDeserializer&)
{
    const cs::component_ptr<InterceptorDescriptionComponent> chase =
        cs::component_ptr_cast<InterceptorDescriptionComponent>(component);
    if (!chase)
        return;
    // An absent "Opponent" is read from an empty object, so the opponent takes the defaults of
    // OpponentDescription::Deserialize.
    chase->m_Opponent.Deserialize(record.Get<sb::Object>(L"Opponent", sb::Object()));
    // Set even when the record had no "Opponent", so it tells that loading ran, not that an
    // opponent was stored.
    chase->m_OpponentRead = true;
    // The current value serves as the fallback, so the defaults live only in the header. On a
    // fresh component, a record with just "GoldTime" = 35 gives 35, 60 and 90; on a second load, a
    // missing key keeps the earlier time.
    chase->m_GoldTime = ReadFiniteFloat(record, L"GoldTime", chase->m_GoldTime);
    chase->m_SilverTime = ReadFiniteFloat(record, L"SilverTime", chase->m_SilverTime);
    chase->m_BronzeTime = ReadFiniteFloat(record, L"BronzeTime", chase->m_BronzeTime);
}

}  // namespace description
}  // namespace event
}  // namespace zarn
