#pragma once
// The interface screens of our own, written from one manifest (the table in
// SampleUI.cpp): their layouts go into the sample layout database
// (SampleLayouts.h) with the DejaVu fonts of SampleFonts.h, their images
// into the pack "published/texturepacks_ui/sample_ui.m3g", each image one
// solid colour hashed from its name (SampleUIImageColour), so that a test
// finds every image by its colour on the screen.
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
//                     BTN_NEXT   SUBLAYOUT SAMPLE_BUTTON_NEXT, (784, 664)
//                                to (992, 744)
//                     BAR_TRACK  FILLRECT, dark, (96, 24) to (496, 72)
//                     BAR        SUBLAYOUT SAMPLE_BAR over the track
//                     BOUNTY     MUTABLETEXT, (96, 664) to (344, 744)
//                     BTN_BAR    SUBLAYOUT SAMPLE_BUTTON_BAR, (352, 664)
//                                to (560, 744)
//                     BTN_LANGUAGE SUBLAYOUT SAMPLE_BUTTON_LANGUAGE,
//                                (568, 664) to (776, 744)
//   SAMPLE_SCREEN_2   the same with SAMPLE_PANEL_2A and SAMPLE_PANEL_2B
//   SAMPLE_PANEL_*    BACK       FILLRECT, the whole box
//                     ICON       IMAGE, 96 x 96 at (24, 24)
//                     TITLE      MUTABLETEXT, (144, 24) to (808, 120)
//   UI_MAIN_MENU ...  BACK       FILLRECT, clear: a shell for every layout
//                                name of the menus' screen table
//   SAMPLE_BUTTON_NEXT BACK      FILLRECT, the whole box
//                     ICON       IMAGE "sample_ui_next", 48 x 48 at (16, 16)
//                     LABEL      MUTABLETEXT, (72, 0) to (208, 80)
//   SAMPLE_BUTTON_BAR, SAMPLE_BUTTON_LANGUAGE
//                     BACK       FILLRECT, the whole box
//                     LABEL      TEXT "SAMPLE_BAR", "SAMPLE_LANGUAGE"
//   SAMPLE_BAR        FILL       FILLRECT, the whole box
// The buttons' BACK and the bar's FILL take the screen's interface colour
// (flags 1).

#include <cstdint>
#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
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
// "menu_" + name in each. Empty when it cannot be made.
std::vector<std::string> GetSampleMenuPackNames();
std::string MakeSampleMenuPack(const std::string& name);

// The one colour of the image of that name: the FNV-1a hash of the name's
// bytes, its lowest three bytes red, green and blue; opaque.
qx::Color SampleUIImageColour(const std::string& name);

}  // namespace samplecontent
