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
    "frames 1240\n"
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
    "# Back on the main menu: the police map of the first tier (six markers,\n"
    "# the tier tabs, the clouds) once its two first-visit tips are tapped\n"
    "# away, the second marker's details (the panel and the star lines), home\n"
    "# again: the run ends at 1240 frames, about 21 s.\n"
    "at 920 wait screen 16 2\n"
    "at 930 screen 8\n"
    "at 931 wait screen 8 2\n"
    "at 970 tap 512 384\n"
    "at 1050 tap 512 384\n"
    "at 1110 snapshot menu_map\n"
    "at 1111 tap UI_EVENT_SELECT_COP_1/EVENT_02\n"
    "at 1150 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n"
    "at 1151 wait screen 7 2\n"
    "at 1170 snapshot menu_details\n"
    "at 1171 tap UI_EVENT_DETAILS/UI_BUTTON_BACK_HOME/BTN_HOME\n"
    "at 1172 wait screen 16 2\n";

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
