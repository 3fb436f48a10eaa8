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
//   SAMPLE_SCREEN_2   the same with SAMPLE_PANEL_2A and SAMPLE_PANEL_2B, then
//                     the widget page's layouts over the whole screen:
//                     ARROW_BOX  SUBLAYOUT SAMPLE_ARROW_BOX
//                     SLIDER_BOX SUBLAYOUT SAMPLE_SLIDER_BOX
//                     LIST       SUBLAYOUT SAMPLE_LIST
//   SAMPLE_ARROW_BOX  BACK, BTN_LEFT (SAMPLE_ARROW_LEFT, 240..296),
//                     TEXT_LEFT_RIGHT, BTN_RIGHT (SAMPLE_ARROW_RIGHT,
//                     560..616), BTN_SWIPE (HELPERRECT over all), y 232..288
//   SAMPLE_SLIDER_BOX BAR_BACK, BTN_MINUS (SAMPLE_STEP_MINUS, 640..696),
//                     BAR_FILL (SAMPLE_BAR, 704..848, y 240..280), BTN_PLUS
//                     (SAMPLE_STEP_PLUS, 856..912), y 232..288
//   SAMPLE_ARROW_*, SAMPLE_STEP_*: BACK, BTN_FILL_L/M/R (hidden), and the
//                     mark ARROW_LEFT_B, ARROW_RIGHT_B, MINUS or PLUS
//   SAMPLE_TOGGLE     UI_BUTTON_ROUNDED_ANGLE_LARGE_L and _R, each a
//                     SAMPLE_TOGGLE_HALF (BACK, the fills, LABEL)
//   SAMPLE_LIST       BACK, LIST_CLIP (HELPERRECT, 240..904, y 512..616),
//                     UI_LIST_BUTTON_1 (SAMPLE_LIST_ROW, 36 high, hidden)
//   SAMPLE_LIST_ROW   BACK, POS, NAME, TIME
//   SAMPLE_PANEL_*    BACK       FILLRECT, the whole box
//                     ICON       IMAGE, 96 x 96 at (24, 24)
//                     TITLE      MUTABLETEXT, (144, 24) to (808, 120)
//   SAMPLE_BUTTON_NEXT BACK      FILLRECT, the whole box
//                     ICON       IMAGE "sample_ui_next", 48 x 48 at (16, 16)
//                     LABEL      MUTABLETEXT, (72, 0) to (208, 80)

#include <cstdint>
#include <string>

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

// The one colour of the image of that name: the FNV-1a hash of the name's
// bytes, its lowest three bytes red, green and blue; opaque.
qx::Color SampleUIImageColour(const std::string& name);

}  // namespace samplecontent
