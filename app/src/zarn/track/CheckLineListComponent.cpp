/*
 * Keeps an ordered list of the check lines that a scene record names. The registered Deserialize
 * casts the component and forwards to LoadData, which resolves the references through the scene
 * lookup into a local list and then copies the usable ones into the public field. Readers of that
 * field therefore meet no null entries after loading.
 */
#include "zarn/track/CheckLineListComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

}  // namespace

CheckLineListComponent::CheckLineListComponent() {}

CheckLineListComponent::~CheckLineListComponent() {}

const cs::ComponentType* CheckLineListComponent::Type()
{
    return cs::DefineComponentType<CheckLineListComponent>(L"CheckLineListComponent", Component::Type(), &Create,
                                                           &Deserialize);
}

const cs::ComponentType* CheckLineListComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CheckLineListComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CheckLineListComponent());
}

void CheckLineListComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                         const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<CheckLineListComponent> list =
            cs::component_ptr_cast<CheckLineListComponent>(component))
        list->LoadData(deserializer, record);
}

void CheckLineListComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    // Resolved into a local list first, since entries there may be null and are filtered below.
    CheckLineList found;
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"CheckLines"), found);
    // Clearing first makes a repeated load replace the list instead of extending it.
    checkLines.clear();
    for (const cs::component_ptr<CheckLineComponent>& line : found)
        if (line)
            checkLines.push_back(line);
}

}  // namespace track
}  // namespace zarn
