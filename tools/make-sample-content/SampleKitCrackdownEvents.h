#pragma once
// The multi-takedown's sample events on the kit oval, each one file below
// kKitEventFolder:
//
//   published/event/kit/crackdown_oval.prefabs.sb   three racers of the
//       opponent list in the kit racer car; takedowns 1/2/3 for bronze,
//       silver and gold; 40 s on the clock, so that a run reaches the
//       clock's last ten seconds soon
//   published/event/kit/crackdown_empty.prefabs.sb   the same with an
//       empty opponent list: nobody spawns and the clock runs out (20 s)
//   published/event/kit/crackdown_loop.prefabs.sb   the first on the kit
//       loop
//
// Each root actor carries the RaceDescriptionComponent (the kit oval, the
// kit race type "kit_CrackdownComponent"), the StartLineNameComponent
// ("start_finish"), the CrackdownDescriptionComponent and the
// OpponentsComponent. Every run writes the same bytes.

#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kKitCrackdownOvalPath = "published/event/kit/crackdown_oval.prefabs.sb";
constexpr const char* kKitCrackdownEmptyPath = "published/event/kit/crackdown_empty.prefabs.sb";
constexpr const char* kKitCrackdownLoopPath = "published/event/kit/crackdown_loop.prefabs.sb";
constexpr int kKitCrackdownRacers = 3;
constexpr float kKitCrackdownOvalSeconds = 40.0f;

// The multi-takedown's description (one, two or three racers to beat for
// bronze, silver and gold, in so many seconds) and its racers (kit racer
// cars, the gentlest first).
PrefabRecord KitCrackdownDescription(float seconds);
PrefabRecord KitCrackdownOpponents(int count);

// Appends the events; false when one cannot be made.
bool AppendSampleKitCrackdownEvents(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
