#pragma once
// One row of an event's Timeboard wall as the service ranks it. Never
// changed after it is made; shared between the query and the screen.

#include <cstdint>

#include "general/http/duelnet/DuelnetIDs.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

struct TimeboardRowDetails {
    TimeboardRowDetails(const qx::String& gamertag, int32_t vehicleID, const qx::String& heading,
                        const qx::String& value, int32_t position, int32_t attempts, bool isPoster)
        : m_Gamertag(gamertag),
          m_VehicleID(vehicleID),
          m_Heading(heading),
          m_Value(value),
          m_Position(position),
          m_Attempts(attempts),
          m_IsPoster(isPoster)
    {
    }

    qx::String m_Gamertag;
    // A DuelnetVehicleID value (-1 when the answer gave none).
    int32_t m_VehicleID;
    qx::String m_Heading;
    // The service's display text of the result; never parsed here.
    qx::String m_Value;
    int32_t m_Position;
    int32_t m_Attempts;
    bool m_IsPoster;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general
