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
    "# later, the camera about half-way round its loop; the main menu screen;\n"
    "# the racer's car select and colour screens; the showroom: 1900 frames.\n"
    "frames 1900\n"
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
    "at 910 tap 512 384\n";

// The racer's car select screen over the backdrop: its first car with the
// stat bars filled; the next arrow and the menu scene's swap to the next
// car (locked: its lock text shows); back to the first car, whose colour
// button (three seconds on, once the swap back is surely over) opens the
// colour picker; the hue handle dragged from the band's left end to its
// middle; OK back to car select. Fingers are in the device's points, the
// screen upright: layer (x, y) is device (768 - y, x); the hue track is at
// 312-712 x 466-514 of the layers' 1024 x 768 (SampleCarSelect.h).
const char kCarSelectScript[] =
    "# The racer's car select screen, the next car, the colour picker.\n"
    "at 1000 screen 26\n"
    "at 1001 wait screen 26 2\n"
    "at 1050 snapshot menu_car_select\n"
    "at 1055 tap UI_CAR_SELECT_RACER/HLP_RIGHT\n"
    "at 1160 snapshot menu_car_next\n"
    "at 1165 tap UI_CAR_SELECT_RACER/HLP_LEFT\n"
    "at 1345 tap UI_CAR_SELECT_RACER/UI_BUTTON_CAR_SELECT_RACER/BTN_CAR_COLOUR\n"
    "at 1346 wait screen 37 2\n"
    "at 1370 press 1 278 316\n"
    "at 1374 move 1 278 380\n"
    "at 1378 move 1 278 460\n"
    "at 1382 move 1 278 512\n"
    "at 1386 release 1\n"
    "at 1410 snapshot menu_car_colour\n"
    "at 1420 tap UI_CAR_COLOUR/UI_BUTTON_CAR_COLOUR/BTN_OK\n"
    "at 1421 wait screen 26 2\n";

// The debug menu's showroom item, after the menus: the menu scene gives way
// to the showroom.
const char kShowroomScript[] =
    "# The debug menu's showroom item: its loading screen, then the police\n"
    "# car on its mark and its mirror under the floor, and a second later the\n"
    "# showroom camera moved on.\n"
    "at 1500 debug \"press Cheats/Showroom\"\n"
    "at 1800 snapshot menu_showroom\n"
    "at 1860 snapshot menu_showroom_orbit\n";

}  // namespace

std::string MakeSampleMenusScript()
{
    return std::string(kMenusScript) + kCarSelectScript + kShowroomScript;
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
