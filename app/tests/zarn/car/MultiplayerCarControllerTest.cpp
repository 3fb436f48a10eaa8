/*
 * Feeds hand-built car state records through a recording link to the remote car's controller and
 * checks what each does according to its age, the race clock minus the record's stamp. Late
 * records are replayed up to the present and blended half way, early ones follow a setting and
 * normally wait in a queue, and in the race those too far off are counted until synchronisation
 * fails. The effects are read back from the car's pose, inputs and health, the gadget updates and
 * the controller's counters. A second fixture drives the sample car and compares its remote copy
 * with it step by step.
 */
#include "zarn/multiplayer/car/MultiplayerCarController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "RemoteCarRig.h"
#include "RemoteCopyHarness.h"
#include "multiplayer/event/SyncEvent.h"
#include "support/Captured.h"

namespace zarn {
namespace car {
namespace {

using cartest::RemoteCarRig;
using mptest::CarStateRecordBuilder;
using Vectormath::Aos::Vector3;
namespace mp = zarn::multiplayer;

// A record of the remote car moved 4 m forward of where it stands, rolling
// at 10 m/s, in second gear, half throttle.
CarStateRecordBuilder Moved(RemoteCarRig& rig, int32_t timeStamp)
{
    // Reads the car's present place on every call, so repeated records keep leading it by 4 m,
    // forward being -Z. With the half-way blend, a record that is due now moves the car 2 m.
    const Vector3 at = rig.RemotePosition();
    return CarStateRecordBuilder()
        .TimeStamp(timeStamp)
        .Position(at.getX(), at.getY(), at.getZ() - 4.0f)
        .LinearVelocity(0.0f, 0.0f, -10.0f)
        .GravityForce(0.0f, -12000.0f, 0.0f)
        .Input(0, 5.0f)
        .Input(1, 0.5f)
        .Gears(2, 2)
        .Health(80.0f);
}

// Compares each axis on its own, so a failure shows which component is off; the tolerance bounds
// each axis, not the distance.
void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance)
{
    EXPECT_NEAR(expected.getX(), actual.getX(), tolerance);
    EXPECT_NEAR(expected.getY(), actual.getY(), tolerance);
    EXPECT_NEAR(expected.getZ(), actual.getZ(), tolerance);
}

// Googletest builds a new fixture for each test, so clock, queue and counters start over. The
// clock begins at 1000, which fixed stamps such as 1050 rely on.
class MultiplayerCarControllerTest : public ::testing::Test {
protected:
    // Records the pose after every re-simulated step.
    void WatchSteps()
    {
        // Needs an active controller, since an inactive one has no simulator. The callback runs
        // during the replay, so lastStepPosition ends as the raw result of the replay, before the
        // blend pulls the car back half way.
        rig.controller->GetSimulator()->SetPostStepCallback([this](int32_t step, int32_t) {
            steps.push_back(step);
            lastStepPosition = rig.RemotePosition();
        });
    }

