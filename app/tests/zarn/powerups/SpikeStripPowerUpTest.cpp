// The spike strip on the looped test race (EmpStripRig.h): a police car at
// 100 m, at (0, 0, -100), facing -Z along the track; a strip laid there
// lies across the road (its line along X), so a car driving along -Z
// crosses it. 33 ms steps. The strip model is the effect model of the car
// effects' tests ("EndActivate" 400 ms into "ACTIVATE").

#include "zarn/powerups/SpikeStripPowerUp.h"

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
#include "qx/VFS.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

namespace empstriptest {
namespace {

using zarn::powerups::SpikeStripPowerUp;

// At this step the waits are not hit exactly, so each time limit is tested on the first multiple
// of 33 ms that passes it.
constexpr int kStepMs = 33;

// Counts whole lines equal to the given one. Used where an event must come exactly once, which a
// plain search of the log could not tell from twice.
size_t Count(const std::vector<std::string>& log, const std::string& line)
{
    return static_cast<size_t>(std::count(log.begin(), log.end(), line));
}

// Gives each test a police car armed with a strip that is not yet activated. The tests move car
// bodies, step the strip and then read the race's log, in which a line such as "racer 1128 5"
// names the car that got the event.
class SpikeStripPowerUpTest : public EmpStripTest {
protected:
    // The base set-up comes first, since the race is used here. The strip also needs its object
    // manager before a test activates it, because laying a strip enters it in that manager's list.
    void SetUp() override
    {
        EmpStripTest::SetUp();
        AddEffectModel(SpikeStripPowerUp::kModelFile);
        m_Cop = &m_Race.AddCar("cop");
        m_Cop->PlaceAt(100.0f);
        m_Strip = &m_Cop->Arm(boost::make_shared<SpikeStripPowerUp>());
        m_Strip->SetSpecialObjectManager(&m_Objects);
    }

    // A car 300 m on, out of the strip's way unless moved.
    EmpStripCar& AddCar(const std::string& name, float distance = 400.0f)
    {
        EmpStripCar& car = m_Race.AddCar(name);
        car.PlaceAt(distance);
        return car;
    }
    // Returns what the strip's update returns: true on the step on which the strip ends, false
    // while it is waiting or lying.
    bool Step(int milliseconds = kStepMs) { return m_Strip->Update(qx::Timestep(milliseconds)); }
    // Activates as an AI's strip and steps until it is laid at the cop.
    void LayAIStrip()
    {
        // The cop must not be the local driver here, or the strip would wait 6000 ms as a player's
        // does. An AI's strip is laid on the 46th step; the bound of 100 steps (3300 ms) only
        // stops a strip that is never laid from hanging the test. Emptying the log at the end
        // leaves a test just the events that follow the laying.
        m_Strip->Activate();
        for (int i = 0; i < 100 && !m_Strip->HasBeenDeployed(); ++i)
            Step();
        ASSERT_TRUE(m_Strip->HasBeenDeployed());
        m_Race.Take();
    }
    // The car's body crosses the line z = -100 this step, x metres from
    // the strip's centre, driving along -Z.
    static void CrossAt(EmpStripCar& car, float x)
    {
        // The move passes z = -100 exactly half way, so the crossing point is x itself. Nothing is
        // hit until the next Step() looks at the move.
        car.MoveBody(Vector3(x, 0.0f, -99.0f), Vector3(x, 0.0f, -101.0f));
    }

