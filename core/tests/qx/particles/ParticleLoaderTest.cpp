/*
 * Checks how stored particle records become emission modes, particle modes, cached descriptions
 * and live effects. A test builds an OldFormatTree, and either reads it back through Root and
 * hands the Deserializer to a ParticleLoader function, or writes the bytes into the virtual file
 * system and loads them by path. GoogleTest makes a new fixture for each test, so added files,
 * open counts and cached images do not carry over. The world scale passed to the loader is often 2
 * or 3, so that a value scaled by mistake, or left unscaled, shows in the result.
 */
#include "qx/particles/ParticleLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/particles/CachedParticleEffect.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/ParticleMode.h"
#include "qx/particles/Particles.h"
#include "ParticleTestKit.h"
#include "support/FakeEngineClock.h"
#include "support/MemoryFileSystem.h"
#include "support/ParticleEffectRecords.h"

namespace particles {
namespace {

using qx::serialization_old::Deserializer;
using qx::testsupport::OldFormatTree;
using namespace qx::testsupport::particlerecords;

// Uses EXPECT rather than ASSERT because GoogleTest's ASSERT macros return without a value and so
// cannot be used in a function that returns one. After a failure here the test goes on with a
// deserializer that has no record.
Deserializer Root(const OldFormatTree& tree)
{
    const Deserializer root = ReadBack(tree);
    EXPECT_TRUE(root.HasRecord()) << "the test's file does not load";
    return root;
}

// The virtual files are given as strings. Building from the iterator range keeps zero bytes, which
// a conversion from a C string would stop at.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Four opaque pixels of one colour.
const std::string kTexture = SolidTextureFile(2, 2, 255, 255, 255, 255);

// The virtual "/published" holds the files a test adds; the engine clock
// and seed are fixed so that emitters draw the same numbers every run.
class ParticleLoaderTest : public ::testing::Test {
protected:
    ParticleLoaderTest() : m_Published(L"/published"), m_Clock(1000, 7)
    {
        // Both names hold the same bytes, so tests tell base from mask by texture unit and
        // wrapping, not by pixels. Paths given to Files() leave out the "/published" prefix that
        // the loading calls use.
        Files().AddFile(L"/ParticleBaseTextures/spark.m3g", kTexture);
        Files().AddFile(L"/ParticleBaseTextures/mask.m3g", kTexture);
    }

    qx::testsupport::MemoryFileSystem& Files() { return m_Published.Files(); }
    // A file added here as "bad.bin" is loaded as "/published/particles/bad.bin".
    void AddEffect(const std::string& name, const OldFormatTree& effect)
    {
        Files().AddFile(L"/particles/" + qx::StringFromStdString(name), EffectFileText(effect));
    }

