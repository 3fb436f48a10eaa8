#pragma once
// The sample car lighting: the shadow model every car draws under itself,
// the four environment maps of the menus and the showroom, and the shadow,
// lights and brake lights of the box car's prefab.
//
//   published/models/cars/car_shadow.m3g       group "car_shadow" -> mesh "shadow"
//   published/textures/envmaps/texture_{frontend,showroom}_{cop,racer}.m3g
//                                              one 16 x 16 image each
//   published/textures/envmaps/texture_race_{cop,racer}.m3g
//                                              the races' hemisphere maps, one
//                                              64 x 64 image each: the sky's
//                                              colour in the middle, where the
//                                              normals that look up read it,
//                                              black at the rim; an environment
//                                              variant names them as its
//                                              "CopEnvMapFilename" and
//                                              "RacerEnvMapFilename"
//
// On the box car, whose lamps the car's own model gives (SampleCarModels.h):
//   shadow                    ShadowComponent (the box, layer "ShadowComponent")
//   Chassis                   LightsComponent naming the two headlight meshes
//                             and then the beams ahead ("MESH_lightfx/mesh"),
//                             all off until the race switches the lights on
//   Chassis/Locator_brakelight_left/Locator_brakelight_left (and _right)
//                             BrakelightComponent (layer "BrakelightComponent"),
//                             over the lamp's "mesh"
//
// Every run writes the same bytes.

#include <vector>

#include "PrefabFile.h"
#include "SampleGameContent.h"

namespace samplecontent {

// Below the resource folder.
extern const char kSampleRaceCopHemisphereMapPath[];
extern const char kSampleRaceRacerHemisphereMapPath[];

// Appends the shadow model and the maps; false when one cannot be made.
bool AppendSampleCarLighting(std::vector<SampleContentFile>& files);

// Adds the shadow actor to the box car's root actor and the lights to the
// lamps that its meshes put on the chassis (call it after those).
void AddSampleCarLighting(PrefabActor& root);

}  // namespace samplecontent