    zarn::track::SpecialObjectManager m_Objects;
    // Both pointers are borrowed: the car belongs to the race and the strip goes with its car, so
    // a test that clears the race's cars must drop them too.
    EmpStripCar* m_Cop = nullptr;
    SpikeStripPowerUp* m_Strip = nullptr;
};

struct DropCase {
    const char* name;
    bool player;
    int lastWaitingStep;  // the strip is laid on the step after this
};

// 182 x 33 = 6006 ms, 46 x 33 = 1518 ms.
const DropCase kDropCases[] = {
    {"the player's, at the maximum wait", true, 181},
    {"an AI's, after its drop delay", false, 45},
};

// The player's strip still waits after 181 steps (5973 ms) and is laid on the 182nd (6006 ms),
// past the 6000 ms limit. The AI's still waits at 1485 ms and is laid at 1518 ms.
TEST_F(SpikeStripPowerUpTest, TheStripIsLaidOnTheStepTheWaitIsReached)
{
    for (const DropCase& c : kDropCases) {
        SCOPED_TRACE(c.name);
        // Being the race's local driver is what makes the cop the player; with none set the strip
        // behaves as an AI's.
        m_Race.localDriver = c.player ? m_Cop : nullptr;
        m_Strip->Activate();
        for (int i = 0; i < c.lastWaitingStep; ++i)
            ASSERT_FALSE(Step() || m_Strip->HasBeenDeployed()) << "step " << i;
        EXPECT_FALSE(m_Objects.GetNumSpikeStrips());
        Step();
        EXPECT_TRUE(m_Strip->HasBeenDeployed());
        EXPECT_EQ(m_Strip->RemainingTimeUntilDeployment(), 0u);
        EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 1u);
        // Taking the strip off the road also readies the same gadget for the next case, whose
        // activation starts a new wait.
        m_Strip->Deactivate();
        EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 0u);
    }
}

TEST_F(SpikeStripPowerUpTest, TheRemainingWaitCountsDownAndNeverGoesNegative)
{
    m_Race.localDriver = m_Cop;
    m_Strip->Activate();
    EXPECT_EQ(m_Strip->RemainingTimeUntilDeployment(), 6000u);
    Step(1000);
    EXPECT_EQ(m_Strip->RemainingTimeUntilDeployment(), 5000u);
    // 1000 + 7000 ms is 2000 ms past the wait. The remaining time is unsigned, so a plain
    // subtraction would wrap to a huge number instead of giving 0.
    Step(7000);
    EXPECT_EQ(m_Strip->RemainingTimeUntilDeployment(), 0u);
    EXPECT_TRUE(m_Strip->HasBeenDeployed());
}

// A ram by an overdrive car makes the cop's gadget manager let go of the
// strip it holds ready; a strip already lying stays where it lies, and a
// manager without a strip does nothing.
TEST_F(SpikeStripPowerUpTest, TheManagerDropsTheArmedStripAtOnceAndLeavesALaidOneWhereItLies)
{
    m_Race.localDriver = m_Cop;
    m_Strip->Activate();
    Step();
    ASSERT_FALSE(m_Strip->HasBeenDeployed());
    m_Cop->GetPowerUpManager()->DeploySpikeStrip();
    EXPECT_TRUE(m_Strip->HasBeenDeployed());
    EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 1u);
    const Vector3 laid = m_Strip->GetWorldPosition();
    // With the cop 50 m further on, a second drop that laid the strip again would move it from z =
    // -100 to -150, which the comparison below would show.
    m_Cop->PlaceAt(150.0f);
    m_Cop->GetPowerUpManager()->DeploySpikeStrip();
    EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 1u);
    EXPECT_FLOAT_EQ(laid.getZ(), m_Strip->GetWorldPosition().getZ()) << "the laid strip moved";

    // There is nothing to check afterwards: the call only has to return without a strip to drop.
    zarn::powerups::PowerUpManager empty;
    empty.DeploySpikeStrip();
}

