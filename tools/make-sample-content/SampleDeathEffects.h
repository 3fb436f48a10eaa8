#pragma once
// The particle effects of a wrecked car, in the older serialized format
// the engine's effect loader reads. Each dies out by itself, so that its
// pooled instance goes back to its pool:
//
//   deathsparks    a fountain of sparks along the effect's +Y (the car's
//                  back), then a second, smaller one
//   deathsmoke     dark smoke rising and spreading for two seconds
//   deathsparks2   a quick scatter of sparks; its first emitter is the one
//                  the wreck turns
//   deathsparks3   a small pop of sparks (the later bursts)
//   deathsparks4   a ring of embers falling around the car
//   explosion      a road race's wreck going up: a fireball, sparks thrown
//                  wide, then rising smoke
//
// All use the sample spark texture (SampleParticleEffect.h).

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

// The six files below "published/particles/", in the order above.
std::vector<SampleContentFile> MakeSampleDeathEffects();

}  // namespace samplecontent
