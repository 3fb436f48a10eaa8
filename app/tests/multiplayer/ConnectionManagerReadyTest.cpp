/*
 * Checks what a connected ConnectionManager does with readiness, proceeds and synchronisation.
 * Local Ready and Unready calls and the peers' reports decide whether everybody is ready; while
 * they are, rig.Update counts down a host's armed proceed, which then goes to the game and to the
 * backend. A client only takes the proceed its host sends. The synchronisation tests set rig.now
 * by hand, feed in the backend's success or failure and check when the game hears of the moment,
 * when a failed run is asked for again and when the failure is passed on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "support/multiplayer/ManagerRig.h"

namespace multiplayer {
namespace {

using mptest::ManagerRig;
using mptest::RemotePeer;
namespace ev = event;

const qx::String kReadyClient = ManagerRig::kClientKey;
const qx::String kReadyHost = ManagerRig::kHostKey;
const qx::String kStranger = L"10.0.0.7:5007";

// Only connects: despite the name, neither side is ready afterwards, and the tests call Ready and
// report the client themselves. Forgetting the events and commands of the connecting lets them
// compare whole lists.
void ConnectReadyHost(ManagerRig& rig)
{
    rig.ConnectAsHost();
    rig.Forget();
}

void ConnectReadyClient(ManagerRig& rig)
{
    rig.ConnectAsClient();
    rig.Forget();
}

// Frames of the step until the proceed fires; 0 when it has not in `most`.
int FramesToProceed(ManagerRig& rig, int32_t stepMs, int most)
{
    for (int frame = 1; frame <= most; ++frame) {
        rig.Update(stepMs);
        // Counts every proceed since the game's list was last cleared, so an earlier one left in
        // it would end the loop at frame 1. Frames start at 1 to keep 0 free for "never".
        if (rig.game.Count(ev::kSignalProceedEventId) > 0)
            return frame;
    }
    return 0;
}

TEST(ConnectionManagerReadyTest, ReadyAndUnreadyAreSentOncePerChange)
{
    ManagerRig rig;
    ConnectReadyHost(rig);
    rig.manager->Ready();
    rig.manager->Ready();
    rig.manager->Unready();
    rig.manager->Unready();
    // Four calls, two commands: repeating the current state sends nothing. The game is not told of
    // its own change either.
    EXPECT_EQ(rig.SentIds(), (std::vector<int32_t>{ev::kBackendPeerReadyEventId, ev::kBackendPeerUnreadyEventId}));
    EXPECT_TRUE(rig.game.Ids().empty());
}

TEST(ConnectionManagerReadyTest, AnArmedProceedFiresAfterItsDelayOfQualifyingFrames)
{
    struct Case {
        int32_t delayMs;
        int frame;
    };
    // The frame is the delay divided by 33 ms, rounded up: 90 frames make 2970 and 91 make 3003, 3
    // make 99 and 4 make 132. A delay of 0 still waits for the next update.
    const Case cases[] = {{3000, 91}, {100, 4}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayMs);
        ManagerRig rig;
        ConnectReadyHost(rig);
        rig.manager->Ready();
        rig.manager->SetProceedWhenReady(data::Proceed{0, 3}, c.delayMs);  // the client is not ready yet
        EXPECT_TRUE(rig.manager->IsProceedArmed());
        rig.Update(33);
        rig.Update(33);
        EXPECT_EQ(rig.manager->GetProceedCountdown(), c.delayMs);  // stands still meanwhile
        // Report only queues the event; the first update of the loop below handles it and already
        // counts towards the delay.
        rig.Report(ev::BackendPeerReadyEvent(kReadyClient));
        EXPECT_EQ(FramesToProceed(rig, 33, 200), c.frame);
        EXPECT_EQ(rig.manager->GetProceed().value, 3);
        EXPECT_FALSE(rig.manager->IsProceedArmed());
        rig.Deliver();
        ASSERT_EQ(rig.Commands<ev::BackendPeerProceedEvent>().size(), 1u);
        EXPECT_EQ(rig.Commands<ev::BackendPeerProceedEvent>()[0]->GetProceed().value, 3);
    }
}

TEST(ConnectionManagerReadyTest, AClientsUnreadyDuringTheCountdownCancelsIt)
{
    ManagerRig rig;
    ConnectReadyHost(rig);
    rig.manager->Ready();
    rig.Handle(ev::BackendPeerReadyEvent(kReadyClient));
    rig.manager->SetProceedWhenReady(data::Proceed{0, 3}, 3000);
    rig.Update(33);
    // Removes the events of getting ready, so that the list below starts with the unready.
    rig.game.Clear();
    rig.Handle(ev::BackendPeerUnreadyEvent(kReadyClient));
    rig.Handle(ev::BackendPeerUnreadyEvent(kReadyClient));  // already unready: nothing
    EXPECT_EQ(rig.game.Ids(),
              (std::vector<int32_t>{ev::kPeerStatusChangedEventId, ev::kSignalProceedCancelledEventId}));
    EXPECT_FALSE(rig.manager->IsProceedArmed());
    rig.Handle(ev::BackendPeerReadyEvent(kReadyClient));
    // 200 frames are 6600 ms, more than twice the delay, so 0 means that being ready again does
    // not arm the cancelled proceed anew.
    EXPECT_EQ(FramesToProceed(rig, 33, 200), 0);
}

TEST(ConnectionManagerReadyTest, TheLocalUnreadyOnlyPausesTheCountdown)
{
    ManagerRig rig;
    ConnectReadyHost(rig);
    rig.manager->Ready();
    rig.Handle(ev::BackendPeerReadyEvent(kReadyClient));
    rig.manager->SetProceedWhenReady(data::Proceed{0, 3}, 100);
    rig.Update(33);
    rig.manager->Unready();
    rig.Update(33);
    // 100 - 33 = 67 after the first frame, and the frame after Unready takes nothing off. Once
    // ready again, 67 goes to 34, to 1 and runs out in the third frame.
    EXPECT_EQ(rig.manager->GetProceedCountdown(), 67);
    EXPECT_TRUE(rig.manager->IsProceedArmed());
    rig.manager->Ready();
    EXPECT_EQ(FramesToProceed(rig, 33, 10), 3);
}

TEST(ConnectionManagerReadyTest, StaleAndStrangersReadiesNeverPassTheBarrier)
{
    // A stranger (known, never accepted) says it is ready.
    ManagerRig stranger;
    ConnectReadyHost(stranger);
    // ConnectAsHost leaves the session closed, so this peer becomes known but cannot become a
    // member.
    stranger.Handle(ev::BackendPeerAddEvent(kStranger, RemotePeer(kStranger, false)));
    stranger.Handle(ev::BackendPeerReadyEvent(kStranger));
    stranger.manager->Ready();
    EXPECT_FALSE(stranger.manager->IsEverybodyReady());
    // With a delay of 0 the proceed would fire in the first frame if the barrier let it through,
    // so five silent frames are enough.
    stranger.manager->SetProceedWhenReady(data::Proceed{0, 2}, 0);
    EXPECT_EQ(FramesToProceed(stranger, 33, 5), 0);

    // A member was ready and left (the session still open); a new member
    // joins, not ready.
    ManagerRig rig;
    // Built by hand without ConfirmConnections: in a closed session, losing the only member would
    // make the manager quit.
    rig.manager->StartAsHost();
    rig.Handle(ev::BackendPeerAddEvent(kReadyClient, RemotePeer(kReadyClient, false)));
    rig.Handle(ev::BackendPeerConnectRequestEvent(kReadyClient));
    rig.manager->Accept(rig.Known(kReadyClient));
    rig.Handle(ev::BackendPeerReadyEvent(kReadyClient));
    rig.Handle(ev::BackendPeerRemoveEvent(kReadyClient));  // open session: it goes on
    // A leaving member must take its readiness along. If it stayed, one ready peer would stand
    // against one member, and a comparison by number would pass the newcomer below.
    EXPECT_TRUE(rig.manager->GetReadyPeers().empty());
    const qx::String second = L"10.0.0.3:5003";
    rig.Handle(ev::BackendPeerAddEvent(second, RemotePeer(second, false)));
    rig.Handle(ev::BackendPeerConnectRequestEvent(second));
    rig.manager->Accept(rig.Known(second));
    rig.manager->Ready();
    EXPECT_FALSE(rig.manager->IsEverybodyReady());
    rig.manager->SetProceedWhenReady(data::Proceed{0, 2}, 0);
    EXPECT_EQ(FramesToProceed(rig, 33, 5), 0);
    rig.Handle(ev::BackendPeerReadyEvent(second));
    EXPECT_TRUE(rig.manager->IsEverybodyReady());
    // The proceed armed above has waited through the five frames and fires in the first one after
    // the last member is ready.
    EXPECT_EQ(FramesToProceed(rig, 33, 5), 1);
}

TEST(ConnectionManagerReadyTest, AReceivedProceedSetsTheFlagsByItsActionAndOnlyTheHostsCounts)
{
    struct Case {
        int32_t action;
        bool localReady;
        size_t readyPeers;
    };
    // The local peer is ready beforehand and no ready report comes from the host. So the ready
    // peer of action 1 and the lost local readiness of action 2 are the proceed's doing; 7 ends
    // like 2.
    const Case cases[] = {{0, true, 0}, {1, true, 1}, {2, false, 0}, {7, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ManagerRig rig;
        ConnectReadyClient(rig);
        rig.manager->Ready();
        rig.game.SetHook([&rig, &c](const qx::Event& e) {
            // The flags are set before the game hears the proceed.
            if (e.GetEventId() == ev::kSignalProceedEventId) {
                EXPECT_EQ(rig.manager->GetLocalPeer()->GetStatus().IsReady(), c.localReady);
                EXPECT_EQ(rig.manager->GetReadyPeers().size(), c.readyPeers);
            }
        });
        rig.Handle(ev::BackendPeerProceedEvent(L"10.0.0.9:5009", data::Proceed{c.action, 5}));  // unknown
        EXPECT_EQ(rig.game.Count(ev::kSignalProceedEventId), 0u);
        rig.Handle(ev::BackendPeerProceedEvent(kReadyHost, data::Proceed{c.action, 5}));
        // Also shows that the hook ran, since its checks sit inside the handling of this event.
        EXPECT_EQ(rig.game.Count(ev::kSignalProceedEventId), 1u);
        EXPECT_EQ(rig.manager->GetProceed().value, 5);
        // A client cannot decide a proceed.
        rig.manager->Proceed(data::Proceed{0, 9});
        rig.manager->SetProceedWhenReady(data::Proceed{0, 9}, 0);
        EXPECT_TRUE(rig.Commands<ev::BackendPeerProceedEvent>().empty());
        EXPECT_EQ(rig.manager->GetProceed().value, 5);
    }
    ManagerRig host;  // proceeds from peers are ignored on the host
    ConnectReadyHost(host);
    host.Handle(ev::BackendPeerProceedEvent(kReadyClient, data::Proceed{0, 5}));
    EXPECT_EQ(host.game.Count(ev::kSignalProceedEventId), 0u);
}

TEST(ConnectionManagerReadyTest, SynchronisationAnnouncesTheAgreedMomentOnce)
{
    ManagerRig open;
    open.manager->StartAsHost();
    open.manager->Synchronise(100, 3000);  // not connected: nothing
    EXPECT_FALSE(open.manager->IsSynchronising());

    ManagerRig rig;
    ConnectReadyHost(rig);
    rig.manager->FailSynchronisation();  // none running: nothing
    rig.manager->EndSynchronised();
    EXPECT_TRUE(rig.SentIds().empty());
    EXPECT_TRUE(rig.game.Ids().empty());

    const uint64_t t = rig.now;
    rig.manager->Synchronise(100, 3000);
    EXPECT_TRUE(rig.manager->IsSynchronising());
    rig.Deliver();
    const auto enter = rig.Commands<ev::SyncEnterEvent>();
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(enter[0]->GetTarget(), 100u);
    EXPECT_EQ(enter[0]->GetClock(), t + 3000);

    // The backend's success names a target and a moment of its own, 500 at t + 2000 instead of the
    // asked 100 at t + 3000, and the announcement follows the success.
    const uint64_t c = t + 2000;
    rig.Handle(ev::SyncSuccessEvent(500, c));
    EXPECT_TRUE(rig.game.Ids().empty());  // not for the game
    rig.now = c;
    rig.Update(16);  // exactly at the moment: not yet
    EXPECT_TRUE(rig.game.Ids().empty());
    // The moment must have passed, not just been reached. The frame after this one must not
    // announce it a second time.
    rig.now = c + 16;
    rig.Update(16);
    rig.now = c + 32;
    rig.Update(16);
    ASSERT_EQ(rig.game.Ids(), (std::vector<int32_t>{ev::kSyncNowEventId}));
    // The target moves on with the time since the agreed moment: 500 plus 16 ms late is 516.
    EXPECT_EQ(rig.game.All()[0].text,
              "multiplayer::SyncNowEvent:target=516,clock=" + std::to_string(c + 16));

    rig.game.Clear();
    rig.commands.clear();
    rig.manager->FailSynchronisation();
    EXPECT_TRUE(rig.manager->IsSynchronising());  // until the game ends it
    EXPECT_EQ(rig.game.Ids(), (std::vector<int32_t>{ev::kSyncFailedEventId}));
    rig.Handle(ev::SyncFailedEvent(1, 2));  // the backend's own failure goes on to the game
    EXPECT_EQ(rig.game.Count(ev::kSyncFailedEventId), 2u);
    rig.manager->EndSynchronised();
    EXPECT_FALSE(rig.manager->IsSynchronising());
    // Two failures reached the game, but only the one from FailSynchronisation went to the
    // backend; its own failure is not sent back to it.
    EXPECT_EQ(rig.SentIds(), (std::vector<int32_t>{ev::kSyncFailedEventId, ev::kSyncLeaveEventId}));
}

TEST(ConnectionManagerReadyTest, AFailedRunBeforeTheMomentIsAskedForAgainAndTheGameHearsOnlyTheLastFailure)
{
    struct Case {
        const char* name;
        // When the backend's failure comes, after the ask (ms).
        uint64_t failAfterMs;
        bool gameFailedFirst;
        bool askedAgain;
    };
    // The limit is the asked moment, 3000 ms after the ask: a failure at 2999 still leads to a new
    // ask, one at 3000 does not. A failure declared by the game ends the asking whatever the time.
    const Case cases[] = {
        {"well before the moment", 700, false, true},
        {"just before it", 2999, false, true},
        {"at the moment", 3000, false, false},
        {"after it", 5000, false, false},
        {"the game failed it first", 700, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerRig rig;
        ConnectReadyHost(rig);
        const uint64_t t = rig.now;
        rig.manager->Synchronise(100, 3000);
        rig.Deliver();
        // Drops the first ask, so that a SyncEnterEvent found later can only be a new one.
        rig.Forget();
        if (c.gameFailedFirst)
            rig.manager->FailSynchronisation();
        // 1 in the row where the game failed the run itself, 0 in the others.
        const size_t heardBefore = rig.game.Count(ev::kSyncFailedEventId);
        rig.now = t + c.failAfterMs;
        rig.Handle(ev::SyncFailedEvent(0, 0));
        rig.Deliver();
        const auto enter = rig.Commands<ev::SyncEnterEvent>();
        if (c.askedAgain) {
            ASSERT_EQ(1u, enter.size());
            EXPECT_EQ(100u, enter[0]->GetTarget());
            // The asked clock is kept and not counted anew from the failure: after 700 ms it is
            // still t + 3000, not t + 3700.
            EXPECT_EQ(t + 3000, enter[0]->GetClock());  // the same moment
            EXPECT_EQ(heardBefore, rig.game.Count(ev::kSyncFailedEventId));
            EXPECT_EQ(1, rig.manager->GetSyncReasks());
        } else {
            EXPECT_TRUE(enter.empty());
            EXPECT_EQ(heardBefore + 1, rig.game.Count(ev::kSyncFailedEventId));
        }
    }
}

TEST(ConnectionManagerReadyTest, ARunAskedAgainThatSucceedsAnnouncesTheMomentAndLeavingEndsTheAsking)
{
    ManagerRig rig;
    ConnectReadyHost(rig);
    const uint64_t t = rig.now;
    rig.manager->Synchronise(100, 3000);
    rig.now = t + 800;
    // Comes before the moment, so the run is asked for again and the game does not hear of it: its
    // list below holds only the announcement.
    rig.Handle(ev::SyncFailedEvent(0, 0));
    rig.Handle(ev::SyncSuccessEvent(100, t + 3000));
    rig.now = t + 3100;
    rig.Update(16);
    EXPECT_EQ(rig.game.Ids(), (std::vector<int32_t>{ev::kSyncNowEventId}));
    // Synchronised: a later failure (the peer's) is the game's at once.
    rig.Handle(ev::SyncFailedEvent(0, 0));
    EXPECT_EQ(1u, rig.game.Count(ev::kSyncFailedEventId));
    rig.manager->EndSynchronised();
    // Before the end and after it, a failure goes straight to the game, which is why the count
    // rises by one each time.
    rig.Handle(ev::SyncFailedEvent(0, 0));
    EXPECT_EQ(2u, rig.game.Count(ev::kSyncFailedEventId));
}

}  // namespace
}  // namespace multiplayer
