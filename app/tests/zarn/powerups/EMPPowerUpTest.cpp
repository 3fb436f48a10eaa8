// The EMP on the looped test race (EmpStripRig.h): a police car at 100 m on
// the main path facing -Z, its target placed by hand, 33 ms steps. The
// blast model is the effect model of the car effects' tests, with
// "EndActivate" 400 ms into "ACTIVATE" and "EndDeactivate" 400 ms into
// "DEACTIVATE".

#include "zarn/powerups/EMPPowerUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../car/CarEffectFiles.h"
#include "EmpStripRig.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/VFS.h"
#include "qx/layout/LayoutData.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/powerups/JammerPowerUp.h"

namespace empstriptest {
namespace {

using zarn::powerups::EMPPowerUp;

// At 33 ms a step, no whole number of steps adds up to the default 3000 ms lock: 90 steps give
// 2970 ms and 91 give 3003 ms. The tests therefore expect the decision on step 91.
constexpr int kStepMs = 33;
// Packed as alpha, red, green, blue from the top byte down, so this is opaque with red 0xC8. The
// frame takes its colours from the layout database, where SetUp stores both values.
constexpr uint32_t kRed = 0xFFC80000u;
constexpr uint32_t kGreen = 0xFF00B400u;

// Gives each test a police car named "cop" with an armed EMP, standing at 100 m. A test adds
// targets, activates the gadget and drives it by calling Update through Step, since nothing else
// advances it. Outcomes are read from the gadget's getters and from the race's log, which Take
// empties, so a test calls Take before the part it wants to check.
class EMPPowerUpTest : public EmpStripTest {
protected:
    void SetUp() override
    {
        // Has to come first: it creates m_Files and mounts it, and the lines below add files to
        // it.
        EmpStripTest::SetUp();
        AddEffectModel(EMPPowerUp::kBlastModelFile);
        // The database must be in the file system before Load reads it from the same path.
        m_Files->AddFile(L"/published/layoutdata/layouts.xml.sb",
                         support::LayoutDatabaseBuilder().Colour("UI_RED", kRed).Colour("UI_GREEN", kGreen).Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts/");

        m_Cop = &m_Race.AddCar("cop");
        m_Cop->PlaceAt(100.0f);
        // Arm returns a reference to the gadget itself. The shared pointer lives on in the car's
        // power-up state, so m_Emp stays valid as long as the cop does.
        m_Emp = &m_Cop->Arm(boost::make_shared<EMPPowerUp>());
    }

    EmpStripCar& AddTarget(float distance, const Vector3& world, const std::string& name = "target")
    {
        // The race holds its cars by shared pointer, so the returned reference survives later
        // AddCar calls that make the list grow.
        EmpStripCar& car = m_Race.AddCar(name);
        car.PlaceAt(distance, world);
        return car;
    }
    // Steps the gadget; true when it has just ended its lock.
    bool Step(int milliseconds = kStepMs) { return m_Emp->Update(qx::Timestep(milliseconds)); }
    // Activates and steps until the lock is decided; the number of steps.
    int RunLock()
    {
        m_Emp->Activate();
        // Drops the lines logged by the activation, so that the next Take shows just the lock and
        // its outcome.
        m_Race.Take();
        // The limit of 200 steps is 6600 ms, more than twice the default lock. A lock that never
        // ends gives -1 instead of a hang.
        for (int i = 1; i <= 200; ++i)
            if (Step())
                return i;
        return -1;
    }

    // Both pointers are borrowed from m_Race.cars. TearDown clears that list, so they are stale
    // until SetUp runs again.
    EmpStripCar* m_Cop = nullptr;
    EMPPowerUp* m_Emp = nullptr;
};

TEST_F(EMPPowerUpTest, TheLockIsDecidedOnTheFirstUpdateAfterThreeSeconds)
{
    AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    m_Emp->Activate();
    EXPECT_EQ(m_Emp->GetStepCount(), 4u);
    EXPECT_EQ(m_Emp->GetStepTime(), 750u);
    EXPECT_EQ(m_Emp->GetPhase(), EMPPowerUp::Phase::kLocking);
    // 90 steps are 2970 ms: three steps done, the remainders carried.
    for (int i = 0; i < 90; ++i)
        ASSERT_FALSE(Step()) << "step " << i;
    EXPECT_EQ(m_Emp->GetStepsDone(), 3u);
    // 2970 - 2250 leaves 720 ms in the fourth step. If the remainders were dropped at each step's
    // end, this value would be smaller and the decision would come later.
    EXPECT_EQ(m_Emp->GetTimeInStep(), 2970u - 3u * 750u);
    EXPECT_TRUE(Step());
    EXPECT_FALSE(m_Emp->IsActive());
}

TEST_F(EMPPowerUpTest, AHitCreditsTheOwnerAndDisablesTheTarget)
{
    EmpStripCar& target = AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    m_Emp->Activate();
    const std::vector<std::string> started = m_Race.Take();
    EXPECT_TRUE(Contains(started, "cop StartEMPLockOnSound")) << Joined(started);
    // The log line reads car, event id, gadget. The target is told at activation that it has been
    // picked, long before the lock is decided.
    EXPECT_TRUE(Contains(started, "target 1126 6")) << Joined(started);
    EXPECT_TRUE(Contains(started, "cop vo emp/activated 1")) << Joined(started);
    EXPECT_EQ(m_Emp->GetTarget(), &target);

    while (!Step()) {
    }
    const std::vector<std::string> ended = m_Race.Take();
    // The target's own reaction (its sound and line) follows its hit.
    const std::vector<std::string> expected = {"cop 1129 6", "cop StartEMPHitSound", "cop vo emp/succeeded 0",
                                               "target 1128 6"};
    // Guards the begin() + 4 below, which would run past the end of a shorter log. Just the first
    // four lines are compared, because the target's reaction adds more after them.
    ASSERT_GE(ended.size(), expected.size()) << Joined(ended);
    EXPECT_EQ(std::vector<std::string>(ended.begin(), ended.begin() + 4), expected) << Joined(ended);
    EXPECT_TRUE(target.IsPowerUpEffectActive(zarn::powerups::EMP));
}

// Path distance and world position are set separately because the lock looks at both: the gap
// along the main path against the range, and the direction in the world against the cone. With the
// cop at 100 m, a targetDistance of 174 is a gap of 74 m, inside 75, while 175 is exactly 75 and
// already outside.
struct LockCase {
    const char* name;
    float targetDistance;  // main path
    Vector3 targetWorld;
    float lockRange;
    bool traffic;
    bool hit;
};

// The cop stands at 100 m, at (0, 0, -100), facing -Z.
const LockCase kLockCases[] = {
    {"straight ahead 30 m", 130.0f, Vector3(0.0f, 0.0f, -130.0f), 75.0f, false, true},
    {"level with the owner", 100.0f, Vector3(0.0f, 0.0f, -105.0f), 75.0f, false, false},
    {"74 m ahead", 174.0f, Vector3(0.0f, 0.0f, -174.0f), 75.0f, false, true},
    {"75 m ahead", 175.0f, Vector3(0.0f, 0.0f, -175.0f), 75.0f, false, false},
    {"beyond 75 m", 180.0f, Vector3(0.0f, 0.0f, -180.0f), 75.0f, false, false},
    {"AI police, 39 m", 139.0f, Vector3(0.0f, 0.0f, -139.0f), 40.0f, false, true},
    {"AI police, beyond 40 m", 145.0f, Vector3(0.0f, 0.0f, -145.0f), 40.0f, false, false},
    // cos 60 degrees is exactly the cone's 0.5: outside.
    {"60 degrees off the nose", 130.0f, Vector3(30.0f * 0.8660254f, 0.0f, -100.0f - 30.0f * 0.5f), 75.0f, false,
     false},
    {"55 degrees off the nose", 130.0f, Vector3(30.0f * 0.819152f, 0.0f, -100.0f - 30.0f * 0.5735764f), 75.0f, false,
     true},
    {"behind the police car", 70.0f, Vector3(0.0f, 0.0f, -70.0f), 75.0f, false, false},
    {"traffic ahead", 120.0f, Vector3(0.0f, 0.0f, -120.0f), 75.0f, true, true},
};

TEST_F(EMPPowerUpTest, OnlyATargetInsideTheLockZoneIsHit)
{
    // Each case needs a fresh cop and target, so the fixture is taken down and set up again inside
    // the loop. The first pass discards what the framework's own SetUp built. m_Race itself stays,
    // and RunLock empties whatever is left in its log.
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        m_Race.localDriver = nullptr;
        SetUp();
        EmpStripCar& target = AddTarget(c.targetDistance, c.targetWorld);
        target.traffic = c.traffic;
        m_Emp->SetLockRange(c.lockRange);
        // Misses take 91 steps as well: a target outside the zone does not end the lock early, it
        // is judged when the time is up.
        ASSERT_EQ(RunLock(), 91);
        const std::vector<std::string> log = m_Race.Take();
        if (c.hit) {
            EXPECT_TRUE(Contains(log, "cop 1129 6")) << Joined(log);
            EXPECT_TRUE(Contains(log, "target 1128 6")) << Joined(log);
            // A hit moves on to the blast, which still needs updates although the gadget no longer
            // counts as active. A miss goes straight back to idle.
            EXPECT_EQ(m_Emp->GetPhase(), EMPPowerUp::Phase::kBlast);
        } else {
            // Compared as a whole, so a miss must log nothing else. The "target 1127 6" line also
            // shows that a car behind the cop was still taken as the target when it was the sole
            // candidate on the loop.
            const std::vector<std::string> expected = {"cop 1130 6", "target 1127 6", "cop vo emp/failed 2"};
            EXPECT_EQ(log, expected) << Joined(log);
            EXPECT_EQ(m_Emp->GetPhase(), EMPPowerUp::Phase::kIdle);
        }
    }
}

TEST_F(EMPPowerUpTest, ATargetJustAcrossTheLapSeamLocks)
{
    // The cop near the end of the lap, the target 10 m on, past the line.
    m_Cop->PlaceAt(995.0f, Vector3(0.0f, 0.0f, -995.0f));
    // The gap wraps round the 1000 m lap: 5 + 1000 - 995 = 10 m ahead. A plain subtraction would
    // give -990 and put the target behind.
    EmpStripCar& target = AddTarget(5.0f, Vector3(0.0f, 0.0f, -1005.0f));
    ASSERT_EQ(RunLock(), 91);
    EXPECT_EQ(m_Emp->GetTarget(), &target);
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_TRUE(Contains(log, "target 1128 6")) << Joined(log);
}

TEST_F(EMPPowerUpTest, TheEMPMayLockOntoTraffic)
{
    AddTarget(160.0f, Vector3(0.0f, 0.0f, -160.0f), "racer");
    // Traffic 20 m ahead is picked over the racer 60 m ahead; being traffic does not put a car
    // behind racers in the choice.
    EmpStripCar& traffic = AddTarget(120.0f, Vector3(0.0f, 0.0f, -120.0f), "traffic");
    traffic.traffic = true;
    ASSERT_EQ(RunLock(), 91);
    EXPECT_EQ(m_Emp->GetTarget(), &traffic);
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_TRUE(Contains(log, "traffic 1128 6")) << Joined(log);
    EXPECT_TRUE(Contains(log, "cop 1129 6")) << Joined(log);
}

// decidingStep is the value RunLock returns, counted from 1.
struct TimingCase {
    const char* name;
    uint32_t totalMs;
    uint32_t steps;
    int decidingStep;  // of 33 ms
};

// A step ends once its time is exceeded, not when it is just reached: 30 updates make exactly 990
// ms, and the lock is decided on the 31st, at 1023 ms. One update finishes at most one step, so
// four steps of 0 ms still take four updates.
const TimingCase kTimingCases[] = {
    {"the defaults", 3000u, 4u, 91},
    {"one step of 990 ms", 990u, 1u, 31},
    // No steps at all would divide by zero: it is one step.
    {"no steps", 990u, 0u, 31},
    // A lock of no time is decided on its first step.
    {"no time", 0u, 4u, 4},
};

TEST_F(EMPPowerUpTest, TheLockHasAtLeastOneStep)
{
    AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    // The cases share one cop and one target, so each lock starts while the effects of the
    // previous hit may still be running.
    for (const TimingCase& c : kTimingCases) {
        SCOPED_TRACE(c.name);
        m_Emp->SetLockTiming(c.totalMs, c.steps);
        EXPECT_EQ(RunLock(), c.decidingStep);
        EXPECT_GE(m_Emp->GetStepCount(), 1u);
        // The target, still under the last hit, hears no new 1128.
        EXPECT_TRUE(Contains(m_Race.Take(), "cop 1129 6"));
    }
}

TEST_F(EMPPowerUpTest, TheTargetsJammerBreaksTheLock)
{
    EmpStripCar& target = AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    zarn::powerups::JammerPowerUp& jammer = target.Arm(boost::make_shared<zarn::powerups::JammerPowerUp>());
    // The cop's EMP in use, as its manager runs it.
    m_Cop->State()->AddChargeSeconds(100.0f);
    m_Cop->State()->Update(qx::Timestep(kStepMs));
    // Activated through the state and not on the gadget directly, because the test goes on to read
    // the state's charge.
    ASSERT_TRUE(m_Cop->State()->Activate());
    // 30 steps are 990 ms, well inside the 3000 ms lock, so the jammer meets a lock in progress.
    for (int i = 0; i < 30; ++i)
        Step();
    m_Race.Take();

    // No Step follows before the checks: the jammer's activation has to end the lock within this
    // very call.
    jammer.Activate();
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_TRUE(Contains(log, "target 1074 -1")) << Joined(log);
    EXPECT_TRUE(Contains(log, "cop 1130 6")) << Joined(log);
    EXPECT_FALSE(m_Emp->IsActive());
    EXPECT_EQ(m_Cop->State()->GetCharge(), 0) << "recharging from the start";
    EXPECT_FALSE(m_Emp->GetFrameMesh()->IsRenderingEnabled());
}

TEST_F(EMPPowerUpTest, WithoutATargetTheFirstStepFails)
{
    m_Emp->Activate();
    EXPECT_EQ(m_Emp->GetTarget(), nullptr);
    m_Race.Take();
    // With nothing to lock onto the gadget gives up after 33 ms instead of running the full three
    // seconds. The log has no 1127 line, as there is no target to tell.
    EXPECT_TRUE(Step());
    const std::vector<std::string> expected = {"cop 1130 6", "cop vo emp/failed 2"};
    EXPECT_EQ(m_Race.Take(), expected);
}

TEST_F(EMPPowerUpTest, TheNearestCarAheadIsTheTarget)
{
    // On the loop this car is 960 m ahead of the cop, not 40 m behind, so it loses to the cars at
    // 20 m and 50 m.
    AddTarget(60.0f, Vector3(0.0f, 0.0f, -60.0f), "behind");
    AddTarget(150.0f, Vector3(0.0f, 0.0f, -150.0f), "far");
    EmpStripCar& near = AddTarget(120.0f, Vector3(0.0f, 0.0f, -120.0f), "near");
    m_Emp->Activate();
    EXPECT_EQ(m_Emp->GetTarget(), &near);
}

TEST_F(EMPPowerUpTest, TheFrameIsGreenInLockAndRedOutOfIt)
{
    EmpStripCar& target = AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    m_Emp->Activate();
    Step();
    const uint32_t* colours = m_Emp->GetFrameColours();
    // Vertices 0 to 3 are the cursor and 4 to 7 the target frame, both opaque. Vertex 8 is the
    // first one after them and has the same colour at alpha 0x80.
    EXPECT_EQ(colours[0], kGreen);
    EXPECT_EQ(colours[7], kGreen);
    EXPECT_EQ(colours[8], (kGreen & 0x00FFFFFFu) | 0x80000000u);
    // The colour array of the mesh carries the same bytes: R, G, B, A.
    signed char bytes[4] = {};
    // The array hands out signed bytes, where 0xB4 reads as -76, hence the casts to uint8_t before
    // comparing.
    m_Emp->GetFrameMesh()->GetVertexBuffer()->GetColors()->Get(0, 1, bytes);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xB4);
    EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 0xFF);

