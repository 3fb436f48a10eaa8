#include "SampleFriendsTimeboard.h"

namespace samplecontent {

const char kSampleFriendsTimeboardScriptPath[] = "scripts/friends_timeboard.script";

std::string MakeSampleFriendsLoginSteps()
{
    // A fresh device is tied to no account: the hub asked for over the
    // start-up's loading screen sends the player to the login, whose two
    // welcome tips are tapped away. The login's chain (login, personas,
    // friends, the reports, the recommendations) runs behind the
    // connecting dialog and the first login's reward tip follows; a wait
    // gives up after 10 s of game time and a satisfied one costs nothing,
    // so each wait that may take longer (a slow machine's queries) is
    // written several times.
    return "at 0 wait loaded\n"
           "at 2 screen 64\n"
           "at 4 wait screen 62 2\n"
           "at 5 wait screen 58 2\n"
           "at 40 tap 512 384\n"
           "at 41 wait screen 58 2\n"
           "at 80 tap 512 384\n"
           "at 81 wait screen 62 2\n"
           "at 120 tap UI_DUELNET_LOGIN/INPUT_EMAIL/TEXT\n"
           "at 124 text \"ann@example.com\"\n"
           "at 140 tap UI_DUELNET_LOGIN/INPUT_PASSWORD/TEXT\n"
           "at 144 text \"secret7\"\n"
           "at 150 dismiss\n"
           "at 170 tap UI_DUELNET_LOGIN/BTN_LOGIN\n"
           "at 172 wait screen 55 2\n"
           "at 173 wait screen 58 2\n"
           "at 174 wait screen 58 2\n"
           "at 175 wait screen 58 2\n"
           "at 176 wait screen 58 2\n"
           "at 177 wait screen 58 2\n"
           "at 178 wait screen 58 2\n"
           "at 210 tap 512 384\n"
           "at 211 wait screen 64 2\n";
}

std::string MakeSampleFriendsTimeboardScript()
{
    // Logged in on the hub; the wall's tab then fetches the first police
    // event's wall behind the dialog again.
    return std::string("# The friends' Timeboard wall against the stand-in services (fake-online\n"
                       "# --seeded, named by the settings DuelnetServiceURL, CorvidServiceURL and\n"
                       "# ca_file): the seeded account logs in, the wall's tab opens the wall of the\n"
                       "# first police event with its three rows, kept as \"timeboard\".\n"
                       "frames 700\n") +
           MakeSampleFriendsLoginSteps() +
           "at 260 tap UI_DUELNET_RECOMMENDS/UI_BUTTON_DUELNET/BTN_DUELNET_TIMEBOARDS\n"
           "at 262 wait screen 55 2\n"
           "at 263 wait screen 65 2\n"
           "at 264 wait screen 65 2\n"
           "at 400 wait screen 65 2\n"
           "at 401 wait screen 65 2\n"
           "at 402 wait screen 65 2\n"
           "at 403 wait screen 65 2\n"
           "at 500 snapshot timeboard\n";
}

}  // namespace samplecontent
