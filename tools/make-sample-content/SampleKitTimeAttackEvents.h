#pragma once
// The time attack's sample events, on the race kit (SampleRaceKit.h):
//
//   published/event/kit/timeattack_oval_course4.prefabs.sb   the kit
//       oval's "course4" (cp1, cp2, cp3, then the finish on
//       "start_finish"), from "start_finish"
//   published/event/kit/timeattack_sprint_one_line.prefabs.sb   the kit
//       sprint from "start" over a course of one line, its finish
//       (the sprint's check-line list kKitSprintOneLineCourse)
//   published/event/kit/timeattack_loop_course4.prefabs.sb   the kit
//       loop's "course4" from its "start_finish"
//
// Each root carries the start line's name, the RaceDescriptionComponent
// (the kit track, the kit's time-attack race type) and the
// TimeAttackDescriptionComponent. Every run writes the same bytes.

#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"
#include "SampleRaceKit.h"

namespace samplecontent {

constexpr const char* kKitTimeAttackOvalEventPath = "published/event/kit/timeattack_oval_course4.prefabs.sb";
constexpr const char* kKitTimeAttackSprintEventPath = "published/event/kit/timeattack_sprint_one_line.prefabs.sb";
constexpr const char* kKitTimeAttackLoopEventPath = "published/event/kit/timeattack_loop_course4.prefabs.sb";
constexpr const wchar_t* kKitTimeAttackRaceType = L"/published/racetypes/kit_TimeAttackComponent.prefabs.sb";
// The sprint's course of one line: "finish" alone.

// The time attack's description over the course (a check-line list's
// name); seconds on the clock at the start, added per checkpoint, and left
// at the finish for gold and for silver.
PrefabRecord KitTimeAttackDescription(const wchar_t* course, float initial, float perCheckpoint, float gold,
                                      float silver);

// Appends the events; false when one cannot be made.
bool AppendSampleKitTimeAttackEvents(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
