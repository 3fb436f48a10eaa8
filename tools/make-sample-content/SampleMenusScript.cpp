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
    "frames 3000\n"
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
    "# The quick race in front chosen: its set-up screen (35) comes in and\n"
    "# raises its pop-up tip (58) over it, which a tap dismisses; the five\n"
    "# rows; the environment row one on, to the desert; then the racer side,\n"
    "# back to the mountains and one race back, to the straight one-lap road\n"
    "# race, accepted. The race loads and is continued, and the car drives\n"
    "# itself (the save's automatic acceleration) alone to the line in about\n"
    "# 23 s, so the wait for the results screen (47) starts well after the\n"
    "# start: its count-up midway, then a tap skips it to the final amounts\n"
    "# and another leaves: 3000 frames, 50 s, and the waits.\n"
    "at 1000 tap 800 384\n"
    "at 1010 wait screen 35 2\n"
    "at 1011 wait screen 58 2\n"
    "at 1030 snapshot menu_quickrace_tip\n"
    "at 1040 tap 512 384\n"
    "at 1100 snapshot menu_quickrace\n"
    "at 1110 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_3/BTN_RIGHT\n"
    "at 1140 snapshot menu_quickrace_desert\n"
    "at 1150 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_1/BTN_RIGHT\n"
    "at 1170 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_3/BTN_LEFT\n"
    "at 1200 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_2/BTN_LEFT\n"
    "at 1240 tap UI_QUICKRACE/UI_BUTTON_QUICKRACE/BTN_OK\n"
    "at 1250 wait loaded\n"
    "at 1260 tap 512 384\n"
    "at 2700 wait screen 47 2\n"
    "at 2720 snapshot menu_results\n"
    "at 2740 tap 512 384\n"
    "at 2760 snapshot menu_results_stars\n"
    "at 2790 tap 512 384\n";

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
