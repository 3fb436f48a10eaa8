#pragma once
// The chase modes' HUD pieces in the sample content (the one-on-one chase,
// Sirenrun, the multi-takedown race and the speed trap): the two pictures
// of the straight health bar that floats over the other car,
// "hud/hud_damage_straight_empty.tif" (its frame) and
// "hud/hud_damage_straight_full.tif" (its fill), white shapes the HUD tints
// by the car's health, for the in-game pack; and the speed trap's score
// title.
//
// The bar is 96 x 12; both pictures lie side by side in the bottom right
// corner of the in-game page, which the HUD's other pictures, packed from
// the top left, leave free.

#include <vector>

#include "SampleLoadingStrings.h"
#include "TexturePackFile.h"

namespace samplecontent {

constexpr int kSampleChaseBarWidth = 96;
constexpr int kSampleChaseBarHeight = 12;

// The two bar pictures, placed on a page of that size.
std::vector<PackPicture> MakeSampleHUDChasePictures(int pageSize);

// "RACE_SPEED_SCORE", in a fixed order.
const std::vector<SampleString>& GetSampleHUDChaseStrings();

}  // namespace samplecontent
