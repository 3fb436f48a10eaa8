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
    "frames 960\n"
    "at 600 snapshot menu\n"
    "at 780 snapshot menu_loop\n"
    // The event maps: the police map of the first tier, the second
    // marker's details, home.
    "# The police map of the first tier (six markers, the tier tabs, the\n"
    "# clouds), then the second marker's details (the panel and the star\n"
    "# lines); home from there.\n"
    "at 800 screen 8\n"
    "at 801 wait screen 8 2\n"
    "at 820 snapshot menu_map\n"
    "at 821 tap UI_EVENT_SELECT_COP_1/EVENT_02\n"
    "at 860 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n"
    "at 861 wait screen 7 2\n"
    "at 880 snapshot menu_details\n"
    "at 881 tap UI_EVENT_DETAILS/UI_BUTTON_BACK_HOME/BTN_HOME\n";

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
