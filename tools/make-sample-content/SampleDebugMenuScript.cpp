#include "SampleDebugMenuScript.h"

namespace samplecontent {

const char kSampleDebugMenuScriptPath[] = "scripts/debug_menu.script";

namespace {

// The tutorial script's start-up and taps through the loading screen, then
// the opening taps two frames apart and the tap on the "Cars" row, which
// the menu lists fourth from the top (Core, Cheats, Options, Cars, 66
// points a row): its middle at (100, 231) in the landscape layer.
const char kDebugMenuScript[] =
    "# The game from launch into the tutorial race, the debug menu opened\n"
    "# over it and its cars listed: 800 frames.\n"
    "frames 800\n"
    "at 460 press 1 384 512\n"
    "at 462 release 1\n"
    "at 500 press 1 384 512\n"
    "at 502 release 1\n"
    "# Three taps in the opening region within a second.\n"
    "at 700 press 1 738 180\n"
    "at 702 release 1\n"
    "at 706 press 1 738 180\n"
    "at 708 release 1\n"
    "at 712 press 1 738 180\n"
    "at 714 release 1\n"
    "at 730 snapshot debug_menu\n"
    "at 740 press 1 537 100\n"
    "at 742 release 1\n"
    "at 760 snapshot debug_menu_cars\n";

}  // namespace

std::string MakeSampleDebugMenuScript()
{
    return std::string(kDebugMenuScript, sizeof kDebugMenuScript - 1);
}

}  // namespace samplecontent
