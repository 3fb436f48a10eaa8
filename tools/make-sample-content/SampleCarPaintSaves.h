#pragma once
// Two saves of a racer whose first car ("racer_car_01", selected) has a
// paint of the player's own, for the colour picker: one whose hue,
// saturation and value were never written (an older save keeps only the
// colour), and one whose three values are out of range (hue 9999,
// saturation -5, value 250), as a damaged or edited save may hold them.
// Both have the menus save's options and the tutorial done, below the
// resource folder beside "saves/menus".

#include <string>
#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

extern const char kSampleCarPaintNeverSavedPath[];  // "saves/paint_never_saved/zarn_save.sb"
extern const char kSampleCarPaintOutOfRangePath[];  // "saves/paint_out_of_range/zarn_save.sb"
// The car and its stored colour (ARGB).
extern const wchar_t kSampleCarPaintCar[];
extern const unsigned int kSampleCarPaintColour;

// Both files; empty when one cannot be made.
std::vector<SampleContentFile> MakeSampleCarPaintSaves();

}  // namespace samplecontent