    // Members are built in this order and destroyed in reverse, so the files are mounted before
    // the cache exists and the cache is gone before they are unmounted.
    qx::testsupport::MountedMemoryFileSystem m_Published;
    qx::testsupport::FakeEngineClock m_Clock;
    qx::m3g::ObjectCache m_Cache;
};

// With a world scale of 2, the speed goes from 3 to 6, its deviation from 0.5 to 1 and the
// downward acceleration from -9.8 to -19.6. Rate, radius and angles must come through as stored.
TEST_F(ParticleLoaderTest, EmissionDefinitionValuesAreConvertedAsTheTableSays)
{
    OldFormatTree record = EmissionDefinition();
    record.F32("EmissionRate", 25.0f)
        .F32("EmissionRadius", 0.5f)
        .F32("InitialSpeed", 3.0f)
        .F32("InitialSpeedDeviation", 0.5f)
        .F32("EmissionAngle", 30.0f)
        .F32("EmissionAngleDeviation", 5.0f)
        .F32s("Acceleration", {0.0f, -9.8f, 0.0f})
        .Bool("Burst", true)
        .F32("BurstDelay", 2.7f);
    const midp::ReferenceCountedPointer<EmissionMode> mode = ParticleLoader::DeserializeEmissionMode(Root(record), 2.0f);
    ASSERT_TRUE(mode);
    EXPECT_EQ(25.0f, mode->m_EmissionRate);
    EXPECT_EQ(0.5f, mode->m_EmissionRadius) << "the radius is not scaled";
    EXPECT_EQ(6.0f, mode->m_InitialSpeed);
    EXPECT_EQ(1.0f, mode->m_InitialSpeedDeviation);
    EXPECT_EQ(30.0f, mode->m_EmissionAngle);
    EXPECT_EQ(5.0f, mode->m_EmissionAngleDeviation);
    // ASSERT ends the test here when there is no acceleration, since the next lines index the
    // pointer.
    ASSERT_NE(nullptr, mode->GetAcceleration());
    EXPECT_EQ(0.0f, mode->GetAcceleration()[0]);
    // Neither -9.8 nor -19.6 has an exact binary form, so this check allows a few units of
    // rounding. The neighbouring values are exact and are compared exactly.
    EXPECT_FLOAT_EQ(-19.6f, mode->GetAcceleration()[1]);
    EXPECT_EQ(0.0f, mode->GetAcceleration()[2]);
    EXPECT_TRUE(mode->m_Burst);
    EXPECT_EQ(2u, mode->m_BurstDelay) << "whole seconds, truncated";
}

TEST_F(ParticleLoaderTest, EmissionDefinitionWithoutKeysReadsTheGettersDefaults)
{
    // The record is made from its bare name instead of the EmissionDefinition() helper, so it
    // holds no keys at all.
    const midp::ReferenceCountedPointer<EmissionMode> mode =
        ParticleLoader::DeserializeEmissionMode(Root(OldFormatTree("EmissionDefinition")), 2.0f);
    ASSERT_TRUE(mode);
    EXPECT_EQ(0.0f, mode->m_EmissionRate);
    EXPECT_EQ(0.0f, mode->m_InitialSpeed);
    EXPECT_EQ(0.0f, mode->m_InitialSpeedDeviation);
    EXPECT_EQ(0.0f, mode->m_EmissionAngle);
    EXPECT_EQ(0.0f, mode->m_EmissionAngleDeviation);
    EXPECT_EQ(nullptr, mode->GetAcceleration()) << "a missing acceleration is none";
    EXPECT_FALSE(mode->m_Burst);
    EXPECT_EQ(0u, mode->m_BurstDelay);
}

// Values a file may hold that the emission mode cannot take as they are.
struct EmissionCase {
    std::string name;
    std::vector<float> acceleration;  // empty: the key is left out
    // In seconds, with a fraction allowed; the mode stores an unsigned whole number.
    float burstDelay;
    // Whether GetAcceleration() must give a pointer rather than null.
    bool hasAcceleration;
    unsigned int storedDelay;
};

// Joins the shared fixture with GetParam(), so a parameterised test can use the same files and
// clock as the plain ones.
class ParticleLoaderEmissionCaseTest : public ParticleLoaderTest,
                                       public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(ParticleLoaderEmissionCaseTest, IsReadSoundly)
{
    const EmissionCase& c = GetParam();
    // Starts from the helper's record and changes only the two keys under test, so a wrong result
    // points to one of them.
    OldFormatTree record = EmissionDefinition();
    record.F32("BurstDelay", c.burstDelay);
    // An empty list stands for a missing key, a different case from the two-component array that
    // is present but too short.
    if (c.acceleration.empty())
        record.Remove("Acceleration");
    else
        record.F32s("Acceleration", c.acceleration);
    // A world scale of 1 keeps scaling out of these cases.
    const midp::ReferenceCountedPointer<EmissionMode> mode = ParticleLoader::DeserializeEmissionMode(Root(record), 1.0f);
    ASSERT_TRUE(mode);
    EXPECT_EQ(c.hasAcceleration, mode->GetAcceleration() != nullptr);
    EXPECT_EQ(c.storedDelay, mode->m_BurstDelay);
}

// NaN compares unequal to everything, zero included. A plain "is any component non-zero" test
// would therefore accept {0, NaN, 0} as a real acceleration.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Converting a float to an unsigned integer is undefined in C++ when the truncated value does not
// fit, and for NaN. The loader must therefore catch -3.5, NaN and 1e20 before the cast; the
// expected results are 0, 0 and the largest unsigned value. The first row also checks plain
// truncation, 1.9 to 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ParticleLoaderEmissionCaseTest,
    ::testing::Values(EmissionCase{"ZeroAccelerationIsNone", {0.0f, 0.0f, 0.0f}, 1.9f, false, 1u},
                      EmissionCase{"OneNonZeroComponentKeepsIt", {0.0f, 0.0f, 0.5f}, 0.0f, true, 0u},
                      EmissionCase{"ShortAccelerationIsNone", {0.0f, -9.8f}, 0.0f, false, 0u},
                      EmissionCase{"MissingAccelerationIsNone", {}, 0.0f, false, 0u},
                      EmissionCase{"NonFiniteAccelerationIsRefused", {0.0f, kNaN, 0.0f}, 0.0f, false, 0u},
                      EmissionCase{"NegativeDelayIsNone", {0.0f, 0.0f, 0.0f}, -3.5f, false, 0u},
                      EmissionCase{"NaNDelayIsNone", {0.0f, 0.0f, 0.0f}, kNaN, false, 0u},
                      EmissionCase{"HugeDelayIsHeld", {0.0f, 0.0f, 0.0f}, 1.0e20f, false,
                                   std::numeric_limits<unsigned int>::max()}),
    testkit::CaseName());

// Two conversions are at work. Lifetimes go from seconds to milliseconds and ignore the world
// scale, while the velocity cutoff and the depth offset are multiplied by it.
TEST_F(ParticleLoaderTest, ParticleDefinitionValuesAndAppearanceAreConvertedAsTheTableSays)
{
    OldFormatTree record = ParticleDefinition();
    record.F32("MeanLifetime", 1.5f)
        .F32("LifetimeDeviation", 0.25f)
        .Bool("UseNormalizedParticleLife", true)
        .F32("InitialRotation", 45.0f)
        .F32("InitialRotationDeviation", 10.0f)
        .Bool("Sorted", true)
        .U32("VelocityScalingFactor", 2)
        .F32("VelocityScalingCutoff", 4.0f)
        .F32("RotationSpeedDeviation", 0.3f)
        .Bool("DepthWrite", true)
        .U32("BlendMode", 65)
        .Bool("DepthTest", false)
        .F32("DepthOffset", -1.5f)
        .I32("Layer", 3);
    // No texture is named in the record, so the null cache plays no part here.
    const midp::ReferenceCountedPointer<ParticleMode> mode =
        ParticleLoader::DeserializeParticleMode(Root(record), 2.0f, false, nullptr);
    ASSERT_TRUE(mode);
    // 1.5 seconds times 1000. A result of 3000 would mean that the world scale of 2 had been
    // applied to a time.
    EXPECT_EQ(1500.0f, mode->m_MeanLifetime);
    EXPECT_EQ(250.0f, mode->m_LifetimeDeviation);
    EXPECT_TRUE(mode->m_UseNormalizedParticleLife);
    EXPECT_EQ(45.0f, mode->m_InitialRotation);
    EXPECT_EQ(10.0f, mode->m_InitialRotationDeviation);
    EXPECT_TRUE(mode->m_Sorted);
    EXPECT_EQ(2u, mode->m_VelocityScalingFactor);
    // The cutoff is compared with speeds that are scaled themselves, so it grows with them: 4
    // times 2 is 8. The integer factor above stays 2.
    EXPECT_EQ(8.0f, mode->m_VelocityScalingCutoff);
    EXPECT_EQ(0.0f, mode->m_RotationSpeedDeviation) << "kept only with a rotation sequence";

    // The appearance belongs to the mode, so this raw pointer is good only while the mode is held.
    const m3g::Appearance* look = mode->m_Appearance.get();
    ASSERT_NE(nullptr, look);
    EXPECT_EQ(3, look->GetLayer());
    ASSERT_NE(nullptr, look->GetCompositingMode());
    EXPECT_EQ(65, look->GetCompositingMode()->GetBlending());
    EXPECT_TRUE(look->GetCompositingMode()->IsDepthWriteEnabled());
    EXPECT_FALSE(look->GetCompositingMode()->IsDepthTestEnabled());
    // The stored offset goes wholly into the units, -1.5 times 2 giving -3, and the slope factor
    // stays 0.
    EXPECT_EQ(0.0f, look->GetCompositingMode()->GetDepthOffsetFactor());
    EXPECT_EQ(-3.0f, look->GetCompositingMode()->GetDepthOffsetUnits());
    // A fog object is set even though there is no fog, so its mode has to be checked rather than a
    // null pointer.
    ASSERT_NE(nullptr, look->GetFog());
    EXPECT_EQ(-1, look->GetFog()->GetMode()) << "no fog";
    EXPECT_EQ(nullptr, look->GetTexture(0));
    EXPECT_EQ(nullptr, look->GetTexture(1));
}

TEST_F(ParticleLoaderTest, ParticleDefinitionWithoutKeysReadsTheGettersDefaults)
{
    const midp::ReferenceCountedPointer<ParticleMode> mode =
        ParticleLoader::DeserializeParticleMode(Root(OldFormatTree("ParticleDefinition")), 1.0f, false, nullptr);
    ASSERT_TRUE(mode);
    EXPECT_EQ(0.0f, mode->m_MeanLifetime);
    EXPECT_FALSE(mode->m_UseNormalizedParticleLife);
    EXPECT_FALSE(mode->m_Sorted);
    EXPECT_EQ(0u, mode->m_VelocityScalingFactor);
    // An appearance with a compositing mode is made even when the record has none of the keys that
    // describe one.
    ASSERT_TRUE(mode->m_Appearance);
    EXPECT_TRUE(mode->m_Appearance->GetCompositingMode()->IsDepthTestEnabled()) << "depth test defaults to on";
    EXPECT_FALSE(mode->m_Appearance->GetCompositingMode()->IsDepthWriteEnabled());
    EXPECT_EQ(0, mode->m_Appearance->GetLayer());
    EXPECT_EQ(nullptr, mode->m_ColorSequence.get());
    EXPECT_EQ(nullptr, mode->m_ScaleSequence.get());
}

// Collects the components of the first keyframe so that one comparison checks the values and their
// number together. The sequence must not be null and must have a keyframe, which is why callers
// assert the pointer first.
std::vector<float> Keyframe0(m3g::KeyframeSequence* sequence)
{
    std::vector<float> values;
    for (int c = 0; c < sequence->GetComponentCount(); ++c)
        values.push_back(sequence->GetKeyframeValue(0, c));
    return values;
}

// The children are read in array order and sorted by kind. The first colour sequence takes the
// first slot, the green one takes the second and is then replaced by the blue one. The unknown
// record in between is passed over without shifting the slots.
TEST_F(ParticleLoaderTest, KeyframeSequencesFillTheirSlotsInArrayOrder)
{
    OldFormatTree record = ParticleDefinition();
    record.F32("RotationSpeedDeviation", 0.3f)
        .AddChild("Children", ColourSequence(true, {{0, {1, 0, 0, 1}}, {10000, {0, 0, 1, 0}}}))
        .AddChild("Children", ColourSequence(false, {{0, {0, 1, 0, 1}}}))
        .AddChild("Children", OldFormatTree("SomethingElse").U32("Time", 3))
        .AddChild("Children", ColourSequence(false, {{0, {0, 0, 1, 1}}}))
        .AddChild("Children", UVSequence(false, {{0, {0.25f, 0.5f, 0.125f, 0.25f}}, {500, {0.5f}}}))
        .AddChild("Children", RotationSequence(true, {{250, {3}}}))
        .AddChild("Children", UniformScaleSequence(false, {{0, {0.5f}}}))
        .AddChild("Children", ScaleSequence(true, {{0, {1, 2}}, {700, {3, 4}}}));
    const midp::ReferenceCountedPointer<ParticleMode> mode =
        ParticleLoader::DeserializeParticleMode(Root(record), 2.0f, false, nullptr);
    ASSERT_TRUE(mode);

    m3g::KeyframeSequence* colour = mode->m_ColorSequence.get();
    ASSERT_NE(nullptr, colour);
    EXPECT_EQ(4, colour->GetComponentCount());
    EXPECT_EQ(2, colour->GetKeyframeCount());
    // The flag given to the sequence helpers picks the interpolation: true gives LINEAR here, and
    // the false of the later colour sequence gives STEP.
    EXPECT_EQ(m3g::KeyframeSequence::LINEAR, colour->GetInterpolationType());
    EXPECT_EQ(m3g::KeyframeSequence::CONSTANT, colour->GetRepeatMode());
    // Keyframe times are stored as they stand, unlike the lifetimes, which are multiplied by 1000.
    EXPECT_EQ(10000, colour->GetKeyframeTime(1));
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), Keyframe0(colour)) << "colours are not scaled";
    ASSERT_NE(nullptr, mode->m_SecondColorSequence.get());
    EXPECT_EQ(m3g::KeyframeSequence::STEP, mode->m_SecondColorSequence->GetInterpolationType());
    EXPECT_EQ((std::vector<float>{0, 0, 1, 1}), Keyframe0(mode->m_SecondColorSequence.get()))
        << "the third colour sequence replaces the second";

    m3g::KeyframeSequence* rectangle = mode->m_TextureRectangleSequence.get();
    ASSERT_NE(nullptr, rectangle);
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.125f, 0.25f}), Keyframe0(rectangle));
    // The second keyframe was given a single value, which lands in component 0.
    EXPECT_EQ(0.5f, rectangle->GetKeyframeValue(1, 0));
    EXPECT_EQ(0.0f, rectangle->GetKeyframeValue(1, 3)) << "a short UV array leaves the rest 0";

    m3g::KeyframeSequence* rotation = mode->m_RotationSpeedSequence.get();
    ASSERT_NE(nullptr, rotation);
    // The world scale is 2 in this test, so a rotation speed scaled by mistake would read -6.
    EXPECT_EQ((std::vector<float>{-3}), Keyframe0(rotation)) << "the speed's sign is inverted, not scaled";
    EXPECT_EQ(250, rotation->GetKeyframeTime(0));
    // The deviation survives here because a rotation sequence with a keyframe is present.
    EXPECT_EQ(0.3f, mode->m_RotationSpeedDeviation);

    // Uniform and two-axis scales share one slot. The uniform record came first with one
    // component, so finding two components shows that the later record won. Its keys {1, 2} and
    // {3, 4} become {2, 4} and {6, 8}.
    m3g::KeyframeSequence* scale = mode->m_ScaleSequence.get();
    ASSERT_NE(nullptr, scale);
    EXPECT_EQ(2, scale->GetComponentCount()) << "the later scale record replaces the uniform one";
    EXPECT_EQ((std::vector<float>{2, 4}), Keyframe0(scale)) << "scales are multiplied by the world scale";
    EXPECT_EQ(6.0f, scale->GetKeyframeValue(1, 0));
}

