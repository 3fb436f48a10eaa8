#pragma once
// The race modes' texts, in both languages of the sample string tables
// (SampleStringTable.h): the HUD messages and warnings the modes post, the
// tutorial prompts, the unit words and the post-race screens' event names,
// titles, labels and positions. Each text offers the placeholders its
// caller fills:
//   UI_LAP_NOTIFICATION {0} the lap begun, TIMEATTACK_CHECKPOINT {0} the
//   time added (a time span), SPEEDTRAP_CHECKPOINT {0} the trap, {1} the
//   speed, {2} the unit, UI_BUSTED_COUNTDOWN {0} the seconds left.

#include <vector>

#include "SampleLoadingStrings.h"

namespace samplecontent {

// In a fixed order.
const std::vector<SampleString>& GetSampleRaceStrings();

}  // namespace samplecontent
