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
    "# later, the camera about half-way round its loop: 840 frames, 14 seconds.\n"
    "frames 840\n"
    "at 600 snapshot menu\n"
    "at 780 snapshot menu_loop\n";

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
