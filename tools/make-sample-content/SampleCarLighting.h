#pragma once
// The sample car lighting: the shadow model every car draws under itself,
// the box car's light meshes, the four environment maps of the menus and
// the showroom, and the effect actors of the box car's prefab.
//
//   published/models/cars/car_shadow.m3g       group "car_shadow" -> mesh "shadow"
//   published/models/cars/box_car_lights.m3g   group "lights" -> meshes
//                                              "brakelight", "headlight"
//   published/textures/envmaps/texture_{frontend,showroom}_{cop,racer}.m3g
//                                              one 16 x 16 image each
//
// On the box car (below its root):
//   shadow            ShadowComponent (the box, layer "ShadowComponent")
//   lights            LightsComponent (the two headlights)
//     headlight_l/_r  MeshComponent at the front corners
//   brakelight_l/_r   BrakelightComponent (layer "BrakelightComponent")
//     mesh            MeshComponent at the back corners
//
// Every run writes the same bytes.

#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

// Appends the model and texture files; false when one cannot be made.
bool AppendSampleCarLighting(std::vector<SampleContentFile>& files);

// Adds the effect actors to the box car's root actor.
void AddSampleCarLighting(PrefabActor& root);

}  // namespace samplecontent
