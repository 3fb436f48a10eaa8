#pragma once
// The layouts of the start-up notice and of the loading screens, written
// into the sample layout database (SampleLayouts.h) with their fonts (the
// DejaVu files of SampleFonts.h), font styles and colours. Their images
// come from the loading pack (SampleLoadingPack.h). Positions are points of
// the 1024 x 768 screen from the anchor named; every layout has a black
// background that fills the screen at any size.
//
//   layout                entity                   kind, anchor
//   UI_PSA                PSA                      MUTABLETEXT, centre
//                         notice                   IMAGE "notice", centre
//   UI_LOADING_INTRO      LOADING_CARS             IMAGE "spinner", centre
//                         title                    TEXT LOADING_TITLE, centre
//   UI_LOADING            LOADING                  MUTABLETEXT (the tip), centre
//                         DOT                      IMAGE "dot", centre
//                         LOADING_CARS             IMAGE "spinner", bottom right
//                         STRING_TAP_TO_CONTINUE   TEXT, bottom centre
//   UI_LOADING_PU_RACER   a panel, its title and the icons and names of
//   UI_LOADING_PU_COP     the side's three gadgets, drawn over UI_LOADING
//                         (so without a background of their own)
//   UI_LOADING_FAILED     panel                    FILLRECT, centre
//                         LOAD_FAILED              MUTABLETEXT, centre (over
//                                                  UI_LOADING, no background)
//
// Every string id these name is in the sample string tables.

#include <vector>

#include "LayoutFile.h"

namespace samplecontent {

// The root lists of a layout database, gathered before they are written.
struct LayoutLists {
    std::vector<sb::Object> fonts;
    std::vector<sb::Object> styles;
    std::vector<sb::Object> colours;
    std::vector<sb::Object> layouts;
};

// Appends the loading screens' records; their font indexes follow the
// fonts already in the lists.
void AddSampleLoadingLayouts(LayoutFile& file, LayoutLists& lists);

}  // namespace samplecontent
