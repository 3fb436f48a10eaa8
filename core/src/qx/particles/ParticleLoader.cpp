/*
 * Turns a serialized effect file into a drawable effect in two stages. The first reads the Effect
 * record into a cached description, one entry per usable emitter with its emission mode and
 * particle mode; the second makes fresh emitters and a mesh from that description, so one
 * description can serve many effects that share its modes. Failures are passed up as a
 * deserializer without a record or as a null pointer, with a log line written where the trouble is
 * found. Lengths and speeds are multiplied by the world scale while reading, so the second stage
 * takes no scale.
 */
#include "qx/particles/ParticleLoader.h"

#include <limits>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/IFFCodec.h"
#include "qx/log/Guard.h"
#include "qx/particles/CachedParticleEffect.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/Particles.h"
#include "qx/particles/ParticlesLog.h"
#include "qx/particles/QuadParticles.h"
#include "qx/serialization/OldDeserializationEngine.h"
#include "qx/serialization/OldDeserializer.h"

namespace particles {

const wchar_t* const ParticleLoader::kEffectFolder = L"/published/particles/";
// Texture and mask names in a definition are relative to this folder; LoadImage puts it in front
// of them.
const wchar_t* const ParticleLoader::kTextureFolder = L"/published/ParticleBaseTextures/";
const wchar_t* const ParticleLoader::kEffectType = L"Effect";
const wchar_t* const ParticleLoader::kEmitterType = L"Emitter";
const wchar_t* const ParticleLoader::kEmissionDefinitionType = L"EmissionDefinition";
const wchar_t* const ParticleLoader::kParticleDefinitionType = L"ParticleDefinition";

namespace {

using qx::serialization_old::Deserializer;

// The same key holds the emitters of an effect, the definitions of an emitter, the sequences of a
// particle definition and the keyframes of a sequence.
const wchar_t* const kChildren = L"Children";

constexpr uint32_t kFieldArray = qx::serialization_old::kFieldPrimitiveArray;
constexpr uint32_t kPrimitiveFloat = qx::serialization_old::kPrimitiveFloat;
constexpr int kAccelerationComponents = 3;
constexpr int kUVComponents = 4;
constexpr float kLoaderMillisecondsPerSecond = 1000.0f;
// Fog mode that applies no fog.
constexpr int kNoFog = -1;
constexpr int kBaseUnit = 0;
// Must equal the mask unit that ParticleEffect looks at when it decides whether to make mask
// coordinates.
constexpr int kLoaderMaskUnit = 1;

// The keyframe sequences a particle definition may hold, in the order their
// names are compared.
enum SequenceKind { kColour, kTextureRectangle, kRotation, kUniformScale, kScale, kSequenceKinds };

// How one kind of sequence is recognised and read: the type name it is matched by, and how many
// floats each of its keyframes holds.
struct SequenceFormat {
    const wchar_t* typeName;
    int components;
    // Value keys in component order; null for the UV array.
    const wchar_t* keys[4];
};

// Indexed by SequenceKind, so the rows must stay in the order of the enumerators, and a new kind
// needs a row here as well as an enumerator.
const SequenceFormat kSequenceFormats[kSequenceKinds] = {
    {L"ColourKeyframeSequence", 4, {L"R", L"G", L"B", L"A"}},
    {L"UVKeyframeSequence", 4, {nullptr, nullptr, nullptr, nullptr}},
    {L"RotationKeyframeSequence", 1, {L"Speed", nullptr, nullptr, nullptr}},
    {L"UniformScaleKeyframeSequence", 1, {L"Amount", nullptr, nullptr, nullptr}},
    {L"ScaleKeyframeSequence", 2, {L"X", L"Y", nullptr, nullptr}},
};

// A float field, or its default when absent or when the file holds a NaN or
// an infinity there (which would poison every particle it reaches).
float ReadFloat(const Deserializer& record, const wchar_t* key, float defaultValue = 0.0f)
{
    const float value = record.GetFloat(key, defaultValue);
    if (qx::IsFinite(value))
        return value;
    QX_LOG(g_ParticlesWarn) << "ParticleLoader: " << qx::String(key) << " is " << value << "; read as " << defaultValue << "\n";
    return defaultValue;
}

// Whole seconds by truncation; a negative delay is none, and one past the
// unsigned range is held at its end instead of overflowing the conversion.
unsigned int ToWholeSeconds(float seconds)
{
    // As a float the largest unsigned value rounds up to 4294967296, so the test below must be "at
    // or above": the next smaller float, 4294967040, still converts. A delay of 2.9 gives 2.
    constexpr float kMax = static_cast<float>(std::numeric_limits<unsigned int>::max());
    if (seconds < 0.0f) {
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: BurstDelay " << seconds << " read as 0\n";
        return 0;
    }
    if (seconds >= kMax) {
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: BurstDelay " << seconds << " held at "
                                << std::numeric_limits<unsigned int>::max() << "\n";
        return std::numeric_limits<unsigned int>::max();
    }
    return static_cast<unsigned int>(seconds);
}

// Keyframe times are unsigned in the file and signed in the sequence.
int ToKeyframeTime(unsigned int time)
{
    // A file time of 3000000000 would turn negative in a plain cast; it is held at 2147483647
    // instead.
    constexpr unsigned int kMax = static_cast<unsigned int>(std::numeric_limits<int>::max());
    if (time <= kMax)
        return static_cast<int>(time);
    QX_LOG(g_ParticlesWarn) << "ParticleLoader: keyframe time " << time << " held at " << kMax << "\n";
    return std::numeric_limits<int>::max();
}

// The first child of the type, or a deserializer without a record.
Deserializer FirstChild(const Deserializer& record, const wchar_t* typeName)
{
    // When there are several children of the type the later ones are ignored. Callers must test
    // HasRecord, since a missing child raises no error here.
    const orvostl::vector<Deserializer> children = record.GetStructArrayWithType(kChildren, typeName);
    return children.empty() ? Deserializer() : children.front();
}

// One keyframe's values, converted as its sequence's reading says.
void ReadKeyframeValues(const Deserializer& keyframe, SequenceKind kind, float worldScale, float* values)
{
    // The caller passes room for four floats, already set to 0: a short UV array fills only its
    // first entries and relies on those zeros for the rest.
    const SequenceFormat& format = kSequenceFormats[kind];
    if (kind == kTextureRectangle) {
        const Deserializer::DeserializedArrayData uvs =
            keyframe.GetArrayData(false, L"UVs", kFieldArray, kPrimitiveFloat);
        // Capped at four so that a longer array cannot write past the caller's buffer; its extra
        // values are ignored.
        const uint32_t count = uvs.count < kUVComponents ? uvs.count : kUVComponents;
        if (count < kUVComponents)
            QX_LOG(g_ParticlesWarn) << "ParticleLoader: a UV keyframe holds " << uvs.count << " of "
                                    << kUVComponents << " values; the rest read as 0\n";
        keyframe.ReadArrayData(uvs, values, count);
        for (int i = 0; i < kUVComponents; ++i)
            if (!qx::IsFinite(values[i])) {
                QX_LOG(g_ParticlesWarn) << "ParticleLoader: UV value " << values[i] << " read as 0\n";
                values[i] = 0.0f;
            }
        return;
    }
    // A missing key reads as 0, not as a neutral value: a colour keyframe without "A" has alpha 0,
    // and a uniform scale without "Amount" has size 0.
    for (int i = 0; i < format.components; ++i)
        values[i] = ReadFloat(keyframe, format.keys[i]);
    if (kind == kRotation)
        values[0] = -values[0];  // stored as radians per second, the other way round
    // Particle sizes are lengths, so they follow the world scale: an amount of 2 at scale 0.5 is
    // stored as 1. Colours, rectangles and rotation speeds are independent of it.
    if (kind == kUniformScale || kind == kScale)
        for (int i = 0; i < format.components; ++i)
            values[i] *= worldScale;
}

// A sequence of the child's keyframes, one per entry of its "Children";
// null, with a log line, when it has none (sampling an empty sequence
// yields nothing).
midp::ReferenceCountedPointer<m3g::KeyframeSequence> ReadSequence(const Deserializer& record, SequenceKind kind,
                                                                 float worldScale)
{
    const SequenceFormat& format = kSequenceFormats[kind];
    const bool linear = record.GetBoolean(L"LinearInterpolate");
    const orvostl::vector<Deserializer> keyframes = record.GetStructArray(kChildren);
    if (keyframes.empty()) {
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: " << qx::String(format.typeName) << " without keyframes left out\n";
        return nullptr;
    }
    const int count = static_cast<int>(keyframes.size());
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> sequence(new m3g::KeyframeSequence(
        count, format.components, linear ? m3g::KeyframeSequence::LINEAR : m3g::KeyframeSequence::STEP));
    // The sequence does not loop: before the first keyframe it gives the first value, and after
    // the last one it holds the last value.
    sequence->SetRepeatMode(m3g::KeyframeSequence::CONSTANT);
    for (int i = 0; i < count; ++i) {
        // Zeroed anew for each keyframe, so a short one cannot inherit values from the keyframe
        // before it. Four floats are enough for the widest kinds.
        float values[kUVComponents] = {0.0f, 0.0f, 0.0f, 0.0f};
        const Deserializer& keyframe = keyframes[static_cast<size_t>(i)];
        ReadKeyframeValues(keyframe, kind, worldScale, values);
        sequence->SetKeyframe(i, ToKeyframeTime(keyframe.GetUnsignedInt(L"Time")), values);
    }
    return sequence;
}

// The first object of a texture file as an image; null, with a log line,
// when there is none.
m3g::Image2D* LoadImage(const qx::String& name, qx::m3g::ObjectCache* cache,
                        std::vector<boost::intrusive_ptr<m3g::Object3D>>& holder)
{
    // The returned image is a plain pointer into the objects in holder, so the caller must keep
    // holder alive for as long as it uses the image.
    const qx::String path = qx::String(ParticleLoader::kTextureFolder) + name;
    holder = cache ? cache->GetObjects(path) : m3g::Loader::Load(path);
    // Only the first object counts: a file that starts with another kind of object is treated as
    // having no image, even if one follows.
    m3g::Image2D* image = holder.empty() ? nullptr : dynamic_cast<m3g::Image2D*>(holder.front().get());
    if (!image)
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: no image in the texture " << path << "\n";
    return image;
}

// A texture with linear filtering on the first image of the named file.
midp::ReferenceCountedPointer<m3g::Texture2D> LoadTexture(const qx::String& name, qx::m3g::ObjectCache* cache)
{
    // Keeps the loaded image alive until the texture has been made from it.
    std::vector<boost::intrusive_ptr<m3g::Object3D>> objects;
    m3g::Image2D* image = LoadImage(name, cache, objects);
    if (!image)
        return nullptr;
    // A new texture is made on every call, even when the image comes from the cache, so the
    // wrapping and blending set by the caller do not leak into other effects that use the same
    // image.
    midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image));
    texture->SetFiltering(m3g::Texture2D::FILTER_LINEAR, m3g::Texture2D::FILTER_LINEAR);
    return texture;
}

