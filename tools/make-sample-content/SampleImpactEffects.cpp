#include "SampleImpactEffects.h"

#include <string>

#include "ParticleBurstFile.h"

namespace samplecontent {

namespace {

using B = ParticleBurst;

struct ImpactEffect {
    const char* name;
    ParticleBurst burst;
};

// Sparks add their light and fall; smoke blends, rises a little and grows.
// Fields: particles, delay, per second, radius, speed and spread, cone and
// spread, fall, life, half-size, end scale, blend, first and last colour.
const ImpactEffect kEffects[] = {
    {"impact_smoke",
     {6, 0.0f, 120.0f, 0.05f, 0.4f, 0.2f, 30.0f, 20.0f, -0.3f, 0.8f, 0.25f, 2.0f, B::kBlended,
      {0.6f, 0.6f, 0.6f, 0.5f}, {0.4f, 0.4f, 0.4f, 0.0f}}},
    {"impact_sparks_low",
     {6, 0.0f, 200.0f, 0.05f, 2.5f, 0.5f, 25.0f, 15.0f, 6.0f, 0.35f, 0.03f, 0.5f, B::kAdded,
      {1.0f, 0.9f, 0.4f, 1.0f}, {1.0f, 0.4f, 0.0f, 0.0f}}},
    {"impact_sparks_low_hightier",
     {14, 0.0f, 300.0f, 0.05f, 3.0f, 0.8f, 25.0f, 15.0f, 6.0f, 0.4f, 0.03f, 0.5f, B::kAdded,
      {1.0f, 0.9f, 0.4f, 1.0f}, {1.0f, 0.4f, 0.0f, 0.0f}}},
    {"impact_sparks_low2_hightier",
     {20, 0.0f, 400.0f, 0.05f, 4.0f, 1.0f, 40.0f, 20.0f, 8.0f, 0.45f, 0.035f, 0.5f, B::kAdded,
      {1.0f, 0.95f, 0.6f, 1.0f}, {1.0f, 0.5f, 0.1f, 0.0f}}},
    {"impact_sparks_high",
     {10, 0.0f, 300.0f, 0.05f, 3.0f, 0.6f, 35.0f, 20.0f, 7.0f, 0.35f, 0.03f, 0.5f, B::kAdded,
      {1.0f, 1.0f, 0.7f, 1.0f}, {1.0f, 0.5f, 0.1f, 0.0f}}},
    {"impact_sparks_heavy",
     {24, 0.0f, 500.0f, 0.05f, 5.0f, 1.5f, 50.0f, 25.0f, 9.0f, 0.5f, 0.045f, 0.5f, B::kAdded,
      {1.0f, 1.0f, 0.8f, 1.0f}, {1.0f, 0.35f, 0.0f, 0.0f}}},
    {"impact_sparks_zarn",
     {8, 0.0f, 250.0f, 0.05f, 2.5f, 0.5f, 30.0f, 20.0f, 7.0f, 0.3f, 0.03f, 0.5f, B::kAdded,
      {0.9f, 0.95f, 1.0f, 1.0f}, {0.3f, 0.5f, 1.0f, 0.0f}}},
};

}  // namespace

std::vector<SampleContentFile> MakeSampleImpactEffects()
{
    std::vector<SampleContentFile> files;
    for (const ImpactEffect& e : kEffects)
        files.push_back({std::string("published/particles/") + e.name + ".bin", MakeBurstEffectFile({e.burst})});
    return files;
}

}  // namespace samplecontent
