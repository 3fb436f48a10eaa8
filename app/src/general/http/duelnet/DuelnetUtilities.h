#pragma once
// The two tables that turn the game's event and car ids (the race and car
// descriptions' file names) into the services' numbers and back, and the
// game reports: flat key/value lists of the player's best result in one
// event, for the account service's game-report query.
//
// The event table has 48 rows, ids 2000001 to 2000048; the vehicle table 30
// rows of fixed ids, ten of them twice. Names are empty until the content
// loader sets them by a running index over the careers (police first); a
// lookup returns the first matching row, 0 or an empty name when none
// matches.
//
// Threads: the tables are filled and named during start-up (the start-up
// task) and only read afterwards, unlocked. A report belongs to its caller.

#include <cstdint>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/DuelnetIDs.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

struct DriverDetails;
struct EventDetails;

// Keys ordered character code by character code.
using GameReport = orvostl::map<qx::String, qx::String>;

class DuelnetUtilities {
public:
    static constexpr int kEventCount = 48;
    static constexpr int kVehicleCount = 30;
    static constexpr int32_t kFirstEventID = 2000001;

    static const wchar_t* const s_RaceReportID;
    static const wchar_t* const s_SpeedtrapReportID;
    static constexpr int32_t s_RaceTDFID = 0x1E1B52EF;
    static constexpr int32_t s_SpeedTrapTDFID = static_cast<int32_t>(0xAEC21290u);

    DuelnetUtilities() = delete;

    // Each replaces its table with the fixed rows, every name empty.
    static void PopulateEventIDs();
    static void PopulateVehicleIDs();
    // Fill an empty table first; an index outside the rows changes nothing.
    static void SetEventIDString(int index, qx::String name);
    static void SetVehicleIDString(int index, qx::String name);
    // Fills an empty event table first; 0 outside the rows.
    static DuelnetEventID GetEventIDFromIndex(int index);
    // Never fill a table: before it is filled every lookup misses.
    static DuelnetEventID GetEventIDFromName(const qx::String& name);
    static DuelnetVehicleID GetVehicleIDFromName(const qx::String& name);
    static qx::String GetEventNameFromID(DuelnetEventID id);
    static qx::String GetVehicleNameFromID(DuelnetVehicleID id);

    // The ten keys of a race's or a speed trap's report for the persona.
    // Both records must be there; a null one gives an empty report.
    static GameReport GetGameReportFromRaceEvent(const boost::shared_ptr<EventDetails>& event,
                                                 const boost::shared_ptr<DriverDetails>& driver, int64_t personaID);
    static GameReport GetGameReportFromSpeedtrapEvent(const boost::shared_ptr<EventDetails>& event,
                                                      const boost::shared_ptr<DriverDetails>& driver,
                                                      int64_t personaID);
    static void GenerateCommonEventGameReportValues(const boost::shared_ptr<EventDetails>& event, GameReport& report,
                                                    const qx::String& persona);
    static void GenerateCommonDriverGameReportValues(const boost::shared_ptr<DriverDetails>& driver,
                                                     GameReport& report, const qx::String& persona);

private:
    using EventRow = std::pair<DuelnetEventID, qx::String>;
    using VehicleRow = std::pair<DuelnetVehicleID, qx::String>;

    static orvostl::vector<EventRow> s_EventIDString;
    static orvostl::vector<VehicleRow> s_VehicleIDString;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general