// The first Effect child of a file's root record, kept with the engine
// that holds its bytes; none when the file cannot be read.
Deserializer OpenEffectRecord(const qx::String& path)
{
    const Deserializer root = ParticleLoader::OpenRootRecord(path);
    if (!root.HasRecord())
        return Deserializer();
    const Deserializer effect = FirstChild(root, ParticleLoader::kEffectType);
    if (!effect.HasRecord())
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: " << path << " holds no Effect record\n";
    return effect;
}

}  // namespace

// Goes from bytes to chunk, from chunk to engine and from engine to root record, stopping at the
// first step that fails. The first two failures return a deserializer without a record, and a
// missing root passes through as one, so callers need a single HasRecord test.
ParticleLoader::Record ParticleLoader::OpenRootRecord(const qx::String& path)
{
    const qx::IFFChunk::Ptr top = qx::IFFCodec::Load(path);
    if (!top) {
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: cannot read " << path << " as a chunk file\n";
        return Deserializer();
    }
    const boost::shared_ptr<qx::serialization_old::DeserializationEngine> engine =
        qx::serialization_old::DeserializationEngine::Create(top);
    if (!engine) {
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: " << path << " is not a valid serialized file\n";
        return Deserializer();
    }
    const Deserializer root = engine->GetRoot();
    if (!root.HasRecord())
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: " << path << " has no root record\n";
    return root;
}

