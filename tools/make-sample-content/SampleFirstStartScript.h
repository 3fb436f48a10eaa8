#pragma once
// The scripts of the program's first-start runs, as make-sample-content
// writes them below "scripts/":
//
//   first_start.script    the game from launch on a fresh documents folder,
//                         as a new player goes through it: the intro, the
//                         start-up notice, the tutorial race driven by the
//                         game's autodrive with the script's brake tap,
//                         nitro swipe and handbrake turn (a tilt to full
//                         lock and a finger drawn down), its results, the
//                         car its bounty unlocked (declined) and the police
//                         map; the career select from the main menu; the
//                         racer career's first event from its
//                         map through the car select, its race (the car
//                         driven by the game's autodrive), results and
//                         career results, back to the map; a police
//                         career's event of the first tier the same way;
//                         the quick race from the main menu; the options,
//                         the units switched to km/h; then the game is
//                         left (the screens save as they go)
//   first_restart.script  the second launch on the same documents folder:
//                         the main menu (the tutorial done), the career
//                         statistics with the bounty and rank the first
//                         run earned (the police career's, the one last
//                         chosen), and a quick race whose speedometer reads
//                         km/h
//
// Each snapshot is named "first_*.png"; every run writes the same bytes.

#include <string>
#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

// Below the resource folder.
extern const char kSampleFirstStartScriptPath[];
extern const char kSampleFirstRestartScriptPath[];

std::string MakeSampleFirstStartScript();
std::string MakeSampleFirstRestartScript();

// Both scripts.
std::vector<SampleContentFile> MakeSampleFirstStartRun();

}  // namespace samplecontent
