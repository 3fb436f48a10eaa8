#pragma once
// The credits screens' sample content, in points of the 1024 x 768 screen;
// both records join the screen table's shells (a clear full-screen fill):
//
//   UI_CREDITS (56)
//     BG                   SUBLAYOUT UI_RESULTS_BG, the results' backdrop
//     QX_LOGO              SUBLAYOUT SAMPLE_QX_LOGO, (392, 24) to (632, 80):
//                          an invented engine logo, a badge and its name
//                          ("UI_CREDITS_LOGO")
//     CREDITS              MUTABLETEXT, (212, 104) to (812, 656), centred:
//                          the credits ("UI_CREDITS_TEXT_1" over
//                          "UI_CREDITS_TEXT_2"), 24 lines of the row
//                          style (23 points a line in its font), exactly
//                          one box high: they end 20 s after their scroll
//                          started
//   UI_RESULTS_CONGRATULATIONS (57)
//     BG_HEADING, HEADING  the heading ("UI_CAREERS_COMPLETE") along the top
//     TXT_CONGRATULATIONS  the congratulations ("UI_CONGRATULATIONS")
//     DISC_COP_HUD         SUBLAYOUT SAMPLE_CREDITS_DISC_COP, (232, 288) to
//                          (360, 416): UI_DISC_BG_HUD (a sub-layout of its
//                          own plate), DISC_BG, DISC_STARS_HUD, DISC_LOGO
//     DISC_RACER_HUD       SUBLAYOUT SAMPLE_CREDITS_DISC_RACER, (664, 288)
//                          to (792, 416): UI_DISC_BG_HUD, DISC_BG,
//                          DISC_NUMBERS, DISC_LOGO
//     BG_TAP_TO_CONTINUE,  the prompt ("STRING_TAP_TO_CONTINUE") along the
//     TAP_TO_CONTINUE      bottom
//
// Every name in the texts is invented.
//
// With the save of a player who has both careers complete,
// "saves/career_complete/zarn_save.sb": the first-run options, the tutorial
// done and every event of both careers with its gold rating.

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// Below the resource folder.
extern const char kSampleCareerCompleteSavePath[];

void AddSampleCreditsLayouts(LayoutFile& file, LayoutLists& lists);

// In a fixed order.
const std::vector<SampleString>& GetSampleCreditsStrings();

// The whole database file; empty when it cannot be made.
std::string MakeSampleCareerCompleteSave();

}  // namespace samplecontent
