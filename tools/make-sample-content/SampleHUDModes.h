#pragma once
// What the race modes' own HUDs read in the sample content, beside the HUD
// base's (SampleHUD.h): on the in-game layout "HUD_MINIMAP" the time
// attack's timer "TIMER_TIMEATTACK" (where the race timer is, hidden until
// the time attack shows it), the car-icon row "HUD_ELIMINATOR" under it and
// the line map "HUD_SPEEDTRAP" below that (both hidden until a mode shows
// them); their layouts:
//
//   HUD_ELIMINATOR   HUD_CAR_1 .. HUD_CAR_6 in a row, each the icon
//                    layout "HUD_CAR"
//   HUD_CAR          CAR_1 (the car's colour), CAR_NUMBER_1 (its place, or
//                    the out car's "X") and CAR_ARROW_1 over the player's
//   HUD_SPEEDTRAP    the line LINE_BG, CHECKPOINT_1 .. CHECKPOINT_10 (ticks
//                    the line map places along it), ARROW and CAR, which
//                    move with the player's progress
//
// their two pictures on the in-game pack ("hud/line_checkpoint",
// "hud/line_arrow", white shapes tinted by the layout) and the panel
// titles RACE_POSITION, RACE_LAP and RACE_CHECKPOINT_COUNT.

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"
#include "TexturePackFile.h"

namespace samplecontent {

// Where the pictures lie on the in-game pack's 2048-pixel page: a band of
// their own at its bottom right, clear of everything placed from the top.
constexpr int kSampleHUDModePicturesLeft = 1984;
constexpr int kSampleHUDModePicturesTop = 1984;

// Appends the layouts "HUD_ELIMINATOR", "HUD_CAR" and "HUD_SPEEDTRAP".
void AddSampleHUDModeLayouts(LayoutFile& file, LayoutLists& lists);
// Appends the entities "HUD_MINIMAP" holds for the modes to its list.
void AppendSampleHUDModeEntities(LayoutFile& file, std::vector<sb::Object>& entities);

std::vector<PackPicture> MakeSampleHUDModePictures();

// The modes' panel titles, in a fixed order.
const std::vector<SampleString>& GetSampleHUDModeStrings();

}  // namespace samplecontent
