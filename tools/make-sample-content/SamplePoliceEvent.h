#pragma once
// The sample police car and a chase event to test the police AI on:
//
//   published/cars/police_box_car.prefabs.sb   CarDescriptionComponent: the
//       box car with the light bar (box_cop_car) in black, with the sample engine's sounds (a police
//       driver's car adds the sound bank's siren, "cop_3d/siren")
//   published/event/police_chase_test.prefabs.sb   RaceDescriptionComponent:
//       a one-on-one chase on the oval (titled as the first police event),
//       with traffic and every gadget of both sides, from the oval's
//       "checkline0", after the race kit's racer car (the race kit's chase
//       description)
//
// Every run writes the same bytes.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

constexpr const char* kSamplePoliceCarPath = "published/cars/police_box_car.prefabs.sb";
constexpr const char* kSamplePoliceEventPath = "published/event/police_chase_test.prefabs.sb";

// Appends the two files; false when one cannot be made.
bool AppendSamplePoliceEvent(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
