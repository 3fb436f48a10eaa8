#pragma once
// The sample particle effect: a small fountain of sparks that loops for as
// long as it plays, in the older serialized format the engine's effect
// loader reads, and the soft round texture its sparks are drawn with.
//
// One emitter of camera-facing quads: 64 slots, 40 sparks a second, each
// living 0.9 seconds, leaving upward at 1 to 1.1 units a second within 10
// to 30 degrees of +Y and pulled down by 1 unit a second squared (the
// engine's motion adds a x t squared), so that each spark rises a quarter
// of a unit or so and dies near the emitter's height, half a unit to either
// side at most; 0.03 units in half-size, yellow fading to a transparent
// orange over its life, alpha blended without depth test or writes.

#include <string>

namespace samplecontent {

// Below the resource folder; the effect names its texture by file name.
extern const char kSampleParticleEffectPath[];
extern const char kSampleParticleTexturePath[];

// The whole effect file.
std::string MakeSampleParticleEffect();
// The whole ".m3g" texture file; empty when it cannot be made.
std::string MakeSampleParticleTexture();

}  // namespace samplecontent