TEST_F(SpikeStripPowerUpTest, ThePlayersDropFlagLaysTheStripAtOnce)
{
    m_Race.localDriver = m_Cop;
    // A second car is needed to receive event 1126, which goes to the others and not to the
    // strip's owner.
    AddCar("racer");
    m_Strip->Activate();
    Step();
    EXPECT_FALSE(m_Strip->HasBeenDeployed());
    // The request is only noted here; the next step acts on it, 66 ms into a wait of 6000 ms.
    m_Strip->SetDropRequested(true);
    Step();
    EXPECT_TRUE(m_Strip->HasBeenDeployed());
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_TRUE(Contains(log, "racer 1126 5")) << Joined(log);
    EXPECT_TRUE(Contains(log, "cop vo spikestrip/activated 0")) << Joined(log);
    EXPECT_FALSE(Contains(log, "cop 1126 5")) << Joined(log);
}

TEST_F(SpikeStripPowerUpTest, TheStripLiesAcrossTheTrackAtTheCar)
{
    LayAIStrip();
    const Vector3 at = m_Strip->GetWorldPosition();
    EXPECT_FLOAT_EQ(at.getZ(), -100.0f);
    // Facing -Z, along the driving direction, puts the strip's own line along X, from one side of
    // the road to the other.
    EXPECT_FLOAT_EQ(m_Strip->GetWorldFacing().getZ(), -1.0f);
    const boost::shared_ptr<Model>& model = m_Strip->GetCurrentStrip();
    EXPECT_FALSE(model->IsHidden());
    EXPECT_EQ(model->rootGroup->GetParent(), m_Race.world.get());
    ASSERT_TRUE(model->animPlayer);
    EXPECT_EQ(cartest::Ascii(model->animPlayer->currentAnimId), "ACTIVATE");
    // 15 steps are 495 ms, enough to pass "EndActivate" at 400 ms, after which the strip changes
    // to its lasting animation.
    for (int i = 0; i < 15; ++i)
        Step();
    EXPECT_EQ(cartest::Ascii(model->animPlayer->currentAnimId), "ACTIVE");
}

// The body's position before and after one step, and whether the segment between them counts as
// crossing the strip.
struct CrossingCase {
    const char* name;
    Vector3 from;
    Vector3 to;
    bool hit;
};

// A hit needs a crossing of z = -100 less than 5.6 m from the centre; 5.6 m itself misses. What
// counts is where the line is crossed, not where the move starts: the diagonal from x = 7 to x = 3
// crosses half way, at x = 5, and hits.
const CrossingCase kCrossingCases[] = {
    {"across, 5.5 m from the centre", Vector3(5.5f, 0.0f, -99.0f), Vector3(5.5f, 0.0f, -101.0f), true},
    {"across, at the reach", Vector3(5.6f, 0.0f, -99.0f), Vector3(5.6f, 0.0f, -101.0f), false},
    {"across the other way, left side", Vector3(-3.0f, 0.0f, -101.0f), Vector3(-3.0f, 0.0f, -99.0f), true},
    {"diagonally into the reach", Vector3(7.0f, 0.0f, -98.0f), Vector3(3.0f, 0.0f, -102.0f), true},
    {"short of the line", Vector3(0.0f, 0.0f, -98.0f), Vector3(0.0f, 0.0f, -99.5f), false},
    {"already past the line", Vector3(0.0f, 0.0f, -100.5f), Vector3(0.0f, 0.0f, -103.0f), false},
    {"along the line", Vector3(-2.0f, 0.0f, -100.0f), Vector3(2.0f, 0.0f, -100.0f), false},
    {"standing on it", Vector3(0.0f, 0.0f, -100.0f), Vector3(0.0f, 0.0f, -100.0f), false},
    // Across the line by less than the parallel limit (|k| = 0.00009): no
    // crossing, although the line lies half way along the move.
    {"nearly along the line", Vector3(-1.0f, 0.0f, -99.999955f), Vector3(1.0f, 0.0f, -100.000045f), false},
    {"just across the line", Vector3(-1.0f, 0.0f, -99.99985f), Vector3(1.0f, 0.0f, -100.00015f), true},
};