// A sequence record without keyframes counts as missing, and this reaches further than its own
// slot: with no rotation sequence left, the stored deviation of 0.3 is dropped to 0 as well.
TEST_F(ParticleLoaderTest, UniformScaleIsScaledAndASequenceWithoutKeyframesIsNone)
{
    OldFormatTree record = ParticleDefinition();
    record.AddChild("Children", UniformScaleSequence(false, {{0, {0.5f}}}))
        .AddChild("Children", ColourSequence(true, {}))
        .AddChild("Children", RotationSequence(true, {}));
    const midp::ReferenceCountedPointer<ParticleMode> mode =
        ParticleLoader::DeserializeParticleMode(Root(record.F32("RotationSpeedDeviation", 0.3f)), 3.0f, false, nullptr);
    ASSERT_TRUE(mode);
    ASSERT_NE(nullptr, mode->m_ScaleSequence.get());
    // 0.5 times the world scale of 3. The one-element vector also shows that a uniform scale has a
    // single component.
    EXPECT_EQ((std::vector<float>{1.5f}), Keyframe0(mode->m_ScaleSequence.get()));
    EXPECT_EQ(nullptr, mode->m_ColorSequence.get()) << "sampling no keyframes would give no colour";
    EXPECT_EQ(nullptr, mode->m_RotationSpeedSequence.get());
    EXPECT_EQ(0.0f, mode->m_RotationSpeedDeviation);
}

