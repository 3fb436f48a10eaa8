#include "SampleDeathEffects.h"

#include <cstdint>
#include <string>

#include "OldFormatFile.h"

namespace samplecontent {

namespace {

using F = OldFormatFile;

constexpr uint32_t kQuads = 0;
// 64 blends by alpha, 65 adds by alpha.
constexpr uint32_t kBlended = 64;
constexpr uint32_t kAdded = 65;
// Keyframe times run over the particle's normalised life.
constexpr uint32_t kLifeEnd = 10000;

struct Rgba {
    float r, g, b, a;
};

// One emitter: a burst of particles after a delay.
struct Burst {
    uint32_t particles;
    float delay;  // seconds after the effect starts
    float perSecond;
    float radius;  // of the emission sphere
    float speed;  // along +Y, with its deviation
    float speedSpread;
    float cone;  // degrees off +Y, with its deviation
    float coneSpread;
    float fall;  // downward acceleration; negative rises
    float life;  // seconds
    float halfSize;
    float endScale;  // half-size at the end of life, as a multiple
    uint32_t blend;
    Rgba first;
    Rgba last;
};

struct DeathEffect {
    const char* name;
    std::vector<Burst> bursts;
};

const Rgba kHot = {1.0f, 0.95f, 0.6f, 1.0f};
const Rgba kCooling = {1.0f, 0.35f, 0.05f, 0.0f};
const Rgba kSmoke = {0.25f, 0.25f, 0.25f, 0.7f};
const Rgba kSmokeGone = {0.1f, 0.1f, 0.1f, 0.0f};

std::vector<DeathEffect> Effects()
{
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
    };
}

uint32_t Keyframe(OldFormatFile& file, uint32_t time, const Rgba& c)
{
    return file.Add("ColourKeyframe",
                    {{"Time", F::U32(time)}, {"R", F::F32(c.r)}, {"G", F::F32(c.g)}, {"B", F::F32(c.b)}, {"A", F::F32(c.a)}});
}

uint32_t Scale(OldFormatFile& file, uint32_t time, float amount)
{
    return file.Add("UniformScaleKeyframe", {{"Time", F::U32(time)}, {"Amount", F::F32(amount)}});
}

uint32_t AddEmitter(OldFormatFile& file, const Burst& b)
{
    const uint32_t emission = file.Add("EmissionDefinition", {{"EmissionRate", F::F32(b.perSecond)},
                                                              {"EmissionRadius", F::F32(b.radius)},
                                                              {"InitialSpeed", F::F32(b.speed)},
                                                              {"InitialSpeedDeviation", F::F32(b.speedSpread)},
                                                              {"EmissionAngle", F::F32(b.cone)},
                                                              {"EmissionAngleDeviation", F::F32(b.coneSpread)},
                                                              {"Acceleration", F::F32s({0.0f, -b.fall, 0.0f})},
                                                              {"Burst", F::Bool(true)},
                                                              {"BurstDelay", F::F32(b.delay)}});
    const uint32_t colours = file.Add(
        "ColourKeyframeSequence",
        {{"LinearInterpolate", F::Bool(true)},
         {"Children", F::Records({Keyframe(file, 0, b.first), Keyframe(file, kLifeEnd, b.last)})}});
    const uint32_t sizes = file.Add(
        "UniformScaleKeyframeSequence",
        {{"LinearInterpolate", F::Bool(true)},
         {"Children", F::Records({Scale(file, 0, b.halfSize), Scale(file, kLifeEnd, b.halfSize * b.endScale)})}});
    const uint32_t particle = file.Add("ParticleDefinition", {{"MeanLifetime", F::F32(b.life)},
                                                              {"LifetimeDeviation", F::F32(b.life * 0.25f)},
                                                              {"UseNormalizedParticleLife", F::Bool(true)},
                                                              {"InitialRotation", F::F32(0.0f)},
                                                              {"InitialRotationDeviation", F::F32(180.0f)},
                                                              {"Sorted", F::Bool(false)},
                                                              {"VelocityScalingFactor", F::U32(0)},
                                                              {"VelocityScalingCutoff", F::F32(0.0f)},
                                                              {"RotationSpeedDeviation", F::F32(0.0f)},
                                                              {"DepthWrite", F::Bool(false)},
                                                              {"BlendMode", F::U32(b.blend)},
                                                              {"DepthTest", F::Bool(true)},
                                                              {"DepthOffset", F::F32(0.0f)},
                                                              {"Layer", F::I32(0)},
                                                              {"TextureFile", F::Text("spark.m3g")},
                                                              {"MaskFile", F::Text("")},
                                                              {"Children", F::Records({colours, sizes})}});
    return file.Add("Emitter", {{"ParticleType", F::U32(kQuads)},
                                {"ParticleCount", F::U32(b.particles)},
                                {"Children", F::Records({emission, particle})}});
}

std::string Build(const DeathEffect& effect)
{
    OldFormatFile file;
    std::vector<uint32_t> emitters;
    for (const Burst& burst : effect.bursts)
        emitters.push_back(AddEmitter(file, burst));
    const uint32_t root = file.Add("Effect", {{"Children", F::Records(emitters)}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({root})}}));
    return file.Build();
}

}  // namespace

std::vector<SampleContentFile> MakeSampleDeathEffects()
{
    std::vector<SampleContentFile> files;
    for (const DeathEffect& effect : Effects())
        files.push_back({std::string("published/particles/") + effect.name + ".bin", Build(effect)});
    return files;
}

}  // namespace samplecontent
