/*
 * Checks an effect that packs the particles of several emitters into one vertex buffer, with a
 * separate index buffer and appearance for each emitter. PostAnimate only sets the effect's time.
 * PreRender then updates the emitters to that time and writes vertices and indices, so a test has
 * to call the two in that order to see movement. Most effects here are loaded from records built
 * in memory, while some are put together from emitters directly to control what they share or
 * lack. The last test draws a frame through the renderer and reads back its pixels.
 */
#include "qx/particles/ParticleEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ParticleTestKit.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/particles/ParticleLoader.h"
#include "support/FakeEngineClock.h"
#include "support/GLRendererTarget.h"
#include "support/MemoryFileSystem.h"
#include "support/ParticleEffectRecords.h"

namespace particles {
namespace {

using namespace testkit;
using qx::testsupport::OldFormatTree;
using namespace qx::testsupport::particlerecords;
using EffectPtr = midp::ReferenceCountedPointer<ParticleEffect>;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// Takes the effect through the loader, so the tests also cover how records become emitters. The
// cache is needed by the tests whose particles name a texture or mask file.
EffectPtr FromRecords(const OldFormatTree& effect, qx::m3g::ObjectCache* cache = nullptr)
{
    return ParticleLoader::DeserializeParticleEffect(ReadBack(effect), 1.0f, cache);
}

// An emitter that spawns `count` particles at its origin on its first
// update, standing still for their life (1 second unless the definition
// says otherwise).
OldFormatTree Burst(uint32_t particleType, uint32_t count, OldFormatTree particle = ParticleDefinition())
{
    // The high rate lets the whole burst appear in one update. With no initial speed the particles
    // stay where they were born, which lets the tests compare positions with simple numbers.
    OldFormatTree emission = EmissionDefinition();
    emission.F32("EmissionRate", 1000.0f).F32("InitialSpeed", 0.0f).Bool("Burst", true).F32("BurstDelay", 1.0f);
    return EmitterRecord(particleType, count, emission, particle);
}

// The centre of a quad: the mean of its four corners.
std::vector<float> QuadCentre(m3g::VertexBuffer* vertices, int firstVertex)
{
    // The first vertex must be a multiple of 4, or the mean would mix the corners of two
    // particles.
    const std::vector<float> corners = ReadPositions(vertices, firstVertex, 4);
    std::vector<float> centre(3, 0.0f);
    // Positions have four floats per vertex, hence the stride of 4, but only x, y and z are
    // averaged. The turn of a quad about its centre moves the corners and cancels out in the mean.
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 3; ++c)
            centre[static_cast<size_t>(c)] += corners[static_cast<size_t>(4 * v + c)] / 4.0f;
    return centre;
}

// Each test gets its own fixture, and with it a fresh fake clock, so no test depends on what
// another has drawn from the random stream.
class ParticleEffectTest : public ::testing::Test {
protected:
    // A fixed clock and seed make the random draws repeat from run to run.
    ParticleEffectTest() : m_Clock(2000, 11) {}

