#pragma once
// The sample box car: a car prefab the raycast car model drives, a box of
// 1.8 x 1.0 x 4.4 m on four wheels, dressed in the meshes of its model
// (SampleCarModels.h).
//
//   root        RigidBodyComponent (1200 kg, group 2), BoxColliderComponent
//               (half extents 0.9, 0.5, 2.2), VehicleInputStateComponent,
//               EngineComponent (reverse + 5 gears, RPM 900 to 7000, clutch
//               0.1 s in, 0.2 s out), RaycastCarComponent (rest height
//               0.55), TrackPositionComponent
//     Chassis
//       FrontAxle   RaycastAxleComponent (front, steerable)
//         Locator_suspension_front_left, _front_right   RaycastWheelComponent
//                                      (radius 0.33, rest length 0.3) at
//                                      x = -+0.8, z = -1.3
//           MESH_wheel_front_left, _front_right   the pivot the wheel's
//                                      visuals turn
//             mesh
//       RearAxle    RaycastAxleComponent (driven), wheels _rear_left,
//                   _rear_right at z = +1.3
//
// The engine comes before the car, which takes it while it is read. The
// police box car is the same car with the flashing light bar on its roof
// (SampleCarModels.h). The tutorial's police car (the police career's top
// car, "cop_car_03", as the tuning table names it for the tutorial) is the
// police box car again, its tyres letting go past 20 degrees of slip and its
// higher gears pulling harder, so that a handbrake turn at speed spins it
// round on the tutorial's road. Every run writes the same bytes.

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleBoxCarPath[];
extern const char kSampleBoxCopCarPath[];
extern const char kSampleTutorialCopCarPath[];
// As the car descriptions name them.
extern const wchar_t kSampleBoxCarAsset[];
extern const wchar_t kSampleBoxCopCarAsset[];

// The whole file; empty when it cannot be made.
std::string MakeSampleBoxCar();
std::string MakeSampleBoxCopCar();
std::string MakeSampleTutorialCopCar();

}  // namespace samplecontent
