#pragma once
// The headless script of the online run (scripts/run-online.sh) against
// the stand-in services (fake-online --seeded) on the menus save: the main
// menu's friends button, the login with the seeded account, the hub, the
// Timeboard wall switched to the racer career, a race started from the
// wall and driven by the game's autodrive, its results and career results,
// and the comparison after the race, whose wall carries the time the race
// posted. Snapshots "online_menu", "online_login", "online_hub",
// "online_wall", "online_race", "online_results" and "online_comparison".

#include <string>

namespace samplecontent {

extern const char kSampleOnlineScriptPath[];
extern const char kSampleOnlineRestartScriptPath[];

std::string MakeSampleOnlineScript();
// The next launch on the same documents with the login stored: the start
// opens the friends screens above the main menu by itself, signing in
// silently ("online_restart"); back to the main menu, the racer map, its
// event's details ("online_details") and their friends button, which opens
// the wall of that event ("online_details_wall").
std::string MakeSampleOnlineRestartScript();

}  // namespace samplecontent
