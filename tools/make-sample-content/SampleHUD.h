#pragma once
// The race HUD of the sample content: the in-game layout "HUD_MINIMAP"
// with every entity the HUD base reads, the two start counters, the
// banners and the HUD's colours and font styles (written into the sample
// layout database, SampleLayouts.h), their drawn images (placed on the
// in-game pack's page where the radial menu leaves it free, SampleUI.h)
// and the texts they show (SampleStringTable.h). Positions are points of
// the 1024 x 768 screen from the corner named; what sits on the right or
// at the bottom keeps to its edge at any screen size.
//
//   HUD_MINIMAP, top left:   HLP_PAUSE (pause button), TEXT_BOUNTY_TITLE and
//                            TEXT_BOUNTY beside it, the profile-action
//                            banner's box HUD_PA_NOTIFICATION_BG (drawn by
//                            the HUD) with HUD_PA_NOTIFICATION_COMBO, and
//                            the hand-brake highlight BTN_HAND_BRAKE
//            top centre:     TIME over TIMER_GETAWAY (the race timer), the
//                            spike strip guide's box HUD_SPIKE_STRIP under
//                            it, HUD_PU_NOTIFICATION_POS (the event
//                            banner's y)
//            top right:      HLP_CAMERA (camera button), MINIMAP_BASE with
//                            the health arc HUD_HEALTH_BAR round it and
//                            its points HUD_MINIMAP_CENTRE, HELP_HEALTH,
//                            HELP_HEALTH_END, TEXT_INFO_TITLE/TEXT_INFO
//                            and the second pair (hidden until a mode
//                            fills them)
//            middle:         WRONG_WAY (hidden until shown)
//            bottom:         BTN_BRAKE (left) and BTN_ACCELERATOR (right)
//                            highlights, the gadget buttons' places PU_1 to
//                            PU_5 (hidden until a button shows one) with
//                            their taps HLP_PU_1 to HLP_PU_5 in a row above
//                            the accelerator; the speedometer's back with
//                            SPEED and SPEED_UNITS in the middle; left of
//                            it the nitro gauge (ICON_NITRO_BG, the
//                            sweeping NITRO_FILL about its top left
//                            corner, ICON_NITRO) and POWERUP
//   HUD_PU_NOTIFICATION      the event banner: PU_NOTIFICATION_BG, TEXT_PU
//   HUD_PA_NOTIFICATION      the profile-action banner: PROFILE_ACTIONS_BG,
//                            TEXT_PA, TEXT_PA_NUMBERS
//   HUD_PA_COMBO             TEXT_COMBO
//   HUD_HEALTH_BAR,          the arc, the buttons and the guide
//   HUD_POWERUPS,            (SampleHUDGadgets.h)
//   HUD_SPIKE_STRIP
//   HUD_COUNTER_COP,         over the whole screen: HUD_VIGNETTE (the
//   HUD_COUNTER_RACER        darkened edges), the side's disc DISC_COP or
//                            DISC_RACER (HUD_DISC_COP, HUD_DISC_RACER:
//                            UI_DISC_BG_HUD, DISC_BG, DISC_NUMBERS), the
//                            numbers count_3, count_2, count_1, count_go
//                            centred on tick_offset, and back_pivot, both
//                            at the disc's centre
//
// Entities with layout flags 1 take the side's interface colour.

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"
#include "TexturePackFile.h"
#include "qx/BaseRectangle.h"

namespace samplecontent {

// Appends the HUD's fonts, styles, colours and layouts; their font indexes
// follow the fonts already in the lists.
void AddSampleHUDLayouts(LayoutFile& file, LayoutLists& lists);

// The HUD's pictures, each placed on the square page of that size clear of
// the pictures already there (and of their gutters); empty when they do
// not all fit.
std::vector<PackPicture> MakeSampleHUDPictures(int pageSize, const std::vector<PackPicture>& placed);

// The HUD's texts (units, intensity messages, labels), in a fixed order.
const std::vector<SampleString>& GetSampleHUDStrings();

}  // namespace samplecontent
