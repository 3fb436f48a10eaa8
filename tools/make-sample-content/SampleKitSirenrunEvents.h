#pragma once
// The Sirenrun chase's sample events, each a prefab of one root actor with
// the race description (a kit track, a Sirenrun race type), the start and
// finish line names and the Sirenrun description (gold at 120 s left,
// silver at 60 s, 180 s on the clock; the cop from the kit's police box):
//
//   published/event/kit/sirenrun_sprint.prefabs.sb    the kit sprint with
//       the helicopter
//   published/event/kit/sirenrun_reverse.prefabs.sb   the sprint driven
//       back ("ReverseTrack"), on the sprint whose finish lies behind its
//       start
//   published/event/kit/sirenrun_oval.prefabs.sb      the kit oval, start
//       and finish one line: a lap
//   published/event/kit/sirenrun_tutorial.prefabs.sb  the tutorial track
//       (the sample oval as "mountain_07", start and finish its line
//       "checkline0"), with the helicopter, on a race type of its own
//       that names a "TutorialIntroState" (the tutorial runs while the
//       save has it pending)
//   published/event/kit/sirenrun_loop.prefabs.sb      the kit loop, start
//       and finish one line: a lap, with the helicopter
//
// Every run writes the same bytes.

#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kKitSirenrunSprintEventPath = "published/event/kit/sirenrun_sprint.prefabs.sb";
constexpr const char* kKitSirenrunReverseEventPath = "published/event/kit/sirenrun_reverse.prefabs.sb";
constexpr const char* kKitSirenrunOvalEventPath = "published/event/kit/sirenrun_oval.prefabs.sb";
constexpr const char* kKitSirenrunTutorialEventPath = "published/event/kit/sirenrun_tutorial.prefabs.sb";
constexpr const char* kKitSirenrunLoopEventPath = "published/event/kit/sirenrun_loop.prefabs.sb";
constexpr const char* kKitSirenrunTutorialRaceTypePath =
    "published/kit/racetypes/kit_SirenrunComponent_tutorial.prefabs.sb";
constexpr const wchar_t* kKitSirenrunRaceType = L"/published/racetypes/kit_SirenrunComponent.prefabs.sb";
constexpr const wchar_t* kKitSirenrunTutorialRaceType =
    L"/published/kit/racetypes/kit_SirenrunComponent_tutorial.prefabs.sb";

// The Sirenrun chase's description: the kit's cop car after the player,
// with the helicopter or without, the track driven backwards or not.
PrefabRecord KitSirenrunDescription(bool chopper, bool reverse);

// Appends the tutorial race type and the events; false when one cannot
// be made.
bool AppendSampleKitSirenrunEvents(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
