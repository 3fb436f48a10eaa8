#pragma once
// The sample particle effect: a small fountain of sparks that loops for as
// long as it plays, in the older serialized format the engine's effect
// loader reads, and the soft round texture its sparks are drawn with.
//
// One emitter of camera-facing quads: 64 slots, 40 sparks a second, each
// living 1 second, leaving upward at 1 unit a second within 10 to 30
// degrees of +Y and pulled down at 1 unit a second squared (so each spark
// rises a quarter of a unit and falls back to the emitter's height as it
// dies), 0.03 units in half-size, yellow fading to a transparent orange
// over its life, alpha blended without depth test or writes.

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
