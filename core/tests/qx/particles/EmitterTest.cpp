/*
 * Checks how an emitter joins a particle buffer, a shared particle mode and a shared emission
 * mode, and how time reaches the buffer. The particle type picks the buffer class at creation, and
 * an emitter left without a buffer must still accept the calls made on it. Update takes world
 * time, passes it through the emitter's animation controller, and the buffer then ages and spawns
 * particles on the resulting clock. Reset clears the particles but keeps the last emission time,
 * which decides how many a continuous emitter spawns next.
 */
#include "qx/particles/Emitter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ParticleTestKit.h"
#include "microedition/JRandom.h"
#include "microedition/m3g/AnimationController.h"
#include "qx/particles/BicolourQuadParticles.h"
#include "qx/particles/CylinderParticles.h"
#include "qx/particles/QuadParticles.h"
#include "support/Captured.h"
#include "support/FakeEngineClock.h"

namespace particles {
namespace {

using namespace testkit;

// None stands both for a missing buffer and for one of an unknown class.
enum class Kind { None, Quad, Cylinder, Bicolour };

struct TypeCase {
    const char* name;
    int type;
    Kind kind;
};

Kind KindOf(const Particles* p)
{
    if (!p)
        return Kind::None;
    // dynamic_cast also succeeds for a base class, so a more specialised class has to be asked for
    // before the one it may build on. That is why the plain quad comes last.
    if (dynamic_cast<const CylinderParticles*>(p))
        return Kind::Cylinder;
    if (dynamic_cast<const BicolourQuadParticles*>(p))
        return Kind::Bicolour;
    if (dynamic_cast<const QuadParticles*>(p))
        return Kind::Quad;
    return Kind::None;
}

class ParticleTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ParticleTypeTest, TypePicksTheGeometry)
{
    const TypeCase& c = GetParam();
    ParticleModePtr mode(MakeParticleMode());
    EmissionModePtr emission(MakeEmissionMode(1000.0f, true, 1));
    EmitterPtr emitter;
    // Creation runs inside the capture because the message about an unsupported type is written at
    // that moment.
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { emitter = Emitter::CreateEmitter(c.type, 7, mode.get(), emission.get()); });
    EXPECT_EQ(c.kind, KindOf(emitter->GetParticles()));
    // The static query and the factory must agree: a type is supported exactly when creating it
    // gives a buffer.
    EXPECT_EQ(c.kind != Kind::None, Emitter::IsSupportedParticleType(c.type));
    EXPECT_EQ(c.type, emitter->GetParticleType());
    // From here to the emitting flag the checks hold for unsupported types too. Such an emitter
    // still has its emission mode, generator and controller, and lacks only the particles.
    EXPECT_EQ(emission.get(), emitter->GetEmissionMode());
    EXPECT_NE(nullptr, emitter->GetRandom());
    EXPECT_NE(nullptr, emitter->GetAnimationController());
    EXPECT_TRUE(emitter->m_Emitting);
    // Room for 7 particles of 4 corners each.
    VertexBufferPtr vertices(MakeVertexBuffer(28));
    if (c.kind == Kind::None) {
        EXPECT_NE(std::string::npos, log.find("particle type " + std::to_string(c.type))) << log;
        // The particle mode passed in is not reported when there is no buffer to use it.
        EXPECT_EQ(nullptr, emitter->GetParticleMode());
        // Nothing to update, reset or set up, and nothing breaks.
        emitter->SetupConstants(0, vertices.get());
        emitter->Update(0, 0, vertices.get(), nullptr, nullptr, nullptr);
        emitter->Reset(0, vertices.get());
    } else {
        EXPECT_TRUE(log.empty()) << log;
        // Type first, then count.
        EXPECT_EQ(7, emitter->GetParticles()->GetMaxParticleCount());
        EXPECT_EQ(mode.get(), emitter->GetParticleMode());
        EXPECT_EQ(emitter.get(), emitter->GetParticles()->GetEmitter());
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ParticleTypeTest,
                         ::testing::Values(TypeCase{"Quad", 0, Kind::Quad}, TypeCase{"AlsoQuad", 1, Kind::Quad},
                                           TypeCase{"Cylinder", 2, Kind::Cylinder},
                                           TypeCase{"Unknown3", 3, Kind::None},
                                           TypeCase{"Bicolour", 4, Kind::Bicolour},
                                           TypeCase{"Unknown5", 5, Kind::None},
                                           TypeCase{"Negative", -1, Kind::None}),
                         CaseName());

TEST(EmitterTest, NewInstanceHasNothingToUpdate)
{
    // The modes are handed over as raw pointers, and the reference the emitter takes is what keeps
    // them alive.
    EmitterPtr source(Emitter::CreateEmitter(0, 4, MakeParticleMode(), MakeEmissionMode(10.0f)));
    EmitterPtr made(static_cast<Emitter*>(source->NewInstance()));
    EXPECT_EQ(Emitter::kClassEmitter, made->GetM3GUniqueClassID());
    // NewInstance takes nothing over from its source, which does have a buffer, modes, a
    // controller and a generator.
    EXPECT_EQ(nullptr, made->GetParticles());
    EXPECT_EQ(nullptr, made->GetEmissionMode());
    EXPECT_EQ(nullptr, made->GetAnimationController());
    EXPECT_EQ(nullptr, made->GetRandom());
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // Null arguments are fine here, since without a buffer there is nothing that would use
        // them.
        made->Update(100, 0, nullptr, nullptr, nullptr, nullptr);
        made->Reset(0, nullptr);
    });
    EXPECT_TRUE(log.empty()) << log;
}

