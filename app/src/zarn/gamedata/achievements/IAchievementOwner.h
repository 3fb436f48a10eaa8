#pragma once
// What an achievement asks of the set that owns it (Achievements, one
// folder up, which creates every achievement and implements this): to be
// told when a commit has taken the achievement up a level. The achievement
// kinds of this folder name their owner through this alone, so that they
// need nothing of the set.
//
// Game thread, as Commit is; the owner outlives its achievements.

namespace zarn {
namespace gamedata {

class AchievementLogic;

class IAchievementOwner {
public:
    // The achievement has just gained a level in its Commit.
    virtual void AchievementReached(AchievementLogic& achievement) = 0;

protected:
    ~IAchievementOwner() {}
};

}  // namespace gamedata
}  // namespace zarn
