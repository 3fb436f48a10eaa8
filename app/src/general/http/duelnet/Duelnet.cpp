/*
 * Holds the request settings of the comparison service and moves the player's event statistics
 * between memory and the save. LoadEventStats fills the map with one record per known event,
 * creating save elements where they are missing; the game then works on those records, and
 * SaveEventStats writes them back. Both directions go through GetEventDetailsObject, which finds
 * an event's element by id or appends a new one. The map gets its keys from the load alone, so a
 * save made before any load writes nothing. The settings are independent of the instance and can
 * be used before it exists.
 */
#include "general/http/duelnet/Duelnet.h"

#include "general/http/SharedSetting.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/gamedata/SaveRecords.h"

namespace general {
namespace http {
namespace duelnet {

namespace {

namespace sb = qx::serialization;

// "Duelnet/warn", on: statistics of the save that could not be kept.
qx::log::LogBuffer g_DuelnetWarn("Duelnet/warn", &qx::log::warn, true, false);

// Only the kind is compared with this, to tell whether the saved array can hold objects at all.
const sb::FieldType kRecordRefs(sb::FieldType::ObjectRef, 0);

// Function-local, so that they exist before any static initialiser asks.
SharedSetting& BaseAddress()
{
    static SharedSetting setting;
    return setting;
}

SharedSetting& Locale()
{
    static SharedSetting setting{qx::String(Duelnet::kDefaultLocale)};
    return setting;
}

Duelnet* s_Instance = nullptr;

}  // namespace

const wchar_t* const Duelnet::s_Platform = L"ios";
const wchar_t* const Duelnet::s_Version = L"051";
const wchar_t* const Duelnet::kDefaultLocale = L"en";
// This and the names below are the field keys in existing saves. Changing one makes the old data
// unfindable: a renamed array, for example, counts as missing and is started afresh.
const wchar_t* const Duelnet::DATABASE_EVENTSTATS_ARRAY_ID = L"EventStats";
const wchar_t* const Duelnet::DATABASE_EVENT_ID = L"EventID";
const wchar_t* const Duelnet::DATABASE_VEHICLE_ID = L"VehicleID";
const wchar_t* const Duelnet::DATABASE_RACE_VALUE_ID = L"RaceValue";
const wchar_t* const Duelnet::DATABASE_ATTEMPTS_ID = L"Attempts";
const wchar_t* const Duelnet::DATABASE_STARS_ID = L"Stars";
const wchar_t* const Duelnet::DATABASE_UPLOADED_ID = L"Uploaded";
const wchar_t* const Duelnet::DATABASE_ISSPEEDTRAP_ID = L"IsSpeedtrap";

Duelnet* Duelnet::GetInstance()
{
    if (!s_Instance)
        s_Instance = new Duelnet;
    return s_Instance;
}

void Duelnet::SetServiceAddress(const qx::String& baseAddress)
{
    BaseAddress().Set(baseAddress);
}

qx::String Duelnet::GetServerURL()
{
    const qx::String base = BaseAddress().Get();
    // The path is joined without adding a slash, so the base must end in one. Without a base the
    // result is empty rather than a bare path.
    return base.empty() ? qx::String() : base + L"_services/json_portal.ws.php";
}

qx::String Duelnet::GetGameServerURL()
{
    const qx::String base = BaseAddress().Get();
    return base.empty() ? qx::String() : base + L"game/";
}

qx::String Duelnet::GetLocale()
{
    return Locale().Get();
}

void Duelnet::SetLocale(const qx::String& locale)
{
    Locale().Set(locale);
}

// The driver record exists from the start and EraseEventStats replaces it with a new one, so
// GetDriverDetails needs no load first.
Duelnet::Duelnet() : m_DriverDetails(new DriverDetails) {}

sb::Object Duelnet::CreateNewEventDetailsObject(const boost::shared_ptr<sb::Database>& database, DuelnetEventID id)
{
    // The new object belongs to no list yet; GetEventDetailsObject appends it once its fields are
    // filled.
    const sb::Object element = database->CreateObject();
    element.Set(qx::String(DATABASE_EVENT_ID), static_cast<int>(id));
    element.Set(qx::String(DATABASE_VEHICLE_ID), 0);
    element.Set(qx::String(DATABASE_RACE_VALUE_ID), -1);
    element.Set(qx::String(DATABASE_ATTEMPTS_ID), 0);
    element.Set(qx::String(DATABASE_STARS_ID), -1);
    element.Set(qx::String(DATABASE_UPLOADED_ID), true);
    element.Set(qx::String(DATABASE_ISSPEEDTRAP_ID), false);
    return element;
}

// Finds or creates, so even a plain read can add an element to the save. The search is linear and
// the first element with the id wins; a later duplicate is neither read nor updated.
sb::Object Duelnet::GetEventDetailsObject(const boost::shared_ptr<sb::Database>& database, DuelnetEventID id)
{
    const qx::String arrayKey(DATABASE_EVENTSTATS_ARRAY_ID);
    const sb::Object root = database->GetRoot();
    const sb::Array elements = root.Get<sb::Array>(arrayKey);
    // An array of anything but objects holds no statistics and could take
    // none: it is replaced as a missing one is.
    const bool usable = !elements.IsNull() && elements.GetElementType().m_Kind == kRecordRefs.m_Kind;
    if (!usable && root.HasField(arrayKey))
        QX_LOG(g_DuelnetWarn) << "Duelnet: the save's " << arrayKey << " is not an array of objects; it is made anew\n";
    // A count of 0 for an unusable array skips the loop, so its elements are never read as
    // objects.
    const int count = usable ? elements.Size() : 0;
    const qx::String idKey(DATABASE_EVENT_ID);
    for (int i = 0; i < count; ++i) {
        const sb::Object element = elements.Get<sb::Object>(i);
        // No id (or none that reads) is id 0.
        if (!element.IsNull() && element.Get<int>(idKey, 0) == static_cast<int>(id))
            return element;
    }
    const sb::Object created = CreateNewEventDetailsObject(database, id);
    // If the append fails, the caller still gets an object it can read and write, but it is not in
    // the save's list, so what is written to it is not found again.
    QX_FAIL_COND_V(!zarn::gamedata::AppendSaveRecord(*database, arrayKey, created), g_DuelnetWarn, created,
                   "event " << static_cast<int>(id) << " cannot be added to " << arrayKey);
    return created;
}

void Duelnet::SaveEventDetails(const boost::shared_ptr<sb::Database>& database,
                               const boost::shared_ptr<EventDetails>& details)
{
    // The object is a handle to the save's element: setting fields through it changes the save
    // itself, with no separate write-back.
    const sb::Object element = GetEventDetailsObject(database, details->m_EventID);
    element.Set(qx::String(DATABASE_EVENT_ID), static_cast<int>(details->m_EventID));
    // The enum values are cast to int because the load reads these fields back with Get<int>.
    element.Set(qx::String(DATABASE_VEHICLE_ID), static_cast<int>(details->m_VehicleID));
    element.Set(qx::String(DATABASE_RACE_VALUE_ID), static_cast<int>(details->m_RaceValue));
    element.Set(qx::String(DATABASE_ATTEMPTS_ID), static_cast<int>(details->m_Attempts));
    element.Set(qx::String(DATABASE_STARS_ID), static_cast<int>(details->m_Stars));
    element.Set(qx::String(DATABASE_UPLOADED_ID), details->m_Uploaded);
    element.Set(qx::String(DATABASE_ISSPEEDTRAP_ID), details->m_IsSpeedtrap);
}

void Duelnet::SaveEventStats(const boost::shared_ptr<sb::Database>& database)
{
    if (!database)
        return;
    for (const auto& entry : m_EventDetails)
        if (entry.second)
            SaveEventDetails(database, entry.second);
}

boost::shared_ptr<EventDetails> Duelnet::GetEventDetailsFromDatabase(const boost::shared_ptr<sb::Database>& database,
                                                                     DuelnetEventID id)
{
    const sb::Object element = GetEventDetailsObject(database, id);
    // These fallbacks apply to a field missing from an existing element and differ from the
    // defaults of a new one: a new element reads back race value -1 and uploaded true, while an
    // old element lacking those fields gives 0 and false.
    const auto read = [&element](const wchar_t* key) { return element.Get<int>(qx::String(key), 0); };
    boost::shared_ptr<EventDetails> details(
        new EventDetails(static_cast<DuelnetEventID>(read(DATABASE_EVENT_ID)),
                         static_cast<DuelnetVehicleID>(read(DATABASE_VEHICLE_ID)), read(DATABASE_RACE_VALUE_ID),
                         read(DATABASE_ATTEMPTS_ID), read(DATABASE_STARS_ID),
                         element.Get<bool>(qx::String(DATABASE_UPLOADED_ID), false)));
    details->m_IsSpeedtrap = element.Get<bool>(qx::String(DATABASE_ISSPEEDTRAP_ID), false);
    return details;
}

void Duelnet::LoadEventStats(const boost::shared_ptr<sb::Database>& database)
{
    if (!database)
        return;
    for (int index = 0; index < DuelnetUtilities::kEventCount; ++index) {
        const DuelnetEventID id = DuelnetUtilities::GetEventIDFromIndex(index);
        // Replaces the record object instead of updating it, so a pointer taken before a second
        // load keeps the old values.
        m_EventDetails[id] = GetEventDetailsFromDatabase(database, id);
    }
}

void Duelnet::EraseEventStats()
{
    // Only memory is reset; the save keeps its old statistics until the next SaveEventStats. Each
    // record is a new object, so pointers taken earlier still show the old values.
    for (auto& entry : m_EventDetails)
        entry.second.reset(new EventDetails(entry.first));
    m_DriverDetails.reset(new DriverDetails);
}

boost::shared_ptr<EventDetails> Duelnet::GetEventDetailsFromDatabase(DuelnetEventID id) const
{
    // Looked up with find, because the map's index operator would insert a null record for an
    // unknown id.
    const auto found = m_EventDetails.find(id);
    return found == m_EventDetails.end() ? boost::shared_ptr<EventDetails>() : found->second;
}

}  // namespace duelnet
}  // namespace http
}  // namespace general