    // Before the first pre-render, as the renderer leaves it.
    m3g::Transform m_Camera;
    qx::testsupport::FakeEngineClock m_Clock;
};

TEST_F(ParticleEffectTest, EmittersGetVertexRangesEndToEndInOneBuffer)
{
    const EffectPtr effect =
        FromRecords(EffectRecord({Burst(0, 10), Burst(2, 5), Burst(4, 3)}));
    ASSERT_TRUE(effect);
    ASSERT_EQ(3, effect->GetEmitterCount());
    ASSERT_EQ(3, effect->GetSubmeshCount());
    // Four vertices per particle, packed without gaps: 10 particles fill 0 to 39, the next 5 fill
    // 40 to 59 and the last 3 fill 60 to 71. The cylinder emitter in the middle uses four per
    // particle as well.
    const int offsets[] = {0, 40, 60};
    const int counts[] = {10, 5, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(offsets[i], effect->GetVertexOffset(i)) << i;
        Particles* particles = effect->GetEmitter(i)->GetParticles();
        EXPECT_EQ(effect.get(), particles->GetOwnerMesh()) << i;
        const m3g::IndexBuffer* indices = effect->GetIndexBuffer(i);
        ASSERT_NE(nullptr, indices) << i;
        // The buffer writes its indices into the same object that the effect draws from, so the
        // two must not come apart.
        EXPECT_EQ(indices, particles->GetIndexBuffer()) << i;
        // Two triangles, or 6 indices, for each particle.
        ASSERT_EQ(6 * counts[i], indices->GetIndexCount()) << i;
        // Indices count from the start of the shared vertex buffer, not from the emitter's own
        // range. The second emitter starts at 40 and ends at 40 + 4 * 5 - 1 = 59.
        EXPECT_EQ(offsets[i], indices->GetIndexArray()[0]) << i;
        EXPECT_EQ(offsets[i] + 4 * counts[i] - 1, indices->GetIndexArray()[indices->GetIndexCount() - 1]) << i;
        EXPECT_EQ(effect->GetEmitter(i)->GetParticleMode()->m_Appearance.get(), effect->GetAppearance(i)) << i;
    }
    EXPECT_EQ(72, effect->GetTotalVertexCount());

    m3g::VertexBuffer* vertices = effect->GetVertexBuffer();
    ASSERT_NE(nullptr, vertices);
    EXPECT_EQ(72, vertices->GetVertexCount());
    EXPECT_EQ(4, vertices->GetPositions(nullptr)->GetComponentCount());
    EXPECT_EQ(m3g::VertexArray::kFloat, vertices->GetPositions(nullptr)->GetComponentType());
    EXPECT_EQ(m3g::VertexArray::kByte, vertices->GetColors()->GetComponentType());
    EXPECT_EQ(2, vertices->GetTexCoords(0, nullptr)->GetComponentCount());
    // The second set of texture coordinates exists only if some emitter needs it.
    EXPECT_EQ(nullptr, vertices->GetTexCoords(1, nullptr)) << "no emitter has a mask";
}

TEST_F(ParticleEffectTest, AMaskInAnyEmitterGivesEveryEmitterTheFullMaskRectangle)
{
    // Must be mounted before the effect is loaded, because loading looks up the mask file.
    qx::testsupport::MountedMemoryFileSystem published(L"/published");
    published.Files().AddFile(L"/ParticleBaseTextures/mask.m3g", SolidTextureFile(1, 1, 255, 255, 255, 255));
    qx::m3g::ObjectCache cache;
    OldFormatTree masked = ParticleDefinition();
    masked.Text("MaskFile", "mask.m3g");
    // Only the second emitter has a mask. The vertex buffer is shared, so its second set of
    // coordinates covers the first emitter's particles too.
    const EffectPtr effect = FromRecords(EffectRecord({Burst(0, 2), Burst(0, 3, masked)}), &cache);
    ASSERT_TRUE(effect);
    m3g::VertexBuffer* vertices = effect->GetVertexBuffer();
    ASSERT_NE(nullptr, vertices->GetTexCoords(1, nullptr));
    // Slots 0 and 1 belong to the emitter without a mask and 2 to 4 to the masked one. Both get
    // the same corner values, so no slot holds coordinates that were left unset.
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ((std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}), ReadTexCoords(vertices, 1, 4 * slot, 4)) << slot;
}

TEST_F(ParticleEffectTest, AnEmitterWithoutAParticleBufferIsLeftOut)
{
    const ParticleModePtr mode(MakeParticleMode());
    const EmissionModePtr emission(MakeEmissionMode(10.0f));
    ParticleEffect::EmitterList emitters;
    // Type 3 is not supported, which gives a real emitter without a particle buffer. The null
    // entry further down is the other way to have nothing to draw.
    emitters.push_back(Emitter::CreateEmitter(3, 8, mode.get(), emission.get()));
    emitters.push_back(Emitter::CreateEmitter(Emitter::kParticleTypeQuad, 8, mode.get(), emission.get()));
    emitters.push_back(EmitterPtr());
    const EffectPtr effect(new ParticleEffect(emitters));
    ASSERT_EQ(1, effect->GetEmitterCount());
    // The emitters that remain close up, so the second of the list is now number 0. An index into
    // the original list must not be used on the effect.
    EXPECT_EQ(emitters[1].get(), effect->GetEmitter(0));
    // 8 particles of 4 vertices. The 8 asked for by the unsupported emitter take no room.
    EXPECT_EQ(32, effect->GetTotalVertexCount());
    effect->PreRender(&m_Camera, nullptr);  // nothing reaches the missing buffers
}

