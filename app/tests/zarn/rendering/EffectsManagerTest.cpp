/*
 * Checks how the effects manager pools, starts, places, retires and resets effect instances, by
 * playing small effect files from a memory file system. An instance is taken from the pool of its
 * effect name or made when that pool is empty, sits in the active list while it plays, and goes
 * back to the end of its pool when an update finds it finished or a reset cuts it short. Time
 * moves in two steps: the manager's update advances the instances, and a draw then makes the
 * particles spawn and age, so the tests choose separately who is updated and who is drawn. The
 * later tests read real pixels, and compare instances that are drawn with instances that are not.
 */
#include "zarn/rendering/EffectsManager.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "microedition/m3g/Background.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/VectormathNear.h"
#include "zarn/rendering/EffectInstance.h"
#include "zarn/rendering/ParticleSystemComponent.h"

#include "EffectFiles.h"

namespace zarn {
namespace rendering {
namespace {

using namespace testfiles;
namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using InstancePtr = EffectsManager::InstancePtr;

// Owns the scene and the manager under test. The base fixture is constructed first, so the effect
// files are already mounted when the manager is made, and its destructor empties the particle
// cache after the manager has gone.
class EffectsManagerTest : public EffectFilesTest {
protected:
    // The manager is built from m_Scene, so m_Scene must stay declared before m_Manager: members
    // are initialised in declaration order, whatever order this list has.
    EffectsManagerTest() : m_Scene(boost::make_shared<cs::Scene>()), m_Manager(new EffectsManager(m_Scene)) {}
    // Runs before m_Scene is released. A test may delete the manager itself if it then sets the
    // pointer to null, which makes this delete do nothing.
    ~EffectsManagerTest() override { delete m_Manager; }

    // One frame as the race scene runs it: the manager's update, then the
    // draw of every instance still showing.
    void Frame(int milliseconds)
    {
        // The update comes first so that the draw spawns and ages particles up to the new time. An
        // instance retired by this update has left the active list and is not drawn below.
        m_Manager->Update(milliseconds);
        for (const InstancePtr& instance : m_Manager->GetActiveInstances())
            Draw(instance->m_Effect.get());
    }
    // Frames of 100 ms until the instance is back in its pool (at most 5 s).
    void PlayOut(const InstancePtr& instance)
    {
        // 50 frames of 100 ms make the 5 s limit; without it an effect that never ends would hang
        // the test.
        for (int i = 0; i < 50 && IsActive(instance); ++i)
            Frame(100);
        // A fatal assertion in a helper returns from the helper alone, so the calling test carries
        // on with its later checks after this failure.
        ASSERT_FALSE(IsActive(instance)) << "the instance never finished";
    }
    // Tells whether the manager still lists the instance, which is not the same as the effect's
    // own IsActive: an effect can be done while its instance waits for the next update to retire
    // it.
    bool IsActive(const InstancePtr& instance) const
    {
        for (const InstancePtr& active : m_Manager->GetActiveInstances())
            if (active == instance)
                return true;
        return false;
    }
    static bool IsShown(const InstancePtr& instance) { return instance->m_Actor->GetMeshComponent()->IsVisible(); }
    // Copies the pool's present content, front first, as plain pointers, so that tests can compare
    // identity and order after the pool has changed. The pointers keep nothing alive, and the name
    // must already have a pool because the result of GetPool is dereferenced.
    std::vector<EffectInstance*> Pool(const qx::String& name)
    {
        std::vector<EffectInstance*> pool;
        for (const InstancePtr& instance : *m_Manager->GetPool(name))
            pool.push_back(instance.get());
        return pool;
    }

