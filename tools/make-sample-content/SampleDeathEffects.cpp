/*
 * Turns a table of particle bursts into one effect file for each way a wreck sparks, smokes or
 * blows up. An effect is a name and a list of bursts: the name becomes the file's name, and the
 * bursts are what its content is made from. The files come out in the table's order.
 */
#include "SampleDeathEffects.h"

#include <string>

#include "ParticleBurstFile.h"

namespace samplecontent {

namespace {

struct DeathEffect {
    // The bare file name: "explosion" becomes "published/particles/explosion.bin".
    const char* name;
    std::vector<ParticleBurst> bursts;
};

constexpr uint32_t kBlended = ParticleBurst::kBlended;
constexpr uint32_t kAdded = ParticleBurst::kAdded;
const ParticleBurst::Rgba kHot = {1.0f, 0.95f, 0.6f, 1.0f};
// Alpha 0, like kSmokeGone's; every burst closes its row with a visible colour followed by one of
// these two.
const ParticleBurst::Rgba kCooling = {1.0f, 0.35f, 0.05f, 0.0f};
const ParticleBurst::Rgba kSmoke = {0.25f, 0.25f, 0.25f, 0.7f};
const ParticleBurst::Rgba kSmokeGone = {0.1f, 0.1f, 0.1f, 0.0f};

// Sparks are added and fall; the smoke is blended, rises and spreads.
std::vector<DeathEffect> Effects()
{
    // The values go into ParticleBurst by position, so a row must keep the order of its fields.
    // "deathsparks" has two bursts and "explosion" three; the others have one.
    return {
        {"deathsparks",
         {{40, 0.0f, 400.0f, 0.2f, 6.0f, 2.0f, 35.0f, 20.0f, 9.0f, 0.7f, 0.04f, 0.5f, kAdded, kHot, kCooling},
          {16, 0.25f, 200.0f, 0.2f, 4.0f, 1.0f, 45.0f, 20.0f, 9.0f, 0.5f, 0.035f, 0.5f, kAdded, kHot, kCooling}}},
        {"deathsmoke",
         {{24, 0.0f, 12.0f, 0.6f, 0.8f, 0.3f, 20.0f, 15.0f, -0.4f, 2.0f, 0.4f, 3.0f, kBlended, kSmoke, kSmokeGone}}},
        {"deathsparks2",
         {{12, 0.0f, 300.0f, 0.1f, 3.5f, 1.0f, 50.0f, 30.0f, 8.0f, 0.4f, 0.03f, 0.5f, kAdded, kHot, kCooling}}},
        {"deathsparks3",
         {{10, 0.0f, 250.0f, 0.1f, 2.5f, 0.8f, 60.0f, 30.0f, 7.0f, 0.35f, 0.03f, 0.5f, kAdded, kHot, kCooling}}},
        {"deathsparks4",
         {{20, 0.0f, 80.0f, 1.2f, 0.6f, 0.3f, 80.0f, 10.0f, 2.0f, 1.2f, 0.025f, 0.8f, kAdded, kHot, kCooling}}},
        // A road race's wreck going up: a fireball, sparks thrown wide and
        // a column of smoke after it.
        {"explosion",
         {{60, 0.0f, 600.0f, 0.8f, 3.0f, 1.5f, 60.0f, 30.0f, -1.0f, 0.8f, 0.5f, 2.5f, kAdded, kHot, kCooling},
          {40, 0.0f, 500.0f, 0.4f, 9.0f, 3.0f, 70.0f, 20.0f, 9.0f, 1.0f, 0.05f, 0.5f, kAdded, kHot, kCooling},
          {30, 0.3f, 15.0f, 1.0f, 1.2f, 0.4f, 25.0f, 15.0f, -0.6f, 3.0f, 0.6f, 3.0f, kBlended, kSmoke, kSmokeGone}}},
    };
}

}  // namespace

std::vector<SampleContentFile> MakeSampleDeathEffects()
{
    std::vector<SampleContentFile> files;
    for (const DeathEffect& effect : Effects())
        files.push_back({std::string("published/particles/") + effect.name + ".bin", MakeBurstEffectFile(effect.bursts)});
    return files;
}

}  // namespace samplecontent
