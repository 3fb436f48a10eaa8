/*
 * Builds the layouts of the three two-player screens, their texts and the scripts that drive them.
 * AddSampleMultiplayerLayouts first adds the shared colours and sub-layouts, then the screens,
 * which refer to those parts by id; an id must therefore be the same where it is added and where
 * it is named. The scripts tap entities by their path of ids, so renaming an entity or moving a
 * row in a layout also affects them. The layouts are appended to the caller's lists, and one call
 * for each set of lists is enough.
 */
#include "SampleMultiplayer.h"

#include "SampleButtonLabels.h"
#include "DatabaseBytes.h"
#include "LayoutRecords.h"

namespace samplecontent {

const char kSampleMultiplayerScriptPath[] = "scripts/multiplayer.script";
const char kSampleMultiplayerHostScriptPath[] = "scripts/multiplayer_host.script";
const char kSampleMultiplayerJoinScriptPath[] = "scripts/multiplayer_join.script";

// The order counts: AddSampleMultiplayerLayouts takes the ids by index, 0 for the mode screen, 1
// for the join list and 2 for the lobby.
const wchar_t* const kSampleMultiplayerLayouts[3] = {L"UI_MULTIPLAYER", L"UI_MULTIPLAYER_JOIN",
                                                     L"UI_MULTIPLAYER_HOST"};

namespace {

using layoutrecords::Box;
using layoutrecords::Caption;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

// These three are only referred to here; unlike the SAMPLE_MP colours and layouts below, no record
// is added for them.
const wchar_t kMpWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kMpLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kMpRowStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kMpBack[] = L"SAMPLE_MP_BACK";
const wchar_t kMpPanel[] = L"SAMPLE_MP_PANEL";
const wchar_t kMpDark[] = L"SAMPLE_MP_DARK";
const wchar_t kMpGood[] = L"SAMPLE_MP_GOOD";
const wchar_t kMpBad[] = L"SAMPLE_MP_BAD";
const wchar_t kMpBackgroundLayout[] = L"SAMPLE_MP_BG";
const wchar_t kMpBackingLayout[] = L"SAMPLE_MP_BACKING";
const wchar_t kMpButtonLayout[] = L"SAMPLE_MP_BUTTON";
const wchar_t kMpHighlightLayout[] = L"SAMPLE_MP_HIGHLIGHT";
const wchar_t kMpArrowsLayout[] = L"SAMPLE_MP_ARROWS";
const wchar_t kMpArrowButtonLayout[] = L"SAMPLE_MP_ARROW_BUTTON";
const wchar_t kMpOKBarLayout[] = L"SAMPLE_MP_BUTTON_OK";
constexpr int32_t kMpInterfaceColourFlag = 1;

// Adds the parts that the screens share. A box ending in 1, 1 follows the size of the sub-layout's
// box, so one part serves several sizes: the backing is 528 x 96 on the mode screen, 720 x 76 in
// the join list and 560 x 72 in the lobby.
void AddMultiplayerParts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(layoutrecords::Colour(file, kMpBack, 0xFF182430u));
    lists.colours.push_back(layoutrecords::Colour(file, kMpPanel, 0xFF3A4A5Au));
    lists.colours.push_back(layoutrecords::Colour(file, kMpDark, 0xFF0E141Au));
    lists.colours.push_back(layoutrecords::Colour(file, kMpGood, 0xFF30C040u));
    lists.colours.push_back(layoutrecords::Colour(file, kMpBad, 0xFFD03030u));
    lists.layouts.push_back(Layout(file, kMpBackgroundLayout, {Fill(file, L"BACK", kMpBack, {0, 0, 1024, 768}, 0)}));
    // Each in its sub-layout's box.
    lists.layouts.push_back(
        Layout(file, kMpBackingLayout, {Fill(file, L"BACK", kMpDark, {0, 0, 0, 0, 1, 1}, 0)}));
    // Only BACK follows the box. The three fills meet at 8 and 472 and end at 480 x 72, which is
    // the size BTN_HOST and BTN_JOIN are given; another size there needs new numbers here.
    lists.layouts.push_back(
        Layout(file, kMpButtonLayout,
               {Fill(file, L"BACK", kMpPanel, {0, 0, 0, 0, 1, 1}, 0),
                Fill(file, L"BTN_FILL_L", kMpWhite, {0, 0, 8, 72}, kMpInterfaceColourFlag),
                Fill(file, L"BTN_FILL_M", kMpWhite, {8, 0, 472, 72}, kMpInterfaceColourFlag),
                Fill(file, L"BTN_FILL_R", kMpWhite, {472, 0, 480, 72}, kMpInterfaceColourFlag),
                Caption(file, L"BTN_TEXT", nullptr, kMpRowStyle, kMpWhite, L"HCENTER|VCENTER", {8, 0, 472, 72})}));
    // A join-list row's highlight: every entity is its fill.
    lists.layouts.push_back(
        Layout(file, kMpHighlightLayout, {Fill(file, L"FILL", kMpPanel, {0, 0, 0, 0, 1, 1}, kMpInterfaceColourFlag)}));
    lists.layouts.push_back(
        Layout(file, kMpArrowButtonLayout, {Fill(file, L"BTN_FILL_M", kMpPanel, {0, 0, 0, 0, 1, 1}, 0)}));
    // Drawn up for the 520 x 56 boxes of the lobby. Each arrow is 32 square, centred in its 48 x
    // 56 button, and the text takes the 424 between the buttons.
    lists.layouts.push_back(Layout(
        file, kMpArrowsLayout,
        {Fill(file, L"BTN_SWIPE", kMpPanel, {0, 0, 0, 0, 1, 1}, 0),
         Sub(file, L"BTN_LEFT", kMpArrowButtonLayout, {0, 0, 48, 56}),
         Sub(file, L"BTN_RIGHT", kMpArrowButtonLayout, {472, 0, 520, 56}),
         Fill(file, L"ARROW_LEFT_B", kMpWhite, {8, 12, 40, 44}, kMpInterfaceColourFlag),
         Fill(file, L"ARROW_RIGHT_B", kMpWhite, {480, 12, 512, 44}, kMpInterfaceColourFlag),
         Caption(file, L"TEXT_LEFT_RIGHT", nullptr, kMpRowStyle, kMpWhite, L"HCENTER|VCENTER", {48, 0, 472, 56})}));
    // The page bars over the whole view: a line along the bottom right and
    // their buttons.
    struct Bar {
        const wchar_t* id;
        std::vector<const wchar_t*> buttons;
    };
    const Bar bars[] = {
        {kMpOKBarLayout, {L"BTN_OK"}},
        {L"UI_BUTTON_MULTIPLAYER", {L"BTN_RANDOM", L"BTN_OK"}},
    };
    for (const Bar& bar : bars) {
        // Each button takes 88: 64 for itself and a gap of 24, with one more gap at the left end.
        // One button gives a line of 112 from x = 912, two give 200 from x = 824. The last button
        // is thus at 936 to 1000 in either bar.
        const float length = 24.0f + 88.0f * static_cast<float>(bar.buttons.size());
        std::vector<sb::Object> parts = {
            Fill(file, L"LINE", kMpWhite, {1024 - length, 664, 1024, 668}, kMpInterfaceColourFlag)};
        float x = 1024.0f - length + 24.0f;
        for (const wchar_t* button : bar.buttons) {
            parts.push_back(Fill(file, button, kMpWhite, {x, 684, x + 64, 748}, kMpInterfaceColourFlag));
            // A button without an icon name gets its fill alone. The icon has the button's own box
            // and comes after the fill in the list.
            if (const char* icon = SampleBarButtonIcon(button))
                parts.push_back(SampleButtonIcon(file, (std::wstring(L"ICON_") + button).c_str(), icon, kMpDark,
                                                 {x, 684, x + 64, 748}));
            x += 88.0f;
        }
        lists.layouts.push_back(Layout(file, bar.id, parts));
    }
    // The lobby's player lines, each with its status and connection
    // lights (good over bad, one shown at a time).
    struct Player {
        const wchar_t* id;
        const wchar_t* text;
        const wchar_t* status;
        const wchar_t* statusBad;
        const wchar_t* connection;
        const wchar_t* connectionBad;
    };
    const Player players[] = {
        {L"SAMPLE_MP_PLAYER1", L"HOST", L"HOST_STATUS", L"HOST_STATUS_BAD", L"HOST_CONNECTION",
         L"HOST_CONNECTION_BAD"},
        {L"SAMPLE_MP_PLAYER2", L"CLIENT", L"CLIENT_STATUS", L"CLIENT_STATUS_BAD", L"CLIENT_CONNECTION",
         L"CLIENT_CONNECTION_BAD"},
    };
    // Both lights of a pair share one box, so the screen can swap them without anything moving.
    for (const Player& player : players)
        lists.layouts.push_back(
            Layout(file, player.id,
                   {Fill(file, L"BACK", kMpDark, {0, 0, 0, 0, 1, 1}, 0),
                    Caption(file, player.text, nullptr, kMpRowStyle, kMpWhite, L"LEFT|VCENTER", {16, 0, 640, 56}),
                    Fill(file, player.status, kMpGood, {672, 12, 704, 44}, 0),
                    Fill(file, player.statusBad, kMpBad, {672, 12, 704, 44}, 0),
                    Fill(file, player.connection, kMpGood, {752, 12, 784, 44}, 0),
                    Fill(file, player.connectionBad, kMpBad, {752, 12, 784, 44}, 0)}));
}

// The entities each screen starts with, the background first. The back button's id serves both as
// the entity's name and as the layout it refers to; that layout and UI_TITLE are named here, not
// built.
std::vector<sb::Object> MultiplayerCommon(LayoutFile& file, const wchar_t* back)
{
    return {Sub(file, L"BG", kMpBackgroundLayout, {0, 0, 1024, 768}),
            Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}), Sub(file, back, back, {0, 0, 1024, 768})};
}

}  // namespace

