#pragma once
// The sample AI opponents: five racers from easy to hard, as an event's
// opponents component lists them.
//
//   published/opponents/sample_opponents.prefabs.sb
//
//   root   OpponentsComponent "OpponentArray": five records, "DriverName"
//          "AI_SAMPLE_0" to "AI_SAMPLE_4", the box car, "Difficulty" 0, 0.25,
//          0.5, 0.75 and 1, and with it the cornering scale, speed offset,
//          health and gadget waits
//
// Every run writes the same bytes.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

constexpr int kSampleOpponentCount = 5;
constexpr const char* kSampleOpponentsPath = "published/opponents/sample_opponents.prefabs.sb";

// The file; false when it cannot be made.
bool AppendSampleOpponents(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
