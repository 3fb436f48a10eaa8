#pragma once
// The two-player screens' layouts, in plain rectangles with every entity
// and sub-layout the screens name:
//
//   UI_MULTIPLAYER       mode: BTN_HOST, BTN_JOIN (each with BTN_TEXT and
//                        the fills), BG_BTN_1, BG_BTN_2, TEXT_NOTIFICATION,
//                        UI_BUTTON_BACK, UI_TITLE
//   UI_MULTIPLAYER_JOIN  join list: BTN_SELECTED_1..5, HOST_1..5 (the row of
//                        HOST_1 at the top, over BTN_SELECTED_5), BG_BTN_1..5,
//                        TXT_SELECT_OPPONENT, UI_BUTTON_BACK_HOME,
//                        UI_BUTTON_OK (with its LINE), UI_TITLE
//   UI_MULTIPLAYER_HOST  lobby: UI_BUTTON_LEFT_RIGHT_1..3 (arrow boxes) over
//                        BG_BTN_1..3, UI_MULTIPLAYER_HOST_PLAYER1 and _2 (the
//                        info line HOST / CLIENT with its four lights),
//                        TXT_STATUS, TXT_PLAYERS, TXT_CONNECTION,
//                        UI_BUTTON_MULTIPLAYER (BTN_RANDOM, BTN_OK, LINE),
//                        UI_BUTTON_BACK_HOME, UI_TITLE
//
// their texts (each its id, with the placeholders the screens fill), the
// script that opens the mode screen and then the join list, and the two
// scripts of a host and a joiner meeting in the lobby.

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

extern const char kSampleMultiplayerScriptPath[];
extern const char kSampleMultiplayerHostScriptPath[];
extern const char kSampleMultiplayerJoinScriptPath[];

// The layout ids above, which the menus' shells leave to this file.
extern const wchar_t* const kSampleMultiplayerLayouts[3];

void AddSampleMultiplayerLayouts(LayoutFile& file, LayoutLists& lists);

const std::vector<SampleString>& GetSampleMultiplayerScreenStrings();

std::string MakeSampleMultiplayerScript();

// Two programs playing each other, paced to the wall clock: the host hosts
// and accepts the first request, the joiner joins the game of the list's
// first row; each takes a snapshot of its lobby (lobby_host, lobby_join).
std::string MakeSampleMultiplayerHostScript();
std::string MakeSampleMultiplayerJoinScript();
// A script with its run (its "frames" line) lengthened to the frames given,
// for the scripts that go on from the lobby.
std::string LengthenedScript(const std::string& script, int frames);

}  // namespace samplecontent
