#pragma once
// The pause screen of the sample content (screen 43 over the race) and the
// radial menu's pause icons, in points of the 1024 x 768 screen.
//
//   layout            entity                 kind
//   HUD_PAUSE         HUD_VIGNETTE           FILLRECT, the whole screen, dark
//                                            and half clear
//                     BTN_PLAY_BG            FILLRECT, (16, 16) to (80, 80),
//                                            over the HUD's pause button
//                     BTN_PLAY               FILLRECT, (32, 28) to (64, 68), in
//                                            the interface colour, glowing
//                     HLP_PAUSE              HELPERRECT, (4, 4) to (84, 84): the
//                                            resume button, where the HUD's
//                                            pause button is
//                     HUD_PAUSE_MULTIPLAYER  SUBLAYOUT HUD_PAUSE_MULTIPLAYER,
//                                            (312, 288) to (712, 480), hidden
//                                            (the two-player pause shows it)
//   HUD_PAUSE_MULTIPLAYER BG_PANEL           FILLRECT, the panel's backing
//                     HOST, CLIENT           MUTABLETEXTs, a player's line
//                     HOST_STATUS(_BAD),     FILLRECTs, green and red on one
//                     HOST_CONNECTION(_BAD)  spot right of the line (the
//                     and CLIENT_...         player's box shows one of each)
//                     UI_TITLE               SUBLAYOUT UI_TITLE over the screen
//   UI_RADIAL_BUTTON  ICON_RESTART, ICON_QUIT: IMAGEs 96 x 96 at (52, 52)
//                     of the button's box, the sample menu's star pictures,
//                     appended to the button layout of SampleUI.h (the
//                     store joins the two records), which has the main
//                     menu's ICON_OPTIONS and ICON_HELP
//
// With the strings of the screen: its title, the menu's items (the main
// menu has "UI_OPTIONS") and the three questions, in English and French.

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// The icons of the pause items on the radial button, in menu order (the
// first two are the main menu's).
extern const wchar_t* const kSamplePauseIcons[4];

void AddSamplePauseLayouts(LayoutFile& file, LayoutLists& lists);

// In a fixed order.
const std::vector<SampleString>& GetSamplePauseStrings();

// The two-player pause of two paced programs (the host's and the joiner's
// scripts, run side by side): the lobby's meeting, both ready, the race
// past its loading screen and its start barrier; the host's program
// resigns and comes back, which pauses both; the host resumes and waits
// for the joiner ("pause_waiting"), the joiner resumes, and both race on.
extern const char kSamplePauseHostScriptPath[];  // "scripts/multiplayer_pause_host.script"
extern const char kSamplePauseJoinScriptPath[];  // "scripts/multiplayer_pause_join.script"
std::string MakeSamplePauseHostScript();
std::string MakeSamplePauseJoinScript();

}  // namespace samplecontent
