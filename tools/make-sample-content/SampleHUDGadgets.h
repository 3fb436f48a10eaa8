#pragma once
// The race HUD's gadget buttons, the player's health arc and the spike
// strip's guide in the sample content: the button layout "HUD_POWERUPS"
// (the regions "PU_FILL", "PU_GLOW", "PU_JAMMED", "PU_FRAME" and the six
// gadget icons), the arc's layout "HUD_HEALTH_BAR" ("HEALTH_BAR_BG",
// "HEALTH_BAR", "HEALTH_BAR_FLASH") and the guide's panel "HUD_SPIKE_STRIP"
// ("SPIKE_STRIP_FRAME", the bar the needle runs along, and the needle
// "SPIKE_STRIP_GUIDE"); the places the in-game layout "HUD_MINIMAP" gives
// them ("PU_1" to "PU_5" with their taps "HLP_PU_1" to "HLP_PU_5", the
// sub-layout "HUD_HEALTH_BAR", the helper points "HUD_MINIMAP_CENTRE",
// "HELP_HEALTH" and "HELP_HEALTH_END", the guide's box "HUD_SPIKE_STRIP");
// their pictures in the in-game pack (white shapes the HUD tints, drawn
// here); the gadget texts and the nitro gauge's two sounds.
//
// The button is 64 x 64; the places sit in a row from the bottom right,
// above the accelerator. The arc's 192 x 192 box is centred on the
// minimap: its ring lies just outside the minimap's disc, and the HUD shows
// its quarter from the left of the centre up over the top. The guide's
// panel hangs under the race timer; its needle runs 0.173 of the screen's
// width, centred at 0.0865.

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"
#include "TexturePackFile.h"

namespace samplecontent {

extern const wchar_t kSampleGadgetButtonLayout[];  // "HUD_POWERUPS"
extern const wchar_t kSampleHealthBarLayout[];     // "HUD_HEALTH_BAR"
extern const wchar_t kSampleSpikeStripLayout[];    // "HUD_SPIKE_STRIP"
constexpr int kSampleGadgetButtonSize = 64;
constexpr int kSampleGadgetIconSize = 40;
constexpr int kSampleHealthArcSize = 192;
constexpr int kSampleSpikeStripFrameWidth = 200;
constexpr int kSampleSpikeStripNeedleWidth = 22;
constexpr int kSampleSpikeStripHeight = 48;
// Where the pictures lie on the in-game pack's page: a band of their own
// at its top right.
constexpr int kSampleHUDGadgetPicturesLeft = 1280;
constexpr int kSampleHUDGadgetPicturesTop = 0;

// Appends the three layouts and the colours the buttons use ("UI_GREY1",
// "WHITE"; "UI_GREY2" comes with the HUD's).
void AddSampleHUDGadgetLayouts(LayoutFile& file, LayoutLists& lists);
// The entities the in-game layout "HUD_MINIMAP" holds for them, to go at
// the end of its entity list (drawn over the rest). The minimap's centre
// is given from the top right corner of the screen (x to the left).
std::vector<sb::Object> MakeSampleHUDGadgetPlaces(LayoutFile& file, float minimapFromRight, float minimapFromTop);

// The pictures, named "hud/pu_fill" ... as the layouts name them.
std::vector<PackPicture> MakeSampleHUDGadgetPictures();
// One picture of the HUD at (x, y) of the in-game page, whole.
PackPicture PlaceSampleHUDPicture(const char* name, Canvas canvas, int x, int y);

// The gadget texts the HUD posts (activations, failures, the evaded EMP
// and the dodged spike strip), in a fixed order.
const std::vector<SampleString>& GetSampleHUDGadgetStrings();

// The events "powerups/nitro_ready" and "powerups/nitro_full" of the
// effects project (category "sounds/in_game/powerups", the bank's
// "pickup" sample), in the sound project's text.
std::string MakeSampleHUDGadgetSoundEvents();

}  // namespace samplecontent
