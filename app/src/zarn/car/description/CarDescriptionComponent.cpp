/*
 * Fills a car's descriptive data from its serialized record: names, prefab and sound names, four
 * ratings and a default colour. Deserialize hands the record to InternalRead, which gives each
 * absent field a default, so a sparse record still loads. Ratings and colour channels pass through
 * helpers that replace unusable numbers and log a warning.
 */
#include "zarn/car/description/CarDescriptionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace car {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("CarDescriptionComponent/warn", &qx::log::warn, true, false);

// A NaN rating would fill a car-select bar with garbage and compare false
// with every other car's.
float ReadRating(const sb::Object& record, const wchar_t* key, const qx::String& model)
{
    // An absent rating becomes 0 silently; only a value that is present but not finite reaches the
    // warning.
    const float value = record.Get<float>(key, 0.0f);
    if (qx::IsFinite(value))
        return value;
    QX_LOG(g_Warn) << "car " << model << ": " << qx::String(key) << " is " << value << "; read as 0\n";
    return 0.0f;
}

// Channels are 8-bit in the content; a wider number would keep only its
// low bits and give some other colour, so it is held to 0 .. 255 instead.
uint8_t ReadChannel(const sb::Object& channels, const wchar_t* key)
{
    // Read at full width so the range test sees the real number: 300 cast straight to 8 bits would
    // become 44, but here it gives 255, and -5 gives 0. An absent channel is 0.
    const long long value = channels.Get<long long>(key, 0);
    if (value >= 0 && value <= 255)
        return static_cast<uint8_t>(value);
    QX_LOG(g_Warn) << "car colour: " << qx::String(key) << " " << value << " is outside 0 .. 255; held to it\n";
    return value < 0 ? 0 : 255;
}

// Alpha is not read from the content; the colour is always opaque.
qx::Color ReadColor(const sb::Object& channels)
{
    const uint8_t red = ReadChannel(channels, L"Red");
    const uint8_t green = ReadChannel(channels, L"Green");
    const uint8_t blue = ReadChannel(channels, L"Blue");
    return qx::Color(red, green, blue, 255);
}

}  // namespace

CarDescriptionComponent::CarDescriptionComponent()
    : m_Speed(0.0f),
      m_Handling(0.0f),
      m_Acceleration(0.0f),
      m_Nitro(0.0f),
      m_IsCop(false),
      m_DefaultColor(qx::Color::WHITE)
{
}

CarDescriptionComponent::~CarDescriptionComponent() {}

const cs::ComponentType* CarDescriptionComponent::Type()
{
    return cs::DefineComponentType<CarDescriptionComponent>(L"CarDescriptionComponent", Component::Type(), &Create,
                                                             &Deserialize);
}

const cs::ComponentType* CarDescriptionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CarDescriptionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CarDescriptionComponent());
}

void CarDescriptionComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                          cs::SceneDeserializer&)
{
    // A component of another type casts to null and is left unread.
    if (const cs::component_ptr<CarDescriptionComponent> car = cs::component_ptr_cast<CarDescriptionComponent>(component))
        car->InternalRead(record);
}

void CarDescriptionComponent::InternalRead(const sb::Object& record)
{
    m_Manufacturer = record.Get<qx::String>(L"Manufacturer", qx::String());
    // Must be read before the ratings, whose warnings name the car by its model.
    m_Model = record.Get<qx::String>(L"Model", qx::String());
    m_PrefabFilename = record.Get<qx::String>(L"PrefabFilename", qx::String());
    m_SoundBaseName = record.Get<qx::String>(L"SoundBaseName", qx::String());
    m_Acceleration = ReadRating(record, L"Acceleration", m_Model);
    m_Handling = ReadRating(record, L"Handling", m_Model);
    m_Nitro = ReadRating(record, L"Nitro", m_Model);
    m_Speed = ReadRating(record, L"Speed", m_Model);
    m_RequiredRankPrefabFilename = record.Get<qx::String>(L"RequiredRankPrefabFilename", qx::String());
    // Two layouts are accepted: channels directly in the record, or in a nested DefaultCarColor
    // object. Red alone selects the flat one, which wins when both are present; a record with only
    // Green and Blue falls through to the nested object or white. Each branch assigns, so reading
    // again never keeps an earlier colour.
    if (record.HasField(L"Red"))
        m_DefaultColor = ReadColor(record);
    else if (record.HasField(L"DefaultCarColor"))
        m_DefaultColor = ReadColor(record.Get<sb::Object>(L"DefaultCarColor"));
    else
        m_DefaultColor = qx::Color::WHITE;
}

}  // namespace car
}  // namespace zarn
