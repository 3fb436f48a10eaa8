/*
 * Builds the record trees of particle effects, and small texture files to go with them, as input
 * for tests. Emission and particle definitions nest in an emitter, emitters in an effect, and the
 * effect under a root, each level through a field called "Children". EffectFile turns the finished
 * tree into file bytes, while ReadBack serializes a tree and loads it again through the engine.
 * The texture functions are separate from this and write an M3G file holding one image.
 */
#include "support/ParticleEffectRecords.h"

#include "qx/IFFCodec.h"
#include "qx/MemoryInputStream.h"
#include "qx/serialization/OldDeserializationEngine.h"
#include "support/M3GBuilder.h"

namespace qx {
namespace testsupport {
namespace particlerecords {

namespace {

constexpr uint8_t kImageObject = 10;
constexpr uint8_t kFormatRGBA = 100;

}  // namespace

// A plain starting point: only EmissionRate and InitialSpeed are non-zero, all deviations are zero
// and Burst is off.
OldFormatTree EmissionDefinition()
{
    OldFormatTree d("EmissionDefinition");
    d.F32("EmissionRate", 10.0f)
        .F32("EmissionRadius", 0.0f)
        .F32("InitialSpeed", 1.0f)
        .F32("InitialSpeedDeviation", 0.0f)
        .F32("EmissionAngle", 0.0f)
        .F32("EmissionAngleDeviation", 0.0f)
        .F32s("Acceleration", {0.0f, 0.0f, 0.0f})
        .Bool("Burst", false)
        .F32("BurstDelay", 0.0f);
    return d;
}

// Only MeanLifetime and DepthTest differ from zero, false or empty here.
OldFormatTree ParticleDefinition()
{
    OldFormatTree d("ParticleDefinition");
    d.F32("MeanLifetime", 1.0f)
        .F32("LifetimeDeviation", 0.0f)
        .Bool("UseNormalizedParticleLife", false)
        .F32("InitialRotation", 0.0f)
        .F32("InitialRotationDeviation", 0.0f)
        .Bool("Sorted", false)
        .U32("VelocityScalingFactor", 0)
        .F32("VelocityScalingCutoff", 0.0f)
        .F32("RotationSpeedDeviation", 0.0f)
        .Bool("DepthWrite", false)
        .U32("BlendMode", 0)
        .Bool("DepthTest", true)
        .F32("DepthOffset", 0.0f)
        .I32("Layer", 0)
        .Text("TextureFile", "")
        .Text("MaskFile", "")
        .Children("Children", {});
    return d;
}

// The emission definition is the first child and the particle definition the second.
OldFormatTree EmitterRecord(uint32_t particleType, uint32_t particleCount, const OldFormatTree& emission,
                      const OldFormatTree& particle)
{
    OldFormatTree e("Emitter");
    e.U32("ParticleType", particleType).U32("ParticleCount", particleCount).Children("Children", {emission, particle});
    return e;
}

OldFormatTree EffectRecord(const std::vector<OldFormatTree>& emitters)
{
    OldFormatTree e("Effect");
    e.Children("Children", emitters);
    return e;
}

// Shared by the five typed builders below. Keyframe records take the sequence's type name plus
// "Keyframe", so "ScaleKeyframeSequence" holds "ScaleKeyframeSequenceKeyframe" records. No
// keyframes give a sequence with an empty child list.
OldFormatTree Sequence(const std::string& typeName, const std::vector<std::string>& keys, bool linear,
                       const std::vector<Keyframe>& keyframes)
{
    std::vector<OldFormatTree> children;
    for (const Keyframe& k : keyframes) {
        OldFormatTree record(typeName + "Keyframe");
        record.U32("Time", k.time);
        // UVs are one array field that takes the whole value list, whatever its length; the other
        // kinds get one float field per key.
        if (keys.size() == 1 && keys[0] == "UVs") {
            record.F32s("UVs", k.values);
        } else {
            // Stops at the shorter list. A colour keyframe with three values gets R, G and B but
            // no A field, and surplus values are dropped.
            for (size_t i = 0; i < keys.size() && i < k.values.size(); ++i)
                record.F32(keys[i], k.values[i]);
        }
        children.push_back(record);
    }
    OldFormatTree sequence(typeName);
    sequence.Bool("LinearInterpolate", linear).Children("Children", children);
    return sequence;
}

// Values are matched to keys by position, so each keyframe lists red, green, blue, alpha in that
// order.
OldFormatTree ColourSequence(bool linear, const std::vector<Keyframe>& keyframes)
{
    return Sequence("ColourKeyframeSequence", {"R", "G", "B", "A"}, linear, keyframes);
}

OldFormatTree UVSequence(bool linear, const std::vector<Keyframe>& keyframes)
{
    return Sequence("UVKeyframeSequence", {"UVs"}, linear, keyframes);
}

OldFormatTree RotationSequence(bool linear, const std::vector<Keyframe>& keyframes)
{
    return Sequence("RotationKeyframeSequence", {"Speed"}, linear, keyframes);
}

OldFormatTree UniformScaleSequence(bool linear, const std::vector<Keyframe>& keyframes)
{
    return Sequence("UniformScaleKeyframeSequence", {"Amount"}, linear, keyframes);
}

OldFormatTree ScaleSequence(bool linear, const std::vector<Keyframe>& keyframes)
{
    return Sequence("ScaleKeyframeSequence", {"X", "Y"}, linear, keyframes);
}

// Records in "before" become earlier siblings, so the effect is always the root's last child.
std::vector<uint8_t> EffectFile(const OldFormatTree& effect, const std::vector<OldFormatTree>& before)
{
    std::vector<OldFormatTree> children = before;
    children.push_back(effect);
    OldFormatTree root("Root");
    root.Children("Children", children);
    return root.BuildFile();
}

// Copies by range and not as a C string, so zero bytes in the file survive.
std::string EffectFileText(const OldFormatTree& effect)
{
    const std::vector<uint8_t> bytes = EffectFile(effect);
    return std::string(bytes.begin(), bytes.end());
}

// The bytes are held in a local so that they outlive the loading, which reads them through a
// pointer. If no engine comes back, the result is a default-constructed Deserializer.
qx::serialization_old::Deserializer ReadBack(const OldFormatTree& tree)
{
    const std::vector<uint8_t> file = tree.BuildFile();
    const boost::shared_ptr<qx::serialization_old::DeserializationEngine> engine =
        qx::serialization_old::DeserializationEngine::Create(
            IFFCodec::Load(InputStreamPtr(new MemoryInputStream(file.data(), file.size()))));
    return engine ? engine->GetRoot() : qx::serialization_old::Deserializer();
}

// The pixel count written is the size of rgba, with no check against width and height, so the
// caller must supply four bytes per pixel. The order of the calls is the record's layout: the lone
// zero is an empty palette's length, and the pixels follow their own length.
std::string TextureFile(int width, int height, const std::vector<uint8_t>& rgba)
{
    M3GBuilder file;
    file.AddHeader();
    file.Add(kImageObject, M3GRecord()
                               .Object3D()
                               .U8(kFormatRGBA)
                               .Bool(false)
                               .U32(static_cast<uint32_t>(width))
                               .U32(static_cast<uint32_t>(height))
                               .U32(0)
                               .U32(static_cast<uint32_t>(rgba.size()))
                               .Bytes(std::string(rgba.begin(), rgba.end())));
    return file.Build();
}

// A 2 by 2 image gives 16 bytes; a width or height of zero gives no pixel data.
std::string SolidTextureFile(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {r, g, b, a});
    return TextureFile(width, height, rgba);
}

}  // namespace particlerecords
}  // namespace testsupport
}  // namespace qx