// Gives the shareable description without building a mesh. A caller that needs the effect several
// times can keep it and call CreateParticleEffect for each copy, which avoids reading the file
// again.
midp::ReferenceCountedPointer<CachedParticleEffect> ParticleLoader::LoadCachedEffect(const qx::String& path,
                                                                                     float worldScale,
                                                                                     qx::m3g::ObjectCache* cache)
{
    const Deserializer effect = OpenEffectRecord(path);
    if (!effect.HasRecord())
        return nullptr;
    return DeserializeCachedEffect(effect, worldScale, cache);
}

// The description is dropped on return; the modes survive because the emitters of the new effect
// hold references to them.
midp::ReferenceCountedPointer<ParticleEffect> ParticleLoader::LoadParticleEffect(const qx::String& path,
                                                                                 float worldScale,
                                                                                 qx::m3g::ObjectCache* cache)
{
    const midp::ReferenceCountedPointer<CachedParticleEffect> cached = LoadCachedEffect(path, worldScale, cache);
    if (!cached)
        return nullptr;
    return CreateParticleEffect(*cached);
}

midp::ReferenceCountedPointer<ParticleEffect> ParticleLoader::DeserializeParticleEffect(const Record& effect,
                                                                                        float worldScale,
                                                                                        qx::m3g::ObjectCache* cache)
{
    // Held only while the mesh is built: the modes live on in its emitters.
    const midp::ReferenceCountedPointer<CachedParticleEffect> cached =
        DeserializeCachedEffect(effect, worldScale, cache);
    if (!cached)
        return nullptr;
    return CreateParticleEffect(*cached);
}

