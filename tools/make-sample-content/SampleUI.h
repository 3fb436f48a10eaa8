#pragma once
// The interface screens of our own, written from one manifest (the table in
// SampleUI.cpp): their layouts go into the sample layout database
// (SampleLayouts.h) with the DejaVu fonts of SampleFonts.h, their images
// into the pack "published/texturepacks_ui/sample_ui.m3g", each image one
// solid colour hashed from its name (SampleUIImageColour), so that a test
// finds every image by its colour on the screen; but those that stand for
// a meaning (the shared buttons' icons, the dialogs', the radial menu's),
// which the pack writer draws from the icon font (SampleIcons.h).
//
// Positions are points of the 1024 x 768 screen from its top left corner
// (entities in sub-layouts: from the top left of the sub-layout's box).
//
//   layout            entity     kind
//   SAMPLE_SCREEN_1   BACKDROP   FILLRECT, the whole screen, translucent
//                     PANEL_A    SUBLAYOUT SAMPLE_PANEL_1A, (96, 96) to
//                                (928, 336)
//                     PANEL_B    SUBLAYOUT SAMPLE_PANEL_1B, (96, 384) to
//                                (928, 624)
//                     BTN_NEXT   SUBLAYOUT UI_BUTTON, (784, 664) to
//                                (992, 744)
//                     BAR_TRACK  FILLRECT, dark, (96, 24) to (496, 72)
//                     BAR        SUBLAYOUT SAMPLE_SCREEN_BAR over the track
//                     BOUNTY     MUTABLETEXT, (120, 664) to (344, 744)
//                     BTN_BAR    SUBLAYOUT SAMPLE_BUTTON_BAR, (352, 664)
//                                to (560, 744)
//                     BTN_LANGUAGE SUBLAYOUT SAMPLE_BUTTON_LANGUAGE,
//                                (568, 664) to (776, 744)
//                     BTN_DIALOG SUBLAYOUT SAMPLE_BUTTON_DIALOG, (784, 16)
//                                to (992, 80), on the first screen only
//   SAMPLE_SCREEN_2   the same with SAMPLE_PANEL_2A and SAMPLE_PANEL_2B, then
//                     the widget page's layouts over the whole screen, and
//                     UI_BUTTON_BACK and UI_TITLE over the whole view:
//                     ARROW_BOX  SUBLAYOUT SAMPLE_ARROW_BOX
//                     SLIDER_BOX SUBLAYOUT SAMPLE_SLIDER_BOX
//                     LIST       SUBLAYOUT SAMPLE_LIST
//   SAMPLE_ARROW_BOX  BACK, BTN_LEFT (SAMPLE_ARROW_LEFT, 112..168),
//                     TEXT_LEFT_RIGHT, BTN_RIGHT (SAMPLE_ARROW_RIGHT,
//                     432..488), BTN_SWIPE (HELPERRECT over all), y 220..276
//   SAMPLE_SLIDER_BOX BAR_BACK, BTN_MINUS (SAMPLE_STEP_MINUS, 504..560),
//                     BAR_FILL (SAMPLE_BAR, 568..712, y 228..268), BTN_PLUS
//                     (SAMPLE_STEP_PLUS, 720..776), y 220..276
//   SAMPLE_ARROW_*, SAMPLE_STEP_*: BACK, BTN_FILL_L/M/R (hidden), and the
//                     mark ARROW_LEFT_B, ARROW_RIGHT_B, MINUS or PLUS
//   SAMPLE_TOGGLE     UI_BUTTON_ROUNDED_ANGLE_LARGE_L and _R, each a
//                     SAMPLE_TOGGLE_HALF (BACK, the fills, LABEL)
//   SAMPLE_LIST       BACK, LIST_CLIP (HELPERRECT, 112..692, y 512..616),
//                     UI_LIST_BUTTON_1 (SAMPLE_LIST_ROW, 36 high, hidden)
//   SAMPLE_LIST_ROW   BACK, POS, NAME, TIME
//   UI_RADIAL_MENU, SAMPLE_RADIAL_ICONS: the widget page's radial menu of
//                     six items right of the widgets above (its images in
//                     the main menu's and the in-game packs;
//                     SampleRadialMenu.h)
//   SAMPLE_PANEL_*    BACK       FILLRECT, the whole box
//                     ICON       IMAGE, 96 x 96 at (24, 24)
//                     TITLE      MUTABLETEXT, (144, 24) to (808, 120)
//   UI_MAIN_MENU ...  BACK       FILLRECT, clear: a shell for every layout
//                                name of the menus' screen table but the
//                                dialogs' (SampleDialogs.h)
//   UI_BUTTON         BTN_WHITE_RING2, BTN_WHITE_GLOW, BTN_WHITE (the
//                     frame), BTN_WHITE_FILL (4 inside), BTN_WHITE_RING
//                     (along the bottom): FILLRECTs of the box
//                     ICON_NEXT  IMAGE "sample_ui_next", 48 x 48 at (16, 16)
//                     ICON_OK, ICON_OK_GREEN (its own green) IMAGEs there
//                                too, hidden: the dialogs' buttons show them
//                     LABEL      MUTABLETEXT, (72, 0) to (208, 80)
//   SAMPLE_BUTTON_BAR, SAMPLE_BUTTON_LANGUAGE, SAMPLE_BUTTON_DIALOG
//                     BACK       FILLRECT, the whole box
//                     LABEL      TEXT "SAMPLE_BAR", "SAMPLE_LANGUAGE",
//                                "SAMPLE_DIALOG"
//   SAMPLE_SCREEN_BAR FILL       FILLRECT, the whole box
//   UI_BUTTON_DUELNET_FRIENDS, UI_RADIAL_BUTTON, SR_BUTTON: the other
//                     button layouts, their parts as the layout button
//                     (and, for the radial one, the radial menu) names them
//   UI_BUTTON_BACK, UI_BUTTON_BACK_HOME, UI_BUTTON_BACK_CAR: back bars over
//                     the whole view, LINE (0, 664) along the bottom left,
//                     BTN_BACK / BTN_HOME / BTN_CAR icons 48 x 48 from
//                     (24, 684), 88 apart
//   UI_TITLE, UI_TITLE_FLIPPED: title bars over the whole view, BAR at the
//                     top right (flipped: left), texts UI_TITLE and
//                     UI_TITLE_SMALL
//   DISC_COP, DISC_RACER: the career discs (UI_DISC_BG_HUD, DISC_BG,
//                     DISC_STARS_HUD or DISC_NUMBERS, DISC_LOGO) in a
//                     128 x 128 box
// Entities with layout flags 1 take the screen's interface colour (among
// them the buttons' frames and icons, SAMPLE_BUTTON_*'s BACK and the bar's
// FILL); the database holds COP_BLUE, RACER_ORANGE, HUD_YELLOW, UI_GREEN,
// UI_RED and DUELNET_STEEL.

