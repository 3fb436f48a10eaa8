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
//                     ; then, once the race is over, the night drive
//                     (showcase/night_oval) chosen, its loading screen
//                     tapped through and the car driven by the game's
//                     autodrive round the sample oval under the night
//                     variant with its lights on ("race_night")
//                     ; then three careers' events by their ids, each
//                     through its loading screen: the police career's
//                     tutorial, pending on the fresh save, its overlay's
//                     first prompt ("tutorial"), the racer career's time
//                     attack ("timeattack") and the police career's speed
//                     trap ("speedtrap"), each driven to its end by the
//                     road race's first-lap tilts and brake taps
//   tutorial.script   the game from launch through a lap of the tutorial
//                     race, the car driven by the game's autodrive
//
// Every run writes the same bytes.

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleGameScriptPath[];
extern const char kSampleTutorialScriptPath[];
// The night drive the game script ends with: a free drive on the sample
// oval (SampleTrack.h) in the night variant (SampleEnvironment.h), no
// traffic, starting on the oval's "checkline0"; the race kit's free-drive
// race type. Outside the kit's folder: the race runner does not race it.
extern const char kSampleNightDriveEventPath[];
// As the script's "event" command names it.
extern const char kSampleNightDriveEventName[];

std::string MakeSampleGameScript();
std::string MakeSampleTutorialScript();
// The night drive's event prefab file; empty when it cannot be made.
std::string MakeSampleNightDriveEvent();

}  // namespace samplecontent