    RemoteCarRig rig;
    std::vector<int32_t> steps;
    Vector3 lastStepPosition{0.0f};
};

// The rig hands over an active controller. Deactivating must take away both the listener and the
// simulator, and destruction must unregister too, because the link outlives the controller.
TEST_F(MultiplayerCarControllerTest, ListensUnderItsNameWhileActiveAndNeverAfterItGoes)
{
    ASSERT_EQ(1u, rig.link->Listeners().size());
    EXPECT_EQ("MultiplayerCarController", rig.link->Listeners()[0].second);
    rig.controller->SetActive(false);
    EXPECT_TRUE(rig.link->Listeners().empty());
    EXPECT_FALSE(rig.controller->GetSimulator());
    rig.controller->SetActive(true);
    ASSERT_EQ(1u, rig.link->Listeners().size());
    // Dropped while active: the session must not keep calling it.
    rig.controller.reset();
    EXPECT_TRUE(rig.link->Listeners().empty());
}

TEST_F(MultiplayerCarControllerTest, RecordFortyMillisecondsOldIsReplayedInFixedStepsAndEndsHalfWay)
{
    WatchSteps();
    const Vector3 before = rig.RemotePosition();
    // Makes the record 40 ms old: one full step of 33 ms and a remainder of 7.
    rig.race->clock = 1040;
    rig.Send(Moved(rig, 1000).Bytes());

    EXPECT_EQ((std::vector<int32_t>{33, 7}), steps);
    // The remote gadgets advanced with the replay.
    EXPECT_EQ((std::vector<int>{33, 7}), rig.gadgets->updates);
    // Inputs, gear and health are taken over as sent; they are not blended as the pose is.
    EXPECT_EQ(0.5f, rig.RemoteInputs().GetInput(VehicleInputStateComponent::kThrottle));
    EXPECT_EQ(5.0f, rig.RemoteInputs().GetInput(VehicleInputStateComponent::kSteeringAngle));
    EXPECT_EQ(2, cartest::On<EngineComponent>(rig.RemoteActor())->GetCurrentGear());
    ASSERT_EQ(1u, rig.health->applied.size());
    EXPECT_EQ(80.0f, rig.health->applied[0]);
    // The replay carried the car on at about 10 m/s for 40 ms.
    EXPECT_NEAR(before.getZ() - 4.4f, lastStepPosition.getZ(), 0.05f);
    // Measured from the pose the replay really reached, so the tolerance can be far tighter than
    // for the estimate above: about 4.4 m of travel leaves about 2.2 m.
    ExpectNear(before + (lastStepPosition - before) * 0.5f, rig.RemotePosition(), 1e-4f);
}

TEST_F(MultiplayerCarControllerTest, RecordDueNowIsAppliedWithoutReplayAndBlended)
{
    WatchSteps();
    const Vector3 before = rig.RemotePosition();
    rig.Send(Moved(rig, rig.race->clock).Bytes());
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(rig.gadgets->updates.empty());
    // Age 0 needs no replay, so exactly half of the 4 m remains. The velocity below is set in full
    // rather than halved.
    ExpectNear(before + Vector3(0.0f, 0.0f, -2.0f), rig.RemotePosition(), 1e-4f);
    EXPECT_NEAR(-10.0f, rig.RemoteBody().GetLinearVelocity().getZ(), 1e-4f);
}

TEST_F(MultiplayerCarControllerTest, ACarPutInPlaceWhileActiveIsTheOneReplayed)
{
    // The race mode may swap the car under an active controller: the
    // records drive the new car from then on, and the old one is left.
    const cartest::ActorPtr swapped = rig.LocalActor();
    const Vector3 oldBefore = rig.RemotePosition();
    const Vector3 newBefore = cartest::On<zarn::physics::RigidBodyComponent>(swapped)->GetWorldTransform().getTranslation();
    rig.controller->SetVehicle(swapped);
    ASSERT_TRUE(rig.controller->GetSimulator());
    // Built by hand around the swapped car, because Moved() starts from the rig's remote car,
    // which is the old one here.
    rig.Send(CarStateRecordBuilder()
                 .TimeStamp(rig.race->clock)
                 .Position(newBefore.getX(), newBefore.getY(), newBefore.getZ() - 4.0f)
                 .GravityForce(0.0f, -12000.0f, 0.0f)
                 .Gears(2, 2)
                 .Bytes());
    ExpectNear(newBefore + Vector3(0.0f, 0.0f, -2.0f),
               cartest::On<zarn::physics::RigidBodyComponent>(swapped)->GetWorldTransform().getTranslation(), 1e-3f);
    ExpectNear(oldBefore, rig.RemotePosition(), 1e-4f);
}

TEST_F(MultiplayerCarControllerTest, RecordFromTheFutureWaitsForTheFirstStepThatReachesIt)
{
    WatchSteps();
    const Vector3 before = rig.RemotePosition();
    // The stamp lies 50 ms ahead of the clock at 1000, so it takes two steps of 33 ms to pass it.
    rig.Send(Moved(rig, 1050).Bytes());
    ASSERT_EQ(1u, rig.controller->GetQueue().size());
    ExpectNear(before, rig.RemotePosition(), 1e-5f);

    rig.StepRace(33);  // 1033: not yet
    EXPECT_EQ(1u, rig.controller->GetQueue().size());
    ExpectNear(before, rig.RemotePosition(), 1e-5f);
    rig.StepRace(33);  // 1066: 16 ms old by now
    EXPECT_TRUE(rig.controller->GetQueue().empty());
    EXPECT_EQ(std::vector<int32_t>{16}, steps);
    ExpectNear(before + (lastStepPosition - before) * 0.5f, rig.RemotePosition(), 1e-4f);
    // 4 m plus 16 ms at 10 m/s is 4.16 m, and half of that is 2.08 m.
    EXPECT_NEAR(before.getZ() - 2.08f, rig.RemotePosition().getZ(), 0.02f);
}

TEST_F(MultiplayerCarControllerTest, OnlyTheNewestDueRecordIsAppliedAndAnOnTimeOneEmptiesTheQueue)
{
    WatchSteps();
    const Vector3 before = rig.RemotePosition();
    // Carries a place of its own, z = 100, so that applying this older record, even just before
    // the newer one, would show in the final pose.
    rig.Send(CarStateRecordBuilder(Moved(rig, 1010)).Position(0.0f, 0.6f, 100.0f).Bytes());
    rig.Send(Moved(rig, 1020).Bytes());
    rig.Send(Moved(rig, 1200).Bytes());
    ASSERT_EQ(3u, rig.controller->GetQueue().size());
    rig.StepRace(33);
    // The 1020 record (13 ms old at 1033), not the 1010 one; 1200 still waits.
    EXPECT_EQ(std::vector<int32_t>{13}, steps);
    // 4 m plus 13 ms at 10 m/s is 4.13 m, halved to 2.065 m.
    EXPECT_NEAR(before.getZ() - 2.065f, rig.RemotePosition().getZ(), 0.02f);
    ASSERT_EQ(1u, rig.controller->GetQueue().size());
    EXPECT_EQ(1200, rig.controller->GetQueue()[0].timeStamp);

    // A record stamped with the present clock supersedes even the waiting 1200 one.
    rig.Send(Moved(rig, rig.race->clock).Bytes());
    EXPECT_TRUE(rig.controller->GetQueue().empty());
}

TEST_F(MultiplayerCarControllerTest, TwentyOneRecordsFarOffInTheRaceFailTheSynchronisation)
{
    const Vector3 before = rig.RemotePosition();
    // Each record is 400 ms late, which in the race raises the count and leaves the car alone. The
    // 21st is the one that fails, so 20 must not.
    for (int i = 0; i < 20; ++i)
        rig.Send(Moved(rig, rig.race->clock - 400).Bytes());
    EXPECT_EQ(20, rig.controller->GetDesynchronisedCount());
    EXPECT_EQ(0, rig.link->failures);
    ExpectNear(before, rig.RemotePosition(), 1e-5f);
    rig.Send(Moved(rig, rig.race->clock - 400).Bytes());
    EXPECT_EQ(1, rig.link->failures);
    // The failure (1062) came back and reset the controller.
    EXPECT_EQ(0, rig.controller->GetDesynchronisedCount());
}

TEST_F(MultiplayerCarControllerTest, AnOnTimeRecordBreaksTheRunOfFarOffOnes)
{
    for (int i = 0; i < 20; ++i)
        rig.Send(Moved(rig, rig.race->clock + 400).Bytes());
    // 300 ms late still counts as on time, where 400 ms either way does not, and one such record
    // sets the count of 20 back to zero. The next far-off record is thus the first of a new run,
    // not the 21st.
    rig.Send(Moved(rig, rig.race->clock - 300).Bytes());
    EXPECT_EQ(0, rig.controller->GetDesynchronisedCount());
    rig.Send(Moved(rig, rig.race->clock + 400).Bytes());
    EXPECT_EQ(0, rig.link->failures);
}

TEST_F(MultiplayerCarControllerTest, FarOffRecordsBeforeTheRaceAreAppliedWithoutReplay)
{
    rig.race->inRace = false;
    WatchSteps();
    const Vector3 before = rig.RemotePosition();
    // 25 is past the 21 that would fail a running race. Each record starts from where the last one
    // left the car, so it gains about 2 m a time; the check below asks for just over 1 m.
    for (int i = 0; i < 25; ++i)
        rig.Send(Moved(rig, rig.race->clock - 400).Bytes());
    EXPECT_EQ(0, rig.link->failures);
    EXPECT_EQ(0, rig.controller->GetDesynchronisedCount());
    EXPECT_TRUE(steps.empty());
    EXPECT_LT(rig.RemotePosition().getZ(), before.getZ() - 1.0f);
}

TEST_F(MultiplayerCarControllerTest, RecordsKeptAheadMoveTheClockOn142AndTheAverage142AndAHalf)
{
    int32_t skippedAt = 0;
    float averageBefore = 0.0f;
    for (int step = 0; step < 60 && skippedAt == 0; ++step) {
        // Sent before the clock moves, so each record arrives exactly 200 ms early and pulls the
        // average down towards -200.
        rig.Send(Moved(rig, rig.race->clock + 200).Bytes());
        rig.race->clock += 33;
        // Taken after the test's own 33 ms, so any further change is the controller's doing.
        const int32_t clock = rig.race->clock;
        averageBefore = rig.controller->GetAverageAge();
        rig.controller->Update(33);
        if (rig.race->clock != clock) {
            // The clock counts whole milliseconds and moves by 142, while the average is a float
            // and takes the full 142.5.
            EXPECT_EQ(clock + 142, rig.race->clock);
            EXPECT_NEAR(averageBefore + 142.5f, rig.controller->GetAverageAge(), 1e-4f);
            EXPECT_EQ(0.0f, rig.controller->GetTimeSkipTimer());
            skippedAt = step;
        }
    }
    // The average falls below -150 ms with the fifth record (step 4); from
    // that step on the timer must pass 1 s: the 31st step of 33 ms.
    EXPECT_EQ(4 + 30, skippedAt);
}

TEST_F(MultiplayerCarControllerTest, RecordsOfOthersOrOfAnotherLengthChangeNothing)
{
    // The handled field is the answer the link gets: the opponent's car packets count as handled
    // even when their length is not 220 bytes, while those of another peer or type are answered
    // with false.
    struct Case {
        const char* name;
        int peer;
        int32_t type;
        size_t size;
        bool handled;
    };
    const Case cases[] = {
        {"219 bytes", RemoteCarRig::kOpponentPeer, 1001, 219, true},
        {"221 bytes", RemoteCarRig::kOpponentPeer, 1001, 221, true},
        {"empty", RemoteCarRig::kOpponentPeer, 1001, 0, true},
        {"another peer", 8, 1001, 220, false},
        {"another packet type", RemoteCarRig::kOpponentPeer, 1002, 220, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 before = rig.RemotePosition();
        const std::vector<uint8_t> payload = Moved(rig, rig.race->clock).Resized(c.size);
        rig.link->SetSender(mptest::PeerOf(c.peer));
        // Captured to keep log lines out of the test output; the text is not checked here.
        qx::testsupport::CapturedStderr(
            [&] { rig.link->Send(nullptr, c.type, payload.data(), payload.size(), false); });
        ASSERT_EQ(1u, rig.link->LastAnswers().size());
        EXPECT_EQ(c.handled, rig.link->LastAnswers()[0]);
        ExpectNear(before, rig.RemotePosition(), 1e-6f);
        EXPECT_EQ(0.0f, rig.RemoteInputs().GetInput(VehicleInputStateComponent::kThrottle));
        EXPECT_TRUE(rig.health->applied.empty());
    }
}

TEST_F(MultiplayerCarControllerTest, ImplausibleRecordsAreDroppedWithALogLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        CarStateRecordBuilder record;
    };
    // One good record serves all the cases, as refused ones leave the car where it stands. Each
    // case spoils one part of a copy, so a failure points at that part.
    const CarStateRecordBuilder good = Moved(rig, rig.race->clock);
    const Case cases[] = {
        {"NaN position", CarStateRecordBuilder(good).F32(28, nan)},
        {"NaN throttle", CarStateRecordBuilder(good).Input(1, nan)},
        {"infinite angular velocity", CarStateRecordBuilder(good).AngularVelocity(0.0f, inf, 0.0f)},
        {"NaN gravity", CarStateRecordBuilder(good).GravityForce(0.0f, nan, 0.0f)},
        {"NaN damping", CarStateRecordBuilder(good).AngularDamping(nan)},
        {"NaN health", CarStateRecordBuilder(good).Health(nan)},
        {"position far away", CarStateRecordBuilder(good).Position(0.0f, 0.0f, 1e9f)},
        {"zero rotation", CarStateRecordBuilder(good).Rotation(0.0f, 0.0f, 0.0f, 0.0f)},
        {"speed of a rocket", CarStateRecordBuilder(good).LinearVelocity(0.0f, 0.0f, -5000.0f)},
        {"gear 99", CarStateRecordBuilder(good).Gears(99, 2)},
        {"target gear 6 of 6", CarStateRecordBuilder(good).Gears(2, 6)},
        {"gear -1", CarStateRecordBuilder(good).Gears(-1, 2)},
        {"clutch state 3", CarStateRecordBuilder(good).Clutch(3, 0.0f, 0.0f, 0.0f)},
        {"clutch value 1.5", CarStateRecordBuilder(good).Clutch(1, 1.5f, 0.0f, 0.1f)},
        {"NaN clutch duration", CarStateRecordBuilder(good).Clutch(1, 0.5f, 0.0f, nan)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 before = rig.RemotePosition();
        const std::string log = qx::testsupport::CapturedStderr([&] { rig.Send(c.record.Bytes()); });
        EXPECT_NE(std::string::npos, log.find("IsAcceptable: refused")) << log;
        ExpectNear(before, rig.RemotePosition(), 1e-6f);
        EXPECT_EQ(0.0f, rig.RemoteInputs().GetInput(VehicleInputStateComponent::kThrottle));
        EXPECT_TRUE(rig.health->applied.empty());
        EXPECT_EQ(0.0f, rig.controller->GetAverageAge());
    }
}

TEST_F(MultiplayerCarControllerTest, ForgedTimeStampsNeverReplayBeyondTheThreshold)
{
    WatchSteps();
    struct Case {
        const char* name;
        bool inRace;
        int32_t stamp;
        bool moved;
    };
    // With the clock near 1000, the oldest stamp gives an age of 1000 + 2147483648 ms, more than
    // an int32_t holds. It must still read as very old and not wrap round into the future.
    const Case cases[] = {
        {"oldest stamp in the race", true, std::numeric_limits<int32_t>::min(), false},
        {"newest stamp in the race", true, std::numeric_limits<int32_t>::max(), false},
        {"oldest stamp before the race", false, std::numeric_limits<int32_t>::min(), true},
        {"newest stamp before the race", false, std::numeric_limits<int32_t>::max(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One controller serves all four cases, so each starts from a reset.
        rig.controller->Reset();
        rig.race->inRace = c.inRace;
        const Vector3 before = rig.RemotePosition();
        rig.Send(Moved(rig, c.stamp).Bytes());
        // Gives a record that was queued its chance to be applied before the pose is checked.
        rig.StepRace();
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(c.moved, std::fabs(rig.RemotePosition().getZ() - before.getZ()) > 1.0f);
        EXPECT_TRUE(std::isfinite(rig.controller->GetAverageAge()));
    }
}

TEST_F(MultiplayerCarControllerTest, HealthIsKeptInsideTheCarsRange)
{
    // Health is clamped to 0 to 100: 500 becomes 100, -5 becomes 0 and 42 passes as it is.
    const float sent[] = {500.0f, -5.0f, 42.0f};
    const float kept[] = {100.0f, 0.0f, 42.0f};
    for (int i = 0; i < 3; ++i)
        rig.Send(CarStateRecordBuilder(Moved(rig, rig.race->clock)).Health(sent[i]).Bytes());
    EXPECT_EQ(std::vector<float>(kept, kept + 3), rig.health->applied);
}

TEST_F(MultiplayerCarControllerTest, FailedSynchronisationResetsAndIsNotConsumed)
{
    // Leaves one record waiting, 100 ms ahead, and one counted as far off, so the reset has both a
    // queue and a count to clear.
    rig.Send(Moved(rig, 1100).Bytes());
    rig.Send(Moved(rig, rig.race->clock - 400).Bytes());
    ASSERT_EQ(1u, rig.controller->GetQueue().size());
    ASSERT_EQ(1, rig.controller->GetDesynchronisedCount());
    EXPECT_FALSE(rig.controller->OnEvent(::multiplayer::event::SyncFailedEvent()));
    EXPECT_TRUE(rig.controller->GetQueue().empty());
    EXPECT_EQ(0, rig.controller->GetDesynchronisedCount());
    EXPECT_EQ(0.0f, rig.controller->GetAverageAge());
}

TEST_F(MultiplayerCarControllerTest, WithoutARaceOrWhileInactiveRecordsDoNothing)
{
    rig.Send(Moved(rig, 1100).Bytes());
    ASSERT_EQ(1u, rig.controller->GetQueue().size());
    const Vector3 before = rig.RemotePosition();
    // Takes the race away under a live controller: the next record must empty the queue and leave
    // the car alone.
    rig.race.reset();
    rig.Send(Moved(rig, 1000).Bytes());
    EXPECT_TRUE(rig.controller->GetQueue().empty());
    ExpectNear(before, rig.RemotePosition(), 1e-6f);

    rig.controller->SetActive(false);
    const auto packet =
        boost::make_shared<::multiplayer::data::Packet>(0, 1001, 1, 0, Moved(rig, 1000).Bytes().data(), 220);
    // Handed over directly, because an inactive controller is no longer among the link's listeners
    // and a sent record would not reach it.
    EXPECT_FALSE(rig.controller->OnEvent(::multiplayer::event::PeerDataEvent(RemoteCarRig::OpponentPeer(), packet)));
}

TEST_F(MultiplayerCarControllerTest, QueueOfFutureRecordsIsBounded)
{
    // Outside the race, stamps 4 s ahead are queued; in the race they would be counted as far off
    // and never fill the queue.
    rig.race->inRace = false;
    qx::testsupport::CapturedStderr([&] {
        for (int i = 0; i < 100; ++i)
            rig.Send(Moved(rig, 5000 + i).Bytes());
    });
    EXPECT_EQ(MultiplayerCarController::kMaxQueuedRecords, rig.controller->GetQueue().size());
}

// One value of the setting and what it does to a record 50 ms ahead: applied means the car moves
// at once, queued that one record waits, replayed that the simulator steps backwards.
struct FuturePacketCase {
    const char* name;
    int32_t mode;
    bool applied;
    bool queued;
    bool replayed;
};

class FuturePacketTest : public MultiplayerCarControllerTest,
                         public ::testing::WithParamInterface<FuturePacketCase> {};

TEST_P(FuturePacketTest, RecordFromTheFutureFollowsTheSetting)
{
    const FuturePacketCase& c = GetParam();
    mp::Settings::GetInstance().futurePacket = c.mode;
    WatchSteps();
    const Vector3 before = rig.RemotePosition();
    rig.Send(Moved(rig, rig.race->clock + 50).Bytes());
    // 1 m tells the outcomes apart: applied as sent, the car moves 2 m; replayed back 50 ms at 10
    // m/s, about (4 - 0.5) / 2 = 1.75 m.
    EXPECT_EQ(c.applied, std::fabs(rig.RemotePosition().getZ() - before.getZ()) > 1.0f);
    EXPECT_EQ(c.queued ? 1u : 0u, rig.controller->GetQueue().size());
    // The 50 ms are split as they are forwards, a full step and then the rest, with the sign
    // turned.
    EXPECT_EQ(c.replayed ? (std::vector<int32_t>{-33, -17}) : std::vector<int32_t>(), steps);
    // A replay backwards does not advance the gadgets.
    EXPECT_TRUE(rig.gadgets->updates.empty());
}

// An unknown value acts like Ignore, and SimulateAndQueue has the effects of both modes before it.
// The names become part of the test names, where googletest accepts only letters, digits and
// underscores, without duplicates.
INSTANTIATE_TEST_SUITE_P(
    Modes, FuturePacketTest,
    ::testing::Values(FuturePacketCase{"Ignore", 0, false, false, false},
                      FuturePacketCase{"ApplyImmediately", 1, true, false, false},
                      FuturePacketCase{"QueueForLater", 2, false, true, false},
                      FuturePacketCase{"ReverseSimulate", 3, true, false, true},
                      FuturePacketCase{"SimulateAndQueue", 4, true, true, true},
                      FuturePacketCase{"UnknownValue", 9, false, false, false}),
    [](const ::testing::TestParamInfo<FuturePacketCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace car
}  // namespace zarn

namespace zarn {
namespace car {
namespace {

// The drive harness's two-car mode: the remote copy of the sample box car
// follows it round the oval from records 100 ms late.
class RemoteCopyOnTheOval : public ::testing::Test {
protected:
    // The car must be loaded before the copy starts. A failed ASSERT here makes googletest skip
    // the test body, so it does not run on a half-loaded scene.
    void SetUp() override
    {
        ASSERT_TRUE(m_Drive.Load(m_Dir));
        ASSERT_TRUE(m_Copy.Start());
    }

    // Declaration order matters: members are destroyed in reverse, so the copy goes before the
    // drive it was built on, and the drive before the folder its files are mounted from.
    qx::testsupport::TempDir m_Dir;
    cartest::DriveHarness m_Drive;
    cartest::RemoteCopyHarness m_Copy{m_Drive, 100};
};

TEST_F(RemoteCopyOnTheOval, TheCopyFollowsTheCarItCopies)
{
    using cartest::Inputs;
    const std::vector<cartest::TwoCarSample> samples = m_Copy.Run(
        {{1.0f, Inputs()}, {3.0f, Inputs().Throttle(1.0f)}, {1.0f, Inputs().Throttle(0.5f).Steering(10.0f)},
         {2.0f, Inputs().Brake(1.0f)}});
    ASSERT_FALSE(samples.empty());
    // Guards against a run that proves nothing because few records arrived or the synchronisation
    // failed on the way.
    EXPECT_GT(m_Copy.RecordsDelivered(), 50);
    EXPECT_EQ(0, m_Copy.Link()->failures);
    // Moving off: the car has gone some way down the straight.
    EXPECT_GT(samples.back().local.getX() - samples.front().local.getX(), 20.0f);
    // The copy starts 5 m aside; each record halves the gap (the blend goes
    // half way), so half a second in it has closed up. From then on it stays
    // with the car: close while the inputs hold, up to a car length while a
    // change of inputs is still on its way (at speed, the brakes come on
    // 100 ms late, as does the bend's edge), and on it again once both
    // stand.
    const size_t brakes = 30 + 91 + 30;  // the script's steps before the brakes
    // Checked before the first record, 100 ms late, can reach the copy. Four halvings then bring 5
    // m down to 0.31 m, under the 0.35 m asked for below.
    EXPECT_NEAR(5.0f, length(samples[0].remote - samples[0].local), 1e-3f);
    for (size_t i = 16; i < samples.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Vector3 gap = samples[i].remote - samples[i].local;
        // Stops at the first broken pose rather than reporting a failure for each later step.
        ASSERT_TRUE(std::isfinite(gap.getX()) && std::isfinite(gap.getY()) && std::isfinite(gap.getZ()));
        // With 151 steps before the brakes, the wide limit of 4 m holds for steps 145 to 162. The
        // input changes at steps 30 and 121 get no such allowance and must stay within 0.35 m.
        const bool changing = i + 6 >= brakes && i < brakes + 12;
        EXPECT_LT(length(gap), changing ? 4.0f : 0.35f);
    }
    // The brakes have been held for the script's last 2 s, so the copy must have settled closer
    // than the limit used on the way.
    EXPECT_LT(length(samples.back().remote - samples.back().local), 0.1f);
}

}  // namespace
}  // namespace car
}  // namespace zarn
