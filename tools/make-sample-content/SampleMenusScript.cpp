#include "SampleMenusScript.h"

#include "SampleMenusSave.h"

namespace samplecontent {

const char kSampleMenusScriptPath[] = "scripts/menus.script";

namespace {

// The game from launch on a save with the tutorial done: the intro movie
// and the start-up notice (three seconds each), the menus' loading screen,
// then the backdrop fading in over the next second, about frame 540. The
// main-menu camera loop lasts about two seconds (49 frames at 25 a
// second): the second snapshot, three seconds after the first, finds the
// camera about half a loop on and the road 120 units further.
const char kMenusScript[] =
    "# The game from launch on the menus save (the tutorial done) to the main\n"
    "# menu's backdrop: the road and both cars, then the same three seconds\n"
    "# later, the camera about half-way round its loop.\n"
    "frames 1320\n"
    "at 600 snapshot menu\n"
    "at 780 snapshot menu_loop\n"
    "# The main menu screen (run offline): its radial menu with the career in\n"
    "# front, the ticker's offline line; one spin on to the quick race; the\n"
    "# friends button's no-internet notice, closed by a tap: 1020 frames, 17 s.\n"
    "at 790 wait screen 16 2\n"
    "at 800 snapshot menu_main\n"
    "at 810 tap 852 215\n"
    "at 840 snapshot menu_radial\n"
    "at 850 tap UI_MAIN_MENU/BTN_DUELNET\n"
    "at 860 wait screen 51 2\n"
    "at 900 snapshot menu_offline\n"
    "at 910 tap 512 384\n"
    "# The help item, three spins on: the information tabs, the about text\n"
    "# and its second page, the usage switch, and the terms tab's\n"
    "# no-internet notice (offline).\n"
    "at 960 wait screen 16 2\n"
    "at 970 tap 852 215\n"
    "at 990 tap 852 215\n"
    "at 1010 tap 852 215\n"
    "at 1030 tap 800 384\n"
    "at 1040 wait screen 30 2\n"
    "at 1060 snapshot menu_info\n"
    "at 1070 tap UI_INFO/BTN_ABOUT\n"
    "at 1080 wait screen 31 2\n"
    "at 1100 snapshot menu_about\n"
    "at 1110 tap UI_ABOUT/HLP_DOWN\n"
    "at 1140 snapshot menu_about_2\n"
    "at 1150 tap UI_ABOUT/BTN_BACK\n"
    "at 1160 wait screen 30 2\n"
    "at 1170 tap UI_INFO/BTN_USAGE\n"
    "at 1180 wait screen 34 2\n"
    "at 1200 snapshot menu_usage\n"
    "at 1210 tap UI_USAGE/BTN_BACK\n"
    "at 1220 wait screen 30 2\n"
    "at 1230 tap UI_INFO/BTN_TERMS\n"
    "at 1240 wait screen 51 2\n"
    "at 1280 snapshot menu_legal_offline\n"
    "at 1290 tap 512 384\n";

}  // namespace

std::string MakeSampleMenusScript()
{
    return kMenusScript;
}

std::vector<SampleContentFile> MakeSampleMenusRun()
{
    const std::string save = MakeSampleMenusSave();
    if (save.empty())
        return {};
    return {SampleContentFile{kSampleMenusScriptPath, MakeSampleMenusScript()},
            SampleContentFile{kSampleMenusSavePath, save}};
}

}  // namespace samplecontent