// Two kinds of trouble are treated differently. An emitter with an unsupported type or a missing
// definition is skipped and the rest go on, while one whose texture or mask cannot be loaded makes
// the whole effect null. A record with no usable emitters still gives a valid, empty description.
midp::ReferenceCountedPointer<CachedParticleEffect> ParticleLoader::DeserializeCachedEffect(
    const Record& effect, float worldScale, qx::m3g::ObjectCache* cache)
{
    midp::ReferenceCountedPointer<CachedParticleEffect> cached(new CachedParticleEffect());
    const orvostl::vector<Deserializer> emitters = effect.GetStructArrayWithType(kChildren, kEmitterType);
    for (size_t i = 0; i < emitters.size(); ++i) {
        const Deserializer& emitter = emitters[i];
        const unsigned int type = emitter.GetUnsignedInt(L"ParticleType");
        const unsigned int count = emitter.GetUnsignedInt(L"ParticleCount");
        // The range is tested before the cast, because a type above the signed range would
        // otherwise reach the check as a different number.
        if (type > static_cast<unsigned int>(std::numeric_limits<int>::max()) ||
            !Emitter::IsSupportedParticleType(static_cast<int>(type))) {
            QX_LOG(g_ParticlesWarn) << "ParticleLoader: emitter " << i << " has particle type " << type
                                    << ", which makes no particles; left out\n";
            continue;
        }
        const Deserializer emission = FirstChild(emitter, kEmissionDefinitionType);
        const Deserializer particle = FirstChild(emitter, kParticleDefinitionType);
        if (!emission.HasRecord() || !particle.HasRecord()) {
            QX_LOG(g_ParticlesWarn) << "ParticleLoader: emitter " << i << " lacks its "
                                    << qx::String(emission.HasRecord() ? kParticleDefinitionType
                                                                       : kEmissionDefinitionType)
                                    << "; left out\n";
            continue;
        }
        // The count is kept as the file gives it; the limit on slots depends on all the emitters
        // together and is applied in CreateParticleEffect.
        CachedParticleEffect::CachedEmitter entry{count, type, nullptr, nullptr};
        entry.m_EmissionMode = DeserializeEmissionMode(emission, worldScale);
        // The false lets the base texture repeat instead of being clamped at its edges.
        entry.m_ParticleMode = DeserializeParticleMode(particle, worldScale, false, cache);
        if (!entry.m_ParticleMode) {
            QX_LOG(g_ParticlesWarn) << "ParticleLoader: emitter " << i << " cannot be drawn; effect refused\n";
            return nullptr;
        }
        cached->m_Emitters.push_back(entry);
    }
    return cached;
}

