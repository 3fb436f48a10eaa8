/*
 * Drives a particle pool through an emitter, with a subclass that records draws and kills in place
 * of real geometry, and checks births, deaths, motion, placement, draw order and the bound on how
 * long a pool stays active. A test calls Make to build the settings, the emitter and the pool,
 * then Step with a time in milliseconds; each Step runs one pool update and returns the births.
 * Births are paid for with elapsed time, so many tests spend a first Step at 0 before they expect
 * any. The fixed clock and seed make the random draws repeat, which lets one test predict them
 * with a second generator.
 */
#include "qx/particles/Particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ParticleTestKit.h"
#include "microedition/JRandom.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "support/FakeEngineClock.h"

namespace particles {
namespace {

using namespace testkit;

// Records what the pool hands to its geometry writer and which slots it
// kills, and draws nothing.
class RecordingParticles : public Particles {
public:
    // One UpdateParticle call. The position is copied out, so a record keeps what was drawn even
    // after the pool has moved the particle on.
    struct Draw {
        int drawIndex;
        int particle;
        float position[4];
        float age;
        float normalizedAge;
    };

    RecordingParticles(int count, ParticleMode* mode, Emitter* emitter) : Particles(count, mode, emitter) {}

    // With no vertices and no index buffer of its own, this pool can be updated with a null vertex
    // buffer, as Step does.
    int GetVertexCount() const override { return 0; }
    m3g::IndexBuffer* CreateIndexBuffer(int) override { return nullptr; }
    void UpdateParticle(int drawIndex, int particle, int, m3g::VertexBuffer*, float* position, float*, float age,
                        float normalizedAge, const m3g::Transform*, const m3g::Transform*) override
    {
        Draw draw{drawIndex, particle, {position[0], position[1], position[2], position[3]}, age, normalizedAge};
        draws.push_back(draw);
    }
    void KillParticle(int particle, int vertexOffset, m3g::VertexBuffer* vertices) override
    {
        // The kill is logged and then passed on to the base class. Logging alone would leave the
        // slot alive, and both CountAlive and the birth count in Step would be wrong.
        kills.push_back(particle);
        Particles::KillParticle(particle, vertexOffset, vertices);
    }
    void KillParticleInBuffer(int, int, m3g::VertexBuffer*) override {}
    void WritePositions(const float*, float*, const float*, const float*) override {}
    void CalculatePolygons(int, float, float, float*, float*, float, float, const m3g::Transform*,
                           const m3g::Transform*, const float*, const float*) override
    {
    }
    void GetXYDimensions(int, float, float, const float*, float&, float&) override {}

    std::vector<Draw> draws;
    std::vector<int> kills;
};

using RecordingPtr = midp::ReferenceCountedPointer<RecordingParticles>;

// One emitter and a recording pool driven with that emitter, seeded by a
// fixed engine clock so that every run draws the same numbers.
class PoolTest : public ::testing::Test {
protected:
    // Together these seed the emitter's random generator as kClock ^ kSeed, here 5000 ^ 42 = 5026.
    // The spawn order test builds its twin generator from the same expression, so the two must
    // stay in step.
    static constexpr int64_t kClock = 5000;
    static constexpr int64_t kSeed = 42;

    PoolTest() : m_Clock(kClock, kSeed) {}

    // Can be called again within one test to replace the whole set. The emitter is created as a
    // quad emitter, but its own pool is left idle: m_Pool is a second pool, driven with that
    // emitter's settings and random numbers.
    void Make(int slots, EmissionMode* emission, ParticleMode* mode = MakeParticleMode())
    {
        // The counted pointers take hold of the settings before the emitter sees them, because
        // callers often pass objects fresh from new.
        m_Emission = emission;
        m_Mode = mode;
        m_Emitter = Emitter::CreateEmitter(Emitter::kParticleTypeQuad, slots, mode, emission);
        m_Pool = new RecordingParticles(slots, mode, m_Emitter.get());
    }

    // Updates the pool at time t and returns how many particles were born.
    int Step(float t, const m3g::Transform* acceleration = nullptr, const m3g::Transform* camera = nullptr)
    {
        const int aliveBefore = CountAlive(*m_Pool);
        const size_t killsBefore = m_Pool->kills.size();
        // Draws cover the latest update only, while kills pile up over the whole test; that is why
        // the kills are counted as a difference below.
        m_Pool->draws.clear();
        m_Pool->Update(t, 0, nullptr, acceleration, camera, nullptr, m_Emitter.get());
        // Deaths in the same update lower the live count and have to be added back. With one
        // particle alive before, one killed and one born, the count stays at 1, and 1 - 1 + 1
        // gives the one birth.
        return CountAlive(*m_Pool) - aliveBefore + static_cast<int>(m_Pool->kills.size() - killsBefore);
    }

