#pragma once
// The race HUD's gadget buttons and the player's health arc in the sample
// content: the button layout "HUD_POWERUPS" (the regions "PU_FILL",
// "PU_GLOW", "PU_JAMMED", "PU_FRAME" and the six gadget icons) and the arc's
// layout "HUD_HEALTH_BAR" ("HEALTH_BAR_BG", "HEALTH_BAR",
// "HEALTH_BAR_FLASH"); the places the in-game layout "HUD_MINIMAP" gives
// them ("PU_1" to "PU_5" with their taps "HLP_PU_1" to "HLP_PU_5", the
// sub-layout "HUD_HEALTH_BAR", the helper points "HUD_MINIMAP_CENTRE",
// "HELP_HEALTH" and "HELP_HEALTH_END"); their pictures in the in-game pack
// (white shapes the HUD tints, drawn here); the gadget texts and the nitro
// gauge's two sounds.
//
// The button is 64 x 64; the places sit in a row from the bottom right,
// above the pedals, and the arc's 128 x 128 box round the minimap's
// centre at the top left.

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"
#include "TexturePackFile.h"

namespace samplecontent {

extern const wchar_t kSampleGadgetButtonLayout[];  // "HUD_POWERUPS"
extern const wchar_t kSampleHealthBarLayout[];     // "HUD_HEALTH_BAR"
constexpr int kSampleGadgetButtonSize = 64;
constexpr int kSampleGadgetIconSize = 40;
constexpr int kSampleHealthArcSize = 128;
// Where the pictures lie on the in-game pack's page: a band of their own
// at its top right.
constexpr int kSampleHUDGadgetPicturesLeft = 512;
constexpr int kSampleHUDGadgetPicturesTop = 0;

// Appends the two layouts and the colours the buttons use ("UI_GREY1",
// "UI_GREY2", "WHITE").
void AddSampleHUDGadgetLayouts(LayoutFile& file, LayoutLists& lists);
// The entities the in-game layout "HUD_MINIMAP" holds for them, to go in
// its entity list.
std::vector<sb::Object> MakeSampleHUDGadgetPlaces(LayoutFile& file);

// The pictures, named "hud/pu_fill" ... as the layouts name them.
std::vector<PackPicture> MakeSampleHUDGadgetPictures();

// The gadget texts the HUD posts (activations, failures, the evaded EMP
// and the dodged spike strip), in a fixed order.
const std::vector<SampleString>& GetSampleHUDGadgetStrings();

// The events "powerups/nitro_ready" and "powerups/nitro_full" of the
// effects project (category "sounds/in_game/powerups", the bank's
// "pickup" sample), in the sound project's text.
std::string MakeSampleHUDGadgetSoundEvents();

}  // namespace samplecontent
