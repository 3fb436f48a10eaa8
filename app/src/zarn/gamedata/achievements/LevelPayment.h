#pragma once
// What every kind does when a commit finds new levels: the rewards go into
// the career points of the achievement's own career, kept in the save
// database the achievement is bound to.

#include "zarn/gamedata/AchievementLogic.h"

namespace zarn {
namespace gamedata {
namespace achievements {

// Adds reward to the career's points ("CopCareerPoints" or
// "RacerCareerPoints" of the save root), held at the largest 32-bit count
// rather than wrapping to a small one. Nothing is paid while the
// achievement is not bound to a save.
void PayReward(const AchievementLogic& achievement, int reward);

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
