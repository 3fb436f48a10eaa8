/*
 * Turns the "OpponentArray" of a record into a list of opponent descriptions.
 * OpponentsComponent::Deserialize walks the array and lets each OpponentDescription read its own
 * element, where every field has a default, so a sparse element still gives a complete opponent.
 * The chase description uses OpponentDescription::Deserialize on its own for its single opponent.
 */
#include "zarn/event/description/OpponentsComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/DescriptionRead.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

namespace {

// Used twice for health: as the fallback for a missing or non-finite value, and as the replacement
// for zero or less.
constexpr float kDefaultHealth = 50.0f;

}  // namespace

void OpponentsComponent::OpponentDescription::Deserialize(const sb::Object& record)
{
    using description::ReadFiniteFloat;
    DriverName = record.Get<qx::String>(L"DriverName", qx::String());
    // A name with path characters comes back empty, so an empty PrefabName can mean either a
    // missing key or a refused name.
    PrefabName = description::ReadCarPrefabName(record, L"PrefabName");
    Difficulty = ReadFiniteFloat(record, L"Difficulty", 0.0f);
    CorneringSpeedScale = ReadFiniteFloat(record, L"CorneringSpeedScale", 0.0f);
    SpeedScaleOffset = ReadFiniteFloat(record, L"SpeedScaleOffset", 0.0f);
    CannotNitro = record.Get<bool>(L"CannotNitro", false);
    const sb::Object color = record.Get<sb::Object>(L"Color", sb::Object());
    // Channels fall back to 0 one by one, and alpha is fixed at 255: no "Color" gives opaque
    // black, and a color with only "Red" = 200 gives (200, 0, 0, 255).
    Color = qx::Color(color.Get<unsigned char>(L"Red", 0), color.Get<unsigned char>(L"Green", 0),
                      color.Get<unsigned char>(L"Blue", 0), 255);
    Health = ReadFiniteFloat(record, L"Health", kDefaultHealth);
    // The finite read has to come first, since NaN would compare false here and slip through. A
    // stored -10 becomes 50, and unlike ReadPositiveFloat this replacement is not logged.
    if (Health <= 0.0f)
        Health = kDefaultHealth;
    // From here on, each minimum falls back to 5 and each maximum to 10, independently of its
    // partner. The general pair and the pairs per powerup are separate values; none is derived
    // from another.
    PowerupTimerMin = ReadFiniteFloat(record, L"PowerupTimerMin", 5.0f);
    PowerupTimerMax = ReadFiniteFloat(record, L"PowerupTimerMax", 10.0f);
    PowerupOverdriveMinTime = ReadFiniteFloat(record, L"PowerupOverdriveMinTime", 5.0f);
    PowerupOverdriveMaxTime = ReadFiniteFloat(record, L"PowerupOverdriveMaxTime", 10.0f);
    PowerupOilSlickMinTime = ReadFiniteFloat(record, L"PowerupOilSlickMinTime", 5.0f);
    PowerupOilSlickMaxTime = ReadFiniteFloat(record, L"PowerupOilSlickMaxTime", 10.0f);
    PowerupJammerMinTime = ReadFiniteFloat(record, L"PowerupJammerMinTime", 5.0f);
    PowerupJammerMaxTime = ReadFiniteFloat(record, L"PowerupJammerMaxTime", 10.0f);
    PowerupRoadBlockMinTime = ReadFiniteFloat(record, L"PowerupRoadBlockMinTime", 5.0f);
    PowerupRoadBlockMaxTime = ReadFiniteFloat(record, L"PowerupRoadBlockMaxTime", 10.0f);
    PowerupSpikeStripMinTime = ReadFiniteFloat(record, L"PowerupSpikeStripMinTime", 5.0f);
    PowerupSpikeStripMaxTime = ReadFiniteFloat(record, L"PowerupSpikeStripMaxTime", 10.0f);
    PowerupEMPMinTime = ReadFiniteFloat(record, L"PowerupEMPMinTime", 5.0f);
    PowerupEMPMaxTime = ReadFiniteFloat(record, L"PowerupEMPMaxTime", 10.0f);
}

OpponentsComponent::OpponentsComponent() {}

OpponentsComponent::~OpponentsComponent() {}

const cs::ComponentType* OpponentsComponent::Type()
{
    return cs::DefineComponentType<OpponentsComponent>(L"OpponentsComponent", Component::Type(), &Create,
                                                        &Deserialize);
}

const cs::ComponentType* OpponentsComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> OpponentsComponent::Create()
{
    return cs::component_ptr<cs::Component>(new OpponentsComponent());
}

void OpponentsComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                     cs::SceneDeserializer&)
{
    const cs::component_ptr<OpponentsComponent> list = cs::component_ptr_cast<OpponentsComponent>(component);
    if (!list)
        return;
    // A missing array reads as an empty one, so the loop does not run and no opponent is added.
    const sb::Array array = record.Get<sb::Array>(L"OpponentArray", sb::Array());
    const int count = array.Size();
    for (int i = 0; i < count; ++i) {
        OpponentDescription opponent;
        // An element that falls back to the empty object is not skipped; it adds an opponent made
        // of defaults, so later elements keep their positions relative to the array.
        opponent.Deserialize(array.Get<sb::Object>(i, sb::Object()));
        // Appends in array order, after whatever the list already holds.
        list->opponents.push_back(opponent);
    }
}

}  // namespace event
}  // namespace zarn
