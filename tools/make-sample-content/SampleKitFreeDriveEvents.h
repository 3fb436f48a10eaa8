#pragma once
// The free-drive sample event on the race kit (SampleRaceKit.h):
//
//   published/event/kit/free_drive_oval.prefabs.sb   RaceDescriptionComponent
//       on the kit oval with the kit's free-drive race type, no traffic and
//       no time limit; FreeDriveDescriptionComponent; StartLineNameComponent
//       naming the oval's "start_finish"
//   published/event/kit/free_drive_loop.prefabs.sb   the same on the kit
//       loop
//
// Free drive has no end of its own: the runner drives it for a set time.
// Every run writes the same bytes.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kKitFreeDriveOvalEventPath = "published/event/kit/free_drive_oval.prefabs.sb";
constexpr const char* kKitFreeDriveLoopEventPath = "published/event/kit/free_drive_loop.prefabs.sb";
constexpr const wchar_t* kKitFreeDriveRaceTypeName = L"/published/racetypes/kit_FreeDriveComponent.prefabs.sb";

// Appends the events; false when it cannot be made.
bool AppendSampleKitFreeDriveEvents(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
