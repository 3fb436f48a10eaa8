#pragma once
// The script of the program's menus run, "scripts/menus.script": the game
// from launch on the menus save (SampleMenusSave.h, the tutorial done), so
// that start-up ends on the main menu's loading screen and then its 3D
// backdrop, snapshot on it:
//
//   menu.png        the road and both cars on their marks, the camera on
//                   its main-menu loop
//   menu_loop.png   seconds later: the road pieces have scrolled on and the
//                   camera has moved along its loop
//
// Every run writes the same bytes.

#include <string>
#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

// Below the resource folder.
extern const char kSampleMenusScriptPath[];

std::string MakeSampleMenusScript();

// The menus run's script and save.
std::vector<SampleContentFile> MakeSampleMenusRun();

}  // namespace samplecontent
