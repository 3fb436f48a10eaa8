#include "zarn/event/description/RaceDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace zarn {
namespace event {
namespace description {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

RaceDescriptionComponent::RaceDescriptionComponent() : m_IsCopEvent(true), m_CanChangeEnvironmentVariant(false) {}

RaceDescriptionComponent::~RaceDescriptionComponent() {}

const cs::ComponentType* RaceDescriptionComponent::Type()
{
    return cs::DefineComponentType<RaceDescriptionComponent>(L"RaceDescriptionComponent", Component::Type(), &Create,
                                                              &Deserialize);
}

const cs::ComponentType* RaceDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> RaceDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new RaceDescriptionComponent());
}

void RaceDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                           cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<RaceDescriptionComponent> race =
            cs::component_ptr_cast<RaceDescriptionComponent>(component))
        race->LoadData(deserializer, record);
}

void RaceDescriptionComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    m_TrackFilename = record.Get<qx::String>(L"TrackFilename", qx::String());
    m_EnvironmentVariantFilename = record.Get<qx::String>(L"EnvironmentVariantFilename", qx::String());
    m_RaceName = record.Get<qx::String>(L"RaceName", qx::String());
    m_RaceType = record.Get<qx::String>(L"RaceTypeFilename", qx::String());
    m_Gadgets.m_Overdrive = record.Get<bool>(L"OverdriveEnabled", true);
    m_Gadgets.m_OilSlick = record.Get<bool>(L"OilSlickEnabled", true);
    m_Gadgets.m_Jammer = record.Get<bool>(L"JammerEnabled", true);
    m_Gadgets.m_RoadBlock = record.Get<bool>(L"RoadBlockEnabled", true);
    m_Gadgets.m_SpikeStrip = record.Get<bool>(L"SpikeStripEnabled", true);
    m_Gadgets.m_EMP = record.Get<bool>(L"EMPEnabled", true);
}

qx::String RaceDescriptionComponent::GetEnvironmentStringID() const
{
    static const struct {
        const wchar_t* word;
        const wchar_t* id;
    } kEnvironments[] = {{L"mountain", L"UI_MOUNTAINS"}, {L"desert", L"UI_DESERT"}, {L"coast", L"UI_COASTAL"}};
    for (const auto& environment : kEnvironments) {
        if (m_EnvironmentVariantFilename.find(environment.word) != qx::String::npos)
            return environment.id;
    }
    return qx::String();
}

void RaceDescriptionComponent::SetEnvironmentVariantFilename(const qx::String& filename)
{
    if (m_CanChangeEnvironmentVariant)
        m_EnvironmentVariantFilename = filename;
}

}  // namespace description
}  // namespace event
}  // namespace zarn
