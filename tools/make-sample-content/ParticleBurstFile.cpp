/*
 * Turns burst settings into a tree of records in the older serialized format. An emitter holds an
 * emission record and a particle record, and the particle record holds two tracks, one for colour
 * and one for size, each with a key at the start and the end of life. The emitters hang under one
 * effect, and the effect under the root. The tree grows from the leaves up, because a record can
 * only name indices that the same file has already handed out.
 */
#include "ParticleBurstFile.h"

namespace samplecontent {

namespace {

using F = OldFormatFile;

constexpr uint32_t kQuads = 0;
// Keyframe times run over the particle's normalised life.
constexpr uint32_t kLifeEnd = 10000;

// The channels are stored as four separate floats. Name, keys and kinds are the same in each call,
// so the colour keys of a file share one entry in the type table.
uint32_t Keyframe(OldFormatFile& file, uint32_t time, const ParticleBurst::Rgba& c)
{
    return file.Add("ColourKeyframe",
                    {{"Time", F::U32(time)}, {"R", F::F32(c.r)}, {"G", F::F32(c.g)}, {"B", F::F32(c.b)}, {"A", F::F32(c.a)}});
}

// The amount is the half-size itself, not a factor on it.
uint32_t Scale(OldFormatFile& file, uint32_t time, float amount)
{
    return file.Add("UniformScaleKeyframe", {{"Time", F::U32(time)}, {"Amount", F::F32(amount)}});
}

}  // namespace

uint32_t AddBurstEmitter(OldFormatFile& file, const ParticleBurst& b)
{
    // A positive fall pulls down: 9.8 becomes the acceleration (0, -9.8, 0), and a negative fall
    // turns it upwards.
    const uint32_t emission = file.Add("EmissionDefinition", {{"EmissionRate", F::F32(b.perSecond)},
                                                              {"EmissionRadius", F::F32(b.radius)},
                                                              {"InitialSpeed", F::F32(b.speed)},
                                                              {"InitialSpeedDeviation", F::F32(b.speedSpread)},
                                                              {"EmissionAngle", F::F32(b.cone)},
                                                              {"EmissionAngleDeviation", F::F32(b.coneSpread)},
                                                              {"Acceleration", F::F32s({0.0f, -b.fall, 0.0f})},
                                                              {"Burst", F::Bool(true)},
                                                              {"BurstDelay", F::F32(b.delay)}});
    // The two keyframes are added while the arguments are evaluated, thus before the sequence that
    // lists them. With linear interpolation a channel going from 1 to 0 stands at 0.5 at time
    // 5000.
    const uint32_t colours = file.Add(
        "ColourKeyframeSequence",
        {{"LinearInterpolate", F::Bool(true)},
         {"Children", F::Records({Keyframe(file, 0, b.first), Keyframe(file, kLifeEnd, b.last)})}});
    // The end key multiplies the half-size by the end scale: 0.5 with an end scale of 2 runs from
    // 0.5 to 1.0.
    const uint32_t sizes = file.Add(
        "UniformScaleKeyframeSequence",
        {{"LinearInterpolate", F::Bool(true)},
         {"Children", F::Records({Scale(file, 0, b.halfSize), Scale(file, kLifeEnd, b.halfSize * b.endScale)})}});
    // The lifetime deviation is a quarter of the mean, 0.5 s for a life of 2 s. The normalised
    // life has to stay on, because the keys of both tracks run from 0 to 10000 whatever the
    // lifetime in seconds.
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
    // Added last, since it needs the indices of both child records; the index returned goes into
    // the effect's list of children.
    return file.Add("Emitter", {{"ParticleType", F::U32(kQuads)},
                                {"ParticleCount", F::U32(b.particles)},
                                {"Children", F::Records({emission, particle})}});
}

std::string MakeBurstEffectFile(const std::vector<ParticleBurst>& bursts)
{
    OldFormatFile file;
    std::vector<uint32_t> emitters;
    // Emitters keep the order of the bursts. An empty list still gives a file with an effect and a
    // root, the effect then having no children.
    for (const ParticleBurst& burst : bursts)
        emitters.push_back(AddBurstEmitter(file, burst));
    const uint32_t effect = file.Add("Effect", {{"Children", F::Records(emitters)}});
    // The inner Add runs first and yields the index that SetRoot stores; Build has to follow, or
    // the file would have no root.
    file.SetRoot("root", file.Add("Root", {{"Children", F::Records({effect})}}));
    return file.Build();
}

}  // namespace samplecontent
