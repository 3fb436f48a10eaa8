#pragma once
// The one-on-one chase's sample events on the kit oval, each a prefab of
// one root actor carrying the race description (the kit oval, the kit's
// one-on-one chase race type), the start line's name and the chase
// description (times 40/60/90):
//
//   published/event/kit/interceptor_racer.prefabs.sb     a racer-career
//       chase: the opponent is the kit's police box car
//   published/event/kit/interceptor_police.prefabs.sb    a police-career
//       chase: the opponent is the kit's racer box car
//   published/event/kit/interceptor_fallback.prefabs.sb  no opponent car
//       named: the chase falls back on the player's car of the other career
//
// An event's career is its tier's; these files belong to no tier, so the
// runner races them in the career it gives them. Every run writes the same
// bytes.

#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kKitInterceptorRacerEventPath = "published/event/kit/interceptor_racer.prefabs.sb";
constexpr const char* kKitInterceptorPoliceEventPath = "published/event/kit/interceptor_police.prefabs.sb";
constexpr const char* kKitInterceptorFallbackEventPath = "published/event/kit/interceptor_fallback.prefabs.sb";
constexpr const wchar_t* kKitInterceptorRaceType = L"/published/racetypes/kit_InterceptorComponent.prefabs.sb";

// The chase's description: its one opponent (the car by file name, as
// "PrefabName" names it, and the driver's name), and the times for gold,
// silver and bronze (40, 60 and 90 s), the last the chase's time limit.
PrefabRecord KitInterceptorDescription(const wchar_t* opponentCar, const wchar_t* driverName);

// Appends the three events; false when one cannot be made.
bool AppendSampleKitInterceptorEvents(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
