#pragma once
// The box car's look: its procedural model, the mesh actors that put the
// model on the box car's prefab (SampleCar.h), the wheel and locked-car
// textures and three car descriptions driven by the box car.
//
//   published/models/cars/box_car.m3g    group "box_car" of meshes, each with
//                                        "vertices", "indices" and appearance
//                                        "look": MESH_metal, MESH_metal_lod,
//                                        MESH_windows, MESH_plastic, MESH_lights,
//                                        MESH_badging, MESH_lightfx, MESH_cop,
//                                        brakelight, headlight, wheel, bonnet
//   published/textures/cars/texture_wheels_blurry.m3g   an image, first object
//   published/textures/cars/texture_car_locked.m3g      an image, first object
//   published/cars/cop_a.prefabs.sb, racer_a, racer_b    CarDescriptionComponent
//
// Every mesh stores 16-bit positions under a scale and bias, byte normals,
// 16-bit unit-0 coordinates and one submesh of explicit triangles whose
// appearance carries a compositing mode. Actors the prefab gains:
//   Chassis/MESH_metal/mesh ... Chassis/MESH_cop/mesh
//   Chassis/Locator_brakelight_left/Locator_brakelight_left/mesh (and _right,
//     and the headlight pair), the left and right lamps from one mesh
//   each wheel pivot's "mesh" (the left pivots mirrored in x, so that one
//     wheel mesh shows its hub outward on both sides)
//   Bonnet/mesh
// Every run writes the same bytes.

#include <string>
#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

extern const char kSampleBoxCarModelPath[];
extern const char kSampleWheelTexturePath[];
extern const char kSampleLockedTexturePath[];
// The model as the prefab names it.
extern const wchar_t kSampleBoxCarModelAsset[];

// The whole model file; empty when it cannot be made.
std::string MakeSampleBoxCarModel();
// An image file of size x size RGBA pixels.
std::string MakeSampleWheelTexture();
std::string MakeSampleLockedTexture();

// Gives the box car's tree (root, "Chassis" with its axles and wheel
// pivots) the mesh actors above.
void AddSampleBoxCarMeshes(PrefabActor& root);

// Appends the model, both textures and the three descriptions; false when
// one cannot be made.
bool AddSampleCarModels(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
