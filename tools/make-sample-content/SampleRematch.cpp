#include "SampleRematch.h"

#include "SampleMultiplayer.h"

namespace samplecontent {

const char kSampleRematchHostScriptPath[] = "scripts/multiplayer_rematch_host.script";
const char kSampleRematchJoinScriptPath[] = "scripts/multiplayer_rematch_join.script";

namespace {

// The lobby's script with its run lengthened to the frames given.
std::string Lengthened(const std::string& script, int frames)
{
    const size_t at = script.find("\nframes ");
    if (at == std::string::npos)
        return script;
    const size_t end = script.find('\n', at + 1);
    return script.substr(0, at + 1) + "frames " + std::to_string(frames) + script.substr(end);
}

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
                  "at 700 tap 512 384\n"
                  "at 710 autodrive on\n";
    const int base = first ? 720 : 1100;
    script += "at " + std::to_string(base + 2) + " wait screen 46 2\n" +
              "at " + std::to_string(base + 30) + " snapshot rematch_results" + f + "_" + side + "\n" +
              "at " + std::to_string(base + 40) + " tap 512 384\n" +
              "at " + std::to_string(base + 70) + " tap 512 384\n" +
              "at " + std::to_string(base + 71) + " wait screen 44 2\n" +
              "at " + std::to_string(base + 130) + " tap UI_RESULTS_CAREER/UI_BUTTON_OK/BTN_OK\n";
    return script;
}

}  // namespace

std::string MakeSampleRematchHostScript()
{
    // Rematch after the first race, the lobby after the second.
    return Lengthened(MakeSampleMultiplayerHostScript(), 1500) + RaceToThePostRaceQuestion(320, "host", true) +
           "at 851 wait screen 53 2\n"
           "at 880 snapshot rematch_prompt_host\n"
           "at 900 tap UI_CONFIRMATION/BTN_OK_GREEN\n" +
           RaceToThePostRaceQuestion(320, "host", false) +
           "at 1231 wait screen 53 2\n"
           "at 1260 tap UI_CONFIRMATION/BTN_CANCEL\n"
           "at 1261 wait screen 40 2\n"
           "at 1380 snapshot rematch_lobby_host\n"
           "at 1400 terminate\n";
}

std::string MakeSampleRematchJoinScript()
{
    // Rematch after the first race; after the second the host's return to
    // the lobby (54), whose OK follows it there.
    return Lengthened(MakeSampleMultiplayerJoinScript(), 1500) + RaceToThePostRaceQuestion(420, "join", true) +
           "at 851 wait screen 53 2\n"
           "at 880 snapshot rematch_prompt_join\n"
           "at 900 tap UI_CONFIRMATION/BTN_OK_GREEN\n" +
           RaceToThePostRaceQuestion(420, "join", false) +
           "at 1231 wait screen 54 2\n"
           "at 1250 snapshot rematch_returned_join\n"
           "at 1260 tap UI_NOTIFICATION_OK/BTN_OK\n"
           "at 1261 wait screen 40 2\n"
           "at 1380 snapshot rematch_lobby_join\n"
           "at 1400 terminate\n";
}

}  // namespace samplecontent
