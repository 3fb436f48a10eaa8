/*
 * Writes a small fountain effect and the spark image its particles carry. MakeSampleParticleEffect
 * builds the effect as a tree from the leaves up, since a parent's record lists its children by
 * the numbers that Add returned for them, and sets the root last. MakeSampleParticleTexture paints
 * the image pixel by pixel. The two results are tied together only by the texture's name.
 */
#include "SampleParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "M3GWriter.h"
#include "OldFormatFile.h"

namespace samplecontent {

const char kSampleParticleEffectPath[] = "published/particles/fountain.bin";
const char kSampleParticleTexturePath[] = "published/ParticleBaseTextures/spark.m3g";

namespace {

// Has to match the file name at the end of kSampleParticleTexturePath, since the effect refers to
// the image by this name.
const char kTextureName[] = "spark.m3g";
constexpr int kSparkTextureSize = 32;

// Particle type 0: camera-facing quads; blend mode 64: alpha blending.
constexpr uint32_t kQuadParticles = 0;
constexpr uint32_t kAlphaBlending = 64;
// Keyframe time of a particle's death when sequences follow its life.
constexpr uint32_t kEndOfLife = 10000;

using F = OldFormatFile;

uint32_t AddEmission(OldFormatFile& file)
{
    // With rate and lifetime in the same unit of time, about 40 x 0.9 = 36 particles are alive at
    // once, which fits the emitter's count of 64. One that starts straight along +y at speed 1 is
    // slowed to 0.1 by the time it dies.
    return file.Add("EmissionDefinition", {
                                              {"EmissionRate", F::F32(40.0f)},
                                              {"EmissionRadius", F::F32(0.0f)},
                                              {"InitialSpeed", F::F32(1.0f)},
                                              {"InitialSpeedDeviation", F::F32(0.1f)},
                                              {"EmissionAngle", F::F32(20.0f)},
                                              {"EmissionAngleDeviation", F::F32(10.0f)},
                                              {"Acceleration", F::F32s({0.0f, -1.0f, 0.0f})},
                                              {"Burst", F::Bool(false)},
                                              {"BurstDelay", F::F32(0.0f)},
                                          });
}

uint32_t AddColourKeyframe(OldFormatFile& file, uint32_t time, float r, float g, float b, float a)
{
    return file.Add("ColourKeyframe",
                    {{"Time", F::U32(time)}, {"R", F::F32(r)}, {"G", F::F32(g)}, {"B", F::F32(b)}, {"A", F::F32(a)}});
}

uint32_t AddParticle(OldFormatFile& file)
{
    // Yellow turns to orange while alpha falls to 0, so a particle has faded out just when its
    // life ends. Half way, at time 5000, the mix is red 1, green 0.65, blue 0.15 and alpha 0.5.
    const uint32_t colour = file.Add(
        "ColourKeyframeSequence",
        {{"LinearInterpolate", F::Bool(true)},
         {"Children", F::Records({AddColourKeyframe(file, 0, 1.0f, 0.9f, 0.3f, 1.0f),
                                  AddColourKeyframe(file, kEndOfLife, 1.0f, 0.4f, 0.0f, 0.0f)})}});
    // A single key holds the size at 0.03 for the whole life, so there is nothing to interpolate.
    const uint32_t size = file.Add("UniformScaleKeyframeSequence",
                                   {{"LinearInterpolate", F::Bool(false)},
                                    {"Children", F::Records({file.Add("UniformScaleKeyframe",
                                                                      {{"Time", F::U32(0)},
                                                                       {"Amount", F::F32(0.03f)}})})}});
    // The keyframe times follow a particle's life because UseNormalizedParticleLife is true; with
    // it off, kEndOfLife would no longer mark the death.
    return file.Add("ParticleDefinition", {
                                              {"MeanLifetime", F::F32(0.9f)},
                                              {"LifetimeDeviation", F::F32(0.0f)},
                                              {"UseNormalizedParticleLife", F::Bool(true)},
                                              {"InitialRotation", F::F32(0.0f)},
                                              {"InitialRotationDeviation", F::F32(0.0f)},
                                              {"Sorted", F::Bool(false)},
                                              {"VelocityScalingFactor", F::U32(0)},
                                              {"VelocityScalingCutoff", F::F32(0.0f)},
                                              {"RotationSpeedDeviation", F::F32(0.0f)},
                                              {"DepthWrite", F::Bool(false)},
                                              {"BlendMode", F::U32(kAlphaBlending)},
                                              {"DepthTest", F::Bool(false)},
                                              {"DepthOffset", F::F32(0.0f)},
                                              {"Layer", F::I32(0)},
                                              {"TextureFile", F::Text(kTextureName)},
                                              {"MaskFile", F::Text("")},
                                              {"Children", F::Records({colour, size})},
                                          });
}

}  // namespace

std::string MakeSampleParticleEffect()
{
    OldFormatFile file;
    const uint32_t emission = AddEmission(file);
    const uint32_t particle = AddParticle(file);
    const uint32_t emitter = file.Add("Emitter", {{"ParticleType", F::U32(kQuadParticles)},
                                                  {"ParticleCount", F::U32(64)},
                                                  {"Children", F::Records({emission, particle})}});
    const uint32_t effect = file.Add("Effect", {{"Children", F::Records({emitter})}});
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({effect})}}));
    return file.Build();
}

std::string MakeSampleParticleTexture()
{
    // White, opaque in the middle and fading to clear at the rim; the
    // particles' colours tint it.
    std::vector<uint8_t> rgba;
    const float centre = static_cast<float>(kSparkTextureSize) * 0.5f;
    for (int y = 0; y < kSparkTextureSize; ++y) {
        for (int x = 0; x < kSparkTextureSize; ++x) {
            // Measured from the pixel's middle, so the image is symmetric: x = 0 gives -0.96875
            // and x = 31 gives 0.96875.
            const float dx = (static_cast<float>(x) + 0.5f - centre) / centre;
            const float dy = (static_cast<float>(y) + 0.5f - centre) / centre;
            // The corners lie farther than 1 from the centre; the max keeps them at 0 rather than
            // negative.
            const float fade = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            // Doubling and capping leaves the inner half of the radius opaque and fades the rest:
            // at distance 0.75, fade is 0.25, alpha 0.5 and the byte 128.
            const float alpha = std::min(1.0f, 2.0f * fade);
            rgba.insert(rgba.end(), {255, 255, 255, static_cast<uint8_t>(alpha * 255.0f + 0.5f)});
        }
    }
    M3GWriter texture;
    // rgba holds 32 x 32 x 4 = 4096 bytes by now, row after row. If the image is refused, the
    // result is the empty string.
    if (!texture.AddImage(kSparkTextureSize, kSparkTextureSize, rgba, {}))
        return std::string();
    return texture.Build();
}

}  // namespace samplecontent
