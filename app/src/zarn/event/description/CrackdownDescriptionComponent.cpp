/*
 * Reads a multi-takedown event's rating thresholds, clock and intro voice line from a serialized
 * record. Deserialize casts the generic component to this class and passes the record to LoadData,
 * which overwrites each field.
 */
#include "zarn/event/description/CrackdownDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

CrackdownDescriptionComponent::CrackdownDescriptionComponent() {}

CrackdownDescriptionComponent::~CrackdownDescriptionComponent() {}

const cs::ComponentType* CrackdownDescriptionComponent::Type()
{
    return cs::DefineComponentType<CrackdownDescriptionComponent>(L"CrackdownDescriptionComponent", Component::Type(),
                                                                   &Create, &Deserialize);
}

const cs::ComponentType* CrackdownDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CrackdownDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CrackdownDescriptionComponent());
}

void CrackdownDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    // If the cast yields nothing, the record is ignored and no field changes.
    if (const cs::component_ptr<CrackdownDescriptionComponent> crackdown =
            cs::component_ptr_cast<CrackdownDescriptionComponent>(component))
        crackdown->LoadData(deserializer, record);
}

// The fallbacks repeat the member initialisers in the header, so a default has to be changed in
// both places. A missing key resets its field instead of keeping the old value: a record holding
// only "GoldOpponentsToBeat" = 5 gives 1, 2 and 5. The scene lookup is not needed.
void CrackdownDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    m_BronzeOpponentsToBeat = record.Get<int32_t>(L"BronzeOpponentsToBeat", 1);
    m_SilverOpponentsToBeat = record.Get<int32_t>(L"SilverOpponentsToBeat", 2);
    m_GoldOpponentsToBeat = record.Get<int32_t>(L"GoldOpponentsToBeat", 3);
    m_TotalTime = ReadFiniteFloat(record, L"TotalTime", 60.0f);
    m_IntroVO = record.Get<qx::String>(L"IntroVO", qx::String());
    // Not read from the record: loading alone turns it on, and a component that was never loaded
    // keeps false.
    hasChopper = true;
}

}  // namespace description
}  // namespace event
}  // namespace zarn