#include <cstdint>
#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "TexturePackFile.h"
#include "qx/Color.h"

namespace samplecontent {

// Below the resource folder.
extern const char kSampleUIPackPath[];  // "published/texturepacks_ui/sample_ui.m3g"

// Appends the screens' fonts, styles, colours and layouts; their font
// indexes follow the fonts already in the lists.
void AddSampleUILayouts(LayoutFile& file, LayoutLists& lists);

// The whole ".m3g" file of the screens' images; empty when it cannot be
// made.
std::string MakeSampleUIPack();
// The menus' packs ("main_menu", "in_game", "dialog", "duel_net", each
// "published/texturepacks_ui/" + name + ".m3g"): one 16 x 16 marker image
// "menu_" + name in each; "main_menu" also holds the images of the shared
// parts (button icons, back-bar icons, the career discs), which the sample
// screens' pack holds too, and the dialogs' button icons; "main_menu" and
// "in_game" the radial menu's; "dialog" is the dialogs' pack
// (SampleDialogs.h). Empty when it cannot be made.
std::vector<std::string> GetSampleMenuPackNames();
std::string MakeSampleMenuPack(const std::string& name);

// The one colour of the image of that name: the FNV-1a hash of the name's
// bytes, its lowest three bytes red, green and blue; opaque.
qx::Color SampleUIImageColour(const std::string& name);
// A square image of the name in its one colour, placed at (x, y) of its
// pack's page.
PackPicture MakeSampleUIPicture(const char* name, int size, int x, int y);

}  // namespace samplecontent