// There is no field for the mask's wrapping, because a mask is expected to clamp whatever the flag
// says.
struct TextureCase {
    std::string name;
    std::string texture, mask;
    // Passed to the loader as its clamp argument; it decides the base texture's wrapping only when
    // there is no mask.
    bool clamp;
    int baseWrap;  // 0: no base texture
};

class ParticleLoaderTextureTest : public ParticleLoaderTest, public ::testing::WithParamInterface<TextureCase> {};

// The base texture belongs on unit 0 and the mask on unit 1. A mask on its own stays on unit 1 and
// leaves unit 0 empty instead of moving down.
TEST_P(ParticleLoaderTextureTest, TexturesGetTheirUnitsFilteringAndWrapping)
{
    const TextureCase& c = GetParam();
    OldFormatTree record = ParticleDefinition();
    record.Text("TextureFile", c.texture).Text("MaskFile", c.mask);
    const midp::ReferenceCountedPointer<ParticleMode> mode =
        ParticleLoader::DeserializeParticleMode(Root(record), 1.0f, c.clamp, &m_Cache);
    ASSERT_TRUE(mode);
    const m3g::Texture2D* base = mode->m_Appearance->GetTexture(0);
    const m3g::Texture2D* mask = mode->m_Appearance->GetTexture(1);
    if (c.baseWrap == 0) {
        EXPECT_EQ(nullptr, base);
    } else {
        ASSERT_NE(nullptr, base);
        ASSERT_NE(nullptr, base->GetImage());
        // The test texture is 2 by 2 pixels, so the width shows that the image really came from
        // the file.
        EXPECT_EQ(2, base->GetImage()->GetWidth());
        EXPECT_EQ(m3g::Texture2D::FILTER_LINEAR, base->GetImageFilter());
        EXPECT_EQ(c.baseWrap, base->GetWrappingS());
        EXPECT_EQ(c.baseWrap, base->GetWrappingT());
    }
    if (c.mask.empty()) {
        EXPECT_EQ(nullptr, mask);
    } else {
        ASSERT_NE(nullptr, mask);
        EXPECT_EQ(m3g::Texture2D::FILTER_LINEAR, mask->GetImageFilter());
        EXPECT_EQ(m3g::Texture2D::WRAP_CLAMP, mask->GetWrappingS());
        EXPECT_EQ(m3g::Texture2D::WRAP_CLAMP, mask->GetWrappingT());
        // Modulating multiplies the mask with what unit 0 has produced, so the mask tones the base
        // down instead of replacing it.
        EXPECT_EQ(m3g::Texture2D::FUNC_MODULATE, mask->GetBlending());
    }
}

