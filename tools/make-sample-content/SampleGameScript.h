#pragma once
// The scripts of the program's own headless runs (qx::HostScript's
// commands), as make-sample-content writes them below "scripts/":
//
//   game.script       the game from launch into the sample kit's road race
//                     on the kit oval (kit/road_oval, two laps against
//                     three computer racers), driven to its result as a
//                     player drives it: the device's tilt steers through
//                     the bends, taps on the brake region slow the car
//                     before each, and the default options accelerate by
//                     themselves
//   tutorial.script   the game from launch through a lap of the tutorial
//                     race, the car driven by the game's autodrive
//
// Every run writes the same bytes.

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleGameScriptPath[];
extern const char kSampleTutorialScriptPath[];

std::string MakeSampleGameScript();
std::string MakeSampleTutorialScript();

}  // namespace samplecontent
