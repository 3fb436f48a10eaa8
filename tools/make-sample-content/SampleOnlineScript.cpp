/*
 * Puts together the text of two headless scripts, one for a full online race and one for the
 * launch after it. Each is one string of fixed lines with the output of Waits spliced in; the
 * first also takes in the shared login steps, moved to its own frames by ShiftedLoginSteps. The
 * second counts on the login stored by the first, so the order of the runs matters. Each piece has
 * to end in a newline, as the next one starts a new line.
 */
#include "SampleOnlineScript.h"

#include <sstream>

#include "SampleFriendsTimeboard.h"

namespace samplecontent {

const char kSampleOnlineScriptPath[] = "scripts/online.script";
const char kSampleOnlineRestartScriptPath[] = "scripts/online_restart.script";

namespace {

// The login steps of the friends scripts from their third line on (their
// first two wait for the start and jump to the hub), each "at" moved by
// offset frames.
std::string ShiftedLoginSteps(int offset)
{
    // Turns "at 12 tap X" with offset 810 into "at 822 tap X". The lines kept must start with a
    // word and a frame number: on anything else the read of the frame fails and the rest of the
    // line is lost.
    std::istringstream in(MakeSampleFriendsLoginSteps());
    std::string line, out;
    int index = 0;
    while (std::getline(in, line)) {
        // index counts lines whatever they hold, so a line put before those first two would shift
        // the cut.
        if (index++ < 2)
            continue;
        std::istringstream words(line);
        std::string at, rest;
        int frame = 0;
        words >> at >> frame;
        // The rest still has its leading blank, so none is added after the number below.
        std::getline(words, rest);
        out += "at " + std::to_string(frame + offset) + rest + "\n";
    }
    return out;
}

// A wait repeated: each gives up after 10 s of game time, a satisfied one
// costs nothing, so a slow step (a race, a machine's queries) is waited
// for up to count times that.
std::string Waits(int frame, int screen, int count)
{
    std::string out;
    // The copies carry the same frame: Waits(790, 16, 2) gives "at 790 wait screen 16 2" twice.
    for (int i = 0; i < count; ++i)
        out += "at " + std::to_string(frame) + " wait screen " + std::to_string(screen) + " 2\n";
    return out;
}

}  // namespace

std::string MakeSampleOnlineScript()
{
    // The offset 810 is the frame of the tap on BTN_DUELNET, so the login steps count from that
    // tap and the two numbers change together. The race gets twelve waits, up to 120 s of game
    // time. The taps at 512 384 hit the middle of the 1024 x 768 screen.
    return std::string("# The friends' leaderboard against the stand-in services (fake-online\n"
                       "# --seeded, named by DuelnetServiceURL, CorvidServiceURL and ca_file) on\n"
                       "# the menus save: the main menu's friends button, the seeded account's\n"
                       "# login, the hub, the Timeboard wall turned to the racer career, a race\n"
                       "# from the wall driven by the autodrive, its results, and the comparison\n"
                       "# after the race, its wall with the time the race posted.\n"
                       "frames 4200\n"
                       "at 0 wait loaded\n") +
           Waits(790, 16, 2) +
           "at 800 snapshot online_menu\n"
           "at 810 tap UI_MAIN_MENU/BTN_DUELNET\n" +
           ShiftedLoginSteps(810) +
           "at 965 snapshot online_login\n"
           "at 1040 snapshot online_hub\n"
           "# The wall's tab: the police wall first, then the career selector's\n"
           "# right arrow turns it to the racer career's event.\n"
           "at 1070 tap UI_DUELNET_RECOMMENDS/UI_BUTTON_DUELNET/BTN_DUELNET_TIMEBOARDS\n" +
           Waits(1072, 65, 4) +
           "at 1100 tap UI_DUELNET_MAIN_MENU/UI_BUTTON_LEFT_RIGHT_1/BTN_RIGHT\n" + Waits(1102, 65, 4) +
           "at 1200 snapshot online_wall\n"
           "# The race from the wall, driven by the game.\n"
           "at 1210 tap UI_DUELNET_MAIN_MENU/UI_BUTTON_OK_CAR_SELECT/BTN_OK\n"
           "at 1212 wait loaded\n"
           "at 1213 wait loaded\n"
           "at 1214 press 1 384 512\n"
           "at 1216 release 1\n"
           "at 1216 autodrive on\n"
           "at 1500 snapshot online_race\n" +
           Waits(2400, 47, 12) +
           "at 2410 snapshot online_results\n"
           "at 2420 tap 512 384\n"
           "at 2450 tap 512 384\n" +
           Waits(2460, 44, 2) +
           "at 2600 tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n"
           "# The achievements the race earned, then on.\n" +
           Waits(2602, 45, 2) +
           "at 2640 tap UI_RESULTS_ACHIEVEMENTS_1/UI_BUTTON_OK/BTN_OK\n"
           "# After the career results the comparison: the report goes out, then\n"
           "# the wall of the event comes back with the new time.\n" +
           Waits(2642, 68, 8) +
           "at 2800 snapshot online_comparison\n";
}

std::string MakeSampleOnlineRestartScript()
{
    // Each tap is followed by a wait before the next one, since the next tap aims at the screen
    // that this one opens. The six waits at 700 give a slow silent login up to 60 s.
    return std::string("# The next launch after the online run, its login stored: the friends\n"
                       "# screens open above the main menu without a tap, signed in silently.\n"
                       "frames 2400\n"
                       "at 0 wait loaded\n") +
           Waits(700, 64, 6) + "at 900 snapshot online_restart\n"
           "# Back to the main menu, the career to the racer map, its first event's\n"
           "# details and their friends button: the wall of that event.\n"
           "at 910 tap UI_DUELNET_RECOMMENDS/UI_BUTTON_BACK_QUIT/BTN_BACK\n" +
           Waits(912, 16, 2) +
           "at 960 tap 800 384\n" + Waits(962, 17, 2) +
           "at 964 wait screen 58 2\n"
           "at 990 tap 512 384\n" + Waits(992, 17, 2) +
           "at 1040 tap UI_CAREER_SELECT/DISC_RACER\n" + Waits(1042, 12, 2) +
           "at 1044 wait screen 58 2\n"
           "at 1080 tap 512 384\n"
           "at 1082 wait screen 58 2\n"
           "at 1160 tap 512 384\n" + Waits(1162, 12, 2) +
           "at 1220 tap UI_EVENT_SELECT_RACER_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n" + Waits(1222, 7, 2) +
           "at 1240 snapshot online_details\n"
           "at 1250 tap UI_EVENT_DETAILS/UI_BUTTON_DUELNET_PRERACE/BTN_DUELNET\n" + Waits(1252, 65, 4) +
           "at 1420 snapshot online_details_wall\n";
}

}  // namespace samplecontent