// The third row is the one to watch when changing the wrapping rule: clamping is asked for, yet
// the base must repeat because a mask is present.
INSTANTIATE_TEST_SUITE_P(
    Units, ParticleLoaderTextureTest,
    ::testing::Values(TextureCase{"BaseRepeats", "spark.m3g", "", false, m3g::Texture2D::WRAP_REPEAT},
                      TextureCase{"ClampedBaseClamps", "spark.m3g", "", true, m3g::Texture2D::WRAP_CLAMP},
                      TextureCase{"WithAMaskTheBaseRepeats", "spark.m3g", "mask.m3g", true,
                                  m3g::Texture2D::WRAP_REPEAT},
                      TextureCase{"MaskAlone", "", "mask.m3g", false, 0}),
    testkit::CaseName());

// Counts how often the file is opened. The first load opens it, the second finds it in the cache,
// and the third, made without a cache, opens it again, so the count goes from 1 to 2.
TEST_F(ParticleLoaderTest, TexturesComeThroughTheCacheWhenOneIsGiven)
{
    OldFormatTree record = ParticleDefinition();
    record.Text("TextureFile", "spark.m3g");
    // One deserializer serves all three loads, so reading a definition must not use it up.
    const Deserializer definition = Root(record);
    const midp::ReferenceCountedPointer<ParticleMode> cached =
        ParticleLoader::DeserializeParticleMode(definition, 1.0f, false, &m_Cache);
    const midp::ReferenceCountedPointer<ParticleMode> again =
        ParticleLoader::DeserializeParticleMode(definition, 1.0f, false, &m_Cache);
    ASSERT_TRUE(cached && again);
    EXPECT_EQ(1u, m_Cache.GetFileCount());
    // Compares the images and not the textures, because sharing is promised only for the image.
    EXPECT_EQ(cached->m_Appearance->GetTexture(0)->GetImage(), again->m_Appearance->GetTexture(0)->GetImage())
        << "one image shared through the cache";
    EXPECT_EQ(1, Files().GetOpenCount(L"/ParticleBaseTextures/spark.m3g"));

    const midp::ReferenceCountedPointer<ParticleMode> uncached =
        ParticleLoader::DeserializeParticleMode(definition, 1.0f, false, nullptr);
    ASSERT_TRUE(uncached);
    ASSERT_NE(nullptr, uncached->m_Appearance->GetTexture(0));
    EXPECT_EQ(2, Files().GetOpenCount(L"/ParticleBaseTextures/spark.m3g")) << "read again without the cache";
}

