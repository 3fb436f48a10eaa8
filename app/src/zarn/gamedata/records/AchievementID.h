#pragma once
// The 24 levelled achievements of a career, numbered without gaps: the
// screens address an achievement by its number, the same in both careers,
// although some numbers count a different gadget or event type per career.

namespace zarn {
namespace gamedata {
namespace AchievementID {

enum AchievementID : int {
    TutorialLawbreaker = 0,  // cop: the tutorial; racer: police takedowns
    Bounty = 1,
    Tier1Rating = 2,
    Tier2Rating = 3,
    Tier3Rating = 4,
    Tier4Rating = 5,
    EventInterceptor = 6,
    EventCrackdownEliminator = 7,
    EventApbRoadRace = 8,
    EventTimeAttackSpeedTrap = 9,
    MultiplayerPlayed = 10,
    MultiplayerWon = 11,
    SpikeStripOilSlick = 12,
    RoadblockOverdrive = 13,
    EmpJammer = 14,
    Speed = 15,
    Nitrous = 16,
    Drift = 17,
    Nudge = 18,
    NearMiss = 19,
    Collidables = 20,
    Handbrake = 21,
    CleanDriving = 22,
    Distance = 23,
    Count = 24,
};

}  // namespace AchievementID
}  // namespace gamedata
}  // namespace zarn
