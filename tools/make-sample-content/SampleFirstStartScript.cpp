#include "SampleFirstStartScript.h"

namespace samplecontent {

const char kSampleFirstStartScriptPath[] = "scripts/first_start.script";
const char kSampleFirstRestartScriptPath[] = "scripts/first_restart.script";

namespace {

// The fresh save's start-up ends on the tutorial race's loading screen,
// tapped through once it has loaded. The tutorial's prompts come one after
// another as the player does what each asks: the car accelerates by
// itself (the default options), a tilt to the left steers it, a tap on the
// brake region (the lower left of the screen held landscape: (256, 256) of
// the upright points the fingers are given in) brakes and a finger drawn
// up the right half of the screen fires the nitro. Once the bounty prompt
// is up, the pause button opens the pause menu, two spins bring its skip
// item to the front, a tap on the centre asks and the green OK confirms:
// the tutorial is done and saved and the careers load.
const char kTutorialBlock[] =
    "# The intro, the start-up notice and the tutorial race's loading screen.\n"
    "at 90 snapshot first_splash\n"
    "at 250 snapshot first_notice\n"
    "at 420 snapshot first_loading\n"
    "at 420 wait loaded\n"
    "at 421 press 1 384 512\n"
    "at 423 release 1\n"
    "# The tutorial: steering, braking, the nitro.\n"
    "at 1000 tilt 0 0.30 -0.9539\n"
    "at 1060 snapshot first_tutorial\n"
    "at 1100 tilt 0 0.00 -1.0000\n"
    "at 1200 press 2 256 256\n"
    "at 1230 release 2\n"
    "at 1300 snapshot first_tutorial_brake\n"
    "at 1400 press 3 168 700\n"
    "at 1401 move 3 218 700\n"
    "at 1402 move 3 268 700\n"
    "at 1403 move 3 318 700\n"
    "at 1404 move 3 368 700\n"
    "at 1405 move 3 418 700\n"
    "at 1406 move 3 468 700\n"
    "at 1407 release 3\n"
    "at 1440 snapshot first_tutorial_nitro\n"
    "# The pause menu's skip, confirmed.\n"
    "at 1600 tap HUD_MINIMAP/HLP_PAUSE\n"
    "at 1601 wait screen 43 2\n"
    "at 1620 tap 852 215\n"
    "at 1650 tap 852 215\n"
    "at 1670 snapshot first_tutorial_pause\n"
    "at 1680 tap 800 384\n"
    "at 1681 wait screen 53 2\n"
    "at 1690 snapshot first_tutorial_skip\n"
    "at 1691 tap UI_CONFIRMATION/BTN_OK_GREEN\n";

// The careers after the tutorial: the two-career screen and its first
// visit's tip, the racer disc to the racer map of the first tier (two
// first-visit tips), its first event, the car select (its tip) and its OK
// back to the map, the map's OK to the event's details and their OK, which
// loads the race; the car drives itself through it.
const char kRacerBlock[] =
    "# The career select; the racer's first event through the car select.\n"
    "at 1800 wait screen 17 2\n"
    "at 1802 wait screen 58 2\n"
    "at 1810 snapshot first_career_tip\n"
    "at 1820 tap 512 384\n"
    "at 1850 snapshot first_career_select\n"
    "at 1860 tap UI_CAREER_SELECT/DISC_RACER\n"
    "at 1861 wait screen 12 2\n"
    "at 1900 tap 512 384\n"
    "at 1980 tap 512 384\n"
    "at 2040 snapshot first_racer_map\n"
    "at 2041 tap UI_EVENT_SELECT_RACER_1/EVENT_01\n"
    "at 2081 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_CAR\n"
    "at 2082 wait screen 26 2\n"
    "at 2131 wait screen 58 2\n"
    "at 2140 tap 512 384\n"
    "at 2170 wait screen 58 2\n"
    "at 2180 tap 512 384\n"
    "at 2215 snapshot first_car_select\n"
    "at 2250 tap UI_CAR_SELECT_RACER/UI_BUTTON_CAR_SELECT_RACER/BTN_OK\n"
    "at 2251 wait screen 12 2\n"
    "at 2280 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n"
    "at 2281 wait screen 7 2\n"
    "at 2300 snapshot first_racer_details\n"
    "at 2301 tap UI_EVENT_DETAILS/UI_BUTTON_DUELNET_PRERACE/BTN_OK\n"
    "at 2302 wait loaded\n"
    "at 2303 snapshot first_racer_loaded\n"
    "at 2304 press 1 384 512\n"
    "at 2306 release 1\n"
    "at 2306 autodrive on\n"
    "at 2610 snapshot first_race\n"
    "at 3380 wait screen 47 2\n"
    "at 3390 snapshot first_results\n"
    "at 3400 tap 512 384\n"
    "at 3420 snapshot first_results_final\n"
    "at 3450 tap 512 384\n"
    "at 3460 wait screen 44 2\n"
    "at 3480 snapshot first_career_results\n"
    "at 3540 snapshot first_career_results2\n"
    "at 3600 snapshot first_career_results3\n"
    "at 3700 snapshot first_career_results4\n"
    "at 3850 snapshot first_career_results5\n";

}  // namespace

std::string MakeSampleFirstStartScript()
{
    return std::string("# The game from a first start, as a new player goes through it.\n"
                       "frames 4000\n") +
           kTutorialBlock + kRacerBlock;
}

std::string MakeSampleFirstRestartScript()
{
    return std::string("frames 600\n");
}

std::vector<SampleContentFile> MakeSampleFirstStartRun()
{
    return {SampleContentFile{kSampleFirstStartScriptPath, MakeSampleFirstStartScript()},
            SampleContentFile{kSampleFirstRestartScriptPath, MakeSampleFirstRestartScript()}};
}

}  // namespace samplecontent