    // Now 100 m ahead, past the 75 m range. The colour changes on the next step while the lock
    // keeps running.
    target.PlaceAt(200.0f, Vector3(0.0f, 0.0f, -200.0f));
    Step();
    EXPECT_TRUE(m_Emp->IsOutOfLock());
    EXPECT_EQ(m_Emp->GetFrameColours()[0], kRed);
}

struct FramePixel {
    const char* name;
    int x;
    int y;
    uint32_t rgb;  // the frame buffer's alpha is left out: blending writes it too
};

// PixelAt has alpha in its lowest byte, so shifting right by 8 leaves red, green, blue: 0x00B400FF
// becomes 0x00B400.
void ExpectColours(const support::GLRendererTarget& target, const std::vector<FramePixel>& points)
{
    for (const FramePixel& p : points)
        EXPECT_EQ(target.PixelAt(p.x, p.y) >> 8, p.rgb)
            << std::hex << "0x" << target.PixelAt(p.x, p.y) << " at " << std::dec << p.x << ", " << p.y << ": "
            << p.name;
}

TEST_F(EMPPowerUpTest, TheFramePaintsGreenInLockAndRedOutOfIt)
{
    const std::unique_ptr<support::GLRendererTarget> target = cartest::IdentityCameraTarget();
    ASSERT_TRUE(target) << "no headless GL context";
    // Inside the picture (x and y -1 .. 1): the start point 1 m above the
    // cop at z = 0.5, the target at z = -0.5; the target frame (3.075 m by
    // 1.68 m) covers the middle band, nothing reaches the top rows.
    m_Cop->PlaceAt(100.0f, Vector3(0.0f, -1.0f, 0.5f));
    // The path gap stays at 30 m although the cars stand little more than a metre apart in the
    // world, which keeps the frame inside the small picture.
    EmpStripCar& car = AddTarget(130.0f, Vector3(0.0f, 0.0f, -0.5f));
    m_Emp->Activate();
    Step();
    ASSERT_FALSE(m_Emp->IsOutOfLock());
    cartest::DrawWorld(*target, m_Race.world.get());
    ExpectColours(*target, {{"centre, in lock", 32, 32, 0x00B400u},
                            {"left of centre, in lock", 8, 32, 0x00B400u},
                            {"top row, clear", 32, 1, 0x000000u}});

    // Just the path distance changes, to 100 m ahead; the world position is the same. The frame
    // must turn red where it stands, so the centre pixel can be compared directly.
    car.PlaceAt(200.0f, Vector3(0.0f, 0.0f, -0.5f));
    Step();
    ASSERT_TRUE(m_Emp->IsOutOfLock());
    cartest::DrawWorld(*target, m_Race.world.get());
    ExpectColours(*target, {{"centre, out of lock", 32, 32, 0xC80000u}, {"top row, clear", 32, 1, 0x000000u}});

    // Once the lock is decided the frame is gone.
    while (!Step()) {
    }
    cartest::DrawWorld(*target, m_Race.world.get());
    // The target was out of range at the end, so the lock failed and there is no blast to cover
    // the centre either.
    ExpectColours(*target, {{"centre, after the lock", 32, 32, 0x000000u}});
}

