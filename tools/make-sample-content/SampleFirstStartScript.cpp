#include "SampleFirstStartScript.h"

namespace samplecontent {

const char kSampleFirstStartScriptPath[] = "scripts/first_start.script";
const char kSampleFirstRestartScriptPath[] = "scripts/first_restart.script";

namespace {

// The fresh save's start-up ends on the tutorial race's loading screen,
// tapped through once it has loaded. The game's autodrive drives the
// tutorial race round its road; the prompts come one after another as the
// player does what each asks: the car accelerates by itself (the default
// options) and the autodrive's steering passes the steering prompt, a tap
// on the brake region (the lower left of the screen held landscape: (256,
// 256) of the upright points the fingers are given in) brakes and a finger
// drawn up the right half of the screen fires the nitro, the autodrive let
// go for each. At the handbrake prompt the tutorial's police car (tuned to
// slide, SampleCar.h) comes off a straight at over 30 m/s: the autodrive
// let go, the device tilted for full lock and a finger drawn down the
// screen and held for the handbrake spin it round past the turn the prompt
// asks for, and the tutorial ends. Its results (46) count up, a tap shows
// the final amounts and another the career results (44), their first
// visit's tip tapped away; OK to the achievements (45), whose OK brings the
// car the bounty's rank unlocked (the new-car screen, 27), declined, and the
// police map of the first tier with its two first-visit tips; home to the
// main menu, whose career item opens the career select.
const char kTutorialBlock[] =
    "# The intro, the start-up notice and the tutorial race's loading screen.\n"
    "at 90 snapshot first_splash\n"
    "at 250 snapshot first_notice\n"
    "at 420 snapshot first_loading\n"
    "at 420 wait loaded\n"
    "at 421 press 1 384 512\n"
    "at 423 release 1\n"
    "at 423 autodrive on\n"
    "# The tutorial: steering, braking, the nitro.\n"
    "at 1000 tilt 0 0.30 -0.9539\n"
    "at 1100 tilt 0 0.00 -1.0000\n"
    "at 1150 snapshot first_tutorial\n"
    "at 1195 autodrive off\n"
    "at 1200 press 2 256 256\n"
    "at 1230 release 2\n"
    "at 1231 autodrive on\n"
    "at 1300 snapshot first_tutorial_swipe\n"
    "at 1395 autodrive off\n"
    "at 1400 press 3 168 700\n"
    "at 1401 move 3 218 700\n"
    "at 1402 move 3 268 700\n"
    "at 1403 move 3 318 700\n"
    "at 1404 move 3 368 700\n"
    "at 1405 move 3 418 700\n"
    "at 1406 move 3 468 700\n"
    "at 1407 release 3\n"
    "at 1408 autodrive on\n"
    "at 1440 snapshot first_tutorial_nitro\n"
    "# The handbrake turn.\n"
    "at 2600 snapshot first_tutorial_handbrake\n"
    "at 3090 autodrive off\n"
    "at 3090 tilt 0 0 -1\n"
    "at 3090 tilt 0 0.5000 -0.8660\n"
    "at 3090 press 4 468 700\n"
    "at 3091 move 4 418 700\n"
    "at 3092 move 4 368 700\n"
    "at 3093 move 4 318 700\n"
    "at 3110 snapshot first_tutorial_spin\n"
    "at 3180 release 4\n"
    "at 3200 tilt 0 0 -1\n"
    "at 3210 autodrive on\n"
    "at 3211 wait screen 46 2\n"
    "at 3240 snapshot first_tutorial_results\n"
    "at 3250 tap 512 384\n"
    "at 3280 tap 512 384\n"
    "at 3281 wait screen 44 2\n"
    "at 3330 snapshot first_tutorial_career_results\n"
    "at 3331 wait screen 58 2\n"
    "at 3345 snapshot first_tutorial_rank\n"
    "at 3350 tap 512 384\n"
    "at 3351 wait screen 44 2\n"
    "at 3400 snapshot first_tutorial_career_results_rest\n"
    "at 3410 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
    "at 3411 wait screen 45 2\n"
    "at 3440 snapshot first_tutorial_achievements\n"
    "at 3450 tap UI_RESULTS_ACHIEVEMENTS_1/UI_BUTTON_OK/BTN_OK\n"
    "at 3451 wait screen 27 2\n"
    "at 3480 snapshot first_tutorial_new_car\n"
    "at 3490 tap UI_CONFIRMATION_SHOWROOM/BTN_CANCEL\n"
    "at 3491 wait screen 8 2\n"
    "at 3492 wait screen 58 2\n"
    "at 3510 snapshot first_tutorial_police_map\n"
    "at 3520 tap 512 384\n"
    "at 3600 tap 512 384\n"
    "at 3660 snapshot first_tutorial_police_map_2\n"
    "at 3670 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_BACK_HOME/BTN_HOME\n"
    "at 3671 wait screen 16 2\n"
    "at 3700 tap 800 384\n";

// The careers after the tutorial: the two-career screen and its first
// visit's tip, the racer disc to the racer map of the first tier (two
// first-visit tips), its first event, the car select (its tip) and its OK
// back to the map, the map's OK to the event's details and their OK, which
// loads the race (the first marker, a siren run); the car drives itself
// through it. Its results (47) count up, a tap shows the final amounts and
// another the career results (44): the bounty counting up and the rank bar
// filling, a rank reached; OK to the achievements the race earned (45),
// whose OK brings the car the bounty unlocked (the new-car screen, 27),
// declined, back to the racer map.
const char kRacerBlock[] =
    "# The career select; the racer's first event through the car select.\n"
    "at 3710 wait screen 17 2\n"
    "at 3712 wait screen 58 2\n"
    "at 3720 snapshot first_career_tip\n"
    "at 3730 tap 512 384\n"
    "at 3760 snapshot first_career_select\n"
    "at 3770 tap UI_CAREER_SELECT/DISC_RACER\n"
    "at 3771 wait screen 12 2\n"
    "at 3810 tap 512 384\n"
    "at 3890 tap 512 384\n"
    "at 3950 snapshot first_racer_map\n"
    "at 3951 tap UI_EVENT_SELECT_RACER_1/EVENT_01\n"
    "at 3991 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_CAR\n"
    "at 3992 wait screen 26 2\n"
    "at 4041 wait screen 58 2\n"
    "at 4050 tap 512 384\n"
    "at 4080 wait screen 58 2\n"
    "at 4090 tap 512 384\n"
    "at 4125 snapshot first_car_select\n"
    "at 4160 tap UI_CAR_SELECT_RACER/UI_BUTTON_CAR_SELECT_RACER/BTN_OK\n"
    "at 4161 wait screen 12 2\n"
    "at 4190 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n"
    "at 4191 wait screen 7 2\n"
    "at 4210 snapshot first_racer_details\n"
    "at 4211 tap UI_EVENT_DETAILS/UI_BUTTON_DUELNET_PRERACE/BTN_OK\n"
    "at 4212 wait loaded\n"
    "at 4213 snapshot first_racer_loaded\n"
    "at 4214 press 1 384 512\n"
    "at 4216 release 1\n"
    "at 4216 autodrive on\n"
    "at 4520 snapshot first_race\n"
    "at 5290 wait screen 47 2\n"
    "at 5300 snapshot first_results\n"
    "at 5310 tap 512 384\n"
    "at 5330 snapshot first_results_final\n"
    "at 5360 tap 512 384\n"
    "at 5370 wait screen 44 2\n"
    "at 5390 snapshot first_career_results\n"
    "at 5450 snapshot first_career_results_bar\n"
    "at 5590 snapshot first_career_results_rest\n"
    "at 5600 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
    "at 5601 wait screen 45 2\n"
    "at 5630 snapshot first_achievements\n"
    "at 5640 tap UI_RESULTS_ACHIEVEMENTS_1/UI_BUTTON_OK/BTN_OK\n"
    "at 5641 wait screen 27 2\n"
    "at 5670 snapshot first_new_car\n"
    "at 5680 tap UI_CONFIRMATION_SHOWROOM/BTN_CANCEL\n"
    "at 5681 wait screen 12 2\n"
    "at 5850 snapshot first_hub\n";

// The police career's first event the same way: home to the main menu, its
// career item to the career select, the police disc to the police map of
// the first tier (its tips seen after the tutorial), its speed trap (the
// fourth marker: of the tier's events the one the game's autodrive brings
// to its end soonest, all three traps passed within the clock, fast enough
// for three stars), the car select and back, the details and the race; its
// results (46), the career results counting the bounty up to the next rank
// and the achievements it earned (the car of the rank before came with the
// tutorial's bounty), back to the police map and home.
const char kPoliceBlock[] =
    "# The police career's first event the same way.\n"
    "at 5860 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_BACK_HOME/BTN_HOME\n"
    "at 5861 wait screen 16 2\n"
    "at 5680 snapshot first_menu\n"
    "at 5890 tap 800 384\n"
    "at 5891 wait screen 17 2\n"
    "at 5920 tap UI_CAREER_SELECT/DISC_COP\n"
    "at 5921 wait screen 8 2\n"
    "at 6100 snapshot first_police_map\n"
    "at 6101 tap UI_EVENT_SELECT_COP_1/EVENT_04\n"
    "at 6141 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_CAR\n"
    "at 6142 wait screen 25 2\n"
    "at 6310 snapshot first_police_car_select\n"
    "at 6320 tap UI_CAR_SELECT_COP/UI_BUTTON_CAR_SELECT_COP/BTN_OK\n"
    "at 6321 wait screen 8 2\n"
    "at 6350 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n"
    "at 6351 wait screen 7 2\n"
    "at 6370 snapshot first_police_details\n"
    "at 6371 tap UI_EVENT_DETAILS/UI_BUTTON_DUELNET_PRERACE/BTN_OK\n"
    "at 6372 wait loaded\n"
    "at 6373 snapshot first_police_loaded\n"
    "at 6374 press 1 384 512\n"
    "at 6376 release 1\n"
    "at 6376 autodrive on\n"
    "at 6610 snapshot first_police_race\n"
    "at 10610 wait screen 46 2\n"
    "at 10620 snapshot first_police_results\n"
    "at 10630 tap 512 384\n"
    "at 10650 snapshot first_police_results_final\n"
    "at 10680 tap 512 384\n"
    "at 10690 wait screen 44 2\n"
    "at 10710 snapshot first_police_career_results\n"
    "at 11110 snapshot first_police_career_results_rest\n"
    "at 11120 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
    "at 11121 wait screen 45 2\n"
    "at 11170 snapshot first_police_achievements\n"
    "at 11180 tap UI_RESULTS_ACHIEVEMENTS_1/UI_BUTTON_OK/BTN_OK\n"
    "at 11221 wait screen 8 2\n"
    "at 11370 snapshot first_police_hub\n"
    "at 11380 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_BACK_HOME/BTN_HOME\n"
    "at 11381 wait screen 16 2\n";

// The quick race from the main menu: one spin from the career brings it to
// the front and a tap on the centre opens its set-up, whose first visit's
// tip a tap dismisses; its OK loads the race as set up, and the car drives
// itself to the line. The set-up comes on the police side (the career last
// chosen); its first row's right arrow turns it to the racer's road race.
// Its results and the career results, back to the quick-race screen it was
// chosen on and home, where the quick race stays in front.
const char kQuickRaceBlock[] =
    "# The quick race from the main menu.\n"
    "at 11400 tap 852 215\n"
    "at 11430 snapshot first_menu_quickrace\n"
    "at 11440 tap 800 384\n"
    "at 11441 wait screen 35 2\n"
    "at 11442 wait screen 58 2\n"
    "at 11460 snapshot first_quickrace_tip\n"
    "at 11470 tap 512 384\n"
    "at 11550 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_1/BTN_RIGHT\n"
    "at 11590 snapshot first_quickrace\n"
    "at 11600 tap UI_QUICKRACE/UI_BUTTON_QUICKRACE/BTN_OK\n"
    "at 11601 wait loaded\n"
    "at 11602 snapshot first_quickrace_loaded\n"
    "at 11603 press 1 384 512\n"
    "at 11605 release 1\n"
    "at 11605 autodrive on\n"
    "at 11850 snapshot first_quickrace_race\n"
    "at 12950 wait screen 47 2\n"
    "at 12960 snapshot first_quickrace_results\n"
    "at 12970 tap 512 384\n"
    "at 13000 tap 512 384\n"
    "at 13010 wait screen 44 2\n"
    "at 13050 snapshot first_quickrace_career_results\n"
    "at 13140 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
    "at 13181 wait screen 35 2\n"
    "at 13220 snapshot first_quickrace_back\n"
    "at 13230 tap UI_QUICKRACE/UI_BUTTON_BACK/BTN_BACK\n"
    "at 13231 wait screen 16 2\n"
    "at 13260 snapshot first_menu_again\n";

// The options from the main menu, two spins on from the quick race: the
// first page, its right arrow to the second, the units' km/h half and OK,
// which stores the options and goes back; then the player leaves the game.
const char kOptionsBlock[] =
    "# The options: the speed units switched to km/h; then the game is left.\n"
    "at 13290 tap 852 215\n"
    "at 13310 tap 852 215\n"
    "at 13330 tap 800 384\n"
    "at 13331 wait screen 28 2\n"
    "at 13350 snapshot first_options\n"
    "at 13360 tap UI_OPTIONS_1/HLP_RIGHT\n"
    "at 13361 wait screen 29 2\n"
    "at 13370 snapshot first_options_2\n"
    "at 13371 tap UI_OPTIONS_2/UI_BUTTON_ROUNDED_LARGE_3/UI_BUTTON_ROUNDED_ANGLE_LARGE_R\n"
    "at 13390 snapshot first_options_kmh\n"
    "at 13400 tap UI_OPTIONS_2/UI_BUTTON_OPTIONS/BTN_OK\n"
    "at 13401 wait screen 16 2\n"
    "at 13430 snapshot first_menu_last\n"
    "at 13440 terminate\n";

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
                       "frames 13450\n") +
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
