#pragma once
// The race HUD's tutorial overlay, written into the sample layout database
// (SampleLayouts.h): on the 1024 x 768 screen a text panel along the bottom
// edge and the four gesture prompts, drawn as plain fills.
//
//   layout                    entity                    kind
//   HUD_TUTORIAL_POPUP        HUD_TUTORIAL              SUBLAYOUT HUD_TUTORIAL_PANEL
//                             STEERING                  FILLRECT, hidden
//                             BTN_BRAKE                 FILLRECT, hidden
//                             HUD_TUTORIAL_NITRO        SUBLAYOUT, hidden
//                             HUD_TUTORIAL_HAND_BRAKE   SUBLAYOUT, hidden
//   HUD_TUTORIAL_PANEL        PANEL_BG                  FILLRECT
//                             TXT_TUTORIAL              MUTABLETEXT (the prompt)
//   HUD_TUTORIAL_NITRO        ICON_NITRO, RING, BTN_NITRO           FILLRECTs
//   HUD_TUTORIAL_HAND_BRAKE   ICON_HAND_BRAKE, RING, BTN_NITRO      FILLRECTs
//
// The prompt's text takes the sample screens' label style.

#include "SampleLoadingLayouts.h"

namespace samplecontent {

void AddSampleHUDTutorialLayouts(LayoutFile& file, LayoutLists& lists);

}  // namespace samplecontent
