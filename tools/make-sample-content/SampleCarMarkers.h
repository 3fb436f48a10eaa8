#pragma once
// The race HUD's car-marker pictures on the in-game page:
// "hud/hud_car_marker_behind.tif", a white arrow pointing down (the HUD
// tints it), 28 x 24, and "hud/hud_car_marker_number1.tif" to
// "hud/hud_car_marker_number4.tif", the race positions 1 to 4 as white
// digits of seven bars, 28 x 24 as well (a number image is drawn at the
// marker's own size).

#include <vector>

#include "TexturePackFile.h"

namespace samplecontent {

constexpr int kSampleCarMarkerWidth = 28;
constexpr int kSampleCarMarkerHeight = 24;

// The five pictures, each placed on the square page of that size clear of
// the pictures already there; empty when one finds no room.
std::vector<PackPicture> MakeSampleCarMarkerPictures(int pageSize, const std::vector<PackPicture>& placed);

}  // namespace samplecontent