    // Declared ahead of the emitter and the pool, so it is constructed before them and destroyed
    // after them.
    qx::testsupport::FakeEngineClock m_Clock;
    EmissionModePtr m_Emission;
    ParticleModePtr m_Mode;
    EmitterPtr m_Emitter;
    RecordingPtr m_Pool;
};

TEST_F(PoolTest, NewPoolHasEveryParticleDeadAndHasNotStarted)
{
    Make(4, MakeEmissionMode(10.0f));
    EXPECT_EQ(4, m_Pool->GetMaxParticleCount());
    EXPECT_EQ(0, CountAlive(*m_Pool));
    // The emitted count doubles as the start marker: it holds kNotStarted, not 0, until the pool
    // first runs, and putting that value back lets a burst fire again.
    EXPECT_EQ(Particles::kNotStarted, m_Pool->GetEmittedCount());
    EXPECT_EQ(0.0f, m_Pool->GetLastEmissionTime());
    EXPECT_EQ(0.0f, m_Pool->GetLastUpdateTime());
    EXPECT_EQ(0, m_Pool->GetSortedCount());
    EXPECT_EQ(nullptr, m_Pool->GetSortedList());
}

TEST_F(PoolTest, AttributesFollowTheModesSequences)
{
    ParticleModePtr mode(MakeParticleMode());
    Make(1, MakeEmissionMode(10.0f), mode.get());
    EXPECT_FALSE(m_Pool->HasColors());
    EXPECT_FALSE(m_Pool->HasTexcoords());
    // The sequences are set after the pool was built, and the answers below change at once, so the
    // pool has to ask the mode on each call and not remember what it saw at construction.
    mode->m_ColorSequence = MakeConstant({1, 1, 1, 1});
    mode->m_TextureRectangleSequence = MakeConstant({0, 0, 1, 1});
    EXPECT_TRUE(m_Pool->HasColors());
    EXPECT_TRUE(m_Pool->HasTexcoords());
    EXPECT_FALSE(m_Pool->HasNormals());
    EXPECT_FALSE(m_Pool->HasPointSizes());
}

TEST_F(PoolTest, NegativeCountIsTakenAsAnEmptyPool)
{
    // The count has to be raised to 0 before it sizes anything, and updates must still run with no
    // slot to fill, even when 1000 ms of budget is waiting.
    Make(-3, MakeEmissionMode(10.0f));
    EXPECT_EQ(0, m_Pool->GetMaxParticleCount());
    EXPECT_EQ(0, Step(0.0f));
    EXPECT_EQ(0, Step(1000.0f));
}

// The two vectors run in parallel: births[i] is what Step(times[i]) must return. The rate is in
// particles per second and the delay in seconds, so a delay of 1 at rate 2 buys two particles.
struct EmissionCase {
    const char* name;
    float rate;
    bool burst;
    unsigned int delay;
    int slots;
    std::vector<float> times;
    std::vector<int> births;
};

class EmissionCountTest : public PoolTest, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(EmissionCountTest, BirthsPerUpdate)
{
    const EmissionCase& c = GetParam();
    Make(c.slots, MakeEmissionMode(c.rate, c.burst, c.delay));
    std::vector<int> births;
    for (float t : c.times) {
        births.push_back(Step(t));
    }
    // Comparing whole vectors shows the full run of births on failure, which tells a late birth
    // from a lost one.
    EXPECT_EQ(c.births, births);
}

// In BurstWithoutDelay the interval is 10 ms. The updates at 10, 20 and 50 bring 1, 1 and 3
// births; the 50 ms up to 100 would buy five more, but only three of the eight are left, and after
// them the burst is spent.
INSTANTIATE_TEST_SUITE_P(
    Modes, EmissionCountTest,
    ::testing::Values(
        // Interval 100 ms: 250 ms buys two, and the 50 ms left is dropped.
        EmissionCase{"RateEvery250ms", 10.0f, false, 0, 20, {0, 250, 500, 750}, {0, 2, 2, 2}},
        // Below one interval the elapsed time accumulates.
        EmissionCase{"RateEvery50ms", 10.0f, false, 0, 20, {0, 50, 100, 150, 200}, {0, 0, 1, 0, 1}},
        // A fresh emitter's last emission is at time 0: first on the clock
        // at 5000 ms its budget is 5000 ms, fifty particles at once.
        EmissionCase{"FirstUpdateLateOnTheClock", 10.0f, false, 0, 60, {5000, 5100, 5350}, {50, 1, 2}},
        // ... as many as there are free slots; the rest of it is lost.
        EmissionCase{"FirstUpdateLateFewSlots", 10.0f, false, 0, 20, {5000, 5100}, {20, 0}},
        EmissionCase{"RateZero", 0.0f, false, 0, 4, {0, 1000, 2000}, {0, 0, 0}},
        EmissionCase{"NegativeRate", -5.0f, false, 0, 4, {0, 1000, 2000}, {0, 0, 0}},
        // Every slot alive: the rest of that update's budget is lost.
        EmissionCase{"FreeSlotsCapBirths", 10.0f, false, 0, 3, {0, 1000, 1100}, {0, 3, 0}},
        // Delay 0: no budget on the first update, then as budget allows
        // until the eighth particle.
        EmissionCase{"BurstWithoutDelay", 100.0f, true, 0, 8, {0, 10, 20, 50, 100, 200}, {0, 1, 1, 3, 3, 0}},
        // The delay is the first update's budget: all eight at once.
        EmissionCase{"BurstWithDelay", 100.0f, true, 1, 8, {0, 100, 1000}, {8, 0, 0}},
        // ... and at a low rate the delay buys only delay x rate.
        EmissionCase{"SlowBurstWithDelay", 2.0f, true, 1, 8, {0, 100, 500}, {2, 0, 1}}),
    CaseName());

TEST_F(PoolTest, BurstSpawnsEachSlotOnceUntilRestarted)
{
    // The delay of one second at rate 1000 is worth far more than three particles, so the first
    // update fills the pool. Lives of 10 ms then leave every slot free by the next one.
    Make(3, MakeEmissionMode(1000.0f, true, 1), MakeParticleMode(10.0f));
    EXPECT_EQ(3, Step(0.0f));
    EXPECT_EQ(3, m_Pool->GetEmittedCount());
    // All have died; the burst stays spent.
    EXPECT_EQ(0, Step(1000.0f));
    EXPECT_EQ(0, Step(3000.0f));
    EXPECT_EQ(0, CountAlive(*m_Pool));

    // Free slots alone do not revive a burst, since it goes by the number emitted. Resetting that
    // number is enough to fire it again with the same emitter and slots.
    m_Pool->SetEmittedCount(Particles::kNotStarted);
    EXPECT_EQ(3, Step(4000.0f));
}

TEST_F(PoolTest, EmittingOffFollowsTheClockSoNoBacklogIsReleased)
{
    m_Emission = MakeEmissionMode(10.0f);
    // A speed above 0, so that a particle which keeps moving can be told from one that stands
    // still.
    m_Emission->m_InitialSpeed = 1.0f;
    Make(20, m_Emission.get());
    Step(0.0f);
    ASSERT_EQ(1, Step(100.0f));
    const float y = m_Pool->GetPosition(0)[1];

    // While switched off, the last emission time still moves up with each update. It stands at
    // 1000 when emission resumes, so 1050 has only 50 ms to spend and 1100 has the 100 ms for one
    // birth. Counted from the birth at 100 instead, the update at 1050 would release nine at once.
    m_Emitter->m_Emitting = false;
    EXPECT_EQ(0, Step(500.0f));
    EXPECT_EQ(500.0f, m_Pool->GetLastEmissionTime());
    EXPECT_EQ(0, Step(1000.0f));
    // The live particle keeps moving and ageing.
    ASSERT_EQ(1u, m_Pool->draws.size());
    EXPECT_GT(m_Pool->GetPosition(0)[1], y);

    m_Emitter->m_Emitting = true;
    EXPECT_EQ(0, Step(1050.0f));
    EXPECT_EQ(1, Step(1100.0f));
}

TEST_F(PoolTest, ZeroLifetimeIsOneMillisecondAndIsDrawnOnce)
{
    Make(4, MakeEmissionMode(10.0f), MakeParticleMode(0.0f));
    Step(0.0f);
    ASSERT_EQ(1, Step(100.0f));
    // Normalized age is age divided by lifetime, so a lifetime of 0 has to be raised before it is
    // used as the divisor.
    EXPECT_EQ(Particles::kMinimumLifetime, m_Pool->GetLifetime(0));
    // Born within the frame, so up to 100 ms old: drawn all the same.
    ASSERT_EQ(1u, m_Pool->draws.size());
    EXPECT_EQ(0, m_Pool->draws[0].particle);
    EXPECT_GE(m_Pool->draws[0].age, 0.0f);
    EXPECT_LE(m_Pool->draws[0].age, 100.0f);

    // Killed at the next update, whose budget brings the next one.
    Step(200.0f);
    EXPECT_EQ(std::vector<int>{0}, m_Pool->kills);
    ASSERT_EQ(1u, m_Pool->draws.size());
    // The newcomer sits in slot 1, not in slot 0, which was freed by the same update. Slot and
    // draw index therefore differ here, which gives the check on packing something to catch.
    EXPECT_EQ(1, m_Pool->draws[0].particle);
    // Live particles are packed into the first draw indices.
    EXPECT_EQ(0, m_Pool->draws[0].drawIndex);
}

TEST_F(PoolTest, BirthTimesFallWithinTheFrame)
{
    // Forty births are due after 40 ms at one per millisecond; fifty slots make sure the budget
    // and not the pool size sets that number.
    Make(50, MakeEmissionMode(1000.0f));
    Step(0.0f);
    ASSERT_EQ(40, Step(40.0f));
    // Both start at the opposite end of the frame, so the first birth time inside it replaces
    // them.
    float earliest = 40.0f;
    float latest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        earliest = std::min(earliest, m_Pool->GetBirthTime(i));
        latest = std::max(latest, m_Pool->GetBirthTime(i));
    }
    EXPECT_GE(earliest, 0.0f);
    EXPECT_LE(latest, 40.0f);
    // A strict comparison, because particles all stamped with the same instant would pass the two
    // range checks above.
    EXPECT_LT(earliest, latest);
    // Normalized age is age over lifetime.
    for (const auto& draw : m_Pool->draws) {
        EXPECT_FLOAT_EQ(draw.age / m_Pool->GetLifetime(draw.particle), draw.normalizedAge);
    }
}

TEST_F(PoolTest, ParticleIsKilledWhenTheClockGoesBack)
{
    // The default lifetime of 1.0e6 ms rules out old age as the cause of death: what ends these
    // particles is the step from 1000 back to 500. A particle must not be drawn at a time before
    // its birth.
    Make(2, MakeEmissionMode(1000.0f, true, 1));
    ASSERT_EQ(2, Step(1000.0f));
    m_Emitter->m_Emitting = false;
    Step(500.0f);
    EXPECT_EQ((std::vector<int>{0, 1}), m_Pool->kills);
    EXPECT_TRUE(m_Pool->draws.empty());
}

// The last two fields are the expected height and vertical speed once the given seconds have
// passed; seconds are turned into milliseconds for Step.
struct MotionCase {
    const char* name;
    bool accelerated;
    float speed;
    bool flipAcceleration;  // 180 degrees about X
    float seconds;
    float y;
    float velocityY;
};

class MotionTest : public PoolTest, public ::testing::WithParamInterface<MotionCase> {};

// New particles fly along +Y. With speed v, acceleration a and age s the expected height is v x s
// + a x s^2 and the speed v + a x s: for v = 2, a = -10 and s = 0.5 that is 1 - 2.5 = -1.5 and 2 -
// 5 = -3.
TEST_P(MotionTest, PositionAndVelocityAfterSeconds)
{
    const MotionCase& c = GetParam();
    EmissionModePtr emission(MakeEmissionMode(1000.0f, true, 1));
    emission->m_InitialSpeed = c.speed;
    if (c.accelerated) {
        const float gravity[3] = {0.0f, -10.0f, 0.0f};
        emission->SetAcceleration(gravity);
    }
    Make(1, emission.get());
    m3g::Transform flip;
    // Half a turn about X carries (0, -10, 0) to (0, 10, 0), so the flipped case has to rise by 10
    // where the plain one falls by 10.
    flip.PostRotate(180.0f, 1.0f, 0.0f, 0.0f);
    const m3g::Transform* t1 = c.flipAcceleration ? &flip : nullptr;
    // Spawned on the first update, which starts the clock: born at 0.
    ASSERT_EQ(1, Step(0.0f, t1));
    // The birth time has to be exactly 0, or the particle's age would differ from the seconds of
    // the case and every expected value would shift.
    ASSERT_EQ(0.0f, m_Pool->GetBirthTime(0));
    Step(c.seconds * 1000.0f, t1);

    const float* p = m_Pool->GetPosition(0);
    const float* v = m_Pool->GetVelocity(0);
    EXPECT_NEAR(0.0f, p[0], 1e-4f);
    EXPECT_NEAR(c.y, p[1], 1e-4f);
    EXPECT_NEAR(0.0f, p[2], 1e-4f);
    EXPECT_EQ(1.0f, p[3]);
    EXPECT_NEAR(c.velocityY, v[1], 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MotionTest,
    ::testing::Values(
        // a x s^2, not a/2 x s^2: the effects were tuned on it.
        MotionCase{"AccelerationIsNotHalved", true, 0.0f, false, 1.0f, -10.0f, -10.0f},
        MotionCase{"SpeedAndAcceleration", true, 2.0f, false, 0.5f, 2.0f * 0.5f - 10.0f * 0.25f, 2.0f - 5.0f},
        MotionCase{"AccelerationTurnedIntoParticleSpace", true, 0.0f, true, 1.0f, 10.0f, 10.0f},
        MotionCase{"NoAcceleration", false, 2.0f, false, 1.0f, 2.0f, 2.0f}),
    CaseName());

// Positions carry w = 1 and velocities w = 0, so a translation moves the first and leaves the
// second alone: in WorldSpaceEffect the mesh's 10 takes x from 1 to 11 while the velocity stays
// (0, 2, 0).
struct PlacementCase {
    const char* name;
    float emitterTranslation[3];
    float emitterTurnAboutZ;  // degrees
    bool worldSpace;
    float meshTranslation[3];
    float meshTurnAboutZ;  // degrees
    float position[4];
    float velocity[4];
};

class PlacementTest : public PoolTest, public ::testing::WithParamInterface<PlacementCase> {};

// A quarter turn about Z carries +Y to -X, so the launch velocity (0, 2, 0) becomes (-2, 0, 0),
// whether the emitter is turned or the mesh of a world space effect.
TEST_P(PlacementTest, NewParticleStartsInParticleSpace)
{
    const PlacementCase& c = GetParam();
    EmissionModePtr emission(MakeEmissionMode(1000.0f, true, 1));
    emission->m_InitialSpeed = 2.0f;
    Make(1, emission.get());
    m_Emitter->SetTranslation(c.emitterTranslation[0], c.emitterTranslation[1], c.emitterTranslation[2]);
    m_Emitter->SetOrientation(c.emitterTurnAboutZ, 0.0f, 0.0f, 1.0f);
    midp::ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh());
    mesh->SetUseWorldSpaceTransform(c.worldSpace);
    mesh->GetWorldTransform().PostTranslate(c.meshTranslation[0], c.meshTranslation[1], c.meshTranslation[2]);
    // The transforms are multiplied on the right, so a point is turned first and moved afterwards.
    mesh->GetWorldTransform().PostRotate(c.meshTurnAboutZ, 0.0f, 0.0f, 1.0f);
    m_Pool->SetOwnerMesh(mesh.get());

    // Called directly, without an update, so the initial values are read before any motion is
    // applied to them.
    m_Pool->GenerateParticle(0, m_Emitter.get(), nullptr);
    ASSERT_TRUE(m_Pool->IsAlive(0));
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(c.position[k], m_Pool->GetInitialPosition(0)[k], 1e-5f) << "position " << k;
        EXPECT_NEAR(c.velocity[k], m_Pool->GetInitialVelocity(0)[k], 1e-5f) << "velocity " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(
        PlacementCase{"AtTheEmitterOrigin", {0, 0, 0}, 0, false, {0, 0, 0}, 0, {0, 0, 0, 1}, {0, 2, 0, 0}},
        PlacementCase{"MovedEmitter", {1, 2, 3}, 0, false, {0, 0, 0}, 0, {1, 2, 3, 1}, {0, 2, 0, 0}},
        PlacementCase{"TurnedEmitter", {0, 0, 0}, 90, false, {0, 0, 0}, 0, {0, 0, 0, 1}, {-2, 0, 0, 0}},
        // A local effect leaves placing in the world to the renderer.
        PlacementCase{"LocalEffect", {1, 2, 3}, 0, false, {10, 0, 0}, 90, {1, 2, 3, 1}, {0, 2, 0, 0}},
        PlacementCase{"WorldSpaceEffect", {1, 2, 3}, 0, true, {10, 0, 0}, 0, {11, 2, 3, 1}, {0, 2, 0, 0}},
        PlacementCase{"TurnedWorldSpaceEffect", {0, 0, 0}, 0, true, {0, 0, 0}, 90, {0, 0, 0, 1}, {-2, 0, 0, 0}}),
    CaseName());

TEST_F(PoolTest, OneSpawnDrawsInItsFixedOrder)
{
    // A twin of the emitter's generator: lifetime, three position draws
    // (radius above 0), three velocity draws, rotation, spin factor, then
    // the birth time.
    midp::JRandom twin(kClock ^ kSeed);
    std::vector<float> r;
    // By index: 0 is the lifetime, 1 to 3 the position, 4 to 6 the velocity, 7 the rotation, 8 the
    // spin factor and 9 the birth time. A draw added, dropped or moved in the spawn code shifts
    // those after it and changes how every seeded effect looks.
    for (int i = 0; i < 10; ++i) {
        r.push_back(twin.NextFloat());
    }
    ParticleModePtr mode(MakeParticleMode(1000.0f));
    mode->m_LifetimeDeviation = 500.0f;
    mode->m_InitialRotation = 90.0f;
    mode->m_InitialRotationDeviation = 30.0f;
    mode->m_RotationSpeedDeviation = 0.5f;
    EmissionModePtr emission(MakeEmissionMode(10.0f));
    // With a radius of 0 the three position draws would not be taken, and the rotation would come
    // from r[4] and not from r[7].
    emission->m_EmissionRadius = 1.0f;
    Make(1, emission.get(), mode.get());
    // No particle is born at 0, so the generator is still untouched when the spawn at 100 takes
    // its first number.
    Step(0.0f);
    ASSERT_EQ(1, Step(100.0f));

    // 2r - 1 spreads a draw from 0 to 1 over -1 to 1, so lifetimes run from 500 to 1500; a draw of
    // 0.75 gives 1250.
    EXPECT_FLOAT_EQ(1000.0f + (2.0f * r[0] - 1.0f) * 500.0f, m_Pool->GetLifetime(0));
    const float degrees = 90.0f + (2.0f * r[7] - 1.0f) * 30.0f;
    // The mode holds degrees, the pool radians.
    EXPECT_NEAR(degrees * 3.14159265f / 180.0f, m_Pool->GetRotation(0), 1e-5f);
    EXPECT_FLOAT_EQ(1.0f + (2.0f * r[8] - 1.0f) * 0.5f, m_Pool->GetRotationSpeedFactor(0));
    // The draw is taken back from the end of the frame: 0.25 gives a birth at 75 ms.
    EXPECT_NEAR((1.0f - r[9]) * 100.0f, m_Pool->GetBirthTime(0), 1e-3f);
}

class SortTest : public PoolTest {
protected:
    // Six particles along +Y at different heights (speeds 1 to 11), all
    // born at 0, seen from above after one second.
    void Run(bool sorted)
    {
        ParticleModePtr mode(MakeParticleMode());
        mode->m_Sorted = sorted;
        EmissionModePtr emission(MakeEmissionMode(1000.0f, true, 1));
        emission->m_InitialSpeed = 1.0f;
        emission->m_InitialSpeedDeviation = 10.0f;
        Make(6, emission.get(), mode.get());
        m_Pool->SetIndexBuffer(m_Indices.get());
        m_Camera.PostTranslate(0.0f, 100.0f, 0.0f);
        Step(0.0f, nullptr, &m_Camera);
        // After one second each height equals the particle's speed, so the six lie between 1 and
        // 11 and the highest is the nearest to the camera at 100.
        Step(1000.0f, nullptr, &m_Camera);
    }

