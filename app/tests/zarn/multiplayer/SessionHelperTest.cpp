// The session listener over the scripted session: which events call which
// callback, what is remembered while no callback is set and replayed once,
// and SetDisconnected.
#include "zarn/multiplayer/SessionHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"

namespace zarn {
namespace multiplayer {
namespace {

// The table of cases fills this by position, so the order of the fields is part of its use:
// Counts{0, 0, 1, 0, 0} means one lost peer. A new field must also go into the comparison and the
// printer.
struct Counts {
    int disconnected = 0;
    int syncFailed = 0;
    int peerLost = 0;
    int error = 0;
    int peerStatus = 0;
    bool operator==(const Counts& o) const
    {
        return disconnected == o.disconnected && syncFailed == o.syncFailed && peerLost == o.peerLost &&
               error == o.error && peerStatus == o.peerStatus;
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to show both values when an
// EXPECT_EQ on counts fails, so it must stay in the namespace of Counts.
void PrintTo(const Counts& c, std::ostream* out)
{
    *out << "{disconnected " << c.disconnected << ", sync failed " << c.syncFailed << ", peer lost " << c.peerLost
         << ", error " << c.error << ", peer status " << c.peerStatus << "}";
}

struct SessionRig {
    boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();
    // Built from the link, which therefore has to be declared above it.
    SessionHelper session{link};
    Counts counts;

    // The four setters replay a remembered failure at once, so calling this after posting events
    // can itself raise the counts.
    void SetAll()
    {
        session.SetDisconnectedCallback([this] { ++counts.disconnected; });
        session.SetSyncFailedCallback([this] { ++counts.syncFailed; });
        session.SetPeerLostCallback([this] { ++counts.peerLost; });
        session.SetErrorCallback([this] { ++counts.error; });
        // Assigned directly as a member instead of through a setter, and nothing is replayed for
        // it.
        session.m_PeerStatusCallback = [this] { ++counts.peerStatus; };
    }
};

// Each case runs on a new rig with every callback set. A removal counts as a disconnection only if
// no other peer stays connected, link status 1 or 2 counts as a lost peer and 0 as a plain status,
// and an error counts if its type is not 0, negative types included.
TEST(SessionHelperTest, EachEventReachesItsCallback)
{
    const auto peer = mptest::PeerOf(1);
    const auto other = mptest::PeerOf(2);
    struct Case {
        const char* name;
        std::function<void(SessionRig&)> setUp;
        std::function<void(mptest::LoopbackConnection&)> post;
        // What the helper returns to the link's dispatch: true for the failures it takes, false
        // for a good link and for events it ignores.
        bool answer;
        Counts expected;
    };
    const Case cases[] = {
        {"removal with no connected peer", [](SessionRig&) {},
         [peer](mptest::LoopbackConnection& l) { l.PostPeerRemove(peer); }, true, Counts{1, 0, 0, 0, 0}},
        {"removal of the one connected peer", [peer](SessionRig& r) { r.link->connectedPeers = {peer}; },
         [peer](mptest::LoopbackConnection& l) { l.PostPeerRemove(peer); }, true, Counts{1, 0, 0, 0, 0}},
        {"removal while another stays", [peer, other](SessionRig& r) { r.link->connectedPeers = {peer, other}; },
         [peer](mptest::LoopbackConnection& l) { l.PostPeerRemove(peer); }, false, Counts{}},
        {"removal of a stranger", [other](SessionRig& r) { r.link->connectedPeers = {other}; },
         [peer](mptest::LoopbackConnection& l) { l.PostPeerRemove(peer); }, false, Counts{}},
        {"weak link", [](SessionRig&) {}, [peer](mptest::LoopbackConnection& l) { l.PostPeerStatus(peer, 1); }, true,
         Counts{0, 0, 1, 0, 0}},
        {"lost link", [](SessionRig&) {}, [peer](mptest::LoopbackConnection& l) { l.PostPeerStatus(peer, 2); }, true,
         Counts{0, 0, 1, 0, 0}},
        {"good link", [](SessionRig&) {}, [peer](mptest::LoopbackConnection& l) { l.PostPeerStatus(peer, 0); }, false,
         Counts{0, 0, 0, 0, 1}},
        {"failed synchronisation", [](SessionRig&) {}, [](mptest::LoopbackConnection& l) { l.PostSyncFailed(); },
         true, Counts{0, 1, 0, 0, 0}},
        {"error of type 1", [](SessionRig&) {}, [](mptest::LoopbackConnection& l) { l.PostError(5, 1); }, true,
         Counts{0, 0, 0, 1, 0}},
        {"error of type -3", [](SessionRig&) {}, [](mptest::LoopbackConnection& l) { l.PostError(5, -3); }, true,
         Counts{0, 0, 0, 1, 0}},
        {"error of type 0", [](SessionRig&) {}, [](mptest::LoopbackConnection& l) { l.PostError(5, 0); }, false,
         Counts{}},
        {"another event", [](SessionRig&) {},
         [](mptest::LoopbackConnection& l) { l.Post(::multiplayer::event::SignalProceedEvent()); }, false, Counts{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        rig.SetAll();
        c.setUp(rig);
        c.post(*rig.link);
        // The braces make a vector of one element holding the answer, so this also checks that
        // exactly one listener was asked.
        EXPECT_EQ(std::vector<bool>{c.answer}, rig.link->LastAnswers());
        EXPECT_EQ(c.expected, rig.counts);
        // A failure told to a callback must leave no mark, or the next setter would tell it again.
        EXPECT_FALSE(rig.session.IsDisconnectedRemembered() || rig.session.IsSyncFailedRemembered() ||
                     rig.session.IsPeerLostRemembered() || rig.session.IsErrorRemembered());
    }
}

TEST(SessionHelperTest, AFailureWithoutACallbackIsRememberedAndToldOnceToTheNextCallback)
{
    SessionRig rig;
    const auto peer = mptest::PeerOf(1);
    rig.link->PostSyncFailed();
    // The event is answered with true even though no callback is set, since remembering it counts
    // as handling it.
    EXPECT_EQ(std::vector<bool>{true}, rig.link->LastAnswers());
    rig.link->PostSyncFailed();  // several as one
    // No peers are connected on this link, so the removal is taken as a disconnection.
    rig.link->PostPeerRemove(peer);
    rig.link->PostPeerStatus(peer, 2);
    rig.link->PostError(1, 2);
    EXPECT_TRUE(rig.session.IsSyncFailedRemembered());
    EXPECT_TRUE(rig.session.IsDisconnectedRemembered());
    EXPECT_TRUE(rig.session.IsPeerLostRemembered());
    EXPECT_TRUE(rig.session.IsErrorRemembered());
    rig.SetAll();
    // Two failed synchronisations were posted but only one is told, because the mark is a flag and
    // not a counter. The last count stays 0, as status 2 goes to the lost peer callback.
    EXPECT_EQ((Counts{1, 1, 1, 1, 0}), rig.counts);
    // Set again: nothing is told twice.
    rig.SetAll();
    EXPECT_EQ((Counts{1, 1, 1, 1, 0}), rig.counts);
    // An empty callback replays nothing and keeps the mark.
    rig.session.ClearCallbacks();
    // The callbacks have just been cleared, so this failure sets the mark again, and setting an
    // empty callback must not use it up.
    rig.link->PostSyncFailed();
    rig.session.SetSyncFailedCallback(SessionHelper::Callback());
    EXPECT_TRUE(rig.session.IsSyncFailedRemembered());
}

TEST(SessionHelperTest, ClearCallbacksOnlyRemembersAndClearRememberedForgets)
{
    SessionRig rig;
    rig.SetAll();
    rig.session.ClearCallbacks();
    rig.link->PostError(1, 1);
    // A good link is no failure: with no callback set it is neither counted nor kept for later.
    rig.link->PostPeerStatus(mptest::PeerOf(1), 0);
    EXPECT_EQ(Counts{}, rig.counts);
    EXPECT_TRUE(rig.session.IsErrorRemembered());
    // Without this call the SetAll below would replay the error and raise its count to 1.
    rig.session.ClearRemembered();
    rig.SetAll();
    EXPECT_EQ(Counts{}, rig.counts);
}

TEST(SessionHelperTest, ALinkGoodAgainClearsARememberedLoss)
{
    SessionRig rig;
    rig.link->PostPeerStatus(mptest::PeerOf(1), 1);
    EXPECT_TRUE(rig.session.IsPeerLostRemembered());
    // Status 0 takes back the mark left by status 1, so a callback set later is not told of a loss
    // that is already over.
    rig.link->PostPeerStatus(mptest::PeerOf(1), 0);
    EXPECT_FALSE(rig.session.IsPeerLostRemembered());
    rig.SetAll();
    EXPECT_EQ(Counts{}, rig.counts);
}

TEST(SessionHelperTest, SetDisconnectedUnregistersAndTellsOrRemembers)
{
    {
        SessionRig rig;
        ASSERT_EQ(1u, rig.link->Listeners().size());
        EXPECT_EQ("SessionHelper", rig.link->Listeners()[0].second);
        rig.SetAll();
        rig.session.SetDisconnected();
        EXPECT_EQ((Counts{1, 0, 0, 0, 0}), rig.counts);
        EXPECT_TRUE(rig.link->Listeners().empty());
        // The helper has left the link's listeners, so this failure no longer reaches it although
        // its callback is still set.
        rig.link->PostSyncFailed();
        EXPECT_EQ((Counts{1, 0, 0, 0, 0}), rig.counts);
    }
    SessionRig rig;
    // With no callback set, the disconnection is remembered like one that came from an event, and
    // SetAll replays it once.
    rig.session.SetDisconnected();
    EXPECT_TRUE(rig.session.IsDisconnectedRemembered());
    rig.SetAll();
    EXPECT_EQ((Counts{1, 0, 0, 0, 0}), rig.counts);
}

TEST(SessionHelperTest, ACallbackMayReplaceItselfAndTheDestructorUnregisters)
{
    // Held outside the inner scope so that the link outlives the helper and its listeners can be
    // checked after the helper's destructor has run.
    const boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();
    {
        SessionHelper session(link);
        int calls = 0;
        session.SetErrorCallback([&] {
            ++calls;
            // Replaces the callback while it is running. The second error then finds none, so it
            // is remembered and calls stays at 1.
            session.SetErrorCallback(SessionHelper::Callback());
        });
        link->PostError(1, 1);
        link->PostError(1, 1);
        EXPECT_EQ(1, calls);
        EXPECT_TRUE(session.IsErrorRemembered());
    }
    EXPECT_TRUE(link->Listeners().empty());
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
