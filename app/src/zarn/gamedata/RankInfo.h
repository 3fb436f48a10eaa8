#pragma once
// The run-time record of one rank of either career, made by the rank
// progression from the rank's description and held by shared pointer.

#include <cstdint>

#include "qx/QXString.h"

namespace zarn {
namespace gamedata {

class RankInfo {
public:
    RankInfo(const qx::String& id, int32_t careerPointsRequired, bool isCopRank, int32_t rankIndex)
        : m_RankID(id),
          m_CareerPointsRequired(careerPointsRequired),
          m_IsCopRank(isCopRank),
          m_RankIndex(rankIndex),
          m_Unlocked(false)
    {
    }
    virtual ~RankInfo() {}

    qx::String m_RankID;
    int32_t m_CareerPointsRequired;
    bool m_IsCopRank;
    // The position in its own career's list; each career counts from 0.
    int32_t m_RankIndex;
    bool m_Unlocked;
};

}  // namespace gamedata
}  // namespace zarn