    // The fixture's reference is the one that keeps the scene alive; a later test resets it and
    // finds the scene gone while the manager lives on.
    boost::shared_ptr<cs::Scene> m_Scene;
    EffectsManager* m_Manager;
};

TEST_F(EffectsManagerTest, AllocatedInstancesAreHiddenWorldSpaceRootActorsOfTheScene)
{
    m_Manager->AllocateEffect(kBurst, 2);
    m_Manager->AllocateEffect(kSpark, 0);
    EXPECT_TRUE(m_Manager->GetPool(kSpark)->empty()) << "a count of 0 only makes the pool";
    ASSERT_EQ(2u, m_Manager->GetPool(kBurst)->size());
    EXPECT_EQ(1, Opens(kBurst)) << "the file is read once for all instances";
    // Two, not three: the request for 0 sparks adds no actor.
    ASSERT_EQ(2u, m_Scene->GetRootActors().size());
    for (const InstancePtr& instance : *m_Manager->GetPool(kBurst)) {
        EXPECT_EQ(qx::String(L"effect-/published/particles/burst.bin"), instance->m_Actor->GetName());
        EXPECT_EQ(m_Manager->GetPool(kBurst).get(), instance->m_Pool);
        EXPECT_EQ(0, instance->m_Time);
        EXPECT_FALSE(IsShown(instance));
        ASSERT_TRUE(instance->m_Effect);
        const auto* system = dynamic_cast<ParticleSystemComponent*>(instance->m_Actor->GetMeshComponent());
        ASSERT_NE(nullptr, system) << "the particle system is the actor's mesh component";
        EXPECT_EQ(instance->m_Effect.get(), system->GetEffect().get());
        EXPECT_TRUE(instance->m_Actor->GetTransformComponent()->IsWorldSpace());
    }
    const InstancePtr a = m_Manager->GetPool(kBurst)->front();
    const InstancePtr b = m_Manager->GetPool(kBurst)->back();
    // The file is read once, yet the two effects and their emitters must be distinct objects, or
    // playing one instance would advance the other. The emission mode checked last shows that both
    // still carry the same settings.
    EXPECT_NE(a->m_Effect.get(), b->m_Effect.get()) << "each instance has its own effect";
    EXPECT_NE(a->m_Effect->GetEmitter(0), b->m_Effect->GetEmitter(0));
    EXPECT_EQ(a->m_Effect->GetEmitter(0)->GetEmissionMode(), b->m_Effect->GetEmitter(0)->GetEmissionMode());
}

TEST_F(EffectsManagerTest, ANameNeverAllocatedGetsAPoolAndOneInstanceThatIsReusedOnceFinished)
{
    // The second argument ends up as the effect's world space transform flag, as the test of a
    // reused instance checks for both values.
    const InstancePtr first = m_Manager->InstanceEffect(kBurst, false);
    ASSERT_TRUE(first);
    EXPECT_TRUE(IsActive(first));
    EXPECT_TRUE(IsShown(first));
    // The pool exists but is empty, because an instance in play is held in the active list and not
    // in its pool. Its m_Pool still names the pool to go back to.
    EXPECT_TRUE(m_Manager->GetPool(kBurst)->empty());
    EXPECT_EQ(m_Manager->GetPool(kBurst).get(), first->m_Pool);

    PlayOut(first);
    EXPECT_FALSE(IsShown(first));
    EXPECT_EQ(std::vector<EffectInstance*>{first.get()}, Pool(kBurst));

    const InstancePtr again = m_Manager->InstanceEffect(kBurst, false);
    EXPECT_EQ(first, again) << "reused, not made";
    EXPECT_EQ(1u, m_Scene->GetRootActors().size());
    EXPECT_TRUE(m_Manager->GetPool(kBurst)->empty());
}

TEST_F(EffectsManagerTest, PoolsHandOutFirstInFirstOut)
{
    m_Manager->AllocateEffect(kBurst, 2);
    // Taken before the first InstanceEffect, since taking an instance removes it from the pool.
    const std::vector<EffectInstance*> made = Pool(kBurst);
    const InstancePtr a = m_Manager->InstanceEffect(kBurst, false);
    const InstancePtr b = m_Manager->InstanceEffect(kBurst, false);
    EXPECT_EQ(made[0], a.get());
    EXPECT_EQ(made[1], b.get());
    ASSERT_EQ(2u, m_Manager->GetActiveInstances().size());
    EXPECT_EQ(a, m_Manager->GetActiveInstances().front()) << "active in the order taken";

    // Only B is drawn, so only B's burst goes out and dies.
    for (int t = 0; t < 20 && IsActive(b); ++t) {
        // Update is called directly because Frame would draw A as well. The limit is 20 updates of
        // 100 ms, 2 s in all.
        m_Manager->Update(100);
        Draw(b->m_Effect.get());
    }
    ASSERT_FALSE(IsActive(b));
    // A has had the same updates as B. It outlasts B because an undrawn burst is given longer than
    // a drawn one needs: the undrawn cases below have it still playing after 12 such updates and
    // gone after 16.
    EXPECT_TRUE(IsActive(a));
    EXPECT_EQ(std::vector<EffectInstance*>{b.get()}, Pool(kBurst));
    PlayOut(a);
    EXPECT_EQ((std::vector<EffectInstance*>{b.get(), a.get()}), Pool(kBurst)) << "returned to the end";

    EXPECT_EQ(b, m_Manager->InstanceEffect(kBurst, false)) << "free the longest, taken first";
    EXPECT_EQ(a, m_Manager->InstanceEffect(kBurst, false));
    // Both pooled instances are in play again, so this third request has to make a new one, which
    // brings the root actors from 2 to 3.
    const InstancePtr c = m_Manager->InstanceEffect(kBurst, false);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_EQ(3u, m_Scene->GetRootActors().size()) << "an empty pool grows by one";
}

TEST_F(EffectsManagerTest, ATakenInstanceStartsAfreshWhateverItsLastUserLeft)
{
    // With a single instance in the pool, the second request must return the same one, so anything
    // its first user left behind would show.
    m_Manager->AllocateEffect(kBurst, 1);
    // The car is never added to the scene; it is there to provide a transform. The test holds it
    // for as long as updates may read it through m_FollowTransform.
    const boost::shared_ptr<cs::Actor> car(new cs::Actor(L"Car"));
    car->AddComponent(cs::transforms::TransformComponent::Create());
    const InstancePtr instance = m_Manager->InstanceEffect(kBurst, true);
    EXPECT_TRUE(instance->m_Effect->GetUseWorldSpaceTransform());
    instance->m_FollowTransform = car->GetTransformComponent();
    // Two frames are needed for live particles: the first draw starts the emission clock and the
    // second spawns for the 100 ms between them.
    Frame(100);
    Frame(100);
    ASSERT_TRUE(IsActive(instance));
    EXPECT_GT(LiveParticles(instance->m_Effect.get()), 0);
    EXPECT_EQ(200, instance->m_Time);

    // The race restarts before the burst has died out.
    m_Manager->Reset();
    const InstancePtr again = m_Manager->InstanceEffect(kBurst, false);
    ASSERT_EQ(instance, again);
    EXPECT_EQ(0, LiveParticles(again->m_Effect.get()));
    // The count is back at its not-started marker, so the next draw starts the emission clock anew
    // and does not go on from the old burst.
    EXPECT_EQ(particles::Particles::kNotStarted, again->m_Effect->GetEmitter(0)->GetParticles()->GetEmittedCount())
        << "the burst starts again";
    EXPECT_EQ(nullptr, again->m_FollowTransform);
    EXPECT_FALSE(again->m_Effect->GetUseWorldSpaceTransform());
    Frame(100);
    // Two frames before the reset and one after it give 3 x 100 = 300. Neither the reset nor the
    // new request sets m_Time back, so code using it must not assume that a taken instance starts
    // at 0.
    EXPECT_EQ(300, again->m_Time) << "the clock runs on across uses";
}

TEST_F(EffectsManagerTest, AContinuousEffectWithNothingAliveFinishesAtItsFirstUpdate)
{
    // Only a burst counts as active before its first draw: effects taken
    // from the pools are bursts, and a looping one would never come back.
    const InstancePtr instance = m_Manager->InstanceEffect(kSpark, false);
    // Being handed out is enough to be in the active list; whether the effect has anything to show
    // is first looked at in the update.
    EXPECT_TRUE(IsActive(instance));
    Frame(100);
    EXPECT_FALSE(IsActive(instance));
    EXPECT_FALSE(IsShown(instance));
}

TEST_F(EffectsManagerTest, AnInstanceFollowsItsTransformWhileActiveOnly)
{
    const boost::shared_ptr<cs::Actor> car(new cs::Actor(L"Car"));
    car->AddComponent(cs::transforms::TransformComponent::Create());
    cs::transforms::TransformComponent* carTransform = car->GetTransformComponent();
    const InstancePtr instance = m_Manager->InstanceEffect(kBurst, true);
    instance->m_FollowTransform = carTransform;
    // The offset is combined with the followed transform at each update: the car at (5, 0, 2) and
    // the offset (0, 1, 0) place the instance at (5, 1, 2).
    instance->m_Offset = Matrix4::translation(Vector3(0.0f, 1.0f, 0.0f));
    cs::transforms::TransformComponent* own = instance->m_Actor->GetTransformComponent();

    // The car is moved before the frame, because the instance takes its place during the update.
    // Two frames of 50 ms keep the burst well within its life for both checks.
    carTransform->SetLocalTransform(Matrix4::translation(Vector3(5.0f, 0.0f, 2.0f)));
    Frame(50);
    qx::testsupport::ExpectNear(own->GetWorldTransform().getTranslation(), Vector3(5.0f, 1.0f, 2.0f));
    carTransform->SetLocalTransform(Matrix4::translation(Vector3(7.0f, 0.0f, 2.0f)));
    Frame(50);
    qx::testsupport::ExpectNear(own->GetWorldTransform().getTranslation(), Vector3(7.0f, 1.0f, 2.0f));

    PlayOut(instance);
    // Read after the instance has retired, so the last check compares with wherever it was left
    // and depends on no particular place.
    const Vector3 retired = own->GetWorldTransform().getTranslation();
    carTransform->SetLocalTransform(Matrix4::translation(Vector3(-3.0f, 0.0f, 0.0f)));
    Frame(50);
    // ExpectNear is given no message of its own, so the trace supplies the reason if the check
    // fails.
    SCOPED_TRACE("a retired instance is no longer placed");
    qx::testsupport::ExpectNear(own->GetWorldTransform().getTranslation(), retired);
}

TEST_F(EffectsManagerTest, ResetReturnsEveryActiveInstanceInActiveOrder)
{
    m_Manager->AllocateEffect(kBurst, 2);
    const InstancePtr a = m_Manager->InstanceEffect(kBurst, false);
    const InstancePtr s = m_Manager->InstanceEffect(kSpark, false);
    // The spark is taken between the two bursts, so the active order is a, s, b and each must
    // still find its way to the pool of its own effect.
    const InstancePtr b = m_Manager->InstanceEffect(kBurst, false);
    ASSERT_EQ(3u, m_Manager->GetActiveInstances().size());
    // This update already retires s, a continuous effect with nothing alive before its first draw.
    // Both bursts are still playing, so the order a, b in their pool comes from the reset.
    Frame(100);
    m_Manager->Reset();
    EXPECT_TRUE(m_Manager->GetActiveInstances().empty());
    EXPECT_EQ((std::vector<EffectInstance*>{a.get(), b.get()}), Pool(kBurst));
    EXPECT_EQ(std::vector<EffectInstance*>{s.get()}, Pool(kSpark));
    for (const InstancePtr& instance : {a, s, b})
        EXPECT_FALSE(IsShown(instance));
}

TEST_F(EffectsManagerTest, AnEffectFileThatGivesNoEffectStillGetsInstancesThatFinishAtOnce)
{
    InstancePtr instance;
    // The manager reports the missing effect on stderr, so the call runs inside the capture and
    // the instance is carried out through the reference.
    const std::string log =
        qx::testsupport::CapturedStderr([&] { instance = m_Manager->InstanceEffect(kMissing, true); });
    EXPECT_NE(std::string::npos, log.find("has no effect to show")) << log;
    ASSERT_TRUE(instance);
    EXPECT_FALSE(instance->m_Effect);
    EXPECT_FALSE(instance->IsActive());
    // The instance is complete apart from its effect: it has an actor and a mesh component, but no
    // mesh. Code that handles instances must therefore allow for a null m_Effect.
    ASSERT_TRUE(instance->m_Actor);
    EXPECT_FALSE(instance->m_Actor->GetMeshComponent()->GetMesh());
    Frame(100);
    EXPECT_TRUE(m_Manager->GetActiveInstances().empty());
    // A name without an effect gets a pool like any other, so its instance is kept for the next
    // request.
    EXPECT_EQ(std::vector<EffectInstance*>{instance.get()}, Pool(kMissing));
}

TEST_F(EffectsManagerTest, InstancesMadeOnceTheSceneIsGoneArePlacedInNone)
{
    m_Manager->AllocateEffect(kBurst, 1);
    const boost::weak_ptr<cs::Scene> watched = m_Scene;
    m_Scene.reset();
    // Shows that the manager does not keep the scene alive. If it held a shared pointer, the rest
    // of the test would not reach the case it is about.
    ASSERT_TRUE(watched.expired());
    // Uses up the one instance made while the scene existed, so that the next request has to make
    // its actor without a scene.
    m_Manager->InstanceEffect(kBurst, false);
    InstancePtr made;
    const std::string log = qx::testsupport::CapturedStderr([&] { made = m_Manager->InstanceEffect(kBurst, false); });
    EXPECT_NE(std::string::npos, log.find("the scene is gone")) << log;
    ASSERT_TRUE(made && made->m_Actor);
    EXPECT_EQ(nullptr, made->m_Actor->GetScene());
    Frame(100);
    // The two are the instance from the pool and the one made without a scene; neither burst is
    // over after 100 ms.
    EXPECT_EQ(2u, m_Manager->GetActiveInstances().size()) << "it plays all the same";
}

TEST_F(EffectsManagerTest, TheManagersEndEmptiesTheParticleCache)
{
    m_Manager->AllocateEffect(kBurst, 1);
    EXPECT_EQ(1, ParticleSystemLoader::GetCachedCount());
    delete m_Manager;
    // Keeps the fixture's destructor from deleting the manager a second time.
    m_Manager = nullptr;
    EXPECT_EQ(0, ParticleSystemLoader::GetCachedCount());
    EXPECT_EQ(1u, m_Scene->GetRootActors().size()) << "its actors stay in the scene";
}

// One red square particle, a quarter unit in half-size, standing still for
// a second from the first draw; drawn without depth test.
qx::testsupport::OldFormatTree RedSquare()
{
    using namespace qx::testsupport::particlerecords;
    qx::testsupport::OldFormatTree emission = EmissionDefinition();
    // The test looks at the pixels after one update and one draw, so the particle has to be out by
    // then. With a speed of 0 it stays at its instance's position, and the expected pixels follow
    // from the transforms alone.
    emission.F32("EmissionRate", 1000.0f).F32("InitialSpeed", 0.0f).Bool("Burst", true).F32("BurstDelay", 1.0f);
    qx::testsupport::OldFormatTree particle = ParticleDefinition();
    // The texture is solid white, so the colour sequence decides what is drawn: opaque red. The
    // scale of 0.25 is half the width of the square.
    particle.Bool("DepthTest", false)
        .Text("TextureFile", "spark.m3g")
        .AddChild("Children", UniformScaleSequence(false, {{0, {0.25f}}}))
        .AddChild("Children", ColourSequence(false, {{0, {1, 0, 0, 1}}}));
    return EffectRecord({EmitterRecord(0, 1, emission, particle)});
}

// Two instances of one pool on real pixels, under the identity camera (clip
// coordinates): one placed by its caller, one following a car; each shows
// its own particle where it stands, and a reset hides both.
TEST_F(EffectsManagerTest, EachInstanceDrawsItsOwnParticlesWhereItIsPlaced)
{
    auto target = support::GLRendererTarget::Create(64, 64);
    ASSERT_TRUE(target) << "no headless GLES context";
    // The file has to be in place before AllocateEffect, which reads it.
    AddEffect(L"square.bin", RedSquare());
    const qx::String square = L"/published/particles/square.bin";
    m_Manager->AllocateEffect(square, 2);

    const InstancePtr placed = m_Manager->InstanceEffect(square, false);
    // With no m_FollowTransform set, the update leaves this transform as the caller put it.
    placed->m_Actor->GetTransformComponent()->SetLocalTransform(Matrix4::translation(Vector3(-0.5f, 0.25f, 0.0f)));
    const boost::shared_ptr<cs::Actor> car(new cs::Actor(L"Car"));
    car->AddComponent(cs::transforms::TransformComponent::Create());
    car->GetTransformComponent()->SetLocalTransform(Matrix4::translation(Vector3(0.5f, 0.0f, 0.0f)));
    const InstancePtr following = m_Manager->InstanceEffect(square, false);
    following->m_FollowTransform = car->GetTransformComponent();
    // The car at (0.5, 0, 0) and this offset come to (0.5, 0.25, 0), level with the placed
    // instance.
    following->m_Offset = Matrix4::translation(Vector3(0.0f, 0.25f, 0.0f));

    const boost::intrusive_ptr<m3g::OpenGLES11Renderer>& renderer = target->GetRenderer();
    midp::ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
    // The background colour has its alpha in the top byte, while the expected pixels below have it
    // in the lowest, so this opaque black is read back as 0x000000FF. The cast is there because
    // the value does not fit a signed int.
    black->SetColor(static_cast<int>(0xFF000000u));
    // Renders the whole scene from a cleared target, so each call shows the present state and
    // nothing of the frame before. Drawing through the scene renderer also spawns the particles,
    // which is why the Draw helper is not used here.
    auto draw = [&] {
        renderer->SetCamera(nullptr, nullptr);
        renderer->Clear(black.get());
        cs::m3g::Render(*renderer, m_Scene);
    };
    // This update must come before the draw, as it moves the following instance to the car. On the
    // 64 by 64 target a clip point lands at ((x + 1) * 32, (1 - y) * 32), so y = 0.25 gives row
    // 24. The squares cover columns 8 to 24 and 40 to 56, which puts the probes at 9 and 54 inside
    // and the one at 6 outside.
    m_Manager->Update(16);
    draw();

    // Clip (-0.5, 0.25) and (0.5, 0.25) are pixels (16, 24) and (48, 24);
    // each square is 0.5 wide, 8 pixels each side of its centre.
    support::ExpectPixels(*target, {
                                       {"placed, centre", 16, 24, 0xFF0000FFu},
                                       {"placed, inside its left edge", 9, 24, 0xFF0000FFu},
                                       {"left of the placed one", 6, 24, 0x000000FFu},
                                       {"following, centre", 48, 24, 0xFF0000FFu},
                                       {"following, inside its right edge", 54, 24, 0xFF0000FFu},
                                       {"between them", 32, 24, 0x000000FFu},
                                       {"below both", 32, 56, 0x000000FFu},
                                   });

    // No update follows, so the reset alone must hide both actors, which remain in the scene.
    m_Manager->Reset();
    draw();
    support::ExpectPixels(*target, {
                                       {"placed, hidden", 16, 24, 0x000000FFu},
                                       {"following, hidden", 48, 24, 0x000000FFu},
                                   });
}

// Particles move only when drawn, so an instance nobody draws (a run that
// draws nothing) is aged by the manager instead. The burst: 4 particles at
// 10 a second living half a second; drawn on 100 ms frames it is done
// after about 12 frames.
struct UndrawnCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold no spaces or
    // punctuation.
    const char* name;
    const wchar_t* effect;
    // Drawn twice before its first update: a continuous effect would
    // otherwise have nothing alive and be done at once.
    bool primed;
    // 100 ms frames drawn first, then frames no one draws.
    int drawnFrames;
    int undrawnFrames;
    // Whether the instance should still be active, shown and out of its pool after the last
    // undrawn frame.
    bool playing;
};

class EffectsManagerUndrawnTest : public EffectsManagerTest, public ::testing::WithParamInterface<UndrawnCase> {};

TEST_P(EffectsManagerUndrawnTest, AnInstanceNoOneDrawsPlaysAsLongAsItCouldHaveLived)
{
    const UndrawnCase& c = GetParam();
    const InstancePtr instance = m_Manager->InstanceEffect(c.effect, false);
    if (c.primed)
        Play(instance->m_Effect.get(), 0, 100);
    for (int i = 0; i < c.drawnFrames; ++i)
        Frame(100);
    ASSERT_TRUE(IsActive(instance)) << "still playing when it stops being drawn";
    // The manager is updated without any draw, so the particles themselves stand still and it must
    // judge by time alone.
    for (int i = 0; i < c.undrawnFrames; ++i)
        m_Manager->Update(100);
    EXPECT_EQ(c.playing, IsActive(instance));
    EXPECT_EQ(c.playing, IsShown(instance));
    // The request made the pool and its one instance, so the pool holds 0 while that plays and 1
    // once it is back.
    EXPECT_EQ(c.playing ? 0u : 1u, m_Manager->GetPool(c.effect)->size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectsManagerUndrawnTest,
    ::testing::Values(UndrawnCase{"ABurstNeverDrawnLastsAsLongAsADrawnOne", kBurst, false, 0, 12, true},
                      UndrawnCase{"ABurstNeverDrawnRetiresOnceItsLifeIsUp", kBurst, false, 0, 16, false},
                      UndrawnCase{"ABurstLeftHalfWayHasTheRestOfItsLife", kBurst, false, 3, 9, true},
                      UndrawnCase{"ABurstLeftHalfWayRetiresOnceThatIsUp", kBurst, false, 3, 14, false},
                      UndrawnCase{"AContinuousEffectLeftUndrawnPlaysOn", kSpark, true, 3, 200, true},
                      UndrawnCase{"TwoContinuousEmittersLeftUndrawnPlayOn", kTwin, true, 3, 200, true}),
    [](const ::testing::TestParamInfo<UndrawnCase>& param) { return std::string(param.param.name); });

TEST_F(EffectsManagerTest, AnEffectAskedForEveryFrameWhileNothingIsDrawnKeepsItsPoolBounded)
{
    // Asks for one new instance per 33 ms frame and draws none. Each instance made adds one root
    // actor and none is taken out, so the number of root actors is the number of instances ever
    // made.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            m_Manager->InstanceEffect(kBurst, true);
            m_Manager->Update(33);
        }
        return m_Scene->GetRootActors().size();
    };
    // 100 frames are 3.3 s, about twice the longest an undrawn burst may last, so the earliest
    // instances are back well before the end. From then on as many return as are asked for, and
    // 300 more frames must add none.
    const size_t made = frames(100);
    EXPECT_LT(made, 100u) << "instances come back undrawn";
    EXPECT_EQ(made, frames(300)) << "and are reused";
}

// Drawn every frame, an instance retires at the first update after the draw
// that left nothing of it; drawn every other frame, it may retire at an
// undrawn frame, but only when a draw then would have shown nothing.
TEST_F(EffectsManagerTest, AnInstanceDrawnRetiresWhenItsParticlesSaySo)
{
    // The second round gets the instance that the first one retired, so it also relies on a taken
    // instance starting afresh.
    for (const int drawEvery : {1, 2}) {
        SCOPED_TRACE(drawEvery == 1 ? "drawn every frame" : "drawn every other frame");
        const InstancePtr instance = m_Manager->InstanceEffect(kBurst, false);
        particles::ParticleEffect* effect = instance->m_Effect.get();
        bool retired = false;
        for (int frame = 1; frame <= 100 && !retired; ++frame) {
            // Read before the update, because it is the previous draw that decides: if that left
            // nothing, this update must retire the instance, and if it left something, the
            // instance must stay.
            const bool playing = effect->IsActive();
            m_Manager->Update(33);
            retired = !IsActive(instance);
            if (drawEvery == 1) {
                EXPECT_EQ(playing, !retired) << "frame " << frame;
            } else if (retired) {
                // Makes up for the draw this frame would not have had. If a particle were still
                // alive after it, the manager would have retired the instance too early.
                Draw(effect);
                EXPECT_FALSE(effect->IsActive()) << "retired at frame " << frame << " with something to show";
                EXPECT_EQ(0, LiveParticles(effect));
            }
            // With drawEvery at 2 the even frames are drawn and the odd ones are not, so the
            // manager keeps changing between the particles' own word and its estimate by time.
            if (!retired && frame % drawEvery == 0)
                Draw(effect);
        }
        EXPECT_TRUE(retired);
    }
}

}  // namespace
}  // namespace rendering
}  // namespace zarn
