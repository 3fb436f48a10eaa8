#pragma once
// The script that walks the engine's sample screens 901 and 902 (SampleUI.h)
// and the confirmation dialog, apart from the game a player sees:
// "scripts/sample_screens.script", the game from launch into the tutorial
// race, the sample screens brought up over it by the script's "screen"
// command once the race runs. Its snapshots are named as the screens' own
// ("screen_in", "screen", "dialog", "dialog_press", "dialog_closed",
// "screen_next", "screen_bar", "screen_french", "widgets",
// "widgets_used"); run-main.sh writes them into "frames/samples".

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleScreensScriptPath[];  // "scripts/sample_screens.script"

std::string MakeSampleScreensScript();

}  // namespace samplecontent