// One strip serves every case. The cop stays beside it throughout, so it does not end for want of
// a car in range.
TEST_F(SpikeStripPowerUpTest, ACarIsHitWhenItsBodyCrossesTheLineWithinReach)
{
    EmpStripCar& racer = AddCar("racer");
    LayAIStrip();
    for (const CrossingCase& c : kCrossingCases) {
        SCOPED_TRACE(c.name);
        racer.MoveBody(c.from, c.to);
        Step();
        EXPECT_EQ(Contains(m_Race.Take(), "racer 1128 5"), c.hit);
        // Switches off the effect a hit leaves on the car, so that the next case starts with an
        // unaffected car.
        racer.SetPowerUpEffectActive(zarn::powerups::SpikeStrip, false);
    }
}

TEST_F(SpikeStripPowerUpTest, OnlyTheFirstOpponentHitCreditsTheOwner)
{
    EmpStripCar& first = AddCar("first");
    EmpStripCar& second = AddCar("second");
    LayAIStrip();
    CrossAt(first, 1.0f);
    Step();
    CrossAt(second, -1.0f);
    // Takes the first car 100 m past the strip, so that only the second car crosses on this step.
    first.MoveBody(Vector3(0.0f, 0.0f, -200.0f), Vector3(0.0f, 0.0f, -201.0f));
    Step();
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_TRUE(Contains(log, "first 1128 5")) << Joined(log);
    EXPECT_TRUE(Contains(log, "second 1128 5")) << Joined(log);
    // Both cars are hit, but the owner's success event and voice line come once, with the first
    // hit.
    EXPECT_EQ(Count(log, "cop 1129 5"), 1u) << Joined(log);
    EXPECT_EQ(Count(log, "cop vo spikestrip/succeeded 0"), 1u) << Joined(log);
    EXPECT_TRUE(m_Strip->HasSucceeded());
}

TEST_F(SpikeStripPowerUpTest, TrafficIsHitWithoutSuccessAndKeepsNothingAlive)
{
    EmpStripCar& traffic = AddCar("traffic");
    traffic.traffic = true;
    LayAIStrip();
    // Puts the owner 400 m from the strip, beyond the 300 m that keeps a strip alive, which leaves
    // the traffic car as the only one near.
    m_Cop->MoveBody(Vector3(0.0f, 0.0f, -500.0f), Vector3(0.0f, 0.0f, -500.0f));
    CrossAt(traffic, 0.0f);
    // The only car near the strip is traffic: the strip ends on this step.
    EXPECT_TRUE(Step());
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_TRUE(Contains(log, "traffic 1128 5")) << Joined(log);
    EXPECT_FALSE(Contains(log, "cop 1129 5")) << Joined(log);
    // Hitting traffic earns no success, so a strip that hit nothing else ends as a failure, with
    // event 1130 and the failure line.
    EXPECT_TRUE(Contains(log, "cop 1130 5")) << Joined(log);
    EXPECT_TRUE(Contains(log, "cop vo spikestrip/failed 2")) << Joined(log);
}

TEST_F(SpikeStripPowerUpTest, TheOwnerIsUntestedForSevenSecondsThenHitWithoutSuccess)
{
    LayAIStrip();
    // 1518 ms have passed; the owner drives over its strip until 7000 ms.
    int elapsed = 1518;
    // The time runs from the activation, not from the laying. The loop takes 166 steps, to 1518 +
    // 5478 = 6996 ms, and the step after it reaches 7029 ms, the first on which the owner can be
    // hit.
    while (elapsed + kStepMs < 7000) {
        CrossAt(*m_Cop, 0.0f);
        Step();
        elapsed += kStepMs;
    }
    EXPECT_FALSE(Contains(m_Race.Take(), "cop 1128 5"));
    CrossAt(*m_Cop, 0.0f);
    Step();
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_TRUE(Contains(log, "cop 1128 5")) << Joined(log);
    EXPECT_FALSE(Contains(log, "cop 1129 5")) << Joined(log);
    EXPECT_FALSE(m_Strip->HasSucceeded());
}

