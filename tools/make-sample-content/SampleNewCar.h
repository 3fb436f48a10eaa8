#pragma once
// The new-car screen of the sample content (screen 27 over the 3D
// showroom), in points of the 1024 x 768 screen, its record joining the
// screen table's shell "UI_CONFIRMATION_SHOWROOM":
//
//   UI_CAR_TXT_BRANDS_MODEL  MUTABLETEXT, (212, 120) to (812, 176): the car
//   BG_TEXT                  SUBLAYOUT UI_DIALOG_PANEL, (192, 536) to (832,
//                            752), along the bottom, clear of the car
//   NOTIFICATION             MUTABLETEXT, (288, 560) to (808, 640): the
//                            question
//   BTN_CANCEL               SUBLAYOUT SR_BUTTON, (256, 664) to (320, 728)
//   BTN_OK_GREEN             SUBLAYOUT UI_BUTTON, (584, 656) to (792, 736)
//   UI_TITLE                 SUBLAYOUT UI_TITLE over the screen
//
// With its strings, and the save of an unfinished tutorial,
// "saves/tutorial/zarn_save.sb": the first-run options and the tutorial not
// done, for a run that starts in the tutorial race (and may skip it from
// the pause screen).

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"

namespace samplecontent {

// Below the resource folder.
extern const char kSampleTutorialSavePath[];

void AddSampleNewCarLayouts(LayoutFile& file, LayoutLists& lists);

// In a fixed order.
const std::vector<SampleString>& GetSampleNewCarStrings();

// The whole database file; empty when it cannot be made.
std::string MakeSampleTutorialSave();

}  // namespace samplecontent
