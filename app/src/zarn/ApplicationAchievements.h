#pragma once
// How the achievements hear the running game: the player driver's events
// of each race, the race's in-race state, the analytics service for each
// achievement newly reached, the measures of the player's car (nitro,
// drift, distance, top speed) and the tier ratings the stars are counted
// from. The application installs them at start-up, once its progression
// manager and achievements exist, and removes the process-wide ones when it
// is destroyed. Every hook asks Application::GetApplication() afresh, so a
// hook outliving its application answers as with no race.

namespace zarn {
namespace gamedata {
struct AchievementsContext;
}  // namespace gamedata
}  // namespace zarn

namespace qx {
namespace app {

// Fills the race and analytics parts of the context (m_IsInRaceState,
// m_LogAnalytics, m_ListenToPlayer) and installs the race probe and tier
// rating sources of the achievement kinds.
void ConnectAchievementsToGame(zarn::gamedata::AchievementsContext& context);
// Removes the kinds' process-wide sources again.
void DisconnectAchievementsFromGame();

}  // namespace app
}  // namespace qx
