#pragma once
// The race HUD's tutorial overlay, written into the sample layout database
// (SampleLayouts.h): on the 1024 x 768 screen a text panel along the bottom
// edge and the four gesture prompts, drawn with pictures of the in-game
// pack (white shapes the layouts tint) that MakeSampleHUDTutorialPictures
// draws.
//
//   layout                    entity                    kind
//   HUD_TUTORIAL_POPUP        HUD_TUTORIAL              SUBLAYOUT HUD_TUTORIAL_PANEL
//                             STEERING                  IMAGE (a wheel), hidden
//                             BTN_BRAKE                 IMAGE (a pedal), hidden
//                             HUD_TUTORIAL_NITRO        SUBLAYOUT, hidden
//                             HUD_TUTORIAL_HAND_BRAKE   SUBLAYOUT, hidden
//   HUD_TUTORIAL_PANEL        PANEL_BG                  FILLRECT
//                             TXT_TUTORIAL              MUTABLETEXT (the prompt)
//   HUD_TUTORIAL_NITRO        RING, BTN_NITRO, ICON_NITRO (the fingertip)          IMAGEs
//   HUD_TUTORIAL_HAND_BRAKE   RING, BTN_NITRO, ICON_HAND_BRAKE (the fingertip)     IMAGEs
//
// The prompt's text takes the sample screens' label style.

#include <vector>

#include "SampleLoadingLayouts.h"
#include "TexturePackFile.h"

namespace samplecontent {

// Where the pictures lie on the in-game pack's page: a band of their own
// under the gadget buttons' (SampleHUDGadgets.h).
constexpr int kSampleHUDTutorialPicturesLeft = 1280;
constexpr int kSampleHUDTutorialPicturesTop = 308;

void AddSampleHUDTutorialLayouts(LayoutFile& file, LayoutLists& lists);

// The pictures, named "hud/tutorial_..." as the layouts name them.
std::vector<PackPicture> MakeSampleHUDTutorialPictures();

}  // namespace samplecontent
