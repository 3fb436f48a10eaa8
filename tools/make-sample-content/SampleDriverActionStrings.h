#pragma once
// The HUD messages of the driver actions, in both languages of the sample
// string tables (SampleStringTable.h): every feat's message and the gadget
// hits' messages, so that the bounty a headless race earns shows its text.
//   UNIVERSAL_ACTION_* (near miss, nudge, grind, drift, nitro, clean
//   driving, handbrake 180, race position up, checkpoint, win event),
//   RACER_ACTION_EVASION_STARTED, RACER_ACTION_COPTAKEDOWN,
//   COP_ACTION_PURSUIT_STARTED, COP_ACTION_TAKEDOWN and PU_* hits.

#include <vector>

#include "SampleLoadingStrings.h"

namespace samplecontent {

// In a fixed order.
const std::vector<SampleString>& GetSampleDriverActionStrings();

}  // namespace samplecontent
