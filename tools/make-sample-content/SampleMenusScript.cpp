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
    "# later, the camera about half-way round its loop; then the racer's car\n"
    "# select and colour screens: 1320 frames, 22 seconds.\n"
    "frames 1320\n"
    "at 600 snapshot menu\n"
    "at 780 snapshot menu_loop\n";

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
    "at 800 screen 26\n"
    "at 801 wait screen 26 2\n"
    "at 850 snapshot menu_car_select\n"
    "at 855 tap UI_CAR_SELECT_RACER/HLP_RIGHT\n"
    "at 960 snapshot menu_car_next\n"
    "at 965 tap UI_CAR_SELECT_RACER/HLP_LEFT\n"
    "at 1145 tap UI_CAR_SELECT_RACER/UI_BUTTON_CAR_SELECT_RACER/BTN_CAR_COLOUR\n"
    "at 1146 wait screen 37 2\n"
    "at 1170 press 1 278 316\n"
    "at 1174 move 1 278 380\n"
    "at 1178 move 1 278 460\n"
    "at 1182 move 1 278 512\n"
    "at 1186 release 1\n"
    "at 1210 snapshot menu_car_colour\n"
    "at 1220 tap UI_CAR_COLOUR/UI_BUTTON_CAR_COLOUR/BTN_OK\n"
    "at 1221 wait screen 26 2\n";

}  // namespace

std::string MakeSampleMenusScript()
{
    return std::string(kMenusScript) + kCarSelectScript;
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
