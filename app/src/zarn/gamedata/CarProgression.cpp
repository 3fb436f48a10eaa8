/*
 * Tracks which cars are open and gives access to their paint and to each career's selected car.
 * LoadProgression fills m_Cars from the game description, InitProgression then sets the open flags
 * from the ranks, and UpdateProgression opens further cars and records them as new unlocks. Open
 * flags live only in memory, while paint and selections go straight to the save. The paint methods
 * reach a car's record through GetCarObject and leave the field work to the free functions of the
 * same names.
 */
#include "zarn/gamedata/CarProgression.h"

#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/gamedata/CarPaint.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"

namespace zarn {
namespace gamedata {

namespace sb = qx::serialization;

const qx::String CarProgression::DATABASE_CAR_ARRAY_ID = L"Cars";
const qx::String CarProgression::DATABASE_CAR_SELECTED_COP = L"CarSelectedCop";
const qx::String CarProgression::DATABASE_CAR_SELECTED_RACER = L"CarSelectedRacer";

CarProgression::CarProgression(ProgressionType::ProgressionType type, ProgressionManager& manager,
                               GameDescriptionComponent* gameDescription, sb::Database* save)
    : Progression(type), m_Manager(manager), m_GameDescription(gameDescription), m_Save(save)
{
}

CarProgression::~CarProgression() {}

void CarProgression::LoadProgression()
{
    if (!m_GameDescription)
        return;
    for (const GameDescriptionComponent::CarPtr& car : m_GameDescription->GetCarDescriptions(CareerType::Both)) {
        if (!car)
            continue;
        CarInfoPtr info(new CarInfo);
        info->m_ID = car->m_ID;
        info->m_IsCopCar = car->m_IsCop;
        info->m_RequiredRank = car->m_RequiredRankPrefabFilename;
        info->m_DefaultColor = car->m_DefaultColor;
        // Keyed by id, so when two descriptions share an id the later one replaces the earlier.
        // The car stays locked until InitProgression or UpdateProgression looks at its rank.
        m_Cars[info->m_ID] = info;
    }
}

void CarProgression::InitProgression()
{
    // Sets the flags without adding to m_NewUnlocks, so cars that are open from the start are not
    // reported as new.
    for (const auto& entry : m_Cars)
        entry.second->m_Unlocked = m_Manager.IsRankUnlocked(entry.second->m_RequiredRank);
}

void CarProgression::UpdateProgression()
{
    for (const auto& entry : m_Cars) {
        CarInfo& car = *entry.second;
        // Only the step from locked to open gets past this test, so repeated calls report a car
        // once. An open car is not locked again here, even if its rank no longer counts as
        // unlocked.
        if (car.m_Unlocked || !m_Manager.IsRankUnlocked(car.m_RequiredRank))
            continue;
        car.m_Unlocked = true;
        m_NewUnlocks.push_back(boost::shared_ptr<UnlockInfo>(new UnlockInfo(car.m_ID, ProgressionType::Cars)));
    }
}

void CarProgression::ResetProgression()
{
    if (m_Save) {
        const sb::Object root = m_Save->GetRoot();
        // Dropping the whole array discards the paint of all cars; GetCarObject makes a record
        // afresh, with the default colour, when a car is next asked for.
        for (const qx::String& key : {DATABASE_CAR_ARRAY_ID, DATABASE_CAR_SELECTED_RACER, DATABASE_CAR_SELECTED_COP})
            root.Unset(key);
    }
    // Every car is locked here, whatever its rank. InitProgression reopens cars silently, whereas
    // UpdateProgression would report each one it reopens as a new unlock.
    for (const auto& entry : m_Cars)
        entry.second->m_Unlocked = false;
}

const CarProgression::CarInfoPtr& CarProgression::InternalFind(const qx::String& id) const
{
    // The shared null pointer lets the function return a reference on a miss too. On a hit the
    // reference points into m_Cars, so it must not be kept across a change to the map.
    static const CarInfoPtr kNone;
    const auto found = m_Cars.find(id);
    return found == m_Cars.end() ? kNone : found->second;
}

sb::Object CarProgression::GetCarObject(const qx::String& id)
{
    const CarInfoPtr& car = InternalFind(id);
    // Tested before the save is touched, so an unknown id never gains a record. For a known car
    // even a read can add one, which is why the paint getters are not const.
    if (!car || !m_Save)
        return sb::Object();
    return FindOrAddCarObject(*m_Save, id, car->m_DefaultColor);
}

bool CarProgression::IsCarUnlocked(const qx::String& id) const
{
    const CarInfoPtr& car = InternalFind(id);
    return car && car->m_Unlocked;
}

qx::String CarProgression::GetSelectedCar(CareerType::CareerType career) const
{
    // Any career other than Racer, Both included, is answered as the cop one.
    const bool racer = career == CareerType::Racer;
    if (m_Save) {
        // A selection of a car the content no longer describes, or of the
        // other career's car, would put the player in a car no screen offers.
        const qx::String saved = m_Save->GetRoot().Get<qx::String>(
            racer ? DATABASE_CAR_SELECTED_RACER : DATABASE_CAR_SELECTED_COP, qx::String());
        const CarInfoPtr& car = InternalFind(saved);
        // The flags must be opposite: a racer request (true) needs m_IsCopCar false, a cop request
        // (false) needs it true.
        if (car && car->m_IsCopCar != racer)
            return saved;
    }
    if (!m_GameDescription)
        return qx::String();
    const GameDescriptionComponent::IDList& starting =
        m_GameDescription->GetStartingCarIDs(racer ? CareerType::Racer : CareerType::Cop);
    return starting.empty() ? qx::String() : starting.front();
}

void CarProgression::SetSelectedCar(const qx::String& id)
{
    // The car's own flag picks the key, so selecting a cop car leaves the racer selection as it
    // was.
    const CarInfoPtr& car = InternalFind(id);
    if (!car || !m_Save)
        return;
    m_Save->GetRoot().Set(car->m_IsCopCar ? DATABASE_CAR_SELECTED_COP : DATABASE_CAR_SELECTED_RACER, id);
}

qx::Color CarProgression::GetCarColor(const qx::String& id)
{
    const sb::Object object = GetCarObject(id);
    if (object.IsNull())
        return qx::Color();
    // InternalFind cannot give null here, because GetCarObject returns a record only for a known
    // car. The gamedata:: prefix is needed since the member of the same name hides the free
    // function.
    return gamedata::GetCarColor(object, InternalFind(id)->m_DefaultColor);
}

void CarProgression::SetCarColor(const qx::String& id, const qx::Color& color)
{
    const sb::Object object = GetCarObject(id);
    if (!object.IsNull())
        gamedata::SetCarColor(object, color);
}

void CarProgression::GetCarColorHSV(const qx::String& id, int hsv[3])
{
    const sb::Object object = GetCarObject(id);
    // Zeros stand in for a missing record, so all three elements of the caller's array are written
    // in every case.
    const CarColorHSV values = object.IsNull() ? CarColorHSV{0, 0, 0} : gamedata::GetCarColorHSV(object);
    hsv[0] = values.hue;
    hsv[1] = values.saturation;
    hsv[2] = values.value;
}

void CarProgression::SetCarColorHSV(const qx::String& id, int hue, int saturation, int value)
{
    const sb::Object object = GetCarObject(id);
    // Changes only the three numbers; a caller that wants the ARGB colour to follow must call
    // SetCarColor as well.
    if (!object.IsNull())
        gamedata::SetCarColorHSV(object, hue, saturation, value);
}

}  // namespace gamedata
}  // namespace zarn