    midp::ReferenceCountedPointer<m3g::IndexBuffer> m_Indices{new m3g::IndexBuffer()};
    m3g::Transform m_Camera;
};

TEST_F(SortTest, NearestParticleIsDrawnFirst)
{
    Run(true);
    ASSERT_EQ(6u, m_Pool->draws.size());
    EXPECT_EQ(6, m_Pool->GetSortedCount());
    // Two triangles for each of the six live particles; the pool sets this count on the index
    // buffer it was given.
    EXPECT_EQ(12, m_Indices->GetPrimitiveCount());
    for (size_t j = 0; j < m_Pool->draws.size(); ++j) {
        EXPECT_EQ(static_cast<int>(j), m_Pool->draws[j].drawIndex);
        if (j > 0) {
            // The draws must go down in height while the stored distances go up. Equal distances
            // are let through, equal heights are not.
            EXPECT_GT(m_Pool->draws[j - 1].position[1], m_Pool->draws[j].position[1]) << "draw " << j;
            EXPECT_LE(m_Pool->GetSortedList()[j - 1].m_DistanceSquared, m_Pool->GetSortedList()[j].m_DistanceSquared);
        }
    }
    // Particles and camera share x = 0 and z = 0, so the distance is the difference in height
    // alone.
    const float nearest = 100.0f - m_Pool->draws[0].position[1];
    EXPECT_FLOAT_EQ(nearest * nearest, m_Pool->GetSortedList()[0].m_DistanceSquared);
}

TEST_F(SortTest, UnsortedPoolDrawsInSlotOrder)
{
    Run(false);
    ASSERT_EQ(6u, m_Pool->draws.size());
    EXPECT_EQ(12, m_Indices->GetPrimitiveCount());
    // The camera is the same as in the sorted run, but without the mode's flag it has no say: draw
    // index and slot go up together.
    for (size_t j = 0; j < m_Pool->draws.size(); ++j) {
        EXPECT_EQ(static_cast<int>(j), m_Pool->draws[j].drawIndex);
        EXPECT_EQ(static_cast<int>(j), m_Pool->draws[j].particle);
    }
}

TEST_F(PoolTest, SortedParticleWithoutAPlaceIsDrawnLast)
{
    ParticleModePtr mode(MakeParticleMode());
    mode->m_Sorted = true;
    EmissionModePtr emission(MakeEmissionMode(1000.0f));
    emission->m_InitialSpeed = 1.0f;
    Make(4, emission.get(), mode.get());
    Step(0.0f);
    ASSERT_EQ(2, Step(2.0f));
    // Read at the next births only, so the two particles already flying keep their speed. A
    // distance that is not a number compares false with everything and has no place of its own in
    // a sort, so the pool has to put such particles behind the rest.
    emission->m_InitialSpeed = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(2, Step(4.0f));
    ASSERT_EQ(4u, m_Pool->draws.size());
    EXPECT_FALSE(std::isnan(m_Pool->draws[0].position[1]));
    EXPECT_FALSE(std::isnan(m_Pool->draws[1].position[1]));
    EXPECT_TRUE(std::isnan(m_Pool->draws[2].position[1]));
    EXPECT_TRUE(std::isnan(m_Pool->draws[3].position[1]));
}

TEST(SortFunctionTest, ComparesSquaredDistances)
{
    struct Case {
        float a;
        float b;
        int expected;
    };
    for (const Case& c : {Case{1.0f, 2.0f, -1}, Case{2.0f, 1.0f, 1}, Case{3.0f, 3.0f, 0}}) {
        // The first field differs in all three cases, so the result of 0 for equal distances shows
        // that it does not break ties.
        EXPECT_EQ(c.expected, Particles::SortFunction({0, c.a}, {1, c.b})) << c.a << " vs " << c.b;
    }
}

TEST_F(PoolTest, BurstIsActiveUntilItsLastParticleDied)
{
    Make(8, MakeEmissionMode(100.0f, true, 0), MakeParticleMode(50.0f));
    EXPECT_TRUE(m_Pool->IsActive());
    int born = 0;
    for (float t : {0.0f, 10.0f, 20.0f, 50.0f}) {
        born += Step(t);
        // At 0 nothing is alive yet, but the burst still has particles to emit, and that alone
        // keeps the pool active. By 50 the births are 0 + 1 + 1 + 3 = 5 of eight.
        EXPECT_TRUE(m_Pool->IsActive()) << "at " << t;
    }
    ASSERT_LT(born, 8);
    Step(100.0f);
    ASSERT_EQ(8, m_Pool->GetEmittedCount());
    // The burst is now complete, so from here on it is the last particles that hold the pool
    // active.
    EXPECT_TRUE(m_Pool->IsActive());
    Step(200.0f);
    EXPECT_EQ(0, CountAlive(*m_Pool));
    EXPECT_FALSE(m_Pool->IsActive());
}

TEST_F(PoolTest, ContinuousPoolIsActiveWhileAParticleLives)
{
    Make(4, MakeEmissionMode(10.0f), MakeParticleMode(50.0f));
    // Unlike a burst, a continuous pool counts as active through its live particles alone, so it
    // is inactive before the first birth.
    EXPECT_FALSE(m_Pool->IsActive());
    Step(0.0f);
    ASSERT_EQ(1, Step(100.0f));
    EXPECT_TRUE(m_Pool->IsActive());
    m_Emitter->m_Emitting = false;
    Step(300.0f);
    EXPECT_FALSE(m_Pool->IsActive());
}

TEST_F(PoolTest, KillAllKillsEverySlotInOrder)
{
    Make(3, MakeEmissionMode(1000.0f, true, 1));
    ASSERT_EQ(3, Step(0.0f));
    m_Pool->KillAll(0, nullptr);
    // The kills were logged by the override, so KillAll goes through the virtual KillParticle, one
    // slot at a time from 0 up.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), m_Pool->kills);
    EXPECT_EQ(0, CountAlive(*m_Pool));
}

// The longest a pool may stay active must hold whatever the frame rate, the
// burst's delay and the spread of lifetimes: an effect that is not drawn is
// retired by it, and one retired while it could still show would vanish.
struct LongestActiveCase {
    const char* name;
    int slots;
    float rate;
    unsigned int burstDelay;
    float lifetime;
    float deviation;
    float step;
};

class LongestActiveTest : public PoolTest, public ::testing::WithParamInterface<LongestActiveCase> {};

TEST_P(LongestActiveTest, ABurstIsInactiveByThenFromItsStartOrAnyUpdate)
{
    const LongestActiveCase& c = GetParam();
    ParticleModePtr mode(MakeParticleMode(c.lifetime));
    mode->m_LifetimeDeviation = c.deviation;
    Make(c.slots, MakeEmissionMode(c.rate, true, c.burstDelay), mode.get());
    ASSERT_TRUE(m_Pool->IsActive());

    const float start = 1000.0f;
    // Taken before the first update, so this bound also has to cover the time until the first
    // births.
    const float fromStart = m_Pool->GetLongestActiveTime(c.step);
    ASSERT_TRUE(std::isfinite(fromStart));
    // Bounds taken after each update, each against the time it was taken.
    std::vector<std::pair<float, float>> fromUpdates;
    float t = start;
    // The frame limit turns a burst that never ends into a failed assertion and not a test that
    // hangs.
    for (int frame = 0; frame < 100000 && m_Pool->IsActive(); ++frame, t += c.step) {
        Step(t);
        fromUpdates.emplace_back(t, m_Pool->GetLongestActiveTime(c.step));
    }
    ASSERT_FALSE(m_Pool->IsActive()) << "never finished";
    // The loop adds one more step after its last update: when that came at 1900 with a step of
    // 100, t is 2000 here.
    const float finished = t - c.step;
    EXPECT_LE(finished - start, fromStart) << "from its start";
    for (const auto& taken : fromUpdates)
        EXPECT_LE(finished - taken.first, taken.second) << "from the update at " << taken.first;
}

// In FramesShorterThanTheInterval three frames of 33 ms fall short of the 100 ms interval, so a
// birth takes four frames, 132 ms, and a bound reckoned from the rate alone would be too short. In
// ADelayThatIsAFirstBudget 2 x 5 = 10 of the twelve come at once, and in SpreadLifetimes a
// particle may live 400 + 350 = 750 ms.
INSTANTIATE_TEST_SUITE_P(
    Bursts, LongestActiveTest,
    ::testing::Values(LongestActiveCase{"OneAFrame", 4, 10.0f, 0, 500.0f, 0.0f, 100.0f},
                      LongestActiveCase{"FramesShorterThanTheInterval", 6, 10.0f, 0, 300.0f, 0.0f, 33.0f},
                      LongestActiveCase{"FramesLongerThanTheInterval", 8, 100.0f, 0, 50.0f, 0.0f, 33.0f},
                      LongestActiveCase{"SpreadLifetimes", 16, 40.0f, 0, 400.0f, 350.0f, 33.0f},
                      LongestActiveCase{"ADelayShorterThanAnInterval", 3, 0.5f, 1, 200.0f, 0.0f, 33.0f},
                      LongestActiveCase{"ADelayThatIsAFirstBudget", 12, 5.0f, 2, 100.0f, 0.0f, 33.0f},
                      LongestActiveCase{"ShorterLivedThanAFrame", 4, 20.0f, 0, 0.5f, 0.0f, 33.0f}),
    [](const ::testing::TestParamInfo<LongestActiveCase>& param) { return std::string(param.param.name); });

TEST_F(PoolTest, WhatEmitsOnNeverRunsOutAndWhatStoppedRunsOutWithItsParticles)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float step = 33.0f;