// Distances are measured from the strip at z = -100, so -399 is 299 m away and -401 is 301 m. The
// owner counts like the others: with the racer out of range, the cop alone still keeps the strip.
TEST_F(SpikeStripPowerUpTest, TheStripEndsOnceEveryCarIsBeyondThreeHundredMetres)
{
    EmpStripCar& racer = AddCar("racer");
    LayAIStrip();
    racer.MoveBody(Vector3(0.0f, 0.0f, -399.0f), Vector3(0.0f, 0.0f, -399.0f));
    m_Cop->MoveBody(Vector3(0.0f, 0.0f, -399.0f), Vector3(0.0f, 0.0f, -399.0f));
    // 299 m from the strip keeps it.
    EXPECT_FALSE(Step());
    racer.MoveBody(Vector3(0.0f, 0.0f, -401.0f), Vector3(0.0f, 0.0f, -401.0f));
    EXPECT_FALSE(Step());
    m_Cop->MoveBody(Vector3(0.0f, 0.0f, -401.0f), Vector3(0.0f, 0.0f, -401.0f));
    EXPECT_TRUE(Step());
    EXPECT_FALSE(m_Strip->IsActive());
    EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 0u);
    EXPECT_TRUE(m_Strip->GetCurrentStrip()->IsHidden());
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_TRUE(Contains(log, "cop 1130 5")) << Joined(log);
}

TEST_F(SpikeStripPowerUpTest, ADisabledCarNeitherKeepsNorIsHit)
{
    EmpStripCar& racer = AddCar("racer");
    LayAIStrip();
    // The owner is sent out of range, so the disabled racer, right on the strip, is the only car
    // that could keep it. The strip ends on this step all the same.
    m_Cop->MoveBody(Vector3(0.0f, 0.0f, -500.0f), Vector3(0.0f, 0.0f, -500.0f));
    racer.SetEnabled(false);
    CrossAt(racer, 0.0f);
    EXPECT_TRUE(Step());
    EXPECT_FALSE(Contains(m_Race.Take(), "racer 1128 5"));
}

// Event 1130 reports a laid strip that failed. One cancelled while still waiting was never on the
// road, so its owner hears nothing.
TEST_F(SpikeStripPowerUpTest, ACancelBeforeTheStripIsLaidReportsNothing)
{
    m_Strip->Activate();
    Step();
    m_Race.Take();
    m_Strip->Cancel();
    EXPECT_FALSE(m_Strip->IsActive());
    const std::vector<std::string> log = m_Race.Take();
    EXPECT_FALSE(Contains(log, "cop 1130 5")) << Joined(log);
}

// The manager outlives the gadget, so a strip destroyed while lying must remove itself from the
// list, or the list would keep a pointer to a dead object. Its model must leave the race's world
// as well.
TEST_F(SpikeStripPowerUpTest, DestroyingALaidStripTakesItOffTheTrackList)
{
    LayAIStrip();
    ASSERT_EQ(m_Objects.GetNumSpikeStrips(), 1u);
    // The race ends with the strip on the road: the gadget goes, the list stays.
    m_Race.cars.clear();
    m_Cop = nullptr;
    m_Strip = nullptr;
    EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 0u);
    EXPECT_EQ(m_Race.world->GetChildCount(), 0);
}

