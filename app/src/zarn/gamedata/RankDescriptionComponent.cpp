/*
 * Describes the rank component to the scene loader and fills it from its record. The type carries
 * Create and Deserialize, so a blank rank can be made first and given its record afterwards,
 * through LoadData. The id, side and career are not read here and keep their constructed values
 * until the career sets them.
 */
#include "zarn/gamedata/RankDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"

namespace zarn {
namespace gamedata {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

RankDescriptionComponent::RankDescriptionComponent() : m_IsCopRank(true), m_CareerPointsRequired(0) {}

RankDescriptionComponent::~RankDescriptionComponent() {}

const cs::ComponentType* RankDescriptionComponent::Type()
{
    return cs::DefineComponentType<RankDescriptionComponent>(L"RankDescriptionComponent", Component::Type(), &Create,
                                                              &Deserialize);
}

const cs::ComponentType* RankDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> RankDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new RankDescriptionComponent());
}

void RankDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                           cs::SceneDeserializer& deserializer)
{
    // The cast yields null for a component that is no rank, and the record is then ignored.
    if (const cs::component_ptr<RankDescriptionComponent> rank =
            cs::component_ptr_cast<RankDescriptionComponent>(component))
        rank->LoadData(deserializer, record);
}

void RankDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    m_RankTitle = record.Get<qx::String>(L"RankTitle", qx::String());
    // A requirement of 0, which a missing field also gives, is met by 0 points, so such a rank
    // counts as reached from the start.
    m_CareerPointsRequired = record.Get<int>(L"CareerPointsRequired", 0);
}

}  // namespace gamedata
}  // namespace zarn
