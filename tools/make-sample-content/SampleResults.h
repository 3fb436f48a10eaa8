#pragma once
// The results screens' sample content: their layouts in the sample layout
// database (SampleLayouts.h), their texts and sounds. Points of the
// 1024 x 768 screen.
//
//   layout                       entity                 kind
//   UI_RESULTS_BUSTED,           BACK                   FILLRECT, the whole screen, translucent
//   UI_RESULTS_ESCAPED           BG                     SUBLAYOUT UI_RESULTS_BG (its four BAR_* fills
//                                                       along the top and bottom edges), whole view
//                                TITLE_BG_1, TITLE_BG_2 FILLRECTs behind the title, (96, 40) to (928, 112)
//                                TEXT_TITLE             MUTABLETEXT, title style, over them
//                                LOGO, UI_DISC_BG_HUD   FILLRECTs, (800, 136) to (928, 264)
//                                LINE_1                 FILLRECT, (96, 128) to (928, 132)
//                                TEXT_EVENT             MUTABLETEXT, (96, 136) to (784, 184)
//                                TEXT_TAKEDOWNS, TAKEDOWNS, TEXT_TIME, TIME
//                                                       MUTABLETEXTs, label left and value right,
//                                                       rows at y 200 and 248
//                                TEXT_BOUNTY_EARNED, BOUNTY_EARNED, TXT_BOUNTY_STARS, BOUNTY_STARS,
//                                TXT_BOUNTY_ACTIONS, BOUNTY_ACTIONS, TXT_BOUNTY_ACHIEVEMENTS,
//                                BOUNTY_ACHIEVEMENTS    the same, rows at y 312 to 456 (the
//                                                       actions' and achievements' labels TEXTs)
//                                TEXT_RATING            MUTABLETEXT, (96, 520) to (400, 568)
//                                STAR_EMPTY_1 .. 3, STAR_1 .. 3
//                                                       FILLRECTs, 56 x 56 from (416, 516), 72 apart,
//                                                       grey and gold
//                                BG_TAP_TO_CONTINUE,    the prompt's backing and TEXT
//                                TAP_TO_CONTINUE        STRING_TAP_TO_CONTINUE, (208, 664) to (816, 728)
//   UI_MULTIPLAYER_RESULTS_1     BACK, UI_TITLE, TEXT_TIME (96, 136 .. 928, 184), player 1's
//                                panel on the left: PANEL_PLAYER1 (interface colour), RANK_PLAYER1,
//                                PLAYER1_RESULT, PLAYER1_RESULT_LOSE, PLAYER1_WINS, PLAYER1_LOSSES,
//                                CAR_PLAYER1, and CAR_PLAYER2 (beside player 2's panel),
//                                UI_MULTIPLAYER_RESULTS_PLAYER2 (SUBLAYOUT of the same name, the
//                                right half), PAGES (FILLRECT), the prompt
//   UI_MULTIPLAYER_RESULTS_PLAYER2  PANEL_PLAYER2, RANK_PLAYER2, PLAYER2_RESULT,
//                                PLAYER2_RESULT_LOSE, PLAYER1_WINS, PLAYER1_LOSSES
//
// Sounds (SampleSoundBank.h): "ui/unique/count_up", "ui/unique/results/star",
// "ui/unique/results/hide" and the result state's "ui/unique/results/show".

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// Appends the screens' colours and layouts; the styles they name are
// SampleUI.h's.
void AddSampleResultsLayouts(LayoutFile& file, LayoutLists& lists);

// The screens' texts, in a fixed order.
const std::vector<SampleString>& GetSampleResultsStrings();

// The sounds: event name below "ui/", clip tone and length.
struct SampleResultsSound {
    const char* event;
    const char* clip;
    double hertz;
    double seconds;
};
const std::vector<SampleResultsSound>& GetSampleResultsSounds();

}  // namespace samplecontent