TEST_F(SpikeStripPowerUpTest, AReactivationFadesTheOldStripOut)
{
    LayAIStrip();
    // Holding the model here lets the test recognise it as the fading one and look at it after the
    // gadget has moved on to a new strip.
    const boost::shared_ptr<Model> first = m_Strip->GetCurrentStrip();
    m_Strip->Activate();
    EXPECT_FALSE(m_Strip->HasBeenDeployed());
    EXPECT_TRUE(m_Strip->IsFading());
    EXPECT_EQ(m_Strip->GetFadingStrip(), first);
    // The two steps of 250 ms come to exactly 500 ms, at which the strip still fades; the 33 ms
    // after them end it. In all that is 533 ms, too early for the new strip to be laid.
    Step(250);
    EXPECT_TRUE(m_Strip->IsFading());
    Step(250);
    EXPECT_TRUE(m_Strip->IsFading());
    // Past the fade time (500 ms) the old strip hides at once.
    Step(kStepMs);
    EXPECT_FALSE(m_Strip->IsFading());
    EXPECT_TRUE(first->IsHidden());
}

// The old strip leaves the list with the new activation, although its model is still fading. The
// list therefore never holds the gadget twice.
TEST_F(SpikeStripPowerUpTest, AReplacedStripLeavesTheTrackListUntilTheNewOneIsLaid)
{
    LayAIStrip();
    ASSERT_EQ(m_Objects.GetNumSpikeStrips(), 1u);
    m_Strip->Activate();
    EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 0u);
    for (int i = 0; i < 100 && !m_Strip->HasBeenDeployed(); ++i)
        Step();
    EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 1u);
}

// The cancel meets an old strip that is fading and a new one not yet laid. The old model is hidden
// at once, and no failure is reported, since the new strip never lay on the road.
TEST_F(SpikeStripPowerUpTest, ACancelDuringTheFadeHidesTheOldStrip)
{
    LayAIStrip();
    const boost::shared_ptr<Model> first = m_Strip->GetCurrentStrip();
    m_Strip->Activate();
    Step();
    m_Race.Take();
    m_Strip->Cancel();
    EXPECT_FALSE(m_Strip->IsFading());
    EXPECT_TRUE(first->IsHidden());
    EXPECT_FALSE(Contains(m_Race.Take(), "cop 1130 5"));
    EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 0u);
}

TEST_F(SpikeStripPowerUpTest, AFadeOfNoTimeHidesTheOldStripOnTheNextStep)
{
    // The fade time is set before the activation that starts the fade.
    m_Strip->SetFadeTime(0);
    LayAIStrip();
    const boost::shared_ptr<Model> first = m_Strip->GetCurrentStrip();
    m_Strip->Activate();
    Step();
    EXPECT_FALSE(m_Strip->IsFading());
    EXPECT_TRUE(first->IsHidden());
}

// The old strip is still visible at z = -100, but a car crossing it there is no longer hit.
TEST_F(SpikeStripPowerUpTest, TheOldStripHitsNothingWhileTheNewOneWaits)
{
    EmpStripCar& racer = AddCar("racer");
    LayAIStrip();
    m_Strip->Activate();
    m_Race.Take();
    CrossAt(racer, 0.0f);
    Step();
    EXPECT_FALSE(Contains(m_Race.Take(), "racer 1128 5"));
}

TEST_F(SpikeStripPowerUpTest, TheRecordLaysTheRemoteCopyAtTheReportedPosition)
{
    LayAIStrip();
    zarn::multiplayer::PowerupUpdate update;
    m_Strip->PrepareUpdate(update);
    // In the record, byte 4 says whether the strip is laid, and floats 2, 3 and 4 hold its x, y
    // and z.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(update.words)[4], 1);
    EXPECT_FLOAT_EQ(update.GetFloat(4), -100.0f);

    // The remote car stands at 50 m, so a strip found at z = -100 must have come from the record
    // and not from the car's own place.
    EmpStripCar& remoteCop = AddCar("remote cop", 50.0f);
    SpikeStripPowerUp& copy = remoteCop.Arm(boost::make_shared<SpikeStripPowerUp>());
    copy.SetSpecialObjectManager(&m_Objects);
    copy.EnableMultiplayer();
    copy.Activate();
    // A remote copy never lays a strip on its own.
    for (int i = 0; i < 100; ++i)
        copy.Update(qx::Timestep(kStepMs));
    EXPECT_FALSE(copy.HasBeenDeployed());
    // The record is given the copy's own activation count, so that it speaks of the activation now
    // running.
    update.SetActivationCount(copy.GetActivationCount());
    copy.ApplyUpdate(update);
    EXPECT_TRUE(copy.HasBeenDeployed());
    EXPECT_FLOAT_EQ(copy.GetWorldPosition().getZ(), -100.0f);
}

