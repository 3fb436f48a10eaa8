/*
 * Registers the starting grid's component type and fills a grid from scene data. The type carries
 * Create and Deserialize, so the scene loader can make an empty grid and then hand it back with
 * its record. The race code reads the fields directly afterwards.
 */
#include "zarn/event/race/StartingGridComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

StartingGridComponent::StartingGridComponent() {}

StartingGridComponent::~StartingGridComponent() {}

const cs::ComponentType* StartingGridComponent::Type()
{
    return cs::DefineComponentType<StartingGridComponent>(L"StartingGridComponent", Component::Type(), &Create,
                                                           &Deserialize);
}

const cs::ComponentType* StartingGridComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> StartingGridComponent::Create()
{
    return cs::component_ptr<cs::Component>(new StartingGridComponent());
}

void StartingGridComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                        cs::SceneDeserializer&)
{
    // A component of another type gives an empty pointer here and is left untouched.
    const cs::component_ptr<StartingGridComponent> grid = cs::component_ptr_cast<StartingGridComponent>(component);
    if (!grid)
        return;
    // Grids in data were laid out with every missing key at 0.
    grid->m_PlayerPosition = record.Get<int32_t>(L"PlayerPosition", 0);
    // The in-code defaults (rank 5, files at -3 and 2) are overwritten even when the record has no
    // such key: a record holding just GridRankOffset 8 ends with both files at 0.
    grid->m_RankOffset = description::ReadFiniteFloat(record, L"GridRankOffset", 0.0f);
    grid->m_LeftFrontOffset = description::ReadFiniteFloat(record, L"GridLeftFrontOffset", 0.0f);
    grid->m_RightFrontOffset = description::ReadFiniteFloat(record, L"GridRightFrontOffset", 0.0f);
    grid->m_LeftFileOffset = description::ReadFiniteFloat(record, L"GridLeftFileOffset", 0.0f);
    grid->m_RightFileOffset = description::ReadFiniteFloat(record, L"GridRightFileOffset", 0.0f);
}

}  // namespace event
}  // namespace zarn