// Two emitters over one particle mode share its appearance: each still draws
// its own live particles, frame after frame.
TEST_F(ParticleEffectTest, EmittersSharingAnAppearanceAreDrawnApart)
{
    // The appearance is the one object both emitters share, so a draw that looked up its emitter
    // by appearance would find the same one twice.
    const ParticleModePtr mode(MakeParticleMode());
    mode->m_Appearance = new m3g::Appearance();
    const EmissionModePtr one(MakeEmissionMode(1000.0f, true, 1));
    // A rate of zero keeps the second emitter empty, and its draw must show that.
    const EmissionModePtr none(MakeEmissionMode(0.0f));
    ParticleEffect::EmitterList emitters;
    emitters.push_back(Emitter::CreateEmitter(Emitter::kParticleTypeQuad, 3, mode.get(), one.get()));
    emitters.push_back(Emitter::CreateEmitter(Emitter::kParticleTypeQuad, 5, mode.get(), none.get()));
    const EffectPtr effect(new ParticleEffect(emitters));
    effect->PostAnimate(0);
    effect->PreRender(&m_Camera, nullptr);
    // An emitter without living particles still counts as a draw.
    ASSERT_EQ(2, effect->GetDrawCount());
    // Triangles: three living particles give 6 and the empty emitter gives 0, not the 10 its
    // capacity would allow.
    const int expected[] = {6, 0};
    for (int i = 0; i < 2; ++i) {
        m3g::IndexBuffer* indices = nullptr;
        m3g::AppearanceBase* appearance = nullptr;
        // Asserted, because the index buffer is read through the pointer filled in here.
        ASSERT_TRUE(effect->GetDrawInformation(i, indices, appearance)) << i;
        EXPECT_EQ(effect->GetIndexBuffer(i), indices) << i;
        EXPECT_EQ(mode->m_Appearance.get(), appearance) << i;
        EXPECT_EQ(expected[i], indices->GetPrimitiveCount()) << i;
    }
}

TEST_F(ParticleEffectTest, ASecondPreRenderAtTheSameTimeChangesNothing)
{
    OldFormatTree emission = EmissionDefinition();
    // Particles need speed and spread here, or unchanged positions would prove nothing.
    emission.F32("EmissionRate", 100.0f).F32("InitialSpeed", 2.0f).F32("EmissionAngleDeviation", 40.0f);
    const EffectPtr effect =
        FromRecords(EffectRecord({EmitterRecord(0, 16, emission, ParticleDefinition().F32("MeanLifetime", 5.0f))}));
    ASSERT_TRUE(effect);
    m3g::VertexBuffer* vertices = effect->GetVertexBuffer();
    effect->PostAnimate(50);
    effect->PreRender(&m_Camera, nullptr);
    // A second frame gives the emitter 70 ms to spawn and move particles before the state is
    // recorded.
    effect->PostAnimate(120);
    effect->PreRender(&m_Camera, nullptr);
    const int drawn = effect->GetIndexBuffer(0)->GetPrimitiveCount();
    ASSERT_GT(drawn, 0);
    // The whole buffer, 16 particles of 4 vertices, including slots not in use.
    const std::vector<float> positions = ReadPositions(vertices, 0, 64);

    // No PostAnimate in between, so the time is still 120 and no time has passed for the emitters.
    // A frame drawn more than once must not speed up the effect.
    effect->PreRender(&m_Camera, nullptr);
    EXPECT_EQ(120, effect->GetTime());
    EXPECT_EQ(drawn, effect->GetIndexBuffer(0)->GetPrimitiveCount()) << "nothing spawned";
    EXPECT_EQ(positions, ReadPositions(vertices, 0, 64)) << "nothing moved";

    effect->PostAnimate(200);
    effect->PreRender(&m_Camera, nullptr);
    // Once time moves on the positions do change, so the equality above was not that of a buffer
    // that is never written.
    EXPECT_NE(positions, ReadPositions(vertices, 0, 64));
}

struct PlacementCase {
    std::string name;
    // Selects whether particles live in world coordinates or in those of the effect.
    bool worldSpace;
    // x of the particle's vertex centre after each pre-render.
    float bornAt, afterMove;
};

// Joins the fixture with its fake clock and camera to the placement cases.
class ParticleEffectPlacementTest : public ParticleEffectTest,
                                    public ::testing::WithParamInterface<PlacementCase> {};

