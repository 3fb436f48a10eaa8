/*
 * Loads a checkpoint race's sequence name and finds the component that names its start line. The
 * type built in Type() carries Create and Deserialize, and Deserialize hands the record to
 * LoadData with the deserializer serving as the scene lookup. LoadData settles m_StartLine, and
 * GetStartLineName reads the name through that pointer at each call, giving an empty string while
 * it is unset.
 */
#include "zarn/event/description/CheckpointRaceDescriptionComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/StartLineNameComponent.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

CheckpointRaceDescriptionComponent::CheckpointRaceDescriptionComponent() {}

CheckpointRaceDescriptionComponent::~CheckpointRaceDescriptionComponent() {}

const cs::ComponentType* CheckpointRaceDescriptionComponent::Type()
{
    return cs::DefineComponentType<CheckpointRaceDescriptionComponent>(L"CheckpointRaceDescriptionComponent",
                                                                        Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* CheckpointRaceDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CheckpointRaceDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CheckpointRaceDescriptionComponent());
}

void CheckpointRaceDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                     const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<CheckpointRaceDescriptionComponent> race =
            cs::component_ptr_cast<CheckpointRaceDescriptionComponent>(component))
        race->LoadData(deserializer, record);
}

void CheckpointRaceDescriptionComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    m_CheckpointSequenceName = record.Get<qx::String>(L"CheckpointSequenceName", qx::String());
    const sb::Object reference = record.Get<sb::Object>(L"StartLineName", sb::Object());
    // A record without "StartLineName" yields an empty object here, so the path is empty too and
    // the scene lookup is skipped.
    const qx::String path = reference.Get<qx::String>(L"Path", qx::String());
    // Cleared first because an empty path skips the assignment below; a pointer from an earlier
    // load would otherwise pass the next check and block the fallback.
    m_StartLine.reset();
    if (!path.empty())
        m_StartLine =
            cs::component_ptr_cast<StartLineNameComponent>(lookup.FindComponent(path, StartLineNameComponent::Type()));
    if (m_StartLine)
        return;
    // The fallback needs this component to be attached to an actor already; without one,
    // m_StartLine stays empty.
    if (const boost::shared_ptr<cs::Actor> actor = GetActor())
        m_StartLine = cs::component_ptr_cast<StartLineNameComponent>(actor->GetComponent(StartLineNameComponent::Type()));
}

qx::String CheckpointRaceDescriptionComponent::GetStartLineName() const
{
    return m_StartLine ? m_StartLine->GetStartLineName() : qx::String();
}

}  // namespace description
}  // namespace event
}  // namespace zarn
