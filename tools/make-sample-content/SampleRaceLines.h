#pragma once
// The lines a race puts across the road: the checkpoints of the checkpoint
// races and time attacks, the finish lines of the races and the Sirenrun's
// blue line. Each is a prefab whose root the race places on the track,
// turned so that its Z axis runs across the road, with two flares that the
// race moves out to the road's edges where they lie beyond the centre's
// reach:
//
//   published/models/race_lines.m3g   the meshes "checkpoint_post" (yellow),
//                                     "finish_post" (white) and
//                                     "finish_blue_post" (blue): a post
//                                     0.3 m across and 2.5 m tall with a
//                                     lamp box on top
//   published/objects/checkpoint.prefabs.sb
//   published/objects/finishline.prefabs.sb
//   published/objects/finishline_blue.prefabs.sb
//                                     prefab "root" (a transform) with
//                                     "flare1" at z = -6 and "flare2" at
//                                     z = +6, each holding "mesh", its post
//
// Every run writes the same bytes.

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

extern const char kSampleRaceLinesModelPath[];

// Appends the model and the three prefabs; false when any cannot be made.
bool AppendSampleRaceLines(std::vector<SampleContentFile>& files);

}  // namespace samplecontent