TEST(EmitterTest, WithoutAParticleModeThereIsNoBuffer)
{
    EmitterPtr emitter;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { emitter = Emitter::CreateEmitter(0, 4, nullptr, MakeEmissionMode(10.0f)); });
    EXPECT_EQ(nullptr, emitter->GetParticles());
    // Type 0 is supported, so the message has to name the missing mode and not the type.
    EXPECT_NE(std::string::npos, log.find("no particle mode")) << log;
}

TEST(EmitterTest, WorldTimeGoesThroughTheAnimationController)
{
    EmitterPtr emitter(Emitter::CreateEmitter(0, 4, MakeParticleMode(), MakeEmissionMode(10.0f)));
    emitter->Update(300, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(300.0f, emitter->GetParticles()->GetLastUpdateTime());

    // The new speed counts from world time 300, where the controller's clock also reads 300. At
    // world time 400 it reads 300 + 100 * 2 = 500.
    emitter->GetAnimationController()->SetSpeed(2.0f, 300);
    emitter->Update(400, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(500.0f, emitter->GetParticles()->GetLastUpdateTime());
}

TEST(EmitterTest, TheLongestActiveTimeIsInWorldTime)
{
    // A stopped continuous emitter of 50 ms particles: its buffer's clock
    // needs the life and one step of it.
    EmitterPtr emitter(Emitter::CreateEmitter(0, 4, MakeParticleMode(50.0f), MakeEmissionMode(10.0f)));
    emitter->m_Emitting = false;
    EXPECT_EQ(50.0f + 10.0f, emitter->GetLongestActiveTime(10.0f));
    emitter->GetAnimationController()->SetSpeed(2.0f, 0);
    // The step of 10 ms is world time as well and becomes 20 on the controller's clock. The 70 ms
    // needed there pass in 35 ms of world time.
    EXPECT_EQ((50.0f + 20.0f) / 2.0f, emitter->GetLongestActiveTime(10.0f)) << "a clock twice as fast";
    emitter->GetAnimationController()->SetSpeed(0.0f, 0);
    // Time that stands still ages no particle, so the wait has no end. Infinity says so without a
    // division by zero reaching the caller.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), emitter->GetLongestActiveTime(10.0f))
        << "a clock that stands still";

    EmitterPtr bare(new Emitter());
    EXPECT_EQ(0.0f, bare->GetLongestActiveTime(10.0f)) << "no particle buffer, nothing to wait for";
}

TEST(EmitterTest, ResetStartsTheBurstAgain)
{
    EmitterPtr emitter(Emitter::CreateEmitter(0, 4, MakeParticleMode(50.0f), MakeEmissionMode(1000.0f, true, 1)));
    Particles& particles = *emitter->GetParticles();
    emitter->Update(0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(4, CountAlive(particles));
    // Far past the 50 ms life: the particles are dead and the only burst is spent, so the buffer
    // is no longer active.
    emitter->Update(1000, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(particles.IsActive());

    emitter->Reset(0, nullptr);
    // The count goes back to its special start value and not just to zero, which is how a burst
    // yet to come differs from one that is over.
    EXPECT_EQ(Particles::kNotStarted, particles.GetEmittedCount());
    EXPECT_TRUE(particles.IsActive());
    emitter->Update(2000, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(4, CountAlive(particles));
}

TEST(EmitterTest, ResetContinuousEmitterKeepsItsLastEmissionTime)
{
    // A continuous emitter used again after a reset: its last emission time
    // is kept, so the first update's budget is the whole gap since then.
    EmitterPtr emitter(Emitter::CreateEmitter(0, 50, MakeParticleMode(500.0f), MakeEmissionMode(10.0f)));
    Particles& particles = *emitter->GetParticles();
    for (int t = 0; t <= 1000; t += 100) {
        emitter->Update(t, 0, nullptr, nullptr, nullptr, nullptr);
    }
    // Makes sure that the reset below has living particles to clear.
    ASSERT_GT(CountAlive(particles), 0);
    emitter->Reset(0, nullptr);
    EXPECT_EQ(0, CountAlive(particles));
    EXPECT_EQ(1000.0f, particles.GetLastEmissionTime());

    // 250 ms after the last emission: two particles.
    emitter->Update(1250, 0, nullptr, nullptr, nullptr, nullptr);
    // At 10 particles a second, 250 ms are worth 2.5, and only whole particles are spawned.
    EXPECT_EQ(2, CountAlive(particles));
    emitter->Reset(0, nullptr);
    // Long after it: every free slot at once.
    emitter->Update(60000, 0, nullptr, nullptr, nullptr, nullptr);
    // The gap is worth more than 500 particles, but the buffer has 50 slots and the rest are
    // dropped.
    EXPECT_EQ(50, CountAlive(particles));
}

// Everything the particles of an emitter are after a run of updates.
std::vector<float> StateAfterRun(int64_t clock, int64_t seed)
{
    // Comes first so that the emitter is created and updated under the given clock and seed, and
    // lasts until the state has been read.
    qx::testsupport::FakeEngineClock fake(clock, seed);
    ParticleModePtr mode(MakeParticleMode(800.0f));
    // The deviations here and the radius below make the random draws visible in the state. Without
    // them, different seeds could look much alike.
    mode->m_LifetimeDeviation = 400.0f;
    mode->m_InitialRotationDeviation = 180.0f;
    EmissionModePtr emission(new EmissionMode());
    emission->m_EmissionRate = 40.0f;
    emission->m_EmissionRadius = 1.0f;
    EmitterPtr emitter(Emitter::CreateEmitter(0, 16, mode.get(), emission.get()));
    VertexBufferPtr vertices(MakeVertexBuffer(64));
    // Steps of 33 ms up to 1980. With lives around 800 ms, slots are used again several times
    // within the run.
    for (int t = 0; t <= 2000; t += 33) {
        emitter->Update(t, 0, vertices.get(), nullptr, nullptr, nullptr);
    }
    const Particles& p = *emitter->GetParticles();
    std::vector<float> state = ReadPositions(vertices.get(), 0, 64);
    // Dead slots are recorded too, so a difference in what they were left with also counts.
    for (int i = 0; i < p.GetMaxParticleCount(); ++i) {
        state.push_back(p.IsAlive(i) ? 1.0f : 0.0f);
        state.push_back(p.GetLifetime(i));
        state.push_back(p.GetBirthTime(i));
        state.push_back(p.GetRotation(i));
        state.insert(state.end(), p.GetPosition(i), p.GetPosition(i) + 4);
    }
    return state;
}

TEST(EmitterTest, SameClockAndSeedRepeatTheRun)
{
    const std::vector<float> first = StateAfterRun(5000, 42);
    // Compared exactly, with no tolerance: the same clock and seed must repeat each float.
    EXPECT_EQ(first, StateAfterRun(5000, 42));
    // These two guard the check above, which would also pass if neither the seed nor the clock had
    // any influence.
    EXPECT_NE(first, StateAfterRun(5000, 43));
    EXPECT_NE(first, StateAfterRun(5001, 42));
}

TEST(EmitterTest, SharedModesAreHeldAndReleased)
{
    ParticleModePtr mode(MakeParticleMode());
    EmissionModePtr emission(MakeEmissionMode(10.0f));
    {
        EmitterPtr a(Emitter::CreateEmitter(0, 4, mode.get(), emission.get()));
        EmitterPtr b(Emitter::CreateEmitter(2, 4, mode.get(), emission.get()));
        // One reference from the test's own pointer and one from each of the two emitters,
        // although their particle types differ.
        EXPECT_EQ(3, mode->GetReferenceCount());
        EXPECT_EQ(3, emission->GetReferenceCount());
    }
    // Leaving the inner scope destroyed both emitters, and each gave back its reference. A count
    // above 1 would mean that the modes leak.
    EXPECT_EQ(1, mode->GetReferenceCount());
    EXPECT_EQ(1, emission->GetReferenceCount());
}

}  // namespace
}  // namespace particles
