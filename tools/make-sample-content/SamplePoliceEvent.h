#pragma once
// The sample police car and a chase event to test the police AI on:
//
//   published/cars/police_box_car.prefabs.sb   CarDescriptionComponent: the
//       box car in black and white, with the sample engine's sounds (its
//       siren is the sound bank's "cop_3d/siren")
//   published/event/police_chase_test.prefabs.sb   RaceDescriptionComponent:
//       a one-on-one chase on the oval, with traffic and the police
//       gadgets (roadblock, spike strip, EMP) and the racer's
//
// The chase's opponents are the sample opponents
// (published/opponents/sample_opponents.prefabs.sb); the chase mode that
// pairs them with a spawner's police car comes with the race modes. Every
// run writes the same bytes.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kSamplePoliceCarPath = "published/cars/police_box_car.prefabs.sb";
constexpr const char* kSamplePoliceEventPath = "published/event/police_chase_test.prefabs.sb";

// Appends the two files; false when one cannot be made.
bool AppendSamplePoliceEvent(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