TEST_F(EMPPowerUpTest, TheFrameRunsFromThePoliceCarToTheTarget)
{
    AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    m_Emp->Activate();
    EXPECT_TRUE(m_Emp->GetFrameMesh()->IsRenderingEnabled());
    Step();
    const float* p = m_Emp->GetFramePositions();
    // Averages a quad's four corners, stored as three floats a vertex. Quad 1 is vertices 4 to 7,
    // floats 12 to 23.
    auto centre = [p](int quad) {
        Vector3 sum(0.0f);
        for (int v = 0; v < 4; ++v)
            sum += Vector3(p[(quad * 4 + v) * 3], p[(quad * 4 + v) * 3 + 1], p[(quad * 4 + v) * 3 + 2]);
        return sum * 0.25f;
    };
    // Without a race camera the quads face along Z; the target frame sits on
    // the target, the cursor at the start point 1 m above the police car.
    EXPECT_NEAR(centre(1).getZ(), -130.0f, 1e-3f);
    EXPECT_NEAR(centre(0).getY(), 1.0f, 1e-4f);
    EXPECT_NEAR(centre(0).getZ(), -100.0f, 1e-3f);
    // From the start point (0, 1, -100) to the target (0, 0, -130) is the square root of 901,
    // about 30.017 m. The scale is then about 1.750 and the frame about 5.25 m wide.
    const float d = std::sqrt(30.0f * 30.0f + 1.0f);
    // The target frame grows 0.025 per metre: its full width is 3 m scaled.
    EXPECT_NEAR(p[5 * 3] - p[4 * 3], 3.0f * (1.0f + d * 0.025f), 1e-3f);
    EXPECT_EQ(m_Emp->GetFrameMesh()->GetParent(), m_Race.world.get());

    while (!Step()) {
    }
    EXPECT_FALSE(m_Emp->GetFrameMesh()->IsRenderingEnabled());
}

