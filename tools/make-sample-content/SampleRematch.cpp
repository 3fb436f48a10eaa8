#include "SampleRematch.h"

#include "SampleMultiplayer.h"

namespace samplecontent {

const char kSampleRematchHostScriptPath[] = "scripts/multiplayer_rematch_host.script";
const char kSampleRematchJoinScriptPath[] = "scripts/multiplayer_rematch_join.script";

namespace {


// From the ready button on (at the frame given): the race's loading
// screen tapped away, the automatic driver on, the race's results and the
// career results to their OK, and the post-race question waited for; the
// script's clock stands while each screen is awaited.
std::string RaceToThePostRaceQuestion(int ready, const std::string& side, bool first)
{
    const std::string f = first ? "" : "_again";
    std::string script;
    if (first)
        script += "at " + std::to_string(ready) + " tap UI_MULTIPLAYER_HOST/UI_BUTTON_MULTIPLAYER/BTN_OK\n" +
                  "at " + std::to_string(ready + 1) + " debug press Multiplayer/Debug/Trace car positions\n" +
                  // The tutorial done, as on a device that has played
                  // before: the menus then take the players back to the
                  // lobby rather than to the careers.
                  "at " + std::to_string(ready + 2) + " debug press Cheats/Progression/Complete Tutorial\n" +
                  "at 700 tap 512 384\n"
                  "at 710 autodrive on\n";
    // The chase takes a minute and a half: its end (41, the race's own
    // results, whose tap shows the results screen) is awaited from well
    // before, in waits of ten seconds each.
    const int base = first ? 720 : 6000;
    const int end = base + 4800;
    for (int i = 0; i < 9; ++i)
        script += "at " + std::to_string(end) + " wait screen 41 2\n";
    script += "at " + std::to_string(end + 30) + " snapshot rematch_results" + f + "_" + side + "\n" +
              "at " + std::to_string(end + 40) + " tap 512 384\n" +
              "at " + std::to_string(end + 70) + " tap 512 384\n" +
              "at " + std::to_string(end + 71) + " wait screen 44 2\n" +
              "at " + std::to_string(end + 130) + " tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n";
    return script;
}

}  // namespace

std::string MakeSampleRematchHostScript()
{
    // Rematch after the first race, the lobby after the second.
    return LengthenedScript(MakeSampleMultiplayerHostScript(), 11300) + RaceToThePostRaceQuestion(320, "host", true) +
           "at 5651 wait screen 53 2\n"
           "at 5680 snapshot rematch_prompt_host\n"
           "at 5700 tap UI_CONFIRMATION/BTN_OK_GREEN\n" +
           RaceToThePostRaceQuestion(320, "host", false) +
           "at 10931 wait screen 53 2\n"
           "at 10960 tap UI_CONFIRMATION/BTN_CANCEL\n"
           "at 10961 wait screen 40 2\n"
           "at 11080 snapshot rematch_lobby_host\n"
           "at 11100 terminate\n";
}

std::string MakeSampleRematchJoinScript()
{
    // Rematch after the first race; after the second the host's return to
    // the lobby (54), whose OK follows it there.
    return LengthenedScript(MakeSampleMultiplayerJoinScript(), 11300) + RaceToThePostRaceQuestion(420, "join", true) +
           "at 5651 wait screen 53 2\n"
           "at 5680 snapshot rematch_prompt_join\n"
           "at 5700 tap UI_CONFIRMATION/BTN_OK_GREEN\n" +
           RaceToThePostRaceQuestion(420, "join", false) +
           "at 10931 wait screen 54 2\n"
           "at 10950 snapshot rematch_returned_join\n"
           "at 10960 tap UI_NOTIFICATION_OK/BTN_OK\n"
           "at 10961 wait screen 40 2\n"
           "at 11080 snapshot rematch_lobby_join\n"
           "at 11100 terminate\n";
}

}  // namespace samplecontent
