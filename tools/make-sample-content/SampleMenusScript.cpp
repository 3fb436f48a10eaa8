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
    "# the options, the help, an event map and its details, the racer's car\n"
    "# select and colour screens; the career select and statistics screens,\n"
    "# the credits; a quick race; the showroom: 6300 frames.\n"
    "frames 6300\n"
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
    "# The options through the radial menu: two more spins bring the options\n"
    "# in front, a tap on the centre opens page 1; a step up of the music, the\n"
    "# right arrow to page 2, and OK stores the change and goes back.\n"
    "at 920 wait screen 16 2\n"
    "at 930 tap 852 215\n"
    "at 950 tap 852 215\n"
    "at 970 tap 800 384\n"
    "at 1000 wait screen 28 2\n"
    "at 1000 snapshot menu_options\n"
    "at 1001 tap UI_OPTIONS_1/UI_BUTTON_LEFT_RIGHT_FILL_2/BTN_PLUS\n"
    "at 1010 tap UI_OPTIONS_1/HLP_RIGHT\n"
    "at 1011 wait screen 29 2\n"
    "at 1011 snapshot menu_options_2\n"
    "at 1012 tap UI_OPTIONS_2/UI_BUTTON_OPTIONS/BTN_OK\n"
    "# The help item, one spin on from the options: the information tabs, the\n"
    "# about text and its second page, the usage switch, and the terms tab's\n"
    "# no-internet notice (offline); back to the main menu.\n"
    "at 1040 wait screen 16 2\n"
    "at 1050 tap 852 215\n"
    "at 1070 tap 800 384\n"
    "at 1080 wait screen 30 2\n"
    "at 1100 snapshot menu_info\n"
    "at 1110 tap UI_INFO/BTN_ABOUT\n"
    "at 1120 wait screen 31 2\n"
    "at 1140 snapshot menu_about\n"
    "at 1150 tap UI_ABOUT/HLP_DOWN\n"
    "at 1180 snapshot menu_about_2\n"
    "at 1190 tap UI_ABOUT/BTN_BACK\n"
    "at 1200 wait screen 30 2\n"
    "at 1210 tap UI_INFO/BTN_USAGE\n"
    "at 1220 wait screen 34 2\n"
    "at 1240 snapshot menu_usage\n"
    "at 1250 tap UI_USAGE/BTN_BACK\n"
    "at 1260 wait screen 30 2\n"
    "at 1270 tap UI_INFO/BTN_TERMS\n"
    "at 1280 wait screen 51 2\n"
    "at 1320 snapshot menu_legal_offline\n"
    "at 1330 tap 512 384\n"
    "at 1340 screen 16\n"
    "# Back on the main menu: the police map of the first tier (six markers,\n"
    "# the tier tabs, the clouds) once its two first-visit tips are tapped\n"
    "# away, the second marker's details (the panel and the star lines), home\n"
    "# again: then the car select screens.\n"
    "at 1360 wait screen 16 2\n"
    "at 1370 screen 8\n"
    "at 1371 wait screen 8 2\n"
    "at 1410 tap 512 384\n"
    "at 1490 tap 512 384\n"
    "at 1550 snapshot menu_map\n"
    "at 1551 tap UI_EVENT_SELECT_COP_1/EVENT_02\n"
    "at 1590 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n"
    "at 1591 wait screen 7 2\n"
    "at 1610 snapshot menu_details\n"
    "at 1611 tap UI_EVENT_DETAILS/UI_BUTTON_BACK_HOME/BTN_HOME\n"
    "at 1612 wait screen 16 2\n";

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
    "at 1650 screen 26\n"
    "at 1651 wait screen 26 2\n"
    "at 1700 snapshot menu_car_select\n"
    "at 1705 tap UI_CAR_SELECT_RACER/HLP_RIGHT\n"
    "at 1810 snapshot menu_car_next\n"
    "at 1815 tap UI_CAR_SELECT_RACER/HLP_LEFT\n"
    "at 1995 tap UI_CAR_SELECT_RACER/UI_BUTTON_CAR_SELECT_RACER/BTN_CAR_COLOUR\n"
    "at 1996 wait screen 37 2\n"
    "at 2020 press 1 278 316\n"
    "at 2024 move 1 278 380\n"
    "at 2028 move 1 278 460\n"
    "at 2032 move 1 278 512\n"
    "at 2036 release 1\n"
    "at 2060 snapshot menu_car_colour\n"
    "at 2070 tap UI_CAR_COLOUR/UI_BUTTON_CAR_COLOUR/BTN_OK\n"
    "at 2071 wait screen 26 2\n";

