#include "SamplePause.h"

#include <string>
#include <vector>

#include "LayoutRecords.h"
#include "SampleButtonLabels.h"
#include "SampleMultiplayer.h"

namespace samplecontent {

const char kSamplePauseHostScriptPath[] = "scripts/multiplayer_pause_host.script";
const char kSamplePauseJoinScriptPath[] = "scripts/multiplayer_pause_join.script";

const wchar_t* const kSamplePauseIcons[4] = {L"ICON_OPTIONS", L"ICON_HELP", L"ICON_RESTART", L"ICON_QUIT"};

namespace {

using layoutrecords::Box;
using layoutrecords::Boxed;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

const wchar_t kPauseVignetteColour[] = L"SAMPLE_PAUSE_VIGNETTE";
const wchar_t kPausePlayBackColour[] = L"SAMPLE_PAUSE_PLAY_BG";
const wchar_t kPauseWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kPauseLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kPauseLightGood[] = L"SAMPLE_PAUSE_LIGHT_GOOD";
const wchar_t kPauseLightBad[] = L"SAMPLE_PAUSE_LIGHT_BAD";
constexpr int32_t kPauseInterfaceColourFlag = 1;
// The restart's and the quit's own icons.
const char* const kSamplePauseOwnIcons[2] = {kSampleRestartIcon, kSampleQuitIcon};
constexpr float kPauseIconSize = 96.0f;

// The resume button's play sign, in the interface colour.
sb::Object PlayIcon(LayoutFile& file)
{
    const sb::Object icon = layoutrecords::Picture(file, L"BTN_PLAY", kSamplePlayIcon, 24, 24, 48, 48, kPauseWhite);
    file.Int(icon, L"flags", kPauseInterfaceColourFlag);
    return icon;
}
constexpr float kPauseIconOffset = 52.0f;

}  // namespace

void AddSamplePauseLayouts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(Colour(file, kPauseVignetteColour, 0x90000000u));
    lists.colours.push_back(Colour(file, kPausePlayBackColour, 0xE0101820u));
    // The two-player pause screen's info panel: a line a player, with its
    // status and connection lights (good and bad on one spot), on a layout
    // of its own; hidden until that screen shows it.
    lists.colours.push_back(Colour(file, kPauseLightGood, 0xFF30C040u));
    lists.colours.push_back(Colour(file, kPauseLightBad, 0xFFE03030u));
    std::vector<sb::Object> panel = {Fill(file, L"BG_PANEL", kPausePlayBackColour, {0, 0, 0, 0, 1, 1}, 0)};
    const wchar_t* const kRows[2][5] = {
        {L"HOST", L"HOST_STATUS", L"HOST_STATUS_BAD", L"HOST_CONNECTION", L"HOST_CONNECTION_BAD"},
        {L"CLIENT", L"CLIENT_STATUS", L"CLIENT_STATUS_BAD", L"CLIENT_CONNECTION", L"CLIENT_CONNECTION_BAD"}};
    for (int row = 0; row < 2; ++row) {
        const float top = 24.0f + 80.0f * static_cast<float>(row);
        panel.push_back(layoutrecords::Caption(file, kRows[row][0], nullptr, kPauseLabelStyle, kPauseWhite,
                                               L"LEFT|VCENTER", {16, top, 296, top + 64}));
        for (int light = 0; light < 4; ++light) {
            const float left = light < 2 ? 312.0f : 352.0f;
            panel.push_back(Fill(file, kRows[row][1 + light], light % 2 == 0 ? kPauseLightGood : kPauseLightBad,
                                 {left, top + 16, left + 32, top + 48}, 0));
        }
    }
    lists.layouts.push_back(Layout(file, L"HUD_PAUSE_MULTIPLAYER", panel));
    const sb::Object multiplayer = Sub(file, L"HUD_PAUSE_MULTIPLAYER", L"HUD_PAUSE_MULTIPLAYER", {312, 288, 712, 480});
    file.Int(multiplayer, L"isVisible", 0);
    const sb::Object resume = Boxed(file, L"HELPERRECT", L"HLP_PAUSE", {4, 4, 84, 84});
    lists.layouts.push_back(Layout(file, L"HUD_PAUSE",
                                   {Fill(file, L"HUD_VIGNETTE", kPauseVignetteColour, {0, 0, 0, 0, 1, 1}, 0),
                                    Fill(file, L"BTN_PLAY_BG", kPausePlayBackColour, {16, 16, 80, 80}, 0),
                                    PlayIcon(file), resume,
                                    multiplayer, Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768})}));

    // Options and help are the main menu's icons (SampleUI.h); restart
    // and quit join them with icons of their own (SampleButtonLabels.h).
    std::vector<sb::Object> icons;
    for (int k = 2; k < 4; ++k)
        icons.push_back(layoutrecords::Picture(file, kSamplePauseIcons[k], kSamplePauseOwnIcons[k - 2],
                                               kPauseIconOffset, kPauseIconOffset, kPauseIconSize, kPauseIconSize));
    lists.layouts.push_back(Layout(file, L"UI_RADIAL_BUTTON", icons));
}

