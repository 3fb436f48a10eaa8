#pragma once
// The race kit's road-race and eliminator events, below kKitEventFolder;
// each allows every gadget, so that the player's car carries its side's
// three (a cop's on a fresh save, whose selected career is the cop's):
//
//   road_oval.prefabs.sb          two laps of the kit oval against three
//       computer racers, on a starting grid with the player last
//   road_oval_states.prefabs.sb   the same on a race type of its own whose
//       intro and outros are named states (kit/racetypes/kit_RoadRaceComponent_states)
//   road_sprint.prefabs.sb        one run of the kit sprint, start to
//       finish, against two computer racers
//   eliminator_oval.prefabs.sb    an eliminator on the oval with three
//       racers (the player and two computer racers)
//   road_loop.prefabs.sb          two laps of the kit loop against three
//       computer racers, on a starting grid with the player last
//
// Every run writes the same bytes.

#include <cstdint>
#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kKitRoadOvalEventPath = "published/event/kit/road_oval.prefabs.sb";
constexpr const char* kKitRoadOvalStatesEventPath = "published/event/kit/road_oval_states.prefabs.sb";
constexpr const char* kKitRoadSprintEventPath = "published/event/kit/road_sprint.prefabs.sb";
constexpr const char* kKitEliminatorOvalEventPath = "published/event/kit/eliminator_oval.prefabs.sb";
constexpr const char* kKitRoadLoopEventPath = "published/event/kit/road_loop.prefabs.sb";
constexpr const char* kKitRoadStatesRaceTypePath = "published/kit/racetypes/kit_RoadRaceComponent_states.prefabs.sb";

// A road race's records after its RaceDescriptionComponent: the mode's
// description, the start and finish lines and the laps, the opponents (kit
// racer cars) and, where asked, the starting grid.
std::vector<PrefabRecord> KitRoadRaceRecords(const wchar_t* start, const wchar_t* finish, int32_t laps, int opponents,
                                             bool grid);

// Appends the events and the race type with named states; false when one
// cannot be made.
bool AppendSampleKitRoadRaceEvents(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
