#pragma once
// What stands round the main menu's road (SampleMainMenu.h), so that the
// menu and the car select show a place and no black void:
//
//   "verge"     a mesh of the road's model: grass from the road's edges out
//               to kSampleMenuVergeWidth either side; a child actor of each
//               road piece, so it scrolls with it
//   "blocks"    a mesh of the road's model: a row of building facades (the
//               scenery atlas's) along each side kSampleMenuBlockOffset
//               out, their heights varying; a child actor of the verge
//   "sky"       a root actor: the dusk sky dome of the race's environment
//               (SampleEnvironment.h's "dome_dusk"), scaled down to stand
//               within the menu camera's far distance

#include <string>
#include <vector>

#include "M3GWriter.h"
#include "SceneDatabaseFile.h"

namespace samplecontent {

constexpr float kSampleMenuVergeWidth = 90.0f;
constexpr float kSampleMenuBlockOffset = 22.0f;
constexpr float kSampleMenuSkyScale = 0.28f;

// The meshes "verge" and "blocks" of a road piece of the given length and
// half width (each with its parts "vertices", "indices", "look"), for the
// road model's group; none when they cannot be made.
std::vector<M3GWriter::Ref> AddSampleMenuVergeMeshes(M3GWriter& file, float roadLength, float roadHalfWidth);

// The verge's actor under a road piece, of the road's model.
scenefile::Actor SampleMenuVergeActor(scenefile::DatabaseFile& file, const wchar_t* roadModel);
// The sky's root actor.
scenefile::Actor SampleMenuSkyActor(scenefile::DatabaseFile& file);

}  // namespace samplecontent
