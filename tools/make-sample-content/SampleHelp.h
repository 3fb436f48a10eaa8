#pragma once
// The information screens' sample content: their layouts in the sample
// layout database (SampleLayouts.h) and their texts. Points of the
// 1024 x 768 screen.
//
//   layout          entity                          kind
//   UI_INFO         BACK                            FILLRECT, the whole screen, translucent
//                   TXT_HELP, TXT_ABOUT             TEXT headings
//                   BG_BTN_1 .. BG_BTN_5            FILLRECT rows behind the tabs
//                   BTN_ABOUT .. BTN_USAGE          SUBLAYOUT UI_HELP_TAB, two columns of three
//                   ARROW_UP, ARROW_DOWN            FILLRECT markers (always shown here)
//                   UI_BUTTON_BACK, UI_TITLE        the shared back bar and title
//   UI_HELP_TAB     BACK (interface colour), BTN_TEXT (MUTABLETEXT, the label)
//   UI_ABOUT        BG_TEXT, ABOUT and ABOUT_PAGE_2 (MUTABLETEXT, 600 x 300 each, the
//                   second directly below), HLP_UP / HLP_DOWN and ARROW_UP / ARROW_DOWN
//                   at the right edge, BTN_BACK at the bottom left, UI_TITLE
//   UI_USAGE        BG_TEXT, ABOUT (the usage text), BTN_USAGE (SUBLAYOUT UI_HELP_TAB,
//                   the switch) with BG_BTN, BTN_BACK, ARROW_UP / ARROW_DOWN, UI_TITLE
//
// The help texts: "UI_HELPTEXT" fills about five pages of the text box,
// the tablet's "UI_HELPTEXT_IPAD" three, and the about text's four blocks
// two between them (the third is a list of credits; the version goes into
// "UI_ABOUTTEXT_4"); the usage texts fit one.

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingStrings.h"
#include "SampleUI.h"

namespace samplecontent {

// The layouts UI_INFO, UI_ABOUT and UI_USAGE.
void AddSampleHelpLayouts(LayoutFile& file, LayoutLists& lists);

// The screens' texts, in a fixed order.
const std::vector<SampleString>& GetSampleHelpStrings();

}  // namespace samplecontent