    Make(4, MakeEmissionMode(10.0f), MakeParticleMode(50.0f));
    EXPECT_EQ(infinity, m_Pool->GetLongestActiveTime(step)) << "a continuous emitter";
    m_Emitter->m_Emitting = false;
    // A death is only noticed at an update, so one step is added to the lifetime: 50 + 33 = 83. No
    // particle was ever born here, so the bound comes from the mode and not from what is alive.
    EXPECT_EQ(50.0f + step, m_Pool->GetLongestActiveTime(step)) << "a stopped one: its last particle's life";

    Make(4, MakeEmissionMode(0.0f, true), MakeParticleMode(50.0f));
    EXPECT_EQ(infinity, m_Pool->GetLongestActiveTime(step)) << "a burst that emits nothing never completes";
    Make(4, MakeEmissionMode(10.0f, true), MakeParticleMode(50.0f));
    m_Emitter->m_Emitting = false;
    // A burst stays active until it has emitted everything, so switching it off midway gives no
    // end, whereas a continuous emitter gets one.
    EXPECT_EQ(infinity, m_Pool->GetLongestActiveTime(step)) << "nor does one held back";
    EXPECT_EQ(infinity, m_Pool->GetLongestActiveTime(std::nanf(""))) << "a step that is not a number";

    Make(0, MakeEmissionMode(10.0f, true), MakeParticleMode(0.0f));
    // The lifetime of 0 counts as 1 ms, which with the step makes 34.
    EXPECT_EQ(Particles::kMinimumLifetime + step, m_Pool->GetLongestActiveTime(step))
        << "an empty burst has nothing to emit; lifetimes are at least a millisecond";
}

}  // namespace
}  // namespace particles
