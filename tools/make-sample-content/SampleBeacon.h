#pragma once
// The sample model: a beacon lamp that plays two looping clips and
// cross-fades between them, as a ".m3g" file and its clip table (the ".bin"
// of the same name beside it, in the older serialized format).
//
// The file's root is the group "beacon" holding one mesh, "lamp": a square
// 0.06 units in half-size, magenta (0xFFFF00FF), drawn without depth test
// or writes and without culling. The lamp's translation is animated by two
// tracks, one a clip, each through its own controller, as a blended table
// wants it:
// - "bob" (controller "AC_bob"): up and down, y from -0.2 at 0 ms to +0.2
//   at 800 ms and back by 1600 ms;
// - "sweep" (controller "AC_sweep"): side to side, x from -0.3 at 0 ms to
//   +0.3 at 800 ms and back by 1600 ms.
// Both are linear and repeat every 1600 ms. The table ("fps" 25, blended)
// gives each clip frames 0 to 40 (1600 ms at the player's 40 ms a frame),
// looping, a cross-fade of 500 ms and no snap; "bob" has the trigger "top"
// at frame 20 and "sweep" the window "swing" from frame 10 to 30. "bob" is
// the first clip of the table, so it starts at full weight.

#include <string>

namespace samplecontent {

// Below the resource folder, where the game looks its models up.
extern const char kSampleBeaconModelPath[];
extern const char kSampleBeaconClipsPath[];

// The whole ".m3g" file; empty when it cannot be made.
std::string MakeSampleBeaconModel();
// The whole clip table.
std::string MakeSampleBeaconClips();

}  // namespace samplecontent
