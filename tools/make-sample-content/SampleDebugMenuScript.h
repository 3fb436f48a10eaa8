#pragma once
// The script of the debug menu's headless run (qx::HostScript's commands),
// as make-sample-content writes it below "scripts/":
//
//   debug_menu.script   the game from launch into the tutorial race, as
//                       tutorial.script starts it; once the race runs,
//                       three quick taps in the debug menu's opening region
//                       (the top edge of the landscape screen, at (738, 180)
//                       in the script's upright points) open the menu over
//                       the race ("debug_menu"), and a tap on its "Cars"
//                       row lists the race's cars ("debug_menu_cars")
//
// Every run writes the same bytes.

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleDebugMenuScriptPath[];

std::string MakeSampleDebugMenuScript();

}  // namespace samplecontent
