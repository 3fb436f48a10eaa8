#pragma once
// The main menu screen's layout of the sample layout database
// (SampleLayouts.h), points of the 1024 x 768 screen, with the radial menu
// of SampleRadialMenu.h on its right:
//
//   UI_MAIN_MENU         TICKER          SUBLAYOUT UI_MAIN_MENU_TICKER, (24, 24)
//                                        to (584, 72)
//                        BANNER          FILLRECT, clear, (24, 480) to (344, 560):
//                                        where a promotion banner goes
//                        BTN_DUELNET     SUBLAYOUT UI_BUTTON_DUELNET_FRIENDS,
//                                        (24, 600) to (232, 680), hidden until
//                                        the screen shows it
//                        STRING_DUELNET  TEXT UI_DUELNET under it
//                        BTN_ORVO        SUBLAYOUT UI_BUTTON, (256, 600) to
//                                        (464, 680)
//                        STRING_ORVO     TEXT UI_MOREGAMES under it
//   UI_MAIN_MENU_TICKER  BACK            FILLRECT, dark, the whole box
//                        TXT_TICKER      MUTABLETEXT, 12 in from the ends
//
// and the menu's texts in English and French: the six radial items
// (UI_PLAY ... UI_MULTIPLAYER), the buttons' labels, the offline ticker
// line TICKER_OFFLINE and the no-internet notice UI_NO_INTERNET.

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// Appends the layouts and their colours; the label style
// ("SAMPLE_UI_LABEL") is SampleUI.h's.
void AddSampleMainMenuScreenLayouts(LayoutFile& file, LayoutLists& lists);

// In a fixed order.
const std::vector<SampleString>& GetSampleMainMenuScreenStrings();

}  // namespace samplecontent