// Born while the effect sits at x = 5, then drawn with the effect at x = 0:
// a world-space particle keeps its world position, a local one its place
// in the effect.
TEST_P(ParticleEffectPlacementTest, ParticlesFollowTheEffectOnlyInLocalSpace)
{
    const PlacementCase& c = GetParam();
    const EffectPtr effect = FromRecords(EffectRecord({Burst(0, 1)}));
    ASSERT_TRUE(effect);
    effect->SetUseWorldSpaceTransform(c.worldSpace);
    effect->PostAnimate(0);
    // The last argument is the effect's placement in the world. A world-space particle takes it in
    // at birth and gets x = 5, a local one is stored at x = 0 and leaves the placement to the
    // draw.
    effect->PreRender(&m_Camera, nullptr, Matrix4::translation(Vector3(5.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(c.bornAt, QuadCentre(effect->GetVertexBuffer(), 0)[0]);
    // Well within the particle's life of one second, so the same particle is looked at again.
    effect->PostAnimate(16);
    effect->PreRender(&m_Camera, nullptr, Matrix4::identity());
    EXPECT_FLOAT_EQ(c.afterMove, QuadCentre(effect->GetVertexBuffer(), 0)[0]);
    // Two triangles mean the particle is still alive. Without this the position could be what a
    // dead one left behind.
    EXPECT_EQ(2, effect->GetIndexBuffer(0)->GetPrimitiveCount());
}

INSTANTIATE_TEST_SUITE_P(Spaces, ParticleEffectPlacementTest,
                         ::testing::Values(PlacementCase{"World", true, 5.0f, 5.0f},
                                           PlacementCase{"Local", false, 0.0f, 0.0f}),
                         CaseName());

TEST_F(ParticleEffectTest, ALocalEffectTurnedOverStillDropsItsParticlesTowardsWorldDown)
{
    // With no initial speed, the whole movement comes from the acceleration.
    OldFormatTree emission = EmissionDefinition();
    emission.F32("EmissionRate", 1000.0f)
        .F32("InitialSpeed", 0.0f)
        .F32s("Acceleration", {0.0f, -10.0f, 0.0f})
        .Bool("Burst", true)
        .F32("BurstDelay", 1.0f);
    const EffectPtr effect =
        FromRecords(EffectRecord({EmitterRecord(0, 1, emission, ParticleDefinition().F32("MeanLifetime", 5.0f))}));
    ASSERT_TRUE(effect);
    // Half a turn about x reverses y, so down in the world is up in the effect.
    const Matrix4 turned = Matrix4::rotation(Vectormath::Aos::Quat::rotationX(3.14159265f));
    effect->PostAnimate(0);
    effect->PreRender(&m_Camera, nullptr, turned);
    // Read back and not taken to be 0, because a particle's birth can lie apart from the time of
    // the frame. The next frame is then exactly 1000 ms into its life.
    const float born = effect->GetEmitter(0)->GetParticles()->GetBirthTime(0);
    effect->PostAnimate(static_cast<int>(born) + 1000);
    effect->PreRender(&m_Camera, nullptr, turned);
    // One second later the acceleration term (not halved) has carried it 10
    // units: up in the effect's turned axes, down in the world's.
    const std::vector<float> local = QuadCentre(effect->GetVertexBuffer(), 0);
    // The distance is 10 * 1 * 1 = 10, where the usual half would give 5. Its positive sign shows
    // that the acceleration was turned into the effect's axes before use.
    EXPECT_NEAR(10.0f, local[1], 1e-3f);
    // The fourth component of 1 makes this a point. Taken through the placement again, the local
    // +10 becomes -10 in the world.
    const Vectormath::Aos::Vector4 world = turned * Vectormath::Aos::Vector4(local[0], local[1], local[2], 1.0f);
    EXPECT_NEAR(-10.0f, world.getY(), 1e-3f);
}

TEST_F(ParticleEffectTest, ResetRestartsABurstAndIsActiveFollowsIt)
{
    const EffectPtr effect = FromRecords(EffectRecord({Burst(0, 2)}));
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->IsActive()) << "a burst that has not started";
    effect->PostAnimate(0);
    effect->PreRender(&m_Camera, nullptr);
    // Two particles of two triangles.
    EXPECT_EQ(4, effect->GetIndexBuffer(0)->GetPrimitiveCount());
    EXPECT_TRUE(effect->IsActive());
    effect->PostAnimate(1500);
    effect->PreRender(&m_Camera, nullptr);
    EXPECT_EQ(0, effect->GetIndexBuffer(0)->GetPrimitiveCount()) << "both died after their second";
    // A spent burst without living particles has nothing more to show, and whoever plays the
    // effect can let it go.
    EXPECT_FALSE(effect->IsActive());

    effect->Reset();
    EXPECT_TRUE(effect->IsActive());
    // Time still stands at 1500, so the burst starts at the current time and does not need the
    // clock to go back to 0.
    effect->PreRender(&m_Camera, nullptr);
    EXPECT_EQ(4, effect->GetIndexBuffer(0)->GetPrimitiveCount()) << "the burst again";
}

TEST_F(ParticleEffectTest, AnEmitterThatOutlivesItsEffectKeepsNoPointerIntoIt)
{
    EffectPtr effect = FromRecords(EffectRecord({Burst(0, 2)}));
    ASSERT_TRUE(effect);
    // A second reference keeps the emitter alive when the effect is destroyed two lines below.
    const EmitterPtr emitter(effect->GetEmitter(0));
    effect.reset();
    // The particles point back at the effect's mesh and index buffer without keeping them alive.
    // The effect has to clear both pointers as it goes, or they would dangle.
    EXPECT_EQ(nullptr, emitter->GetParticles()->GetOwnerMesh());
    EXPECT_EQ(nullptr, emitter->GetParticles()->GetIndexBuffer());
}

// A frame drawn through the renderer on real pixels: two emitters of one
// effect in a group, each with one square particle of its own colour,
// camera-facing under the identity camera (clip coordinates).
TEST_F(ParticleEffectTest, AFrameShowsEachEmittersQuadWhereItsEmitterStands)
{
    // A target of 64 by 64 makes one clip unit 32 pixels, which keeps the sampled coordinates
    // whole.
    auto target = support::GLRendererTarget::Create(64, 64);
    // Without a context the test fails and is not skipped.
    ASSERT_TRUE(target) << "no headless GLES context";
    qx::testsupport::MountedMemoryFileSystem published(L"/published");
    published.Files().AddFile(L"/ParticleBaseTextures/white.m3g", SolidTextureFile(2, 2, 255, 255, 255, 255));
    qx::m3g::ObjectCache cache;

    // Builds a particle whose scale and colour each have a single key, so neither changes with
    // age. A scale of 0.25 gives a square reaching 0.25 to each side of its centre.
    auto square = [](const std::vector<float>& rgba, const char* texture) {
        OldFormatTree particle = ParticleDefinition();
        particle.Bool("DepthTest", false)
            .Text("TextureFile", texture)
            .AddChild("Children", UniformScaleSequence(false, {{0, {0.25f}}}))
            .AddChild("Children", ColourSequence(false, {{0, rgba}}));
        return particle;
    };
    const EffectPtr effect =
        FromRecords(EffectRecord({Burst(0, 1, square({1, 0, 0, 1}, "white.m3g")), Burst(1, 1, square({0, 0, 1, 1}, ""))}),
                    &cache);
    ASSERT_TRUE(effect);
    // The emitter's place adds to that of the effect: (-0.5, 0) and (0, 0.25) give (-0.5, 0.25).
    // Across, that is 0.5 / 2 * 64 = 16 pixels, and down from the top 0.75 / 2 * 64 = 24. The red
    // square thus covers 8 to 24 across and 16 to 32 down, and the samples lie a pixel or two to
    // either side of its edges.
    effect->GetEmitter(0)->SetTranslation(-0.5f, 0.0f, 0.0f);
    effect->GetEmitter(1)->SetTranslation(0.5f, 0.0f, 0.0f);
    effect->SetTranslation(0.0f, 0.25f, 0.0f);
    midp::ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
    group->AddChild(effect.get());

    const boost::intrusive_ptr<m3g::OpenGLES11Renderer>& renderer = target->GetRenderer();
    // With no camera set, positions count directly as clip coordinates.
    renderer->SetCamera(nullptr, nullptr);
    midp::ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
    // The background colour has its alpha in the top byte, while the expected pixels further down
    // have it in the lowest.
    black->SetColor(static_cast<int>(0xFF000000u));
    renderer->Clear(black.get());
    // Sets the time only. Rendering the group has to bring about the pre-render of the effect, as
    // the test does not call it.
    effect->PostAnimate(0);
    renderer->Render(group.get(), nullptr);

    // Clip (-0.5, 0.25) and (0.5, 0.25) are pixels (16, 24) and (48, 24);
    // each square is 0.5 wide, 8 pixels each side of its centre.
    support::ExpectPixels(*target, {
                                       {"red centre", 16, 24, 0xFF0000FFu},
                                       {"red inside its left edge", 9, 24, 0xFF0000FFu},
                                       {"red inside its top edge", 16, 17, 0xFF0000FFu},
                                       {"left of red", 6, 24, 0x000000FFu},
                                       {"below red", 16, 34, 0x000000FFu},
                                       {"blue centre", 48, 24, 0x0000FFFFu},
                                       {"blue inside its right edge", 54, 30, 0x0000FFFFu},
                                       {"between them", 32, 24, 0x000000FFu},
                                       {"below the effect", 32, 56, 0x000000FFu},
                                   });
}

}  // namespace
}  // namespace particles
