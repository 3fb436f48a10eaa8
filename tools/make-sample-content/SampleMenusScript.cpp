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
    "frames 1400\n"
    "at 600 snapshot menu\n"
    "at 780 snapshot menu_loop\n"
    "# The main menu screen (run offline): its radial menu with the career in\n"
    "# front, the ticker's offline line; one spin on to the quick race; the\n"
    "# friends button's no-internet notice, closed by a tap.\n"
    "at 790 wait screen 16 2\n"
    "at 800 snapshot menu_main\n"
    "at 810 tap 852 215\n"
    "at 840 snapshot menu_radial\n"
    "at 850 tap UI_MAIN_MENU/BTN_DUELNET\n"
    "at 860 wait screen 51 2\n"
    "at 900 snapshot menu_offline\n"
    "at 910 tap 512 384\n"
    "# The debug menu's showroom item: its loading screen, then the police\n"
    "# car on its mark and its mirror under the floor, and a second later the\n"
    "# showroom camera moved on.\n"
    "at 1000 debug \"press Cheats/Showroom\"\n"
    "at 1300 snapshot menu_showroom\n"
    "at 1360 snapshot menu_showroom_orbit\n";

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