// Last of the menus: back on the main menu, one spin brings the quick race
// in front; its set-up, the race and its results.
// The career select screens (17, 18): frames 2080 to 2400. The career
// item in front of the main menu opens the two-career screen, whose tip
// (the first visit) a tap dismisses; both discs turning, both bars at 0.6
// (SampleMenusSave.h). The police screen, shown from there, with its bar
// at 0.6 and the description; back on the two careers, the police disc
// chooses the police (the selected career already) and opens the map of
// its first tier; then home.
const char kCareerScript[] =
    "# The career select screens: the two careers, the police one, the\n"
    "# police disc on to its map, home.\n"
    "at 2080 screen 16\n"
    "at 2081 wait screen 16 2\n"
    "at 2090 tap 800 384\n"
    "at 2100 wait screen 17 2\n"
    "at 2101 wait screen 58 2\n"
    "at 2120 tap 512 384\n"
    "at 2150 snapshot menu_career\n"
    "at 2160 screen 18\n"
    "at 2161 wait screen 18 2\n"
    "at 2200 snapshot menu_career_cop\n"
    "at 2210 screen 17\n"
    "at 2211 wait screen 17 2\n"
    "at 2240 tap UI_CAREER_SELECT/DISC_COP\n"
    "at 2241 wait screen 8 2\n"
    "at 2300 screen 16\n"
    "at 2301 wait screen 16 2\n";

// The career statistics screens (21, 22): frames 2420 to 2700. Two spins
// from the career bring the statistics item in front, a tap on the centre
// opens the police statistics; the bar fills over half a second once the
// page is active.
const char kStatsScript[] =
    "# The statistics item: the police career's statistics (the rank badges,\n"
    "# the bounty totals, the rank bar filled), the next page, the police\n"
    "# achievements (the grid, the selection frame and the detail panel);\n"
    "# back to the main menu.\n"
    "at 2420 screen 16\n"
    "at 2421 wait screen 16 2\n"
    "at 2440 tap 852 215\n"
    "at 2460 tap 852 215\n"
    "at 2480 tap 800 384\n"
    "at 2490 wait screen 21 2\n"
    "at 2520 snapshot menu_stats\n"
    "at 2530 tap UI_STATS_CAREER/PAGES/HLP_RIGHT\n"
    "at 2531 wait screen 22 2\n"
    "at 2560 snapshot menu_stats_achievements\n"
    "at 2570 tap UI_STATS_ACHIEVEMENTS/UI_BUTTON_BACK/BTN_BACK\n"
    "at 2580 wait screen 16 2\n"
    "# The main menu comes back with the statistics in front: four spins on\n"
    "# bring the career round to the front again, as the next blocks find it.\n"
    "at 2600 tap 852 215\n"
    "at 2620 tap 852 215\n"
    "at 2640 tap 852 215\n"
    "at 2660 tap 852 215\n";

// The credits (56): frames 2720 to 3200. From the main menu: the text
// starts a box below its box's top as the screen is built, once the main
// menu's camera has moved off (about 1.8 s after the request), and rises a
// tenth of the box a second, so menu_credits.png (about 5 s on) shows it
// half way up. The text is one box high, so the credits run 20 s, longer
// than the window: the script's own screen change takes the run back to
// the main menu.
const char kCreditsScript[] =
    "# The credits from the main menu: the text scrolling, then the main\n"
    "# menu again.\n"
    "at 2720 screen 16\n"
    "at 2721 wait screen 16 2\n"
    "at 2740 screen 56\n"
    "at 2741 wait screen 56 2\n"
    "at 3150 snapshot menu_credits\n"
    "at 3160 screen 16\n"
    "at 3161 wait screen 16 2\n";

