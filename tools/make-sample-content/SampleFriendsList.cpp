#include "SampleFriendsList.h"

#include "SampleFriendsTimeboard.h"

namespace samplecontent {

const char kSampleFriendsListScriptPath[] = "scripts/friends_list.script";

std::string MakeSampleFriendsListScript()
{
    // Logged in on the hub as the wall's script is; the friends' tab then
    // fetches the list behind the connecting dialog. The feed came with the
    // login, so its tab shows it at once.
    return std::string("# The friends list and the recommendations against the stand-in services\n"
                       "# (fake-online --seeded, named by the settings DuelnetServiceURL,\n"
                       "# CorvidServiceURL and ca_file): the seeded account logs in; the friends'\n"
                       "# tab shows Bo with his ranks and Cy's request, kept as \"friends\"; the\n"
                       "# recommendations' tab shows the feed's two stories, kept as \"recommends\".\n"
                       "frames 800\n") +
           MakeSampleFriendsLoginSteps() +
           "at 260 tap UI_DUELNET_RECOMMENDS/UI_BUTTON_DUELNET/BTN_DUELNET_FRIENDS\n"
           "at 262 wait screen 55 2\n"
           "at 263 wait screen 66 2\n"
           "at 264 wait screen 66 2\n"
           "at 400 wait screen 66 2\n"
           "at 401 wait screen 66 2\n"
           "at 402 wait screen 66 2\n"
           "at 403 wait screen 66 2\n"
           "at 480 snapshot friends\n"
           "at 500 tap UI_DUELNET_FRIENDS/UI_BUTTON_DUELNET/BTN_DUELNET_RECOMMENDS\n"
           "at 502 wait screen 64 2\n"
           "at 503 wait screen 64 2\n"
           "at 620 snapshot recommends\n";
}

}  // namespace samplecontent