midp::ReferenceCountedPointer<EmissionMode> ParticleLoader::DeserializeEmissionMode(const Record& definition,
                                                                                    float worldScale)
{
    midp::ReferenceCountedPointer<EmissionMode> mode(new EmissionMode());
    // An absent field becomes 0 and replaces the constructor's default, so a definition without
    // "EmissionRate" spawns nothing by rate, instead of one particle a second.
    mode->m_EmissionRate = ReadFloat(definition, L"EmissionRate");
    mode->m_EmissionRadius = ReadFloat(definition, L"EmissionRadius");
    // Speeds carry a length and so take the world scale: 3 at scale 0.5 becomes 1.5. The rate and
    // the angles do not.
    mode->m_InitialSpeed = ReadFloat(definition, L"InitialSpeed") * worldScale;
    mode->m_InitialSpeedDeviation = ReadFloat(definition, L"InitialSpeedDeviation") * worldScale;
    mode->m_EmissionAngle = ReadFloat(definition, L"EmissionAngle");
    mode->m_EmissionAngleDeviation = ReadFloat(definition, L"EmissionAngleDeviation");

    float acceleration[kAccelerationComponents] = {0.0f, 0.0f, 0.0f};
    const Deserializer::DeserializedArrayData array =
        definition.GetArrayData(false, L"Acceleration", kFieldArray, kPrimitiveFloat);
    if (!definition.ReadArrayData(array, acceleration, kAccelerationComponents)) {
        QX_LOG(g_ParticlesWarn) << "ParticleLoader: Acceleration holds " << array.count << " of "
                                << kAccelerationComponents << " values; the mode has none\n";
        mode->SetAcceleration(nullptr);
    } else if (acceleration[0] != 0.0f || acceleration[1] != 0.0f || acceleration[2] != 0.0f) {
        // Scaled before it is handed over, so that the finiteness check in SetAcceleration also
        // catches a product that overflows. The mode is new, so a refusal leaves it with no
        // acceleration.
        for (float& a : acceleration)
            a *= worldScale;
        // A non-finite component is refused there, with its own line.
        mode->SetAcceleration(acceleration);
    } else {
        // Three zeros are stored as no acceleration at all, and GetAcceleration then returns null
        // rather than a vector of zeros.
        mode->SetAcceleration(nullptr);
    }

    mode->m_Burst = definition.GetBoolean(L"Burst");
    // ReadFloat must come first: a NaN would pass both range tests in ToWholeSeconds and reach the
    // integer conversion.
    mode->m_BurstDelay = ToWholeSeconds(ReadFloat(definition, L"BurstDelay"));
    return mode;
}