TEST_F(EMPPowerUpTest, CarsOnTopOfEachOtherLeaveTheFrameFinite)
{
    // The target exactly at the frame's start point: the line has no length.
    AddTarget(130.0f, Vector3(0.0f, 1.0f, -100.0f));
    m_Emp->Activate();
    // 100 steps go past the decision on step 91, so the positions are checked after a complete
    // lock, not just after its first frame.
    for (int i = 0; i < 100; ++i)
        Step();
    const float* p = m_Emp->GetFramePositions();
    // Normalising a line of zero length would divide by zero, and the resulting NaN would show up
    // in these positions.
    for (int i = 0; i < EMPPowerUp::kFrameVertexCount * 3; ++i)
        ASSERT_TRUE(std::isfinite(p[i])) << i;
}

TEST_F(EMPPowerUpTest, TheBlastPlaysItsClipsAndHides)
{
    AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    RunLock();
    const boost::shared_ptr<Model>& blast = m_Emp->GetBlastModel();
    ASSERT_TRUE(blast->animPlayer);
    EXPECT_EQ(blast->rootGroup->GetParent(), m_Race.world.get());
    EXPECT_FALSE(blast->IsHidden());
    EXPECT_EQ(cartest::Ascii(blast->animPlayer->currentAnimId), "ACTIVATE");
    // "EndActivate" at 400 ms.
    for (int t = 0; t < 450; t += 50)
        Step(50);
    EXPECT_EQ(cartest::Ascii(blast->animPlayer->currentAnimId), "ACTIVE");
    m_Race.Take();
    int elapsed = 0;
    // The 10000 ms limit ends the loop if the clip never changes; the check after it then fails
    // with the clip's name.
    while (cartest::Ascii(blast->animPlayer->currentAnimId) == "ACTIVE" && elapsed < 10000) {
        Step(50);
        elapsed += 50;
    }
    EXPECT_EQ(cartest::Ascii(blast->animPlayer->currentAnimId), "DEACTIVATE");
    // "ACTIVE" lasts about four seconds. The tolerance of 60 ms allows for the 50 ms steps and for
    // time carried over from the clip before.
    EXPECT_NEAR(static_cast<float>(elapsed), 4000.0f, 60.0f);
    EXPECT_TRUE(Contains(m_Race.Take(), "cop StopEMPHitSound"));
    // Ten steps give 500 ms, enough to pass "EndDeactivate" at 400 ms, after which the model is
    // hidden and the gadget idle.
    for (int t = 0; t < 500; t += 50)
        Step(50);
    EXPECT_TRUE(blast->IsHidden());
    EXPECT_EQ(m_Emp->GetPhase(), EMPPowerUp::Phase::kIdle);
}

