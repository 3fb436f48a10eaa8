#pragma once
// The seven sample traffic cars, invented boxes of several sizes in the
// box car's look (SampleCarModels.h), scaled on the chassis:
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
