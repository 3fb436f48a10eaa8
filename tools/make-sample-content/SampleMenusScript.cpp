#include "SampleMenusScript.h"

#include "SampleMenusSave.h"

namespace samplecontent {

const char kSampleMenusScriptPath[] = "scripts/menus.script";

namespace {

// The game from launch on a save with the tutorial done: the intro movie
// and the start-up notice (three seconds each), the menus' loading screen,
// then the backdrop fading in over the next second, about frame 540. The
// main-menu camera loop lasts two seconds (120 frames): the second
// snapshot, three seconds after the first, finds the camera half a loop on
// and the road 120 units further.
const char kMenusScript[] =
    "# The game from launch on the menus save (the tutorial done) to the main\n"
    "# menu's backdrop: the road and both cars, then the same three seconds\n"
    "# later, the camera half-way round its loop: 840 frames, 14 seconds.\n"
    "frames 1200\n"
    "at 600 snapshot menu\n"
    "at 780 snapshot menu_loop\n"
    "# The debug menu's showroom item: its loading screen, then the police\n"
    "# car on its mark and its mirror under the floor, and a second later the\n"
    "# showroom camera moved on.\n"
    "at 800 debug \"press Cheats/Showroom\"\n"
    "at 1100 snapshot menu_showroom\n"
    "at 1160 snapshot menu_showroom_orbit\n";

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
