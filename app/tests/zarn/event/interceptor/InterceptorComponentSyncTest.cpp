/*
 * Checks how the two sides of a two-player chase stay in step: the host runs the rules and writes
 * timers, flags and results into records, and the client copies them. Most tests build a
 * TwoPlayerChase as host or client, move its clock with Step, and pass records straight to the
 * chase without a network. The local player is the racer and the remote one the cop, so a client's
 * own result is read from the racer and the host's from the cop. Bad numbers, wrong sizes and a
 * lost link are fed in by the same route.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "InterceptorRig.h"
#include "support/Captured.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace zarn {
namespace event {
namespace {

using pursuittest::InterceptorRig;

// A running two-player chase: the local player a racer against the remote
// cop, host or client.
struct TwoPlayerChase {
    // The cars are taken from the rig's own list, so the session is filled in here before Load
    // reads it. Start then takes the chase into the running race, which the timer checks depend
    // on.
    explicit TwoPlayerChase(bool host)
    {
        session.m_LocalPlayer.m_IsCop = false;
        session.m_LocalPlayer.m_CarDescription = rig.GameCar(L"racer_box");
        multiplayer::Opponent remote;
        remote.m_IsCop = true;
        remote.m_CarDescription = rig.GameCar(L"cop_box");
        session.m_RemotePlayers.push_back(remote);
        rig.Load(&session, host);
        rig.Start();
    }
    InterceptorComponent& chase() { return *rig.chase; }
    // Declared before the rig and so destroyed after it, which keeps the address passed to Load
    // valid for as long as the rig exists.
    multiplayer::ZARNSessionData session;
    InterceptorRig rig;
};

// The bytes are copied out with memcpy because a float read through a cast pointer could be
// misaligned and would break the aliasing rules.
float FloatAt(const uint8_t* bytes, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

TEST(InterceptorSyncTest, ATwoPlayerChaseNeverPlaysTheTutorialAFreshSaveHasPending)
{
    // The tutorial's states are made before the race is known to be
    // two-player; played, they would switch the other player's car off.
    for (const bool host : {true, false}) {
        // The session is built by hand because tutorialPending must be set before Load, and
        // TwoPlayerChase already loads in its constructor.
        multiplayer::ZARNSessionData session;
        session.m_LocalPlayer.m_IsCop = false;
        InterceptorRig rig;
        rig.tutorialPending = true;
        session.m_LocalPlayer.m_CarDescription = rig.GameCar(L"racer_box");
        multiplayer::Opponent remote;
        remote.m_IsCop = true;
        remote.m_CarDescription = rig.GameCar(L"cop_box");
        session.m_RemotePlayers.push_back(remote);
        rig.Load(&session, host);
        rig.chase->StartRace();
        rig.chase->OnIntroComplete();
        EXPECT_FALSE(rig.chase->IsInTutorial()) << (host ? "host" : "client");
        EXPECT_TRUE(rig.chase->IsInRaceState()) << (host ? "host" : "client");
    }
}

TEST(InterceptorSyncTest, TheHostWritesItsTimersAndFlagsIntoTheRaceRecord)
{
    TwoPlayerChase host(true);
    ASSERT_TRUE(host.chase().IsHost());
    host.rig.PlaceCop(300.0f);
    // 55 steps of 100 ms are 5.5 s. The race timer falls from its limit of 90 to 84.5, and the
    // escape timer, which counts down from 30 while the cop is too far away, falls to 24.5.
    host.rig.Step(100, 55);
    multiplayer::RaceUpdate update;
    host.chase().PrepareMultiplayerUpdate(update);
    // The offsets read below are the record's wire layout: seconds at 0 and 8, flags at 4, 12 and
    // 13. Both sides must agree on it, so a change to the layout has to be made for host and
    // client together.
    uint8_t bytes[multiplayer::RaceUpdate::kSize] = {};
    update.Write(bytes);
    EXPECT_NEAR(24.5f, FloatAt(bytes, 0), 0.01f) << "escape seconds";
    EXPECT_EQ(1, bytes[4]) << "escape running";
    EXPECT_NEAR(84.5f, FloatAt(bytes, 8), 0.01f) << "race seconds";
    EXPECT_EQ(1, bytes[12]) << "racer outside";
    EXPECT_EQ(0, bytes[13]) << "final countdown";
    // The host's own records never come back to it.
    multiplayer::RaceUpdate stopped;
    host.chase().ApplyMultiplayerUpdate(stopped, qx::Timestep(0));
    EXPECT_TRUE(host.chase().GetEscapeTimer().m_Running);
}

TEST(InterceptorSyncTest, TheClientMirrorsTheHostsRecords)
{
    TwoPlayerChase client(false);
    ASSERT_FALSE(client.chase().IsHost());
    multiplayer::RaceUpdate update;
    update.m_EscapeTimerSeconds = 12.0f;
    update.m_EscapeTimerRunning = true;
    update.m_RaceTimerSeconds = 50.0f;
    update.m_RacerOutsideEscapeDistance = false;
    update.m_FinalCountdown = true;
    // The record is half a second old, so the running escape timer is set to 12.0 - 0.5 = 11.5.
    client.chase().ApplyMultiplayerUpdate(update, qx::Timestep(500));
    EXPECT_TRUE(client.chase().GetEscapeTimer().m_Running);
    EXPECT_FLOAT_EQ(11.5f, client.chase().GetEscapeTimer().GetSeconds()) << "brought up to date by the age";
    // The age is not taken off the race timer, which shows the 50 seconds exactly as sent.
    EXPECT_FLOAT_EQ(50.0f, client.chase().GetRaceTimer()->GetSeconds());
    EXPECT_FALSE(client.chase().IsRacerOutside());
    EXPECT_TRUE(client.chase().IsItTheFinalCountdown());

    // The record still carries 20 seconds, but with the running flag off the value is ignored and
    // the timer reads 0.
    update.m_EscapeTimerRunning = false;
    update.m_EscapeTimerSeconds = 20.0f;
    client.chase().ApplyMultiplayerUpdate(update, qx::Timestep(0));
    EXPECT_FALSE(client.chase().GetEscapeTimer().m_Running);
    EXPECT_FLOAT_EQ(0.0f, client.chase().GetEscapeTimer().GetSeconds()) << "a stopped escape timer reads 0";

    // The client never runs the escape rule itself: far away, nothing starts.
    client.rig.PlaceCop(1000.0f);
    client.rig.Step(100, 20);
    EXPECT_FALSE(client.chase().GetEscapeTimer().m_Running);
    EXPECT_FALSE(client.chase().IsRaceEnded());
}

TEST(InterceptorSyncTest, UnusablePeerSecondsAreClampedOrDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float seconds;
        int32_t ageMs;
        float escape;  // expected, after 10 s of a running escape before
        float race;    // expected, after 40 s before
        bool logged;
    };
    // Values that are not finite are dropped and logged, so the earlier 10 and 40 stay. Finite
    // ones are clamped without a log line: 1e9 becomes the 90 second limit and -5 becomes 0. Minus
    // infinity is dropped and not clamped to 0, so the check for finite values has to come before
    // the clamp.
    const Case cases[] = {
        {"in range", 20.0f, 0, 20.0f, 20.0f, false},
        {"NaN keeps the last value", nan, 0, 10.0f, 40.0f, true},
        {"+inf keeps the last value", inf, 0, 10.0f, 40.0f, true},
        {"-inf keeps the last value", -inf, 0, 10.0f, 40.0f, true},
        {"1e9 is the time limit", 1e9f, 0, 90.0f, 90.0f, false},
        {"negative is 0", -5.0f, 0, 0.0f, 0.0f, false},
        {"a negative age counts as 0", 20.0f, -1000, 20.0f, 20.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPlayerChase client(false);
        multiplayer::RaceUpdate before;
        before.m_EscapeTimerSeconds = 10.0f;
        before.m_EscapeTimerRunning = true;
        before.m_RaceTimerSeconds = 40.0f;
        // This first record gives both timers known values, so a dropped update can be told from
        // one that set them to 0 or to the limit.
        client.chase().ApplyMultiplayerUpdate(before, qx::Timestep(0));
        multiplayer::RaceUpdate update = before;
        update.m_EscapeTimerSeconds = c.seconds;
        update.m_RaceTimerSeconds = c.seconds;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { client.chase().ApplyMultiplayerUpdate(update, qx::Timestep(c.ageMs)); });
        EXPECT_FLOAT_EQ(c.escape, client.chase().GetEscapeTimer().GetSeconds());
        EXPECT_FLOAT_EQ(c.race, client.chase().GetRaceTimer()->GetSeconds());
        EXPECT_EQ(c.logged, log.find("not a number") != std::string::npos) << log;
        // The playing time must stay finite whatever the record held, since one NaN let into a
        // timer would spread through later sums.
        EXPECT_TRUE(std::isfinite(client.chase().GetRacePlayingTime()));
    }
}

TEST(InterceptorSyncTest, TheClientTakesBothResultPairsWithRatingsAndTypesMadeSafe)
{
    struct Case {
        const char* name;
        int32_t hostType, hostRating, clientType, clientRating;
        const char* local;
        const char* opponent;
    };
    // Results are written as type/rating. The client's pair goes to the local racer and the host's
    // to the opponent. In the last case type 5 becomes 1 on both sides, rating 7 is lowered to 3
    // and rating -1 is raised to 0, giving 1/0 and 1/3.
    const Case cases[] = {
        {"the host won silver", 0, 1, 1, 3, "1/3", "0/1"},
        {"the client won gold", 1, 3, 0, 0, "0/0", "1/3"},
        {"rating 7 is none, -1 gold, type 5 not completed", 5, 7, 5, -1, "1/0", "1/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPlayerChase client(false);
        multiplayer::HostResult result;
        result.SetHostResultType(c.hostType);
        result.SetHostRating(c.hostRating);
        result.SetResultType(c.clientType);
        result.SetRating(c.clientRating);
        qx::testsupport::CapturedStderr([&] { client.chase().ApplyResults(result); });
        EXPECT_EQ(c.local, client.rig.Result(client.chase().GetRacer()));
        EXPECT_EQ(c.opponent, client.rig.Result(client.chase().GetCop()));
        // The next rule check sees the local result and ends the race.
        client.rig.Step(100, 1);
        EXPECT_TRUE(client.chase().IsRaceEnded());
    }
}

TEST(InterceptorSyncTest, TheHostSendsItsOwnPairThenTheClients)
{
    TwoPlayerChase host(true);
    host.rig.Step(100, 100);
    // The cop is wrecked by setting its health directly. The result appears only at the next rule
    // check, so one more step has to run before the results are read.
    host.chase().GetCopHealth()->SetHealth(0.0f);
    host.rig.Step(100, 1);
    const multiplayer::HostResult result = host.chase().GetAllResults();
    // The host's racer has won, so its pair is 0/0, and the client's cop gets 1/3. A client stores
    // these same two pairs the other way round, as opponent and local.
    EXPECT_EQ(0, result.GetHostResultType());
    EXPECT_EQ(0, result.GetHostRating());
    EXPECT_EQ(1, result.GetResultType());
    EXPECT_EQ(3, result.GetRating());
    // The host ignores results records.
    multiplayer::HostResult lost;
    lost.SetResultType(1);
    host.chase().ApplyResults(lost);
    EXPECT_EQ("0/0", host.rig.Result(host.chase().GetRacer()));
}

TEST(InterceptorSyncTest, AWrongSizedRecordIsDropped)
{
    TwoPlayerChase client(false);
    multiplayer::RaceUpdate update;
    update.m_EscapeTimerSeconds = 12.0f;
    update.m_EscapeTimerRunning = true;
    update.m_RaceTimerSeconds = 50.0f;
    // One byte longer than a record, so the case with size 17 still points at memory that belongs
    // to the buffer.
    uint8_t bytes[multiplayer::RaceUpdate::kSize + 1] = {};
    // Write accepts only a reference to an array of exactly kSize bytes, so the longer buffer is
    // viewed as one and its last byte stays 0.
    update.Write(reinterpret_cast<uint8_t(&)[multiplayer::RaceUpdate::kSize]>(bytes));
    for (size_t size : {size_t(0), size_t(15), size_t(17)}) {
        SCOPED_TRACE(size);
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { EXPECT_FALSE(client.chase().ApplyMultiplayerUpdateRecord(bytes, size, qx::Timestep(0))); });
        EXPECT_NE(std::string::npos, log.find("dropped")) << log;
        // The timer still shows the full 90 seconds, so a record of the wrong size is refused as a
        // whole and not applied in part.
        EXPECT_FLOAT_EQ(90.0f, client.chase().GetRaceTimer()->GetSeconds());
        const std::string results = qx::testsupport::CapturedStderr(
            [&] { EXPECT_FALSE(client.chase().ApplyResultsRecord(bytes, size)); });
        EXPECT_NE(std::string::npos, results.find("dropped")) << results;
        EXPECT_EQ("none", client.rig.Result(client.chase().GetRacer()));
    }
    // The same bytes are accepted once the size is right, which proves that the length alone
    // caused the refusals above.
    EXPECT_TRUE(client.chase().ApplyMultiplayerUpdateRecord(bytes, multiplayer::RaceUpdate::kSize, qx::Timestep(0)));
    EXPECT_FLOAT_EQ(50.0f, client.chase().GetRaceTimer()->GetSeconds());
    EXPECT_FALSE(client.chase().ApplyMultiplayerUpdateRecord(nullptr, multiplayer::RaceUpdate::kSize,
                                                             qx::Timestep(0)));
}

TEST(InterceptorSyncTest, ALostHostEndsTheClientNotCompletedAndTheHostCarriesOn)
{
    TwoPlayerChase client(false);
    client.rig.Step(100, 10);
    const std::string log = qx::testsupport::CapturedStderr([&] { client.chase().OnHostLinkLost(); });
    EXPECT_NE(std::string::npos, log.find("link to the host")) << log;
    EXPECT_TRUE(client.chase().IsRaceEnded());
    EXPECT_EQ("1/3", client.rig.Result(client.chase().GetRacer()));
    EXPECT_FALSE(client.chase().IsInRaceState());
    // A second report of the loss can arrive when the race is already over, and the call has to
    // cope with that.
    client.chase().OnHostLinkLost();

    // The host has no host to lose, so the same call must change nothing: the race goes on and no
    // result is set.
    TwoPlayerChase host(true);
    host.chase().OnHostLinkLost();
    EXPECT_FALSE(host.chase().IsRaceEnded());
    EXPECT_EQ("none", host.rig.Result(host.chase().GetRacer()));
}

}  // namespace
}  // namespace event
}  // namespace zarn