struct BadPositionCase {
    const char* name;
    float x, y, z;
};

// The track's pieces span x -50 .. 50, z -1100 .. 10.
const BadPositionCase kBadPositions[] = {
    {"x not a number", std::numeric_limits<float>::quiet_NaN(), 0.0f, -100.0f},
    {"z infinite", 0.0f, 0.0f, std::numeric_limits<float>::infinity()},
    {"y infinite", 0.0f, -std::numeric_limits<float>::infinity(), -100.0f},
    {"beyond the track's side", 80.0f, 0.0f, -100.0f},
    {"beyond the track's end", 0.0f, 0.0f, -5000.0f},
};

// All bad positions go to the same active copy, and a good one follows, which shows that a refused
// record leaves the copy able to take a later one.
TEST_F(SpikeStripPowerUpTest, AReportedPositionOffTheTrackIsIgnoredWithALogLine)
{
    EmpStripCar& remoteCop = AddCar("remote cop", 50.0f);
    const boost::shared_ptr<zarn::track::TrackComponent> track = boost::make_shared<zarn::track::TrackComponent>();
    zarn::track::TrackPieceComponent piece;
    piece.bounds = zarn::track::TrackPieceBounds::FromCorners(Vector3(-50.0f, -10.0f, -1100.0f),
                                                              Vector3(50.0f, 10.0f, 10.0f));
    track->pieces.push_back(cs::component_ptr<zarn::track::TrackPieceComponent>(&piece));
    // The bounds a reported position is checked against come from the pieces of the track set on
    // the copy's car.
    remoteCop.SetTrackComponent(cs::component_ptr<zarn::track::TrackComponent>(track.get()));
    SpikeStripPowerUp& copy = remoteCop.Arm(boost::make_shared<SpikeStripPowerUp>());
    copy.SetSpecialObjectManager(&m_Objects);
    copy.EnableMultiplayer();
    copy.Activate();
    for (const BadPositionCase& c : kBadPositions) {
        SCOPED_TRACE(c.name);
        zarn::multiplayer::PowerupUpdate update;
        update.SetActivationCount(copy.GetActivationCount());
        reinterpret_cast<unsigned char*>(update.words)[4] = 1;
        update.SetFloat(2, c.x);
        update.SetFloat(3, c.y);
        update.SetFloat(4, c.z);
        const std::string log = qx::testsupport::CapturedStderr([&] { copy.ApplyUpdate(update); });
        EXPECT_NE(log.find("not on the track"), std::string::npos) << log;
        EXPECT_FALSE(copy.HasBeenDeployed());
        EXPECT_FALSE(copy.IsRemoteLaid());
        EXPECT_EQ(m_Objects.GetNumSpikeStrips(), 0u);
    }
    zarn::multiplayer::PowerupUpdate good;
    good.SetActivationCount(copy.GetActivationCount());
    reinterpret_cast<unsigned char*>(good.words)[4] = 1;
    good.SetFloat(2, 10.0f);
    good.SetFloat(4, -300.0f);
    qx::testsupport::CapturedStderr([&] { copy.ApplyUpdate(good); });
    EXPECT_TRUE(copy.HasBeenDeployed());
    copy.Deactivate();
    // The car outlives the local track and piece, so it gives up the track, and the track its
    // piece, before they go out of scope.
    remoteCop.SetTrackComponent(cs::component_ptr<zarn::track::TrackComponent>());
    track->pieces.clear();
}

}  // namespace
}  // namespace empstriptest
