#pragma once
// One event's Timeboard wall: its rows in the answer's order and the id of
// the event it belongs to.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/TimeboardRowDetails.h"

namespace general {
namespace http {
namespace duelnet {

struct TimeboardDetails {
    // The vector is copied; the rows are shared.
    TimeboardDetails(const std::vector<boost::shared_ptr<TimeboardRowDetails>>& rows, int32_t eventID)
        : m_Rows(rows), m_EventID(eventID)
    {
    }

    std::vector<boost::shared_ptr<TimeboardRowDetails>> m_Rows;
    int32_t m_EventID;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general
