#pragma once
// The pop-up tip screen's layout of the sample layout database and the
// texts of every tip, in English and French:
//
//   UI_NOTIFICATION_FIRSTPLAY  BG_TEXT       SUBLAYOUT UI_DIALOG_PANEL (the
//                                            dialogs', SampleDialogs.h), (192,
//                                            208) to (832, 560)
//                              CONFIRMATION  MUTABLETEXT, (288, 232) to (808,
//                                            536): the tip's text
//
// One text for each of the tips' string ids: their 106 keys (row 34's with
// its trailing blank, the two keys two rows share once) and the three tier
// texts the police tier tips show ("TUTORIAL_TIER2_UNLOCKED" to
// "TUTORIAL_TIER4_UNLOCKED").

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// Appends the layout; the panel and the label style are the dialogs' and
// SampleUI.h's.
void AddSampleTipLayouts(LayoutFile& file, LayoutLists& lists);

// In a fixed order.
const std::vector<SampleString>& GetSampleTipStrings();

}  // namespace samplecontent
