#pragma once
// The sample environment variants: a day, a dusk and a night look, each a
// prefab file whose prefab "root" is the actor "root", and the ".m3g" file
// of their sky domes. An event names its variant by file; the time of day
// it shows follows from the file's name ("day", "dusk", "night").
//
// Prefab layout (actor names):
//   root        EnvironmentVariantComponent: tag and time of day of the
//               variant ("day" "Day", "dusk" "Dusk", "night" "Night"); car
//               and traffic lights and the helicopter's spotlight off by
//               day, on at dusk and at night; texture replacement "_day" ->
//               "_dusk" or "_night" (none by day); the fog of "fog" as its
//               fog replacement; the variant's ambient colour; the
//               races' hemisphere maps of the cars as its
//               "CopEnvMapFilename" and "RacerEnvMapFilename"
//               (texture_race_cop.m3g, texture_race_racer.m3g of
//               SampleCarLighting.h)
//     fog       FogComponent: linear, the variant's distances and colour
//     skydome   SkydomeComponent
//       dome    MeshComponent (mesh "dome_<tag>" of the model's group
//               "skydome")
//
//   variant   fog near  fog far  fog colour       ambient
//   day        80 m     450 m    (185, 200, 215)  (255, 255, 255)
//   dusk       40 m     300 m    (170, 112, 100)  (200, 150, 120)
//   night      20 m     180 m    ( 22,  26,  44)  ( 90, 100, 140)
//
// Each dome is a square band of four walls round the origin, 300 m from it
// on each side, from 20 m below the ground to 300 m above, drawn without
// culling: its corners stay inside the race camera's 500 m far clip, and
// its top above the view's upper edge. Its texture is the variant's sky
// gradient (SampleTextures.h): v runs up the walls, the gradient's horizon
// row (kSkyHorizonV) at the ground's height, its top row at the dome's
// top; u goes once round each wall.

#include <cstdint>
#include <string>

namespace samplecontent {

enum class SampleTimeOfDay { Day, Dusk, Night };

// Below the resource folder: the dusk variant's file, and each variant's.
extern const char kSampleEnvironmentPath[];
extern const char kSampleSkydomeModelPath[];
const char* SampleEnvironmentPath(SampleTimeOfDay time);
// As an event's "EnvironmentVariantFilename" names it.
const wchar_t* SampleEnvironmentName(SampleTimeOfDay time);

// The dome's height over the ground where its walls stand, as the
// gradient's texture coordinate v.
float SampleSkyV(float height);
constexpr float kSampleDomeHalfWidth = 300.0f;
constexpr float kSampleDomeBottom = -20.0f;
constexpr float kSampleDomeTop = 300.0f;

struct SampleFog {
    float nearDistance;
    float farDistance;
    int32_t red, green, blue;
};
SampleFog SampleFogOf(SampleTimeOfDay time);

// The whole prefab file of a variant; empty when it cannot be made.
std::string MakeSampleEnvironment(SampleTimeOfDay time = SampleTimeOfDay::Dusk);
// The whole ".m3g" file of the domes; empty when it cannot be made.
std::string MakeSampleSkydomeModel();

}  // namespace samplecontent