const std::vector<SampleString>& GetSamplePauseStrings()
{
    static const std::vector<SampleString> kStrings = {
        {"UI_PAUSED", "Paused", "Pause"},
        {"UI_HELP", "Help", "Aide"},
        {"UI_RESTART", "Restart", "Recommencer"},
        {"UI_QUIT", "Quit", "Quitter"},
        {"UI_SKIP_TUTORIAL", "Skip tutorial", "Passer le tutoriel"},
        {"UI_RESTART_RACE_PROMPT", "Restart the race?", "Recommencer la course\xC2\xA0?"},
        {"UI_QUIT_RACE_PROMPT_ALT2", "Quit the race? Your progress in it will be lost.",
         "Quitter la course\xC2\xA0? Votre progression sera perdue."},
        {"UI_SKIP_TUTORIAL_PROMPT", "Skip the tutorial and go to the careers?",
         "Passer le tutoriel et aller aux carri\xC3\xA8res\xC2\xA0?"},
    };
    return kStrings;
}

std::string MakeSamplePauseHostScript()
{
    // Ready once in the lobby; the race's loading screen tapped away; the
    // start barrier (the pause screen's waiting and synchronising dialogs)
    // passes on its own. The resignation pauses the race, and the other
    // program's through the failed clock synchronisation; resume waits for
    // the joiner (55, its cancel button).
    return LengthenedScript(MakeSampleMultiplayerHostScript(), 1900) +
           "at 320 tap UI_MULTIPLAYER_HOST/UI_BUTTON_MULTIPLAYER/BTN_OK\n"
           "at 700 tap 512 384\n"
           "at 1050 resign\n"
           "at 1080 active\n"
           "at 1081 wait screen 42 2\n"
           "at 1120 tap HUD_PAUSE/HLP_PAUSE\n"
           "at 1122 wait screen 55 2\n"
           "at 1160 snapshot pause_waiting\n"
           "at 1700 snapshot pause_resumed_host\n"
           "at 1750 terminate\n";
}

std::string MakeSamplePauseJoinScript()
{
    // Ready once in the lobby; the loading screen tapped away; the pause
    // screen the host's pause opens waited for, then resumed well after the
    // host has.
    return LengthenedScript(MakeSampleMultiplayerJoinScript(), 1900) +
           "at 420 tap UI_MULTIPLAYER_HOST/UI_BUTTON_MULTIPLAYER/BTN_OK\n"
           "at 700 tap 512 384\n"
           "at 1001 wait screen 42 2\n"
           "at 1300 tap HUD_PAUSE/HLP_PAUSE\n"
           "at 1600 snapshot pause_resumed_join\n"
           "at 1601 wait screen 51 2\n"
           "at 1640 snapshot pause_disconnected\n"
           "at 1660 tap 512 384\n";
}

}  // namespace samplecontent