TEST_F(ParticleLoaderTest, ATextureThatCannotBeLoadedRefusesTheEffect)
{
    // Gives the two kinds of failure: this file exists but cannot be parsed, while "missing.m3g"
    // is never added. Each is tried as base and as mask.
    Files().AddFile(L"/ParticleBaseTextures/empty.m3g", "not a model");
    for (const char* name : {"missing.m3g", "empty.m3g"}) {
        for (const char* key : {"TextureFile", "MaskFile"}) {
            OldFormatTree particle = ParticleDefinition();
            particle.Text(key, name);
            EXPECT_FALSE(ParticleLoader::DeserializeParticleMode(Root(particle), 1.0f, false, &m_Cache))
                << key << " " << name;
            // The first emitter is sound and only the second names the bad texture. The whole
            // effect must still be refused, in contrast to an emitter of an unsupported type,
            // which is merely left out.
            const OldFormatTree effect = EffectRecord({EmitterRecord(0, 4, EmissionDefinition(), ParticleDefinition()),
                                                 EmitterRecord(0, 4, EmissionDefinition(), particle)});
            AddEffect("bad.bin", effect);
            EXPECT_FALSE(ParticleLoader::LoadParticleEffect(L"/published/particles/bad.bin", 1.0f, &m_Cache))
                << key << " " << name;
        }
    }
}

// Nine children go in and three come out, with type and count (0, 10), (2, 20) and (4, 7). An
// emitter is kept when its type is one of those with geometry and it has both an emission and a
// particle definition.
TEST_F(ParticleLoaderTest, TheDescriptionHoldsTheUsableEmittersInOrder)
{
    OldFormatTree second = EmissionDefinition();
    second.F32("EmissionRate", 99.0f);
    // The first emission definition has rate 5 and the appended one 99. The first must win,
    // whereas for repeated scale sequences the last one does.
    OldFormatTree twoEmissions = EmitterRecord(4, 7, EmissionDefinition().F32("EmissionRate", 5.0f), ParticleDefinition());
    twoEmissions.AddChild("Children", second);
    // Type 0 is usable elsewhere in this test, so the missing definition is the only reason for
    // leaving this emitter and the next one out.
    const OldFormatTree noEmission =
        OldFormatTree("Emitter").U32("ParticleType", 0).U32("ParticleCount", 3).Children("Children",
                                                                                        {ParticleDefinition()});
    const OldFormatTree noParticle =
        OldFormatTree("Emitter").U32("ParticleType", 0).U32("ParticleCount", 3).Children("Children",
                                                                                        {EmissionDefinition()});
    const OldFormatTree effect = EffectRecord({
        EmitterRecord(0, 10, EmissionDefinition(), ParticleDefinition()),
        EmitterRecord(3, 10, EmissionDefinition(), ParticleDefinition()),    // no geometry: left out
        OldFormatTree("Light").U32("ParticleType", 0),                 // not an emitter
        noEmission,                                                    // left out
        EmitterRecord(2, 20, EmissionDefinition(), ParticleDefinition()),
        EmitterRecord(5, 10, EmissionDefinition(), ParticleDefinition()),    // no geometry: left out
        noParticle,                                                    // left out
        EmitterRecord(0xFFFFFFFFu, 1, EmissionDefinition(), ParticleDefinition()),  // left out
        twoEmissions,
    });
    const midp::ReferenceCountedPointer<CachedParticleEffect> cached =
        ParticleLoader::DeserializeCachedEffect(Root(effect), 1.0f, nullptr);
    ASSERT_TRUE(cached);
    // The loop below indexes three entries, so a wrong size has to end the test here.
    ASSERT_EQ(3u, cached->m_Emitters.size());
    const unsigned int types[] = {0, 2, 4};
    const unsigned int counts[] = {10, 20, 7};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(types[i], cached->m_Emitters[i].m_ParticleType) << i;
        EXPECT_EQ(counts[i], cached->m_Emitters[i].m_ParticleCount) << i;
        EXPECT_TRUE(cached->m_Emitters[i].m_ParticleMode) << i;
        EXPECT_TRUE(cached->m_Emitters[i].m_EmissionMode) << i;
    }
    EXPECT_EQ(5.0f, cached->m_Emitters[2].m_EmissionMode->m_EmissionRate) << "the first emission definition";

    // An effect without emitters is valid: the result is an empty description, not null, which
    // would mean that loading failed.
    const midp::ReferenceCountedPointer<CachedParticleEffect> none =
        ParticleLoader::DeserializeCachedEffect(Root(EffectRecord({})), 1.0f, nullptr);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->m_Emitters.empty());
}

