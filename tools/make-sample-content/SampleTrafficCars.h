#pragma once
// The seven sample traffic cars, invented boxes of several sizes in the
// box car's look (SampleCarModels.h), scaled on the chassis, each in a
// paint of its own (the traffic paints in order: the hatch red, the sedan
// silver, the SUV green, the truck white, the van blue, the wagon maroon,
// the taxi yellow), which the loader's white leaves as it is, and in one
// of the model's bodies: the hatch, SUV and wagon with a long roof, the
// truck a pickup, the van a van, the sedan and the taxi the box car's:
//
//   published/cars/traffic/traffic_{hatch,sedan,suv,truck,van,wagon,taxi}.prefabs.sb
//
//   root        RigidBodyComponent (600 kg, group 4), BoxColliderComponent
//               (the body), VehicleInputStateComponent, TrackPositionComponent,
//               TrackFollowingComponent, TrafficDescriptionComponent
//               ("Radius", "ChassisRestHeight")
//     Chassis   scaled to the car's size; the box car's meshes and lamps,
//               LightsComponent
//       FrontAxle, RearAxle
//         Locator_suspension_<corner>
//           MESH_wheel_<corner>   TrafficDriverWheelComponent ("Radius"),
//                                 the pivot the wheel spins
//             mesh
//     shadow    ShadowComponent
//
// Every run writes the same bytes.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

// Appends the seven prefabs; false when one cannot be made.
bool AppendSampleTrafficCars(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
