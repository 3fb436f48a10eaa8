#pragma once
// The save of the program's menus run, "saves/menus/zarn_save.sb" below the
// resource folder: the first-run options of the default save
// (SampleSaveDefaults.h) and the tutorial done, so that the game starts on
// the main menu instead of the tutorial race, and the car select screens'
// pop-up tips seen. The run copies it into a fresh documents folder as
// "var/zarn_save.sb".

#include <cstdint>
#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleMenusSavePath[];
// The career points of the save: 0.6 of the way to the police career's
// second rank, 0.5 of the racer's. The quick race's bounty (5150) then takes
// the racer past its second rank (1500) but short of its third (6000),
// whose car would lead the career results to the showroom.
constexpr uint32_t kSampleMenusCopPoints = 1200;
constexpr uint32_t kSampleMenusRacerPoints = 750;

// The whole database file; empty when it cannot be made.
std::string MakeSampleMenusSave();

}  // namespace samplecontent
