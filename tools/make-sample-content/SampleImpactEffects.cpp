#include "SampleImpactEffects.h"

#include <cstdint>
#include <string>

#include "OldFormatFile.h"

namespace samplecontent {

namespace {

using F = OldFormatFile;

// Particle type 0: camera-facing quads; blend modes 64 alpha blending and
// 65 added by their alpha.
constexpr uint32_t kQuads = 0;
constexpr uint32_t kAlphaBlending = 64;
constexpr uint32_t kAdditive = 65;
constexpr uint32_t kEndOfLife = 10000;

struct Colour {
    float r, g, b, a;
};

struct ImpactEffect {
    const char* name;
    uint32_t count;  // the burst's particles
    float rate;  // per second, while the burst lasts
    float speed;  // units per second along +Y
    float speedDeviation;
    float angle;  // degrees off +Y
    float angleDeviation;
    float gravity;  // units per second squared, downwards
    float lifetime;  // seconds
    float size;  // half-size, units
    uint32_t blend;
    Colour born;
    Colour dies;
};

// Sparks are additive and fall; smoke is blended, rises a little and grows.
const ImpactEffect kEffects[] = {
    {"impact_smoke", 6, 120.0f, 0.4f, 0.2f, 30.0f, 20.0f, -0.3f, 0.8f, 0.25f, kAlphaBlending,
     {0.6f, 0.6f, 0.6f, 0.5f}, {0.4f, 0.4f, 0.4f, 0.0f}},
    {"impact_sparks_low", 6, 200.0f, 2.5f, 0.5f, 25.0f, 15.0f, 6.0f, 0.35f, 0.03f, kAdditive,
     {1.0f, 0.9f, 0.4f, 1.0f}, {1.0f, 0.4f, 0.0f, 0.0f}},
    {"impact_sparks_low_hightier", 14, 300.0f, 3.0f, 0.8f, 25.0f, 15.0f, 6.0f, 0.4f, 0.03f, kAdditive,
     {1.0f, 0.9f, 0.4f, 1.0f}, {1.0f, 0.4f, 0.0f, 0.0f}},
    {"impact_sparks_low2_hightier", 20, 400.0f, 4.0f, 1.0f, 40.0f, 20.0f, 8.0f, 0.45f, 0.035f, kAdditive,
     {1.0f, 0.95f, 0.6f, 1.0f}, {1.0f, 0.5f, 0.1f, 0.0f}},
    {"impact_sparks_high", 10, 300.0f, 3.0f, 0.6f, 35.0f, 20.0f, 7.0f, 0.35f, 0.03f, kAdditive,
     {1.0f, 1.0f, 0.7f, 1.0f}, {1.0f, 0.5f, 0.1f, 0.0f}},
    {"impact_sparks_heavy", 24, 500.0f, 5.0f, 1.5f, 50.0f, 25.0f, 9.0f, 0.5f, 0.045f, kAdditive,
     {1.0f, 1.0f, 0.8f, 1.0f}, {1.0f, 0.35f, 0.0f, 0.0f}},
    {"impact_sparks_zarn", 8, 250.0f, 2.5f, 0.5f, 30.0f, 20.0f, 7.0f, 0.3f, 0.03f, kAdditive,
     {0.9f, 0.95f, 1.0f, 1.0f}, {0.3f, 0.5f, 1.0f, 0.0f}},
};

uint32_t AddColourKeyframe(OldFormatFile& file, uint32_t time, const Colour& c)
{
    return file.Add("ColourKeyframe",
                    {{"Time", F::U32(time)}, {"R", F::F32(c.r)}, {"G", F::F32(c.g)}, {"B", F::F32(c.b)}, {"A", F::F32(c.a)}});
}

std::string MakeEffect(const ImpactEffect& e)
{
    OldFormatFile file;
    const uint32_t emission = file.Add("EmissionDefinition", {
                                                                 {"EmissionRate", F::F32(e.rate)},
                                                                 {"EmissionRadius", F::F32(0.05f)},
                                                                 {"InitialSpeed", F::F32(e.speed)},
                                                                 {"InitialSpeedDeviation", F::F32(e.speedDeviation)},
                                                                 {"EmissionAngle", F::F32(e.angle)},
                                                                 {"EmissionAngleDeviation", F::F32(e.angleDeviation)},
                                                                 {"Acceleration", F::F32s({0.0f, -e.gravity, 0.0f})},
                                                                 {"Burst", F::Bool(true)},
                                                                 {"BurstDelay", F::F32(0.0f)},
                                                             });
    const uint32_t colour = file.Add("ColourKeyframeSequence",
                                     {{"LinearInterpolate", F::Bool(true)},
                                      {"Children", F::Records({AddColourKeyframe(file, 0, e.born),
                                                               AddColourKeyframe(file, kEndOfLife, e.dies)})}});
    const uint32_t size = file.Add(
        "UniformScaleKeyframeSequence",
        {{"LinearInterpolate", F::Bool(true)},
         {"Children",
          F::Records({file.Add("UniformScaleKeyframe", {{"Time", F::U32(0)}, {"Amount", F::F32(e.size)}}),
                      file.Add("UniformScaleKeyframe",
                               {{"Time", F::U32(kEndOfLife)},
                                {"Amount", F::F32(e.blend == kAlphaBlending ? e.size * 2.0f : e.size * 0.5f)}})})}});
    const uint32_t particle = file.Add("ParticleDefinition", {
                                                                 {"MeanLifetime", F::F32(e.lifetime)},
                                                                 {"LifetimeDeviation", F::F32(e.lifetime * 0.2f)},
                                                                 {"UseNormalizedParticleLife", F::Bool(true)},
                                                                 {"InitialRotation", F::F32(0.0f)},
                                                                 {"InitialRotationDeviation", F::F32(180.0f)},
                                                                 {"Sorted", F::Bool(false)},
                                                                 {"VelocityScalingFactor", F::U32(0)},
                                                                 {"VelocityScalingCutoff", F::F32(0.0f)},
                                                                 {"RotationSpeedDeviation", F::F32(0.0f)},
                                                                 {"DepthWrite", F::Bool(false)},
                                                                 {"BlendMode", F::U32(e.blend)},
                                                                 {"DepthTest", F::Bool(true)},
                                                                 {"DepthOffset", F::F32(0.0f)},
                                                                 {"Layer", F::I32(0)},
                                                                 {"TextureFile", F::Text("spark.m3g")},
                                                                 {"MaskFile", F::Text("")},
                                                                 {"Children", F::Records({colour, size})},
                                                             });
    const uint32_t emitter = file.Add("Emitter", {{"ParticleType", F::U32(kQuads)},
                                                  {"ParticleCount", F::U32(e.count)},
                                                  {"Children", F::Records({emission, particle})}});
    const uint32_t effect = file.Add("Effect", {{"Children", F::Records({emitter})}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({effect})}}));
    return file.Build();
}

}  // namespace

std::vector<SampleContentFile> MakeSampleImpactEffects()
{
    std::vector<SampleContentFile> files;
    for (const ImpactEffect& e : kEffects)
        files.push_back({std::string("published/particles/") + e.name + ".bin", MakeEffect(e)});
    return files;
}

}  // namespace samplecontent
