#pragma once
// The sample content of the roadblock and the oil slick:
//
//   published/models/cars/fx_oilslick.m3g, .bin   the spray behind the car:
//       a small fan opening backwards from the nitro locator (group
//       "fx_oilslick", mesh "fx_oilslick_mesh"), near-black, blended; clips
//       "ACTIVATE" 0..10 ("EndActivate" at 10), "ACTIVE" 10..30 looping,
//       "DEACTIVATE" 30..40 ("EndDeactivate" at 40)
//   published/textures/fx/texture_fx_oilslick_splat.m3g   the patch image:
//       32 x 32, a dark round splat whose alpha falls off to clear corners
//
// the roadblock prop of the oval's two slots (the mesh "roadblock" of the
// track model: a red barrier 10 m across the road, 1 m tall and 0.5 m deep,
// drawn by replacement with a compositing mode of its own, because the
// gadget switches it to blending), and the voice lines the roadblock plays
// ("vo/cop/roadblock/..." for its owner, "vo/racer/roadblock/..." for the
// racer who hears them). The gadgets' sounds ("effects/powerups/oilslick",
// "effects/powerups/roadblock_start") are in the sample effects bank.

#include <string>
#include <vector>

#include "M3GWriter.h"
#include "SampleGameContent.h"

namespace samplecontent {

// The barrier standing on a slot: a box of these half extents (m), its
// centre this high above the slot.
extern const float kSampleRoadblockHalfExtents[3];
extern const float kSampleRoadblockCentreHeight;

// The two files above; empty when one cannot be made.
std::vector<SampleContentFile> MakeSampleGadgetsRoad();

// Adds the mesh "roadblock" (its "vertices", "indices" and "look") to the
// track model and answers it.
M3GWriter::Ref AddSampleRoadblockMesh(M3GWriter& file);

// The voice-line events below "vo/" ("cop/roadblock/activated").
const std::vector<const char*>& SampleRoadGadgetVoiceLines();

}  // namespace samplecontent