// The first axis's length of the blast's placement on the target.
float BlastScale(const Model& blast)
{
    m3g::Transform transform;
    blast.rootGroup->GetCompositeTransform(&transform);
    float m[16];
    transform.Get(m);
    return std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
}

TEST_F(EMPPowerUpTest, ABlastThePlayerSeesGrowsWithDistance)
{
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "the player's EMP" : "an AI's EMP");
        TearDown();
        SetUp();
        // Set after SetUp, because TearDown resets the local driver to null.
        m_Race.localDriver = player ? m_Cop : nullptr;
        // The path gap is 30 m but the world gap 40 m, so the result tells which one is used: 1 +
        // 40 * 0.025 = 2.0, where the path gap would give 1.75. For an AI's EMP the scale stays 1.
        AddTarget(130.0f, Vector3(0.0f, 0.0f, -140.0f));
        ASSERT_EQ(RunLock(), 91);
        Step();
        const Model& blast = *m_Emp->GetBlastModel();
        EXPECT_NEAR(cartest::NodeTranslation(*blast.rootGroup).getZ(), -140.0f, 1e-3f);
        // 40 m from the cop to its target.
        EXPECT_NEAR(BlastScale(blast), player ? 1.0f + 40.0f * 0.025f : 1.0f, 1e-4f);
    }
}

