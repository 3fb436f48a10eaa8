#pragma once
// The particle effects of car collisions, each a single burst that dies
// out by itself so that its pooled instance goes back to its pool:
//
//   impact_smoke                 grey puffs rising slowly from the contact
//   impact_sparks_low            a few sparks low along a wall or car (the
//                                weakest devices)
//   impact_sparks_low_hightier   the same, more of them
//   impact_sparks_low2_hightier  one spray from under the car as a contact
//                                starts
//   impact_sparks_high           a light car-to-car spray
//   impact_sparks_heavy          a wide, bright spray of a hard hit
//   impact_sparks_zarn           a light spray against anything but a car
//
// Every spray leaves along the effect's +Y (ParticleBurstFile.h).

#include <vector>

#include "SampleGameContent.h"

namespace samplecontent {

// The seven files below "published/particles/", in the order above.
std::vector<SampleContentFile> MakeSampleImpactEffects();

}  // namespace samplecontent
