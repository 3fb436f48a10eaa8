#pragma once
// What every kind does when a commit finds new levels: the rewards go into
// the career points of the achievement's own career, kept in the save
// database the achievement is bound to.

#include "zarn/gamedata/achievements/AchievementLogic.h"
#include "zarn/gamedata/achievements/LevelTable.h"

namespace zarn {
namespace gamedata {
namespace achievements {

// Adds reward to the career's points ("CopCareerPoints" or
// "RacerCareerPoints" of the save root), held at the largest 32-bit count
// rather than wrapping to a small one. Nothing is paid while the
// achievement is not bound to a save.
void PayReward(const AchievementLogic& achievement, int reward);

// The rewards of the levels after paidLevel up to reachedLevel, lowest first.
template <typename T, int L>
void PayLevels(const AchievementLogic& achievement, const LevelTable<T, L>& table, int paidLevel, int reachedLevel)
{
    for (int level = paidLevel + 1; level <= reachedLevel; ++level)
        PayReward(achievement, table.GetReward(level));
}

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