TEST_F(EMPPowerUpTest, TheTargetLeavingTheRaceRechargesTheEMP)
{
    EmpStripCar& target = AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    m_Emp->Activate();
    ASSERT_TRUE(m_Emp->IsActive());
    EmpStripCar& other = AddTarget(140.0f, Vector3(0.0f, 0.0f, -140.0f), "other");
    // A car that is not the target leaves the race without touching the lock.
    m_Emp->OnTargetEliminated(&other);
    EXPECT_TRUE(m_Emp->IsActive());
    m_Emp->OnTargetEliminated(&target);
    EXPECT_FALSE(m_Emp->IsActive());
    EXPECT_EQ(m_Emp->GetTarget(), nullptr);
    // Recharging from the start.
    EXPECT_EQ(m_Cop->State()->GetCharge(), 0);
}

// The first three values go into the received record, the last three are what the gadget should
// hold after applying it.
struct RecordCase {
    const char* name;
    float blastTime;
    uint32_t stepsDone;
    uint32_t timeInStep;
    float expectedBlastTime;
    uint32_t expectedSteps;
    uint32_t expectedTime;
};

// Steps are capped at the count, 4, and the time at the step length, 750 ms. A blast time that is
// negative or not finite becomes 0.
const RecordCase kRecordCases[] = {
    {"plain values", 1.5f, 2u, 100u, 1.5f, 2u, 100u},
    {"steps past the count", 1.0f, 99u, 10u, 1.0f, 4u, 10u},
    {"time past the step", 1.0f, 1u, 4000000000u, 1.0f, 1u, 750u},
    {"negative blast time", -2.0f, 1u, 5u, 0.0f, 1u, 5u},
    {"blast time not a number", std::numeric_limits<float>::quiet_NaN(), 1u, 5u, 0.0f, 1u, 5u},
    {"infinite blast time", std::numeric_limits<float>::infinity(), 1u, 5u, 0.0f, 1u, 5u},
};

