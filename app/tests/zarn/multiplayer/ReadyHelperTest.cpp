// The ready exchange over the scripted session: the states reported, the
// host's two proceeds, withdrawal on either side, and the events ignored
// outside the exchange.
#include "zarn/multiplayer/ReadyHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"

namespace zarn {
namespace multiplayer {
namespace {

using Role = ::multiplayer::IConnectionManager::Role;
using States = std::vector<int32_t>;

// The callback given to the helper captures this rig, and members are destroyed in reverse order,
// so the helper goes first, while the list and the link it uses still exist. Keep ready declared
// last.
struct ReadyRig {
    boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();
    States heard;
    std::unique_ptr<ReadyHelper> ready;

    // Kept apart from the rig's construction because the helper reports states from within its
    // constructor: a test sets the role and the peer's readiness on the link first, then calls
    // this.
    void Make(int32_t delayMs = 500)
    {
        // The pointer is assigned only once the constructor has returned, so reports made during
        // construction find ready still null. This callback touches only the list of states.
        ready.reset(new ReadyHelper([this](const ReadyState::ReadyState& state) { heard.push_back(state); }, delayMs,
                                    link));
    }
    // The values of the proceeds applied.
    States Proceeds() const
    {
        // The link's log also holds proceeds that a test applies by hand through ApplyProceed, not
        // just those the helper armed.
        States values;
        for (const auto& proceed : link->proceeds)
            values.push_back(proceed.value);
        return values;
    }
};

// With the peer ready beforehand, the proceed of value 2 is armed with no delay and takes effect
// inside the constructor, so two states are heard before any time passes.
TEST(ReadyHelperTest, HostWhoseClientIsReadyPassesOneAndTwoBeforeTheConstructorReturnsThenGo)
{
    ReadyRig rig;
    rig.link->role = Role::Host;
    rig.link->SetPeerReady(true);
    rig.Make(500);
    EXPECT_EQ((States{ReadyState::WaitingForPeer, ReadyState::AllReady}), rig.heard);
    EXPECT_EQ(1, rig.link->readyCalls);
    EXPECT_TRUE(rig.link->localReady);
    // Each log entry pairs a proceed with its delay in milliseconds: value 2 (AllReady) after 0,
    // then value 3 (Go) after the 500 given to Make.
    ASSERT_EQ(2u, rig.link->armedLog.size());
    EXPECT_EQ(2, rig.link->armedLog[0].first.value);
    EXPECT_EQ(0, rig.link->armedLog[0].second);
    EXPECT_EQ(3, rig.link->armedLog[1].first.value);
    EXPECT_EQ(500, rig.link->armedLog[1].second);
    // Tests both sides of the delay: at 499 ms the state is still AllReady, and one more
    // millisecond completes the 500 and brings Go.
    rig.link->Advance(499);
    EXPECT_EQ(ReadyState::AllReady, rig.ready->GetReadyState());
    rig.link->Advance(1);
    EXPECT_EQ((States{ReadyState::WaitingForPeer, ReadyState::AllReady, ReadyState::Go}), rig.heard);
    EXPECT_EQ((States{2, 3}), rig.Proceeds());
}

TEST(ReadyHelperTest, HostReadyFirstWaitsForTheClient)
{
    ReadyRig rig;
    rig.link->role = Role::Host;
    rig.Make();
    EXPECT_EQ((States{ReadyState::WaitingForPeer}), rig.heard);
    // The proceed is armed although the peer is not ready. The link holds it back until the peer
    // reports ready, which is why only the first state has been heard so far.
    EXPECT_TRUE(rig.link->IsProceedArmed());
    rig.link->SetPeerReady(true);
    rig.link->Advance(0);
    EXPECT_EQ((States{ReadyState::WaitingForPeer, ReadyState::AllReady}), rig.heard);
}

// On a client the test applies the host's proceeds itself. The helper follows them from state to
// state, and the empty armed log shows that it never schedules one of its own.
TEST(ReadyHelperTest, ClientFollowsTheHostsProceedsAndArmsNothing)
{
    ReadyRig rig;
    rig.link->role = Role::Client;
    rig.Make();
    rig.link->ApplyProceed(::multiplayer::data::Proceed{0, 2});
    rig.link->ApplyProceed(::multiplayer::data::Proceed{0, 3});
    EXPECT_EQ((States{ReadyState::WaitingForPeer, ReadyState::AllReady, ReadyState::Go}), rig.heard);
    EXPECT_TRUE(rig.link->armedLog.empty());
}

TEST(ReadyHelperTest, ProceedValuesThatAreNoReadyStateAreIgnored)
{
    // The values -1 and 4 lie just outside the states, whose highest is Go at 3, and 1000 lies far
    // outside. Each value gets a new rig, so the list of heard states starts empty.
    for (int32_t value : {-1, 4, 1000}) {
        ReadyRig rig;
        rig.link->role = Role::Client;
        rig.Make();
        rig.link->ApplyProceed(::multiplayer::data::Proceed{0, value});
        EXPECT_EQ(ReadyState::WaitingForPeer, rig.ready->GetReadyState()) << value;
        EXPECT_EQ((States{ReadyState::WaitingForPeer}), rig.heard) << value;
    }
}

// Withdrawing before Go ends in NotReady for both roles, but only the host sends a proceed, value
// 1, to take the exchange back to waiting.
TEST(ReadyHelperTest, UnreadyBeforeGo)
{
    struct Case {
        const char* name;
        Role role;
        bool allReadyFirst;
        // The proceeds sent after the withdrawal.
        States proceedsAfter;
    };
    const Case cases[] = {
        {"host waiting", Role::Host, false, {1}},
        {"host all ready", Role::Host, true, {1}},
        {"client waiting", Role::Client, false, {}},
        {"client all ready", Role::Client, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyRig rig;
        rig.link->role = c.role;
        rig.Make();
        if (c.allReadyFirst)
            rig.link->ApplyProceed(::multiplayer::data::Proceed{0, 2});
        // Counted after the proceed of 2 that some cases apply by hand, so the loop below collects
        // only what Unready causes: {1} for a host, nothing for a client.
        const size_t before = rig.link->proceeds.size();
        rig.ready->Unready();
        EXPECT_EQ(ReadyState::NotReady, rig.ready->GetReadyState());
        EXPECT_EQ(ReadyState::NotReady, rig.heard.back());
        EXPECT_FALSE(rig.link->localReady);
        States after;
        for (size_t i = before; i < rig.link->proceeds.size(); ++i)
            after.push_back(rig.link->proceeds[i].value);
        EXPECT_EQ(c.proceedsAfter, after);
        // The host's own proceed back to 1 does not reach its withdrawn helper.
        EXPECT_EQ(ReadyState::NotReady, rig.ready->GetReadyState());
    }
}

TEST(ReadyHelperTest, TheClientsWithdrawalDuringTheCountdownSendsTheHostBackToWaiting)
{
    ReadyRig rig;
    rig.link->role = Role::Host;
    rig.link->SetPeerReady(true);
    rig.Make();
    ASSERT_EQ(ReadyState::AllReady, rig.ready->GetReadyState());
    rig.link->SetPeerReady(false);  // SignalProceedCancelled
    // The 2 was applied during construction; the 1 is the host's answer to the cancellation, and
    // it puts the helper back in WaitingForPeer.
    EXPECT_EQ((States{2, 1}), rig.Proceeds());
    EXPECT_EQ(ReadyState::WaitingForPeer, rig.ready->GetReadyState());
    // Twice the 500 ms countdown passes without Go, so the proceed of 3 armed earlier must have
    // been dropped by the cancellation.
    rig.link->Advance(1000);
    EXPECT_EQ(ReadyState::WaitingForPeer, rig.ready->GetReadyState());
}

TEST(ReadyHelperTest, OutsideTheExchangeTheEventsAndUnreadyAreIgnored)
{
    // The exchange is over in two ways: by reaching Go after the full 500 ms, or by withdrawing to
    // NotReady. Both must ignore what follows.
    for (bool go : {false, true}) {
        SCOPED_TRACE(go ? "Go" : "NotReady");
        ReadyRig rig;
        rig.link->role = Role::Host;
        rig.link->SetPeerReady(true);
        rig.Make();
        if (go)
            rig.link->Advance(500);
        else
            rig.ready->Unready();
        // Snapshots are taken after the setup, since the setup itself reports states, applies
        // proceeds and, in the NotReady case, withdraws once.
        const States heard = rig.heard;
        const size_t proceeds = rig.link->proceeds.size();
        const int unready = rig.link->unreadyCalls;
        rig.link->ApplyProceed(::multiplayer::data::Proceed{0, 2});
        // One answer means one listener was asked, so the helper is still registered after Unready
        // or Go, but it answers false.
        EXPECT_EQ((std::vector<bool>{false}), rig.link->LastAnswers());
        rig.link->Post(::multiplayer::event::SignalProceedCancelledEvent());
        EXPECT_EQ((std::vector<bool>{false}), rig.link->LastAnswers());
        rig.ready->Unready();
        EXPECT_EQ(heard, rig.heard);
        EXPECT_EQ(proceeds + 1, rig.link->proceeds.size());  // only the test's
        EXPECT_EQ(unready, rig.link->unreadyCalls);
    }
}

TEST(ReadyHelperTest, TheDestructorUnregistersAndWithdrawsWithoutACall)
{
    ReadyRig rig;
    rig.link->role = Role::Host;
    rig.link->SetPeerReady(true);
    rig.Make();
    rig.link->Advance(500);  // Go
    ASSERT_EQ(1u, rig.link->Listeners().size());
    EXPECT_EQ("ReadyHelper", rig.link->Listeners()[0].second);
    const size_t heard = rig.heard.size();
    // Unready does nothing once Go is reached, yet destroying the helper in that state still
    // clears the local ready flag, and it does so without reporting a state.
    rig.ready.reset();
    EXPECT_TRUE(rig.link->Listeners().empty());
    EXPECT_FALSE(rig.link->localReady);
    EXPECT_EQ(heard, rig.heard.size());
}

TEST(ReadyHelperTest, AnEmptyCallbackAndACallbackThatDropsTheHelper)
{
    {
        ReadyRig rig;
        rig.link->role = Role::Host;
        rig.link->SetPeerReady(true);
        // Declared after the rig, so it is destroyed before the link it listens to. Without a
        // callback the states must still advance, which GetReadyState shows.
        ReadyHelper quiet(ReadyHelper::Callback(), 500, rig.link);
        rig.link->Advance(500);
        EXPECT_EQ(ReadyState::Go, quiet.GetReadyState());
    }
    ReadyRig rig;
    rig.link->role = Role::Host;
    rig.link->SetPeerReady(true);
    // Dropped from its own report of Go, inside the session's dispatch, as
    // the flow's ReadyFinished does.
    bool dropped = false;
    rig.ready.reset(new ReadyHelper(
                        [&](const ReadyState::ReadyState& state) {
                            // The test of rig.ready matters because the pointer is null during
                            // construction; the reset below then destroys the helper whose
                            // callback is still running, so nothing captured is used after it.
                            if (state == ReadyState::Go && rig.ready) {
                                dropped = true;
                                rig.ready.reset();
                            }
                        },
                        500, rig.link));
    rig.link->Advance(500);
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(rig.link->Listeners().empty());
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
