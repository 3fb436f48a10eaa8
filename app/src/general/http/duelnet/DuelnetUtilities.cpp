/*
 * Keeps two static tables that pair service ids with the game's names, and builds flat reports of
 * a result for one persona. The tables are filled with ids first and named by row index
 * afterwards; lookups then scan them from the front. Both report kinds go through one shared
 * builder, which writes the event's keys and the driver's keys into a single map. The public entry
 * points differ only in two tags and in how they derive the result value.
 */
#include "general/http/duelnet/DuelnetUtilities.h"

#include <string>

#include "general/http/duelnet/DriverDetails.h"
#include "general/http/duelnet/EventDetails.h"

namespace general {
namespace http {
namespace duelnet {

namespace {

// The services' numbers of the cars, in row order; ten occur twice (rows
// 1 to 13 again as 16 to 28, some of them).
const int32_t kVehicleIDs[DuelnetUtilities::kVehicleCount] = {
    383627, 118530, 172714, 380329, 383403, 292004, 380157, 529453, 383693, 293191,
    329096, 121050, 383242, 1065194, 383354, 383613, 118530, 172714, 172715, 383403,
    292004, 383389, 529453, 383693, 293191, 329012, 121050, 383242, 1065194, 383707};

// Takes long long so that one helper serves the 64-bit persona id as well as the 32-bit ids, ranks
// and results.
qx::String Decimal(long long value)
{
    const std::string text = std::to_string(value);
    return qx::String(text.begin(), text.end());
}

// Persona 42 with the tag "time" gives "res|42|time". The prefix keeps result keys apart from the
// driver keys below, even for equal tags.
qx::String ResultKey(const qx::String& persona, const wchar_t* tag)
{
    return L"res|" + persona + L"|" + tag;
}

// Persona 42 with the tag "crnk" gives "driv|42|crnk".
qx::String DriverKey(const qx::String& persona, const wchar_t* tag)
{
    return L"driv|" + persona + L"|" + tag;
}

// Names the row at the index in either table. The size is cast to int so that a negative index is
// compared as a signed number.
template <class Rows>
void Name(Rows& rows, int index, qx::String& name)
{
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return;
    // The swap moves the text in without copying it and leaves the row's old name in the argument.
    // The setters take their name by value, so only their own copy is changed.
    rows[static_cast<size_t>(index)].second.swap(name);
}

// Linear scan by name. Id appears only in the return type and cannot be deduced, so callers have
// to spell it out.
template <class Id, class Rows>
Id FindID(const Rows& rows, const qx::String& name)
{
    for (const auto& row : rows)
        if (row.second == name)
            return row.first;
    return static_cast<Id>(0);
}

// Linear scan by id, where the first row wins. Car 118530 stands in rows 1 and 16, so its name is
// read from row 1 and a name set on row 16 is not returned for it.
template <class Rows, class Id>
qx::String FindName(const Rows& rows, Id id)
{
    for (const auto& row : rows)
        if (row.first == id)
            return row.second;
    return qx::String();
}

// The report steps shared by both kinds: what differs is the tag of the
// event id and the value written under the result's tag.
GameReport BuildReport(const boost::shared_ptr<EventDetails>& event, const boost::shared_ptr<DriverDetails>& driver,
                       int64_t personaID, const wchar_t* eventTag, const wchar_t* valueTag, long long value)
{
    GameReport report;
    // Leaves before any key is written, so a report is either complete or empty, never half
    // filled.
    if (!event || !driver)
        return report;
    const qx::String persona = Decimal(static_cast<long long>(personaID));
    report[ResultKey(persona, eventTag)] = Decimal(event->m_EventID);
    // The common tags differ from both kinds' own tags, so no write here replaces another and the
    // order of these steps does not affect the result.
    DuelnetUtilities::GenerateCommonEventGameReportValues(event, report, persona);
    report[ResultKey(persona, valueTag)] = Decimal(value);
    DuelnetUtilities::GenerateCommonDriverGameReportValues(driver, report, persona);
    return report;
}

}  // namespace

const wchar_t* const DuelnetUtilities::s_RaceReportID = L"race_single";
const wchar_t* const DuelnetUtilities::s_SpeedtrapReportID = L"speedtrap_single";
orvostl::vector<DuelnetUtilities::EventRow> DuelnetUtilities::s_EventIDString;
orvostl::vector<DuelnetUtilities::VehicleRow> DuelnetUtilities::s_VehicleIDString;

// Ids are consecutive: row 0 gets 2000001 and row 47 gets 2000048. Calling this again drops all
// names set so far.
void DuelnetUtilities::PopulateEventIDs()
{
    s_EventIDString.clear();
    for (int k = 0; k < kEventCount; ++k)
        s_EventIDString.emplace_back(static_cast<DuelnetEventID>(kFirstEventID + k), qx::String());
}

void DuelnetUtilities::PopulateVehicleIDs()
{
    s_VehicleIDString.clear();
    // Repeated ids are kept as separate rows, because names are assigned by row index and merging
    // them would shift every later row.
    for (int32_t id : kVehicleIDs)
        s_VehicleIDString.emplace_back(static_cast<DuelnetVehicleID>(id), qx::String());
}

void DuelnetUtilities::SetEventIDString(int index, qx::String name)
{
    // Filling only an empty table keeps the names set by earlier calls; an unconditional refill
    // would wipe them each time.
    if (s_EventIDString.empty())
        PopulateEventIDs();
    Name(s_EventIDString, index, name);
}

void DuelnetUtilities::SetVehicleIDString(int index, qx::String name)
{
    if (s_VehicleIDString.empty())
        PopulateVehicleIDs();
    Name(s_VehicleIDString, index, name);
}

DuelnetEventID DuelnetUtilities::GetEventIDFromIndex(int index)
{
    if (s_EventIDString.empty())
        PopulateEventIDs();
    // With the full table, 0 to 47 are valid; 48 or -1 gives the none value.
    if (index < 0 || index >= static_cast<int>(s_EventIDString.size()))
        return DUELNET_EVENT_NONE;
    return s_EventIDString[static_cast<size_t>(index)].first;
}

DuelnetEventID DuelnetUtilities::GetEventIDFromName(const qx::String& name)
{
    // Reads the table as it stands, unlike the index lookup above, which fills it on demand.
    return FindID<DuelnetEventID>(s_EventIDString, name);
}

DuelnetVehicleID DuelnetUtilities::GetVehicleIDFromName(const qx::String& name)
{
    return FindID<DuelnetVehicleID>(s_VehicleIDString, name);
}

qx::String DuelnetUtilities::GetEventNameFromID(DuelnetEventID id)
{
    return FindName(s_EventIDString, id);
}

qx::String DuelnetUtilities::GetVehicleNameFromID(DuelnetVehicleID id)
{
    return FindName(s_VehicleIDString, id);
}

GameReport DuelnetUtilities::GetGameReportFromRaceEvent(const boost::shared_ptr<EventDetails>& event,
                                                        const boost::shared_ptr<DriverDetails>& driver,
                                                        int64_t personaID)
{
    // To the nearest 10 ms, the division truncating toward zero (so -1, no
    // time yet, gives 0). Widened first: a saved value near the top of the
    // range must not overflow.
    const long long time = event ? (static_cast<long long>(event->m_RaceValue) + 5) / 10 * 10 : 0;
    // A time of 83456 ms is sent as 83460 and 83454 as 83450. The 0 for a null event is not sent,
    // since the builder then returns an empty report.
    return BuildReport(event, driver, personaID, L"race", L"time", time);
}

GameReport DuelnetUtilities::GetGameReportFromSpeedtrapEvent(const boost::shared_ptr<EventDetails>& event,
                                                             const boost::shared_ptr<DriverDetails>& driver,
                                                             int64_t personaID)
{
    // The score goes out unrounded, so a record without a result sends -1 here, where the race
    // report would send 0.
    return BuildReport(event, driver, personaID, L"evnt", L"bnty", event ? event->m_RaceValue : 0);
}

void DuelnetUtilities::GenerateCommonEventGameReportValues(const boost::shared_ptr<EventDetails>& event,
                                                           GameReport& report, const qx::String& persona)
{
    // The shared builder has already ruled out null; this test serves direct callers, whose report
    // is then left as it was.
    if (!event)
        return;
    report[ResultKey(persona, L"vehi")] = Decimal(event->m_VehicleID);
    // This flag, like the two further down, is a constant and does not depend on the record; only
    // the car and the attempts are read from it.
    report[ResultKey(persona, L"pbst")] = L"1";
    report[ResultKey(persona, L"atmp")] = Decimal(event->m_Attempts);
    report[ResultKey(persona, L"frst")] = L"1";
    report[ResultKey(persona, L"win")] = L"1";
}

void DuelnetUtilities::GenerateCommonDriverGameReportValues(const boost::shared_ptr<DriverDetails>& driver,
                                                            GameReport& report, const qx::String& persona)
{
    if (!driver)
        return;
    // Only the two ranks are taken from the driver record; its name and bounties do not enter the
    // report.
    report[DriverKey(persona, L"crnk")] = Decimal(driver->m_CopRank);
    report[DriverKey(persona, L"rrnk")] = Decimal(driver->m_RacerRank);
    report[DriverKey(persona, L"vers")] = L"1";
}

}  // namespace duelnet
}  // namespace http
}  // namespace general