TEST_F(EMPPowerUpTest, ReceivedRecordsAreClamped)
{
    AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        m_Emp->Activate();
        zarn::multiplayer::PowerupUpdate update;
        // Stamps the record with the activation that has just begun, so that it belongs to the
        // current lock.
        update.SetActivationCount(m_Emp->GetActivationCount());
        update.SetFloat(1, c.blastTime);
        // Word 1 holds the blast time as a float, word 2 the steps done and word 3 the
        // milliseconds in the current step.
        update.words[2] = c.stepsDone;
        update.words[3] = c.timeInStep;
        // Captured to keep the complaints about bad values out of the test output; the text itself
        // is checked in the next test.
        qx::testsupport::CapturedStderr([&] { m_Emp->ApplyUpdate(update); });
        EXPECT_FLOAT_EQ(m_Emp->GetBlastTime(), c.expectedBlastTime);
        EXPECT_EQ(m_Emp->GetStepsDone(), c.expectedSteps);
        EXPECT_EQ(m_Emp->GetTimeInStep(), c.expectedTime);
        // A clamped record still ends on a later step, never past the count.
        int steps = 0;
        // Even with the steps already at the count of 4, further updates must end the lock rather
        // than count on past it.
        while (!Step() && steps < 200)
            ++steps;
        EXPECT_LT(steps, 200);
        EXPECT_LE(m_Emp->GetStepsDone(), m_Emp->GetStepCount());
    }
}

TEST_F(EMPPowerUpTest, ABadBlastTimeIsRefusedWithALogLine)
{
    zarn::multiplayer::PowerupUpdate update;
    update.SetFloat(1, std::numeric_limits<float>::quiet_NaN());
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Emp->ApplyUpdate(update); });
    EXPECT_NE(log.find("blast time"), std::string::npos) << log;
}

TEST_F(EMPPowerUpTest, TheRecordCarriesTheLockProgress)
{
    AddTarget(130.0f, Vector3(0.0f, 0.0f, -130.0f));
    m_Emp->Activate();
    for (int i = 0; i < 30; ++i)
        Step();
    zarn::multiplayer::PowerupUpdate update;
    m_Emp->PrepareUpdate(update);
    EXPECT_EQ(update.GetActivationCount(), 1);
    EXPECT_EQ(update.words[2], 1u);
    // 30 steps are 990 ms: one step of 750 ms done and 240 ms into the second. The blast time is
    // still 0 because no blast has started.
    EXPECT_EQ(update.words[3], 30u * 33u - 750u);
    EXPECT_FLOAT_EQ(update.GetFloat(1), 0.0f);
}

TEST_F(EMPPowerUpTest, ALockRangeThatIsNotPositiveIsRefused)
{
    // NaN compares false with everything, so a plain "<= 0" test would let it through; it needs
    // its own case. After each refusal the range is still the default 75 m.
    for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        qx::testsupport::CapturedStderr([&] { m_Emp->SetLockRange(bad); });
        EXPECT_FLOAT_EQ(m_Emp->GetLockRange(), 75.0f) << bad;
    }
    m_Emp->SetLockRange(EMPPowerUp::kAILockRange);
    EXPECT_FLOAT_EQ(m_Emp->GetLockRange(), 40.0f);
}

}  // namespace
}  // namespace empstriptest
