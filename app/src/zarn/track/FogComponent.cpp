/*
 * Fills a linear m3g fog from a serialized record and copies its settings between components.
 * Deserialize, registered with the component type, casts the generic component back and hands the
 * record to LoadData. LoadData and CopyFrom both write into the fog object made by the constructor
 * instead of replacing it, so a pointer taken earlier through GetFog sees the new settings.
 */
#include "zarn/track/FogComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("Track/FogComponent/warn", &qx::log::warn, true, false);

}  // namespace

FogComponent::FogComponent() : fog(new m3g::Fog()) {}

FogComponent::~FogComponent() {}

const cs::ComponentType* FogComponent::Type()
{
    return cs::DefineComponentType<FogComponent>(L"FogComponent", Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* FogComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> FogComponent::Create()
{
    return cs::component_ptr<cs::Component>(new FogComponent());
}

void FogComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                               cs::SceneDeserializer& deserializer)
{
    // A component of another type casts to null and is passed over without a log line.
    if (const cs::component_ptr<FogComponent> self = cs::component_ptr_cast<FogComponent>(component))
        self->LoadData(deserializer, record);
}

void FogComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    const float nearDistance = ReadTrackFloat(record, L"Near", g_Warn, "FogComponent");
    const float farDistance = ReadTrackFloat(record, L"Far", g_Warn, "FogComponent");
    fog->SetLinear(nearDistance, farDistance);
    // Older data writes the channels on the record itself, newer data in a
    // "Colour" object; "Red" alone decides which.
    const qx::Color colour =
        ReadTrackColour(record.HasField(L"Red") ? record : record.Get<sb::Object>(L"Colour"));
    fog->SetColor(static_cast<int>(colour.GetARGB()));
}

void FogComponent::CopyFrom(const cs::component_ptr<FogComponent>& other)
{
    QX_FAIL_COND(!other, g_Warn, "no fog to copy from");
    // The values are copied, not the pointer, so each component keeps a fog of its own and a later
    // change to one does not reach the other.
    fog->SetColor(other->fog->GetColor());
    fog->SetLinear(other->fog->GetNearDistance(), other->fog->GetFarDistance());
}

}  // namespace track
}  // namespace zarn
