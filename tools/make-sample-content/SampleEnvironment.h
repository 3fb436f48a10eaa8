#pragma once
// The sample environment variant: a dusk look, as a prefab file whose
// prefab "root" is the actor "root", and the ".m3g" file of its sky dome.
//
// Prefab layout (actor names):
//   root        EnvironmentVariantComponent: tag "dusk", time of day
//               "Dusk", car and traffic lights on, the helicopter's
//               spotlight off; texture replacement "_day" -> "_dusk";
//               the fog of "fog" as its fog replacement; ambient colour
//               (200, 150, 120)
//     fog       FogComponent: linear from 40 to 300 m, colour (90, 70, 80)
//     skydome   SkydomeComponent
//       dome    MeshComponent (mesh "dome" of the model's group "skydome")
//
// The dome is a square band of four walls round the origin, 300 m from it
// on each side, from 20 m below the ground to 300 m above, one triangle
// strip of the sky colour 0xFF6080C0, drawn without culling: its corners
// stay inside the race camera's 500 m far clip, and its top above the
// view's upper edge.

#include <string>

namespace samplecontent {

// Below the resource folder.
extern const char kSampleEnvironmentPath[];
extern const char kSampleSkydomeModelPath[];

// The whole prefab file; empty when it cannot be made.
std::string MakeSampleEnvironment();
// The whole ".m3g" file of the dome; empty when it cannot be made.
std::string MakeSampleSkydomeModel();

}  // namespace samplecontent