// Reads the plain fields first, then sorts the child sequences into their slots, and last builds
// the appearance. Null means that a named texture or mask could not be loaded; a sequence without
// keyframes merely leaves its slot empty.
midp::ReferenceCountedPointer<ParticleMode> ParticleLoader::DeserializeParticleMode(const Record& definition,
                                                                                    float worldScale,
                                                                                    bool clampTexture,
                                                                                    qx::m3g::ObjectCache* cache)
{
    midp::ReferenceCountedPointer<ParticleMode> mode(new ParticleMode());
    // The file gives lifetimes in seconds while the particle clock runs in milliseconds: 1.5
    // becomes 1500.
    mode->m_MeanLifetime = ReadFloat(definition, L"MeanLifetime") * kLoaderMillisecondsPerSecond;
    mode->m_LifetimeDeviation = ReadFloat(definition, L"LifetimeDeviation") * kLoaderMillisecondsPerSecond;
    mode->m_UseNormalizedParticleLife = definition.GetBoolean(L"UseNormalizedParticleLife");
    mode->m_InitialRotation = ReadFloat(definition, L"InitialRotation");
    mode->m_InitialRotationDeviation = ReadFloat(definition, L"InitialRotationDeviation");
    mode->m_Sorted = definition.GetBoolean(L"Sorted");
    mode->m_VelocityScalingFactor = definition.GetUnsignedInt(L"VelocityScalingFactor");
    mode->m_VelocityScalingCutoff = ReadFloat(definition, L"VelocityScalingCutoff") * worldScale;
    const float rotationSpeedDeviation = ReadFloat(definition, L"RotationSpeedDeviation");
    // The deviation read above takes effect only together with a rotation sequence; without one it
    // stays 0, whatever the file says.
    mode->m_RotationSpeedDeviation = 0.0f;
    const bool depthWrite = definition.GetBoolean(L"DepthWrite");
    const unsigned int blendMode = definition.GetUnsignedInt(L"BlendMode");
    // Depth testing is on unless the file turns it off, so a definition without the field is still
    // hidden by nearer geometry.
    const bool depthTest = definition.GetBoolean(L"DepthTest", true);
    const float depthOffset = ReadFloat(definition, L"DepthOffset") * worldScale;
    const int layer = definition.GetInt(L"Layer", 0);
    const qx::String textureFile = definition.GetString(L"TextureFile");
    const qx::String maskFile = definition.GetString(L"MaskFile");

    // Names compared in the order colour, rectangle, rotation, uniform
    // scale, scale; the first colour sequence is the colour, every later
    // one the second colour, and the two scale kinds share one slot.
    bool haveColour = false;
    for (const Deserializer& child : definition.GetStructArray(kChildren)) {
        const qx::serialization_old::SerializationTypeInformation* type = child.GetType();
        if (!type)
            continue;
        for (int kind = 0; kind < kSequenceKinds; ++kind) {
            if (type->GetTypeName() != kSequenceFormats[kind].typeName)
                continue;
            midp::ReferenceCountedPointer<m3g::KeyframeSequence> sequence =
                ReadSequence(child, static_cast<SequenceKind>(kind), worldScale);
            // Leaves the loop over the kinds and goes on with the next child. haveColour is not
            // set yet, so after an empty colour sequence the next colour sequence still counts as
            // the first.
            if (!sequence)
                break;
            switch (kind) {
            case kColour:
                (haveColour ? mode->m_SecondColorSequence : mode->m_ColorSequence) = sequence;
                // With three colour sequences the first is the main colour, the second becomes the
                // second colour, and the third replaces the second.
                haveColour = true;
                break;
            case kTextureRectangle:
                mode->m_TextureRectangleSequence = sequence;
                break;
            case kRotation:
                mode->m_RotationSpeedSequence = sequence;
                mode->m_RotationSpeedDeviation = rotationSpeedDeviation;
                break;
            // Reached by both scale kinds. The last one in the file wins, and its component count,
            // 1 or 2, is what sets a uniform scale apart from separate X and Y sizes.
            default:
                mode->m_ScaleSequence = sequence;
                break;
            }
            break;
        }
    }

    midp::ReferenceCountedPointer<m3g::CompositingMode> compositing(new m3g::CompositingMode());
    compositing->SetBlending(static_cast<int>(blendMode));
    compositing->SetDepthWriteEnable(depthWrite);
    compositing->SetDepthTestEnable(depthTest);
    // The first argument is the factor that depends on the polygon's slope, left at 0; only the
    // constant offset is used.
    compositing->SetDepthOffset(0.0f, depthOffset);
    midp::ReferenceCountedPointer<m3g::Appearance> appearance(new m3g::Appearance());
    appearance->SetCompositingMode(compositing.get());
    appearance->SetLayer(layer);
    midp::ReferenceCountedPointer<m3g::Fog> fog(new m3g::Fog());
    fog->SetMode(kNoFog);
    appearance->SetFog(fog.get());

    if (!textureFile.empty()) {
        midp::ReferenceCountedPointer<m3g::Texture2D> texture = LoadTexture(textureFile, cache);
        // A named texture that cannot be loaded fails the whole mode, and through it the effect.
        // An empty name is no failure: the appearance simply has no texture on that unit.
        if (!texture)
            return nullptr;
        // Clamping needs both conditions: as soon as there is a mask the base texture repeats,
        // even if the caller asked for clamping.
        const int wrap = clampTexture && maskFile.empty() ? m3g::Texture2D::WRAP_CLAMP : m3g::Texture2D::WRAP_REPEAT;
        texture->SetWrapping(wrap, wrap);
        appearance->SetTexture(kBaseUnit, texture.get());
    }
    if (!maskFile.empty()) {
        midp::ReferenceCountedPointer<m3g::Texture2D> mask = LoadTexture(maskFile, cache);
        if (!mask)
            return nullptr;
        mask->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_CLAMP);
        // The mask multiplies what the base unit gives: a base of 0.8 under a mask of 0.5 comes
        // out as 0.4.
        mask->SetBlending(m3g::Texture2D::FUNC_MODULATE);
        appearance->SetTexture(kLoaderMaskUnit, mask.get());
    }
    // ParticleEffect later takes the appearance from the mode, both for the submesh and to find
    // out whether there is a mask. Effects made from one description therefore share this object,
    // and a change to it shows in all of them.
    mode->m_Appearance = appearance;
    return mode;
}