const char kQuickRaceScript[] =
    "at 3220 screen 16\n"
    "at 3221 wait screen 16 2\n"
    "at 3240 tap 852 215\n"
    "# The quick race in front chosen: its set-up screen (35) comes in and\n"
    "# raises its pop-up tip (58) over it, which a tap dismisses; the five\n"
    "# rows; the environment row one on, to the desert; then the racer side,\n"
    "# back to the mountains and one race back, to the straight one-lap road\n"
    "# race, accepted. The race loads and is continued, and the car drives\n"
    "# itself (the save's automatic acceleration) alone to the line in about\n"
    "# 23 s, so the wait for the results screen (47) starts well after the\n"
    "# start: its count-up midway, then a tap skips it to the final amounts\n"
    "# and another leaves.\n"
    "at 3250 tap 800 384\n"
    "at 3260 wait screen 35 2\n"
    "at 3261 wait screen 58 2\n"
    "at 3280 snapshot menu_quickrace_tip\n"
    "at 3290 tap 512 384\n"
    "at 3350 snapshot menu_quickrace\n"
    "at 3360 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_3/BTN_RIGHT\n"
    "at 3390 snapshot menu_quickrace_desert\n"
    "at 3400 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_1/BTN_RIGHT\n"
    "at 3420 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_3/BTN_LEFT\n"
    "at 3450 tap UI_QUICKRACE/UI_BUTTON_LEFT_RIGHT_2/BTN_LEFT\n"
    "at 3490 tap UI_QUICKRACE/UI_BUTTON_QUICKRACE/BTN_OK\n"
    "at 3500 wait loaded\n"
    "at 3510 tap 512 384\n"
    "at 4950 wait screen 47 2\n"
    "at 4970 snapshot menu_results\n"
    "at 4990 tap 512 384\n"
    "at 5010 snapshot menu_results_stars\n"
    "at 5040 tap 512 384\n"
    "# The career results (44) after the results: the race's bounty counting\n"
    "# up (the quick race passes the racer's second rank, so a rank-up\n"
    "# follows), the rank's pop-up tip tapped away, the page at rest with its\n"
    "# OK button. OK (the race reached no achievement: no 45) leads through\n"
    "# the fade and the loading screen back to the menus at the quick-race\n"
    "# screen, where the quick race was chosen; then back home.\n"
    "at 5050 wait screen 44 2\n"
    "at 5090 snapshot menu_career_results\n"
    "at 5100 wait screen 58 2\n"
    "at 5120 tap 512 384\n"
    "at 5130 wait screen 44 2\n"
    "at 5190 snapshot menu_career_results_rest\n"
    "at 5200 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
    "at 5210 wait screen 35 2\n"
    "at 5300 snapshot menu_back\n"
    "at 5310 tap UI_QUICKRACE/UI_BUTTON_BACK/BTN_BACK\n"
    "at 5320 wait screen 16 2\n";

// The debug menu's showroom item, after the menus: the menu scene gives way
// to the showroom.
const char kShowroomScript[] =
    "# The debug menu's showroom item: its loading screen, then the police\n"
    "# car on its mark and its mirror under the floor, and a second later the\n"
    "# showroom camera moved on.\n"
    "at 5850 debug \"press Cheats/Showroom\"\n"
    "at 6150 snapshot menu_showroom\n"
    "at 6210 snapshot menu_showroom_orbit\n";

}  // namespace

std::string MakeSampleMenusScript()
{
    return std::string(kMenusScript) + kCarSelectScript + kCareerScript + kStatsScript + kCreditsScript +
           kQuickRaceScript + kShowroomScript;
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
