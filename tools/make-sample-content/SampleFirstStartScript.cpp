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
    "at 1100 tilt 0 0.00 -1.0000\n"
    "at 1150 snapshot first_tutorial\n"
    "at 1200 press 2 256 256\n"
    "at 1230 release 2\n"
    "at 1300 snapshot first_tutorial_swipe\n"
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
// loads the race (the first marker, a siren run); the car drives itself
// through it. Its results (47) count up, a tap shows the final amounts and
// another the career results (44): the bounty counting up and the rank bar
// filling, a rank reached (its pop-up tip tapped away); OK to the
// achievements the race earned (45), whose OK brings the car the bounty
// unlocked (the new-car screen, 27), declined, back to the racer map.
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
    "at 3540 snapshot first_career_results_bar\n"
    "at 3600 wait screen 58 2\n"
    "at 3620 snapshot first_career_rank\n"
    "at 3630 tap 512 384\n"
    "at 3631 wait screen 44 2\n"
    "at 3680 snapshot first_career_results_rest\n"
    "at 3690 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
    "at 3691 wait screen 45 2\n"
    "at 3720 snapshot first_achievements\n"
    "at 3730 tap UI_RESULTS_ACHIEVEMENTS_1/UI_BUTTON_OK/BTN_OK\n"
    "at 3731 wait screen 27 2\n"
    "at 3760 snapshot first_new_car\n"
    "at 3770 tap UI_CONFIRMATION_SHOWROOM/BTN_CANCEL\n"
    "at 3771 wait screen 12 2\n"
    "at 3940 snapshot first_hub\n";

// The police career the same way: home to the main menu, its career item
// to the career select, the police disc to the police map of the first
// tier (its two first-visit tips), its speed trap (the fourth marker: of
// the tier's events the one the game's autodrive brings to its end soonest,
// all three traps passed within the clock, fast enough for two stars), the
// car select and back, the details and the race; its results (46), the
// career results counting the bounty up through two ranks, the
// achievements it earned and the car its rank unlocked (declined), back to
// the police map and home.
const char kPoliceBlock[] =
    "# The police career's first event the same way.\n"
    "at 3950 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_BACK_HOME/BTN_HOME\n"
    "at 3951 wait screen 16 2\n"
    "at 3770 snapshot first_menu\n"
    "at 3980 tap 800 384\n"
    "at 3981 wait screen 17 2\n"
    "at 4010 tap UI_CAREER_SELECT/DISC_COP\n"
    "at 4011 wait screen 8 2\n"
    "at 4050 tap 512 384\n"
    "at 4130 tap 512 384\n"
    "at 4190 snapshot first_police_map\n"
    "at 4191 tap UI_EVENT_SELECT_COP_1/EVENT_04\n"
    "at 4231 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_CAR\n"
    "at 4232 wait screen 25 2\n"
    "at 4400 snapshot first_police_car_select\n"
    "at 4410 tap UI_CAR_SELECT_COP/UI_BUTTON_CAR_SELECT_COP/BTN_OK\n"
    "at 4411 wait screen 8 2\n"
    "at 4440 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n"
    "at 4441 wait screen 7 2\n"
    "at 4460 snapshot first_police_details\n"
    "at 4461 tap UI_EVENT_DETAILS/UI_BUTTON_DUELNET_PRERACE/BTN_OK\n"
    "at 4462 wait loaded\n"
    "at 4463 snapshot first_police_loaded\n"
    "at 4464 press 1 384 512\n"
    "at 4466 release 1\n"
    "at 4466 autodrive on\n"
    "at 4700 snapshot first_police_race\n"
    "at 8700 wait screen 46 2\n"
    "at 8710 snapshot first_police_results\n"
    "at 8720 tap 512 384\n"
    "at 8740 snapshot first_police_results_final\n"
    "at 8770 tap 512 384\n"
    "at 8780 wait screen 44 2\n"
    "at 8800 snapshot first_police_career_results\n"
    "at 9200 snapshot first_police_career_results_rest\n"
    "at 9210 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
    "at 9211 wait screen 45 2\n"
    "at 9260 snapshot first_police_achievements\n"
    "at 9270 tap UI_RESULTS_ACHIEVEMENTS_1/UI_BUTTON_OK/BTN_OK\n"
    "at 9271 wait screen 27 2\n"
    "at 9300 snapshot first_police_new_car\n"
    "at 9310 tap UI_CONFIRMATION_SHOWROOM/BTN_CANCEL\n"
    "at 9311 wait screen 8 2\n"
    "at 9460 snapshot first_police_hub\n"
    "at 9470 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_BACK_HOME/BTN_HOME\n"
    "at 9471 wait screen 16 2\n";

