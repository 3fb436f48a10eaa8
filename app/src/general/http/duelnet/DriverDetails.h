#pragma once
// A driver's career standing: the local driver's ranks (progression writes
// them, the game reports read them) or a friend's name and bounties (the
// friends' data).

#include <cstdint>

#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

struct DriverDetails {
    qx::String m_Name;
    // Counted from 1.
    int32_t m_CopRank = 0;
    int32_t m_RacerRank = 0;
    int32_t m_CopBounty = 0;
    int32_t m_RacerBounty = 0;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general