// Building an effect creates new emitters but hands them the description's own modes. A change
// made to a mode through one effect therefore shows in every other effect built from that
// description.
TEST_F(ParticleLoaderTest, EffectsBuiltFromOneDescriptionShareItsModes)
{
    const midp::ReferenceCountedPointer<CachedParticleEffect> cached = ParticleLoader::DeserializeCachedEffect(
        Root(EffectRecord({EmitterRecord(0, 4, EmissionDefinition(), ParticleDefinition())})), 1.0f, nullptr);
    ASSERT_TRUE(cached);
    const midp::ReferenceCountedPointer<ParticleEffect> a = ParticleLoader::CreateParticleEffect(*cached);
    const midp::ReferenceCountedPointer<ParticleEffect> b = ParticleLoader::CreateParticleEffect(*cached);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(1, a->GetEmitterCount());
    ASSERT_EQ(1, b->GetEmitterCount());
    EXPECT_NE(a->GetEmitter(0), b->GetEmitter(0));
    EXPECT_EQ(a->GetEmitter(0)->GetEmissionMode(), b->GetEmitter(0)->GetEmissionMode());
    EXPECT_EQ(a->GetEmitter(0)->GetParticleMode(), b->GetEmitter(0)->GetParticleMode());
    EXPECT_EQ(cached->m_Emitters[0].m_ParticleMode.get(), a->GetEmitter(0)->GetParticleMode());
}

// A 16-bit index reaches 65536 vertices, and at 4 vertices a slot that leaves 16384 slots for the
// whole effect, not for each emitter.
TEST_F(ParticleLoaderTest, SlotCountsAreClampedSoThatIndicesStayWithin16Bits)
{
    CachedParticleEffect cached;
    // Loaded only to get one entry with real modes, which is then copied with different counts.
    const midp::ReferenceCountedPointer<CachedParticleEffect> source = ParticleLoader::DeserializeCachedEffect(
        Root(EffectRecord({EmitterRecord(0, 1, EmissionDefinition(), ParticleDefinition())})), 1.0f, nullptr);
    ASSERT_TRUE(source);
    const CachedParticleEffect::CachedEmitter entry = source->m_Emitters[0];
    // The order matters. The first two counts use up the budget, so 5 finds nothing left, while 0
    // needs nothing and is kept. The last count would become -1 if it were taken as signed before
    // being clamped.
    for (unsigned int count : {10000u, 10000u, 5u, 0u, 0xFFFFFFFFu}) {
        CachedParticleEffect::CachedEmitter e = entry;
        e.m_ParticleCount = count;
        cached.m_Emitters.push_back(e);
    }
    const midp::ReferenceCountedPointer<ParticleEffect> effect = ParticleLoader::CreateParticleEffect(cached);
    ASSERT_TRUE(effect);
    // 16384 slots of 4 vertices: the first emitter whole, the second cut to
    // what is left, the third and the last left out, the empty one kept.
    ASSERT_EQ(3, effect->GetEmitterCount());
    EXPECT_EQ(10000, effect->GetEmitter(0)->GetParticles()->GetMaxParticleCount());
    EXPECT_EQ(6384, effect->GetEmitter(1)->GetParticles()->GetMaxParticleCount());
    EXPECT_EQ(0, effect->GetEmitter(2)->GetParticles()->GetMaxParticleCount());
    // 10000 and 6384 slots make 16384, and times 4 that is exactly 65536 vertices.
    EXPECT_EQ(ParticleEffect::kMaxVertices, effect->GetTotalVertexCount());
    const m3g::IndexBuffer* last = effect->GetIndexBuffer(1);
    ASSERT_NE(nullptr, last);
    // Six indices a slot, for the two triangles of a quad.
    ASSERT_EQ(6 * 6384, last->GetIndexCount());
    EXPECT_EQ(65535, last->GetIndexArray()[last->GetIndexCount() - 1]) << "the last vertex, not a wrapped one";
    // The second emitter starts after the first one's 10000 times 4 vertices. Indices count from
    // the start of the shared vertex buffer, not from the emitter's own first vertex.
    EXPECT_EQ(40000, last->GetIndexArray()[0]);
}

