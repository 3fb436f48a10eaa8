#pragma once
// The speed trap's sample events, on the race kit (SampleRaceKit.h):
//
//   published/event/kit/speedtrap_oval_course3.prefabs.sb   the kit oval's
//       "course3" (cp1, cp2, then the last trap on "start_finish"), from
//       "start_finish", chased by the kit's cop car
//   published/event/kit/speedtrap_oval_course4.prefabs.sb   the same over
//       "course4": with four traps the cop is never armed
//   published/event/kit/speedtrap_oval_no_cop.prefabs.sb   "course3" with
//       an empty cop prefab name: raced without a cop
//   published/event/kit/speedtrap_loop_course3.prefabs.sb   the kit loop's
//       "course3" from its "start_finish", chased by the kit's cop car
//
// Each root carries the start line's name, the RaceDescriptionComponent
// (the kit oval or loop, the kit's speed-trap race type) and the
// SpeedTrapDescriptionComponent with its "Opponent". Every run writes the
// same bytes.

#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kKitSpeedTrapCourse3EventPath = "published/event/kit/speedtrap_oval_course3.prefabs.sb";
constexpr const char* kKitSpeedTrapCourse4EventPath = "published/event/kit/speedtrap_oval_course4.prefabs.sb";
constexpr const char* kKitSpeedTrapNoCopEventPath = "published/event/kit/speedtrap_oval_no_cop.prefabs.sb";
constexpr const char* kKitSpeedTrapLoopEventPath = "published/event/kit/speedtrap_loop_course3.prefabs.sb";
constexpr const wchar_t* kKitSpeedTrapRaceType = L"/published/racetypes/kit_SpeedTrapComponent.prefabs.sb";

// The speed trap's description over the course (a check-line list's name),
// chased by the cop of that car file name (none when empty): the summed
// whole miles per hour for gold, silver and bronze, and the time limit in
// seconds.
PrefabRecord KitSpeedTrapDescription(const wchar_t* course, const wchar_t* copPrefab, int gold, int silver, int bronze,
                                     float timeLimit);

// Appends the three events; false when one cannot be made.
bool AppendSampleKitSpeedTrapEvents(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