// The quick race from the main menu: one spin from the career brings it to
// the front and a tap on the centre opens its set-up, whose first visit's
// tip a tap dismisses; its OK loads the race as set up, and the car drives
// itself to the line. The set-up comes on the police side (the career last
// chosen); its first row's right arrow turns it to the racer's road race.
// Its results and the career results, back to the racer map and home.
const char kQuickRaceBlock[] =
    "# The quick race from the main menu.\n"
    "at 9490 tap 852 215\n"
    "at 9520 snapshot first_menu_quickrace\n"
    "at 9530 tap 800 384\n"
    "at 9531 wait screen 35 2\n"
    "at 9532 wait screen 58 2\n"
    "at 9550 snapshot first_quickrace_tip\n"
    "at 9560 tap 512 384\n"
    "at 9640 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_1/BTN_RIGHT\n"
    "at 9680 snapshot first_quickrace\n"
    "at 9690 tap UI_QUICKRACE/UI_BUTTON_QUICKRACE/BTN_OK\n"
    "at 9691 wait loaded\n"
    "at 9692 snapshot first_quickrace_loaded\n"
    "at 9693 press 1 384 512\n"
    "at 9695 release 1\n"
    "at 9695 autodrive on\n"
    "at 9940 snapshot first_quickrace_race\n"
    "at 11040 wait screen 47 2\n"
    "at 11050 snapshot first_quickrace_results\n"
    "at 11060 tap 512 384\n"
    "at 11090 tap 512 384\n"
    "at 11100 wait screen 44 2\n"
    "at 11140 snapshot first_quickrace_career_results\n"
    "at 11230 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
    "at 11271 wait screen 12 2\n"
    "at 11310 snapshot first_quickrace_back\n"
    "at 11320 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_BACK_HOME/BTN_HOME\n"
    "at 11321 wait screen 16 2\n"
    "at 11350 snapshot first_menu_again\n";

// The options from the main menu, three spins on from the career: the
// first page, its right arrow to the second, the units' km/h half and OK,
// which stores the options and goes back; then the player leaves the game.
const char kOptionsBlock[] =
    "# The options: the speed units switched to km/h; then the game is left.\n"
    "at 11360 tap 852 215\n"
    "at 11380 tap 852 215\n"
    "at 11400 tap 852 215\n"
    "at 11420 tap 800 384\n"
    "at 11421 wait screen 28 2\n"
    "at 11440 snapshot first_options\n"
    "at 11450 tap UI_OPTIONS_1/HLP_RIGHT\n"
    "at 11451 wait screen 29 2\n"
    "at 11460 snapshot first_options_2\n"
    "at 11461 tap UI_OPTIONS_2/UI_BUTTON_ROUNDED_LARGE_3/UI_BUTTON_ROUNDED_ANGLE_LARGE_R\n"
    "at 11480 snapshot first_options_kmh\n"
    "at 11490 tap UI_OPTIONS_2/UI_BUTTON_OPTIONS/BTN_OK\n"
    "at 11491 wait screen 16 2\n"
    "at 11520 snapshot first_menu_last\n"
    "at 11530 terminate\n";

// The second launch on the first run's documents: the tutorial is done, so
// start-up ends on the main menu. Two spins bring the statistics to the
// front: the career's page with its bounty and rank. Back on the main menu
// (the statistics in front), five spins bring the quick race round, whose
// set-up (no tip now) starts the race as the first run left it; the
// speedometer reads km/h.
const char kRestartScript[] =
    "# The second launch on the first start's documents: the main menu, the\n"
    "# career statistics, a quick race in km/h.\n"
    "frames 1520\n"
    "at 480 wait screen 16 2\n"
    "at 800 snapshot first_restart_menu\n"
    "at 820 tap 852 215\n"
    "at 840 tap 852 215\n"
    "at 870 tap 800 384\n"
    "at 871 wait screen 21 2\n"
    "at 960 snapshot first_restart_hub\n"
    "at 970 tap UI_STATS_CAREER/UI_BUTTON_BACK/BTN_BACK\n"
    "at 971 wait screen 16 2\n"
    "at 1000 tap 852 215\n"
    "at 1020 tap 852 215\n"
    "at 1040 tap 852 215\n"
    "at 1060 tap 852 215\n"
    "at 1080 tap 852 215\n"
    "at 1110 tap 800 384\n"
    "at 1111 wait screen 35 2\n"
    "at 1140 snapshot first_restart_quickrace\n"
    "at 1150 tap UI_QUICKRACE/UI_BUTTON_QUICKRACE/BTN_OK\n"
    "at 1151 wait loaded\n"
    "at 1152 press 1 384 512\n"
    "at 1154 release 1\n"
    "at 1154 autodrive on\n"
    "at 1500 snapshot first_restart_kmh\n";

}  // namespace

std::string MakeSampleFirstStartScript()
{
    return std::string("# The game from a first start, as a new player goes through it.\n"
                       "frames 11540\n") +
           kTutorialBlock + kRacerBlock + kPoliceBlock + kQuickRaceBlock + kOptionsBlock;
}

std::string MakeSampleFirstRestartScript()
{
    return kRestartScript;
}

std::vector<SampleContentFile> MakeSampleFirstStartRun()
{
    return {SampleContentFile{kSampleFirstStartScriptPath, MakeSampleFirstStartScript()},
            SampleContentFile{kSampleFirstRestartScriptPath, MakeSampleFirstRestartScript()}};
}

}  // namespace samplecontent