// Follows a file through the whole path, from bytes to an effect ready to draw, with two emitters
// that differ in type, texture set, blending and layer so that a mix-up between them shows.
TEST_F(ParticleLoaderTest, AnEffectFileLoadsWithItsEmittersAndAppearances)
{
    OldFormatTree sparks = ParticleDefinition();
    sparks.Text("TextureFile", "spark.m3g").U32("BlendMode", 64).I32("Layer", 2);
    OldFormatTree smoke = ParticleDefinition();
    smoke.Text("TextureFile", "spark.m3g").Text("MaskFile", "mask.m3g").U32("BlendMode", 65);
    // The root's first Effect child is the effect, whatever comes before it.
    Files().AddFile(L"/particles/fire.bin",
                    Text(EffectFile(EffectRecord({EmitterRecord(0, 10, EmissionDefinition().F32("EmissionRate", 30.0f), sparks),
                                            EmitterRecord(2, 5, EmissionDefinition(), smoke)}),
                                    {OldFormatTree("Header").U32("Version", 3)})));

    const midp::ReferenceCountedPointer<ParticleEffect> effect =
        ParticleLoader::LoadParticleEffect(L"/published/particles/fire.bin", 1.0f, &m_Cache);
    ASSERT_TRUE(effect);
    ASSERT_EQ(2, effect->GetEmitterCount());
    // The stored type numbers 0 and 2 come out as quad and cylinder.
    EXPECT_EQ(Emitter::kParticleTypeQuad, effect->GetEmitter(0)->GetParticleType());
    EXPECT_EQ(Emitter::kParticleTypeCylinder, effect->GetEmitter(1)->GetParticleType());
    EXPECT_EQ(30.0f, effect->GetEmitter(0)->GetEmissionMode()->m_EmissionRate);
    EXPECT_EQ(0, effect->GetVertexOffset(0));
    // The first emitter has 10 slots of 4 vertices, so the second begins at vertex 40.
    EXPECT_EQ(40, effect->GetVertexOffset(1));
    for (int i = 0; i < 2; ++i) {
        const m3g::Appearance* look = effect->GetEmitter(i)->GetParticleMode()->m_Appearance.get();
        // The effect hands out the mode's own appearance, not a copy.
        EXPECT_EQ(look, effect->GetAppearance(i)) << i;
        ASSERT_NE(nullptr, look->GetTexture(0)) << i;
    }
    EXPECT_EQ(2, effect->GetAppearance(0)->GetLayer());
    EXPECT_EQ(64, effect->GetAppearance(0)->GetCompositingMode()->GetBlending());
    EXPECT_EQ(65, effect->GetAppearance(1)->GetCompositingMode()->GetBlending());
    // Both emitters share the effect's vertex buffer, so one emitter with a mask is enough to
    // require coordinates for unit 1.
    EXPECT_NE(nullptr, effect->GetVertexBuffer()->GetTexCoords(1, nullptr)) << "the second emitter's mask";
}

// Covers four ways to fail: no such file, a damaged file, a file in another format, and a
// well-formed file with no effect in it. Both loading functions must return null for each.
TEST_F(ParticleLoaderTest, UnreadableFilesGiveNoEffect)
{
    const std::vector<uint8_t> good = EffectFile(EffectRecord({EmitterRecord(0, 4, EmissionDefinition(), ParticleDefinition())}));
    std::vector<uint8_t> flipped = good;
    // Flips a single bit in the middle and leaves the length alone, so the size gives no hint of
    // the damage.
    flipped[flipped.size() / 2] ^= 0x10;  // the checksums no longer agree
    Files().AddFile(L"/particles/flipped.bin", Text(flipped));
    Files().AddFile(L"/particles/text.bin", "just some text, not chunks");
    Files().AddFile(L"/particles/noeffect.bin",
                    Text(OldFormatTree("Root").Children("Children", {OldFormatTree("Light")}).BuildFile()));
    for (const wchar_t* path : {L"/published/particles/missing.bin", L"/published/particles/flipped.bin",
                                L"/published/particles/text.bin", L"/published/particles/noeffect.bin"}) {
        EXPECT_FALSE(ParticleLoader::LoadParticleEffect(path, 1.0f, &m_Cache)) << qx::StringToStdString(path);
        EXPECT_FALSE(ParticleLoader::LoadCachedEffect(path, 1.0f, &m_Cache)) << qx::StringToStdString(path);
    }
}

// Cuts the file at every length from 0 to one byte short and expects null each time. The file is
// loaded once per byte, so keep the record small.
TEST_F(ParticleLoaderTest, EveryTruncationOfAnEffectFileIsRefused)
{
    OldFormatTree particle = ParticleDefinition();
    particle.Text("TextureFile", "spark.m3g").AddChild("Children", ColourSequence(true, {{0, {1, 1, 1, 1}}}));
    const std::vector<uint8_t> whole = EffectFile(EffectRecord({EmitterRecord(0, 4, EmissionDefinition(), particle)}));
    Files().AddFile(L"/particles/whole.bin", Text(whole));
    // Loading the uncut file first proves that its content is good, so the refusals that follow
    // can only come from the cuts.
    ASSERT_TRUE(ParticleLoader::LoadParticleEffect(L"/published/particles/whole.bin", 1.0f, &m_Cache));
    for (size_t n = 0; n < whole.size(); ++n) {
        // The cast gives the iterator a signed offset, since n is an unsigned size.
        Files().AddFile(L"/particles/cut.bin", std::string(whole.begin(), whole.begin() + static_cast<long>(n)));
        EXPECT_FALSE(ParticleLoader::LoadParticleEffect(L"/published/particles/cut.bin", 1.0f, &m_Cache)) << n;
    }
}

}  // namespace
}  // namespace particles
