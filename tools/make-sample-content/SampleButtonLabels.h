#pragma once
// What the white buttons (SampleUI.h's UI_BUTTON) of the game's screens
// say: the label a screen lays over each button, right of the button's
// own icon, in the label style; the icons of the buttons that carry one of
// their own (the friends button's, the pause menu's restart and quit, the
// main menu's more-games) for the packs of the screens that show them; and
// the labels' texts in English and French:
//
//   LABEL_OK "OK", LABEL_RACE "Race", LABEL_CAR "Car", LABEL_FRIENDS
//   "Friends", LABEL_PAINT "Paint", LABEL_LOOK "Look", LABEL_RANDOM
//   "Random"
//
// The icons' glyphs are SampleIcons.h's.

#include <vector>

#include "LayoutFile.h"
#include "LayoutRecords.h"
#include "SampleLoadingStrings.h"
#include "TexturePackFile.h"

namespace samplecontent {

extern const char kSampleFriendsIcon[];    // UI_BUTTON_DUELNET_FRIENDS's ICON_FRIENDS
extern const char kSampleCancelIcon[];     // SR_BUTTON's ICON_CANCEL
extern const char kSampleCopEmblemIcon[];  // the careers' discs' emblems
extern const char kSampleRacerEmblemIcon[];
extern const char kSampleRestartIcon[];    // the pause menu's ICON_RESTART
extern const char kSampleQuitIcon[];       // the pause menu's ICON_QUIT
extern const char kSampleMoreGamesIcon[];  // over the main menu's BTN_ORVO
extern const char kSampleStarIcon[];       // the event maps' and details' stars
extern const char kSampleStarEmptyIcon[];  // a star not yet won
extern const char kSampleLargeStarIcon[];  // the results' rating, 56 points
extern const char kSampleLargeStarEmptyIcon[];
extern const char kSampleLockIcon[];       // a locked event or tier
extern const char kSampleCareerIcon[];     // the event maps' career button
extern const char kSampleEventIcon[];      // an event's marker on the maps
extern const char kSamplePlayIcon[];       // the pause screen's resume
extern const char kSampleUpIcon[];         // the paged texts' arrows
extern const char kSampleDownIcon[];
extern const char kSampleLeftIcon[];       // the arrow boxes' arrows
extern const char kSampleRightIcon[];
extern const char kSampleAddIcon[];        // the friends' add button, a step up
extern const char kSampleMinusIcon[];      // a step down
extern const char kSampleRandomIcon[];     // a random choice
extern const char kSampleRecommendsIcon[]; // the friends screens' tabs
extern const char kSampleTimeboardsIcon[];

// The text over a white button of the box, named name: the string's label
// in the button's label area (right of its icon), white.
sb::Object SampleButtonLabel(LayoutFile& file, const wchar_t* name, const wchar_t* stringId,
                             const layoutrecords::Box& button);

// The icon of the image centred on a button of the box, size points
// square, in the colour: for the plain buttons (a filled box, a widget's
// face) that hold no icon of their own.
sb::Object SampleButtonIcon(LayoutFile& file, const wchar_t* name, const char* image, const wchar_t* colour,
                            const layoutrecords::Box& button, float size = 48.0f);
// The icon that a bar's button of that name shows ("BTN_BACK", "BTN_OK",
// "BTN_QUIT", "BTN_ADD", "BTN_CAR", "BTN_RESTART", "BTN_RANDOM"); null for
// a name it does not know.
const char* SampleBarButtonIcon(const wchar_t* button);

// The icons above not yet among the pictures, each 48 x 48 (the pause
// menu's 96 x 96, the maps' stars 16, their locks 24, their marks 40) in a
// free place of the page, as large as a layout draws them; those that find
// no place are left out with a line.
std::vector<PackPicture> MakeSampleButtonIconPictures(int pageSize, const std::vector<PackPicture>& taken);

// In a fixed order.
const std::vector<SampleString>& GetSampleButtonLabelStrings();

}  // namespace samplecontent