void AddSampleMultiplayerLayouts(LayoutFile& file, LayoutLists& lists)
{
    AddMultiplayerParts(file, lists);

    std::vector<sb::Object> mode = MultiplayerCommon(file, L"UI_BUTTON_BACK");
    // Each backing reaches 24 beyond its button at the sides and 12 above and below.
    mode.push_back(Sub(file, L"BG_BTN_1", kMpBackingLayout, {248, 200, 776, 296}));
    mode.push_back(Sub(file, L"BTN_HOST", kMpButtonLayout, {272, 212, 752, 284}));
    mode.push_back(Sub(file, L"BG_BTN_2", kMpBackingLayout, {248, 336, 776, 432}));
    mode.push_back(Sub(file, L"BTN_JOIN", kMpButtonLayout, {272, 348, 752, 420}));
    mode.push_back(Caption(file, L"TEXT_NOTIFICATION", nullptr, kMpLabelStyle, kMpWhite, L"HCENTER|VCENTER",
                           {212, 480, 812, 540}));
    lists.layouts.push_back(Layout(file, kSampleMultiplayerLayouts[0], mode));

    std::vector<sb::Object> join = MultiplayerCommon(file, L"UI_BUTTON_BACK_HOME");
    // The entity keeps the id UI_BUTTON_OK while the layout behind it has a sample id of its own.
    // The joiner's script taps through the entity's id.
    join.push_back(Sub(file, L"UI_BUTTON_OK", kMpOKBarLayout, {0, 0, 1024, 768}));
    join.push_back(Caption(file, L"TXT_SELECT_OPPONENT", L"MULTI_SELECT_OPPONENT", kMpLabelStyle, kMpWhite,
                           L"LEFT|VCENTER", {152, 112, 872, 160}));
    // Row r shows HOST_(r+1) over BTN_SELECTED_(5-r) and BG_BTN_(5-r), the
    // row of HOST_1 at the top.
    for (int r = 0; r < 5; ++r) {
        // Rows start at 176, 264, 352, 440 and 528. Each is 76 high with a gap of 12, and the last
        // ends at 604, clear of the bar's line at 664.
        const float top = 176.0f + 88.0f * static_cast<float>(r);
        // The backing and highlight count down while the hosts count up: r = 0 pairs BG_BTN_5 and
        // BTN_SELECTED_5 with HOST_1, r = 4 pairs number 1 with HOST_5. The joiner's script relies
        // on this when it taps BTN_SELECTED_5 for the first game.
        const std::wstring back = L"BG_BTN_" + std::to_wstring(5 - r);
        const std::wstring highlight = L"BTN_SELECTED_" + std::to_wstring(5 - r);
        const std::wstring text = L"HOST_" + std::to_wstring(r + 1);
        join.push_back(Sub(file, back.c_str(), kMpBackingLayout, {152, top, 872, top + 76}));
        join.push_back(Sub(file, highlight.c_str(), kMpHighlightLayout, {152, top, 872, top + 76}));
        join.push_back(
            Caption(file, text.c_str(), nullptr, kMpRowStyle, kMpWhite, L"LEFT|VCENTER", {176, top, 848, top + 76}));
    }
    lists.layouts.push_back(Layout(file, kSampleMultiplayerLayouts[1], join));

    std::vector<sb::Object> lobby = MultiplayerCommon(file, L"UI_BUTTON_BACK_HOME");
    lobby.push_back(Sub(file, L"UI_BUTTON_MULTIPLAYER", L"UI_BUTTON_MULTIPLAYER", {0, 0, 1024, 768}));
    lobby.push_back(Caption(file, L"TXT_PLAYERS", L"MULTI_PLAYERS", kMpLabelStyle, kMpWhite, L"LEFT|VCENTER",
                            {112, 104, 480, 136}));
    // Over the two lights of the player lines, wide enough for their ids.
    lobby.push_back(Caption(file, L"TXT_STATUS", L"MULTI_STATUS", kMpLabelStyle, kMpWhite, L"RIGHT|VCENTER",
                            {600, 104, 800, 136}));
    lobby.push_back(Caption(file, L"TXT_CONNECTION", L"MULTI_CONNECTION", kMpLabelStyle, kMpWhite, L"LEFT|VCENTER",
                            {816, 104, 1016, 136}));
    // The player lines begin at x = 96, which puts the status light at 768 to 800, ending where
    // the right-aligned TXT_STATUS ends, and the connection light at 848 to 880, under
    // TXT_CONNECTION.
    lobby.push_back(Sub(file, L"UI_MULTIPLAYER_HOST_PLAYER1", L"SAMPLE_MP_PLAYER1", {96, 144, 928, 200}));
    lobby.push_back(Sub(file, L"UI_MULTIPLAYER_HOST_PLAYER2", L"SAMPLE_MP_PLAYER2", {96, 208, 928, 264}));
    for (int k = 0; k < 3; ++k) {
        // Tops at 312, 408 and 504. The arrow box lies 20 inside its backing at the sides and 8
        // above and below, which leaves exactly the 520 x 56 that kMpArrowsLayout is drawn up for.
        const float top = 312.0f + 96.0f * static_cast<float>(k);
        const std::wstring back = L"BG_BTN_" + std::to_wstring(k + 1);
        const std::wstring box = L"UI_BUTTON_LEFT_RIGHT_" + std::to_wstring(k + 1);
        lobby.push_back(Sub(file, back.c_str(), kMpBackingLayout, {232, top, 792, top + 72}));
        lobby.push_back(Sub(file, box.c_str(), kMpArrowsLayout, {252, top + 8, 772, top + 64}));
    }
    lists.layouts.push_back(Layout(file, kSampleMultiplayerLayouts[2], lobby));
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Both languages hold the same text.
const std::vector<SampleString>& GetSampleMultiplayerScreenStrings()
{
    // Each text is its id, with the placeholders the screens fill, so that
    // every fill shows.
    static const std::vector<SampleString> kStrings = {
        {"MULTI_TITLE", "MULTI_TITLE", "MULTI_TITLE"},
        {"MULTI_JOIN", "MULTI_JOIN", "MULTI_JOIN"},
        {"MULTI_HOST", "MULTI_HOST", "MULTI_HOST"},
        {"MULTI_LOBBY", "MULTI_LOBBY", "MULTI_LOBBY"},
        {"UI_HOST_GAME", "UI_HOST_GAME", "UI_HOST_GAME"},
        {"UI_JOIN_GAME", "UI_JOIN_GAME", "UI_JOIN_GAME"},
        {"MULTI_NONE", "MULTI_NONE", "MULTI_NONE"},
        {"MULTI_WIFI", "MULTI_WIFI", "MULTI_WIFI"},
        {"MULTI_BLUETOOTH", "MULTI_BLUETOOTH", "MULTI_BLUETOOTH"},
        {"MULTI_SELECT_OPPONENT", "MULTI_SELECT_OPPONENT", "MULTI_SELECT_OPPONENT"},
        {"MULTI_PLAYERS", "MULTI_PLAYERS", "MULTI_PLAYERS"},
        {"MULTI_STATUS", "MULTI_STATUS", "MULTI_STATUS"},
        {"MULTI_CONNECTION", "MULTI_CONNECTION", "MULTI_CONNECTION"},
        {"MULTI_HOST_REQUEST", "MULTI_HOST_REQUEST {0}", "MULTI_HOST_REQUEST {0}"},
        {"MULTI_HOST_CANCELLED", "MULTI_HOST_CANCELLED {0}", "MULTI_HOST_CANCELLED {0}"},
        {"MULTI_INFO", "MULTI_INFO {0}|{1}|{2}|{3}", "MULTI_INFO {0}|{1}|{2}|{3}"},
    };
    return kStrings;
}

// Screen 38 is the mode screen and 39 the join list. The tap at 512, 384 is the middle of the 1024
// x 768 view. The wait for the tip to go comes before any tap on the mode screen's buttons.
std::string MakeSampleMultiplayerScript()
{
    // Whatever the save, the start-up ends on a loading screen; the mode
    // screen is asked for over it. Its first visit raises the two-player
    // tip (58), tapped away; the link text shows the link the session can
    // use; join starts browsing and shows the (empty) list.
    return "# The two-player screens: the mode screen with the link in use (its tip\n"
           "# tapped away), then join: the join list, searching, with no game found.\n"
           "frames 300\n"
           "at 0 wait loaded\n"
           "at 2 screen 38\n"
           "at 4 wait screen 58 2\n"
           "at 40 tap 512 384\n"
           "at 41 wait screen 58 0\n"
           "at 100 snapshot multiplayer_mode\n"
           "at 104 tap UI_MULTIPLAYER/BTN_JOIN\n"
           "at 106 wait screen 39 2\n"
           "at 250 snapshot multiplayer_join\n";
}

// Screen 40, the lobby, is waited for twice: once after hosting, and again after the question has
// been answered, so that the snapshot does not show the question.
std::string MakeSampleMultiplayerHostScript()
{
    // The mode screen and its tip as above; host; the script's clock stands
    // until the joiner's request opens the question (53), accepted with its
    // green button; the lobby with both players.
    return "# The host of a two-player session (with multiplayer_join.script in a\n"
           "# second program, both paced): host, accept the request, the lobby.\n"
           "frames 400\n"
           "at 0 wait loaded\n"
           "at 2 screen 38\n"
           "at 4 wait screen 58 2\n"
           "at 40 tap 512 384\n"
           "at 41 wait screen 58 0\n"
           "at 60 tap UI_MULTIPLAYER/BTN_HOST\n"
           "at 62 wait screen 40 2\n"
           "at 64 wait screen 53 2\n"
           "at 100 tap UI_CONFIRMATION/BTN_OK_GREEN\n"
           "at 102 wait screen 40 2\n"
           "at 300 snapshot lobby_host\n";
}

// The row is tapped at a fixed frame, 240, and not after a wait: the 178 frames since the list
// came up are the time the browse has to find the host. OK follows 60 frames later, once a row is
// chosen.
std::string MakeSampleMultiplayerJoinScript()
{
    // Join; the first row once the host has been found (the list fills as
    // the browse finds it); OK; the clock stands while the request waits
    // (55) and until the lobby is shown.
    return "# The joiner of a two-player session (with multiplayer_host.script in a\n"
           "# second program, both paced): join the first game listed, the lobby.\n"
           "frames 500\n"
           "at 0 wait loaded\n"
           "at 2 screen 38\n"
           "at 4 wait screen 58 2\n"
           "at 40 tap 512 384\n"
           "at 41 wait screen 58 0\n"
           "at 60 tap UI_MULTIPLAYER/BTN_JOIN\n"
           "at 62 wait screen 39 2\n"
           "at 240 tap UI_MULTIPLAYER_JOIN/BTN_SELECTED_5\n"
           "at 300 tap UI_MULTIPLAYER_JOIN/UI_BUTTON_OK/BTN_OK\n"
           "at 302 wait screen 55 2\n"
           "at 304 wait screen 40 2\n"
           "at 400 snapshot lobby_join\n";
}

// Replaces the number on the first line that starts with "frames " and keeps the rest: with 900,
// "frames 400" becomes "frames 900". The search includes the newline before the word, so a mention
// inside a comment line does not match, and a script with no such line after its first comes back
// unchanged. The line must end in a newline, as the rest is copied from there. The new number is
// not compared with the old one.
std::string LengthenedScript(const std::string& script, int frames)
{
    const size_t at = script.find("\nframes ");
    if (at == std::string::npos)
        return script;
    const size_t end = script.find('\n', at + 1);
    return script.substr(0, at + 1) + "frames " + std::to_string(frames) + script.substr(end);
}

}  // namespace samplecontent