// Makes new emitters on each call, while the modes are shared with the description and with other
// effects made from it. Slots are handed out in file order, so when they run short the later
// emitters lose theirs.
midp::ReferenceCountedPointer<ParticleEffect> ParticleLoader::CreateParticleEffect(const CachedParticleEffect& cached)
{
    // Every particle type draws 4 vertices a slot: the effect's 16-bit
    // indices leave room for this many slots over all its emitters.
    constexpr unsigned int kMaxSlots =
        static_cast<unsigned int>(ParticleEffect::kMaxVertices / QuadParticles::kVerticesPerParticle);
    // Starts at 65536 / 4 = 16384. If two emitters ask for 10000 and 8000 slots, the first gets
    // all of its own, the second is cut to 6384, and a third that wants any is left out.
    unsigned int slotsLeft = kMaxSlots;
    ParticleEffect::EmitterList emitters(
        qx::StdAllocator<midp::ReferenceCountedPointer<Emitter>, qx::labels::Vector>("ParticleLoader", "particles"));
    emitters.reserve(cached.m_Emitters.size());
    for (size_t i = 0; i < cached.m_Emitters.size(); ++i) {
        const CachedParticleEffect::CachedEmitter& entry = cached.m_Emitters[i];
        unsigned int count = entry.m_ParticleCount;
        if (count > slotsLeft) {
            QX_LOG(g_ParticlesWarn) << "ParticleLoader: emitter " << i << " asks for " << count
                                    << " particles; the effect's 16-bit indices leave " << slotsLeft << "\n";
            count = slotsLeft;
        }
        // Drops only an emitter that asked for particles and got none. One whose file count is 0
        // is kept with an empty buffer, so it still has its submesh.
        if (count == 0 && entry.m_ParticleCount > 0) {
            QX_LOG(g_ParticlesWarn) << "ParticleLoader: emitter " << i << " left out\n";
            continue;
        }
        slotsLeft -= count;
        // Both casts keep their value: the type was range-checked when the description was made,
        // and the count is at most 16384 by now.
        emitters.push_back(Emitter::CreateEmitter(static_cast<int>(entry.m_ParticleType), static_cast<int>(count),
                                                  entry.m_ParticleMode.get(), entry.m_EmissionMode.get()));
    }
    return new ParticleEffect(emitters);
}

}  // namespace particles
