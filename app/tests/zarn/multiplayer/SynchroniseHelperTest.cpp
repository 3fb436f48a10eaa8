// The clock-synchronisation series over the scripted session: attempts and
// their target and delay, retries a second apart, the ten-second limit,
// Stop, the race clock set on success, and exactly one callback a series.
#include "zarn/multiplayer/SynchroniseHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "qx/Timestep.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/records/Settings.h"

namespace zarn {
namespace multiplayer {
namespace {

using Role = ::multiplayer::IConnectionManager::Role;

struct SyncRig {
    boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();
    int successes = 0;
    int failures = 0;
    bool raceLayer = true;
    int32_t raceClock = 4321;
    std::unique_ptr<SynchroniseHelper> sync;

    // Settings is a singleton, so an allowedSyncTime written by one case would otherwise carry
    // over into the next rig.
    ~SyncRig() { Settings::GetInstance().Reset(); }

    // The constructor already sends the first attempt, so role, raceLayer, raceClock and the
    // settings must be in place before this is called.
    void Make()
    {
        SynchroniseHelper::RaceClock clock;
        // It writes ms even when it returns false, so a helper that ignored the result would
        // propose 4321 where the case without a race layer expects 0.
        clock.read = [this](int32_t& ms) {
            ms = raceClock;
            return raceLayer;
        };
        clock.write = [this](int32_t ms) { raceClock = ms; };
        sync.reset(new SynchroniseHelper([this] { ++successes; }, [this] { ++failures; }, clock, link));
    }
    // Frames of the step until the time has passed.
    void Run(int32_t ms, int32_t step = 100)
    {
        // Only whole steps are run, so a time that is no multiple of the step overshoots: Run(250)
        // makes three frames, 300 ms in all.
        for (int32_t t = 0; t < ms; t += step)
            sync->Update(qx::Timestep(step));
    }
};

TEST(SynchroniseHelperTest, AnAttemptProposesTheHostsRaceClockWithinTheAllowedTime)
{
    struct Case {
        const char* name;
        Role role;
        bool raceLayer;
        float allowed;
        uint64_t target;
        uint64_t delay;
    };
    // Only a host with a race layer proposes its clock; the client proposes 0 although its clock
    // reads 4321 too. The 1500.9 case tells truncation from rounding, which would give 1501.
    const Case cases[] = {
        {"host", Role::Host, true, 3000.0f, 4321, 3000},
        {"host without a race layer", Role::Host, false, 3000.0f, 0, 3000},
        {"client", Role::Client, true, 3000.0f, 0, 3000},
        {"allowed time truncated", Role::Host, true, 1500.9f, 4321, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncRig rig;
        rig.link->role = c.role;
        rig.raceLayer = c.raceLayer;
        Settings::GetInstance().allowedSyncTime = c.allowed;
        rig.Make();
        ASSERT_EQ(1u, rig.link->syncRequests.size());
        EXPECT_EQ(c.target, rig.link->syncRequests[0].target);
        EXPECT_EQ(c.delay, rig.link->syncRequests[0].delayMs);
        EXPECT_TRUE(rig.sync->IsActive());
        // The attempt just sent is already taken off, so a series has three in all.
        EXPECT_EQ(2, rig.sync->GetAttemptsLeft());
        ASSERT_EQ(1u, rig.link->Listeners().size());
        EXPECT_EQ("SynchroniseHelper", rig.link->Listeners()[0].second);
    }
}

TEST(SynchroniseHelperTest, ANegativeRaceClockIsProposedWidenedWithItsSign)
{
    SyncRig rig;
    rig.link->role = Role::Host;
    rig.raceClock = -20;
    rig.Make();
    // Sign extension makes -20 into 2^64 - 20. Going through an unsigned 32-bit value first would
    // give 4294967276 instead.
    EXPECT_EQ(static_cast<uint64_t>(-20LL), rig.link->syncRequests[0].target);
}

TEST(SynchroniseHelperTest, TwoFailuresThenSuccessCallOnlyTheSuccessAndSetTheRaceClock)
{
    SyncRig rig;
    rig.link->role = Role::Client;
    rig.Make();
    for (int failed = 1; failed <= 2; ++failed) {
        rig.link->PostSyncFailed();
        EXPECT_EQ(SynchroniseHelper::kRetryDelaySeconds, rig.sync->GetRetryDelay());
        // Nine frames stop just short of the one-second delay, so no new request may show yet; the
        // tenth frame, below, sends it.
        rig.Run(900);
        EXPECT_EQ(static_cast<size_t>(failed), rig.link->syncRequests.size());
        rig.Run(100);
        EXPECT_EQ(static_cast<size_t>(failed + 1), rig.link->syncRequests.size());
    }
    // The third attempt is still in flight here: no attempts left does not end the series, only
    // its answer does.
    EXPECT_EQ(0, rig.sync->GetAttemptsLeft());
    // The target has a bit above the low 32 to show the narrowing to int32_t, and 777 differs from
    // the 4321 the clock starts with, so the write is visible.
    rig.link->PostSyncNow(0x100000000ULL + 777);
    EXPECT_EQ(1, rig.successes);
    EXPECT_EQ(0, rig.failures);
    EXPECT_EQ(777, rig.raceClock);  // the low 32 bits
    EXPECT_FALSE(rig.sync->IsActive());
    EXPECT_FALSE(rig.sync->IsListening());
    EXPECT_TRUE(rig.link->Listeners().empty());
}

TEST(SynchroniseHelperTest, ThreeFailuresCallTheFailureOnce)
{
    SyncRig rig;
    rig.Make();
    // Each of the first two failures needs a full second before the next request goes out. The
    // third has no attempt to wait for, so it ends the series without another frame.
    for (int i = 0; i < 2; ++i) {
        rig.link->PostSyncFailed();
        rig.Run(1000);
    }
    ASSERT_EQ(3u, rig.link->syncRequests.size());
    rig.link->PostSyncFailed();
    EXPECT_EQ(1, rig.failures);
    EXPECT_FALSE(rig.sync->IsActive());
    // Nothing more reaches an ended series.
    rig.link->PostSyncFailed();
    rig.link->PostSyncNow(5);
    // Twenty seconds cover both the retry delay and the ten-second limit, so a timer left running
    // would show up as a second failure or a fourth request.
    rig.Run(20000);
    EXPECT_EQ(1, rig.failures);
    EXPECT_EQ(0, rig.successes);
    EXPECT_EQ(3u, rig.link->syncRequests.size());
}

TEST(SynchroniseHelperTest, NoAnswerFailsAfterTenSecondsRememberedForALateListener)
{
    SyncRig rig;
    // Created before the series starts, so that it is already listening to the link when the
    // failure comes.
    SessionHelper session(rig.link);
    rig.Make();
    // This stops one 100 ms frame short of the limit. link->failures counts calls to
    // FailSynchronisation, rig.failures the helper's own callback.
    rig.Run(9900);
    EXPECT_EQ(0, rig.failures);
    EXPECT_EQ(0, rig.link->failures);
    rig.Run(100);
    EXPECT_EQ(1, rig.link->failures);  // the session's FailSynchronisation
    EXPECT_EQ(1, rig.failures);
    EXPECT_EQ(0, rig.successes);
    // The limit ends the whole series although two attempts were left; it does not lead to a
    // retry.
    EXPECT_EQ(1u, rig.link->syncRequests.size());
    EXPECT_FALSE(rig.sync->IsActive());
    // The session helper kept the failure for the screen that comes later.
    int told = 0;
    // Setting the callback is itself what delivers the remembered failure: no event is posted and
    // no frame runs in between.
    session.SetSyncFailedCallback([&told] { ++told; });
    EXPECT_EQ(1, told);
}

TEST(SynchroniseHelperTest, StopFailsAnActiveSeriesOnceAndNothingWhenInactive)
{
    SyncRig rig;
    rig.Make();
    rig.sync->Stop();
    EXPECT_EQ(1, rig.link->failures);
    EXPECT_EQ(1, rig.failures);
    // The attempts have to be gone as well, since a failure heard with some left leads to a retry
    // and not to the callback.
    EXPECT_EQ(0, rig.sync->GetAttemptsLeft());
    rig.sync->Stop();
    EXPECT_EQ(1, rig.link->failures);
    EXPECT_EQ(1, rig.failures);
}

// A session that answers a failure with nothing (no synchronisation runs
// there): the series still ends, failed.
class SilentConnection : public mptest::LoopbackConnection {
public:
    // Counts the call but posts no event, so the helper cannot rely on hearing its own failure
    // come back.
    void FailSynchronisation() override { ++failures; }
};

TEST(SynchroniseHelperTest, ASeriesTheSessionCannotFailEndsFailedItself)
{
    const boost::shared_ptr<SilentConnection> link = boost::make_shared<SilentConnection>();
    // Covers both ways to give up: Stop, and the time limit, reached here by a single frame of
    // 10000 ms.
    for (bool stop : {true, false}) {
        int failed = 0;
        SynchroniseHelper sync(SynchroniseHelper::Callback(), [&failed] { ++failed; },
                               SynchroniseHelper::RaceClock(), link);
        if (stop)
            sync.Stop();
        else
            sync.Update(qx::Timestep(10000));
        EXPECT_EQ(1, failed) << stop;
        EXPECT_FALSE(sync.IsActive()) << stop;
    }
}

TEST(SynchroniseHelperTest, EmptyCallbacksAndTheDestructor)
{
    SyncRig rig;
    const boost::shared_ptr<mptest::LoopbackConnection> link = rig.link;
    {
        SynchroniseHelper quiet(SynchroniseHelper::Callback(), SynchroniseHelper::Callback(),
                                SynchroniseHelper::RaceClock(), link);
        // Success would normally write the race clock and call back; both are empty here, so the
        // series must end without calling either.
        link->PostSyncNow(9);
        EXPECT_FALSE(quiet.IsActive());
    }
    {
        SynchroniseHelper quiet(SynchroniseHelper::Callback(), SynchroniseHelper::Callback(),
                                SynchroniseHelper::RaceClock(), link);
        quiet.Stop();
        EXPECT_FALSE(quiet.IsActive());
    }
    // Destroyed while listening: unregistered, nothing called.
    rig.Make();
    // The series is mid-attempt here. Both counters only ever go up, so a sum of 0 below proves
    // that neither callback ran.
    rig.sync.reset();
    EXPECT_TRUE(link->Listeners().empty());
    EXPECT_EQ(0, rig.successes + rig.failures);
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
