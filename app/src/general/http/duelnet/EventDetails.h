#pragma once
// The local player's comparison statistics of one event: the best result,
// the car that set it and whether the service has it yet. Shared with the
// callers, who change it in place (progression after a race, the friends
// screens after a report was accepted).

#include <cstdint>

#include "general/http/duelnet/DuelnetIDs.h"

namespace general {
namespace http {
namespace duelnet {

struct EventDetails {
    explicit EventDetails(DuelnetEventID eventID) : m_EventID(eventID) {}
    EventDetails(DuelnetEventID eventID, DuelnetVehicleID vehicleID, int32_t raceValue, int32_t attempts,
                 int32_t stars, bool uploaded)
        : m_EventID(eventID),
          m_VehicleID(vehicleID),
          m_RaceValue(raceValue),
          m_Attempts(attempts),
          m_Stars(stars),
          m_Uploaded(uploaded)
    {
    }

    DuelnetEventID m_EventID;
    DuelnetVehicleID m_VehicleID = DUELNET_VEHICLE_NONE;
    // Time events: the best time in whole ms (lower is better); speed traps:
    // the score (higher is better); -1 while there is none.
    int32_t m_RaceValue = -1;
    // Races since the last accepted game report.
    int32_t m_Attempts = 0;
    // -1 in every record made here; a saved value is kept and written back.
    int32_t m_Stars = -1;
    // The current best is known to the service.
    bool m_Uploaded = true;
    bool m_IsSpeedtrap = false;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general
