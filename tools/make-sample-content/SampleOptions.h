#pragma once
// The options screens of the sample content, in points of the 1024 x 768
// screen: "UI_OPTIONS_1" and "UI_OPTIONS_2" from the menu, "HUD_PAUSE_OPTIONS_1"
// and "HUD_PAUSE_OPTIONS_2" from the pause screen (their records join the
// screen table's shells of the same names).
//
//   every page    BG (the panel, 212..812 wide), HLP_LEFT and HLP_RIGHT (the
//                 page arrows either side of it, with ARROW_LEFT and
//                 ARROW_RIGHT drawn in them), UI_BUTTON_BACK, UI_TITLE, and
//                 the buttons: UI_BUTTON_OPTIONS (BTN_RESET_DATA,
//                 BTN_TUTORIAL, BTN_OK) from the menu, UI_BUTTON_PAUSE_OPTIONS
//                 (BTN_OK) from a race, along the bottom right
//   rows          110 points apart from y = 120, 80 high: the label TXT_...
//                 (232..412), the control (432..792), the row's back BG_BTN_n
//   page 1        UI_BUTTON_LEFT_RIGHT (the languages; menu only),
//                 UI_BUTTON_LEFT_RIGHT_FILL_1 to _3 (sound effects, music,
//                 master: minus, bar, plus); from a race three rows and a
//                 shorter panel
//   page 2        UI_BUTTON_LEFT_RIGHT_FILL (sensitivity), then the toggles
//                 UI_BUTTON_ROUNDED_LARGE_1 to _3 (halves
//                 UI_BUTTON_ROUNDED_ANGLE_LARGE_L and _R) under the texts
//                 TEXT_ON / TEXT_OFF, TEXT_MANUAL / TEXT_AUTO, TEXT_MPH /
//                 TEXT_KPH
//
// With the strings of the pages (the languages' names, the labels, the
// buttons and the two questions) in English and French.

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// The rows' geometry.
constexpr float kSampleOptionsRowTop = 120.0f;
constexpr float kSampleOptionsRowPitch = 110.0f;
constexpr float kSampleOptionsRowHeight = 80.0f;
constexpr float kSampleOptionsControlLeft = 432.0f;
constexpr float kSampleOptionsControlRight = 792.0f;

void AddSampleOptionsLayouts(LayoutFile& file, LayoutLists& lists);

// In a fixed order.
const std::vector<SampleString>& GetSampleOptionsStrings();

}  // namespace samplecontent
