/*
 * Plays the joining of two devices against a ConnectionManager, as host and as client: backend
 * reports go in through ManagerRig, and the tests look at the manager's state and peer lists, at
 * the events the game heard and at the commands sent back. Add makes a peer known, rig.Known
 * fetches the manager's record of it for calls such as Accept or Connect, and Sent and Digits
 * shorten commands and peers to strings a table can hold. A role is started before the first peer
 * is reported, and each test builds its own rigs, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "support/multiplayer/ManagerRig.h"

namespace multiplayer {
namespace {

using mptest::ManagerRig;
using mptest::RemotePeer;
using Role = ConnectionManager::Role;
using State = ConnectionManager::State;
namespace ev = event;

// The keys end in different digits (2, 3, 4 for the joiners, 1 and 9 for the hosts). Sent and
// Digits keep only that digit, so a new key needs a free one or the expected strings become
// ambiguous.
const qx::String kJoinerA = L"10.0.0.2:5002";
const qx::String kJoinerB = L"10.0.0.3:5003";
const qx::String kJoinerC = L"10.0.0.4:5004";
const qx::String kPeersHost = ManagerRig::kHostKey;
const qx::String kOtherHost = L"10.0.0.9:5009";

// The commands after the session's start, ticks left out: the id, and for
// the commands about one peer ":" and the key's last digit.
std::vector<std::string> Sent(ManagerRig& rig)
{
    // Brings commands still queued in the manager into rig.commands, or the latest would be
    // missing. Nothing is cleared here, so a second call returns the earlier commands again.
    rig.Deliver();
    std::vector<std::string> out;
    for (const auto& command : rig.commands) {
        const int32_t id = command->GetEventId();
        if (id == ev::kCommandTickEventId || id == ev::kCommandHostEventId || id == ev::kCommandBrowseEventId)
            continue;
        std::string text = std::to_string(id);
        const qx::String text16 = command->ToString();
        const size_t colon = text16.rfind(L"Event:");
        if (colon != qx::String::npos && colon + 6 < text16.size())
            text += ":" + qx::StringToStdString(text16.substr(text16.size() - 1));
        out.push_back(text);
    }
    return out;
}

// Goes through Handle, so the peer arrives as a backend report would bring it. The default version
// matches a default rig's: the client rows below connect with it.
void Add(ManagerRig& rig, const qx::String& key, bool host = false, int32_t version = 1)
{
    rig.Handle(ev::BackendPeerAddEvent(key, RemotePeer(key, host, version)));
}

// One row of the table. `steps` runs once the role is started; the fields from `state` on must
// hold afterwards. `game` and `sent` are compared whole and in order, so an extra event fails just
// as a missing one does.
struct HandshakeCase {
    const char* name;
    bool host;
    std::function<void(ManagerRig&)> steps;
    State state;
    std::vector<int32_t> game;
    std::vector<std::string> sent;
    std::vector<std::string> connected;  // keys' last digits
    std::string current;                 // key's last digit, or empty
};

// Keeps the order of the list. A key must not be empty, since its last character is taken at
// size() - 1.
std::vector<std::string> Digits(const ConnectionManager::PeerList& peers)
{
    std::vector<std::string> out;
    for (const auto& peer : peers)
        out.push_back(qx::StringToStdString(peer->GetKey().substr(peer->GetKey().size() - 1)));
    return out;
}

TEST(ConnectionManagerPeersTest, JoinHandshakeEndsInTheExpectedStateWithTheExpectedEvents)
{
    const int32_t add = ev::kPeerAddEventId, rem = ev::kPeerRemoveEventId, req = ev::kPeerConnectRequestEventId,
                  can = ev::kPeerConnectCancelEventId, den = ev::kPeerConnectDenyEventId,
                  acc = ev::kPeerConnectAcceptEventId;
    const HandshakeCase cases[] = {
        {"host accepts and closes the session", true,
         [](ManagerRig& r) {
             // The game hears two adds for this one joiner: on the report, and again after its
             // accept. "1038:2" is the accept sent to it, and "1027" follows only from
             // ConfirmConnections closing the session.
             Add(r, kJoinerA);
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
             r.manager->Accept(r.Known(kJoinerA));
             r.manager->ConfirmConnections();
         },
         State::Connected, {add, req, add}, {"1038:2", "1027"}, {"2"}, ""},
        {"host rejects", true,
         [](ManagerRig& r) {
             Add(r, kJoinerA);
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
             r.manager->Reject(r.Known(kJoinerA));
             r.manager->ConfirmConnections();  // nobody connected: stays open
         },
         State::Open, {add, req}, {"1037:2"}, {}, ""},
        {"joiner cancels before its request", true,
         [](ManagerRig& r) {
             Add(r, kJoinerA);
             // Being reported is enough to queue a joiner on the host, so a cancel can come before
             // any request. The game was not asked about this joiner yet and hears nothing of the
             // cancel.
             r.Handle(ev::BackendPeerConnectCancelEvent(kJoinerA));
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));  // no longer queued: ignored
         },
         State::Open, {add}, {}, {}, ""},
        {"joiner cancels after its request", true,
         [](ManagerRig& r) {
             Add(r, kJoinerA);
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
             // Here the game has already heard the request, so the cancel is passed on as well.
             // The Accept after it comes too late and sends no "1038:2".
             r.Handle(ev::BackendPeerConnectCancelEvent(kJoinerA));
             r.manager->Accept(r.Known(kJoinerA));  // no longer under negotiation
         },
         State::Open, {add, req, can}, {}, {}, ""},
        {"second joiner waits and is taken up after a reject", true,
         [](ManagerRig& r) {
             Add(r, kJoinerA);
             Add(r, kJoinerB);
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerB));  // waits
             // The request of B brought no event while A was negotiated. The reject frees the
             // place, and B moves up without asking again: hence the second req and the current
             // peer "3".
             r.manager->Reject(r.Known(kJoinerA));
         },
         State::Joining, {add, add, req, req}, {"1037:2"}, {}, "3"},
        {"a queued joiner cancels while another is negotiated", true,
         [](ManagerRig& r) {
             Add(r, kJoinerA);
             Add(r, kJoinerB);
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
             // B leaves the queue silently: the game never heard a request from it, and the
             // negotiation with A goes on.
             r.Handle(ev::BackendPeerConnectCancelEvent(kJoinerB));
         },
         State::Joining, {add, add, req}, {}, {}, "2"},
        {"joiner lost mid-handshake", true,
         [](ManagerRig& r) {
             Add(r, kJoinerA);
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
             // The removal alone ends the negotiation: the game gets no separate cancel, and no
             // answer is sent to a peer that is gone.
             r.Handle(ev::BackendPeerRemoveEvent(kJoinerA));
         },
         State::Open, {add, req, rem}, {}, {}, ""},
        {"a third device after the session closed", true,
         [](ManagerRig& r) {
             Add(r, kJoinerA);
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
             r.manager->Accept(r.Known(kJoinerA));
             r.manager->ConfirmConnections();
             Add(r, kJoinerC);
             // The game still hears that the device exists, but its request is refused without a
             // deny, so no "1037:4" appears.
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerC));
         },
         State::Connected, {add, req, add, add}, {"1038:2", "1027"}, {"2"}, ""},
        {"joiners still queued at the close are denied", true,
         [](ManagerRig& r) {
             Add(r, kJoinerA);
             r.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
             r.manager->Accept(r.Known(kJoinerA));
             Add(r, kJoinerB);
             Add(r, kJoinerC);
             r.manager->ConfirmConnections();
             // The close leaves B and C in the queue; this cancel is what runs it. B is out by
             // then, so only C is denied: "1037:4" and no "1037:3".
             r.Handle(ev::BackendPeerConnectCancelEvent(kJoinerB));
         },
         State::Connected, {add, req, add, add, add}, {"1038:2", "1027", "1037:4"}, {"2"}, ""},
        {"client joins", false,
         [](ManagerRig& r) {
             Add(r, kPeersHost, true);
             Add(r, kOtherHost, true);
             // Connect also returns 0 when it does nothing, so the proof that the host was asked
             // is "1035:1" in the sent list.
             EXPECT_EQ(r.manager->Connect(r.Known(kPeersHost)), 0);
             r.Handle(ev::BackendPeerConnectAcceptEvent(kPeersHost));
         },
         State::Connected, {add, add, acc}, {"1035:1", "1027"}, {"1"}, ""},
        {"client cancels its request", false,
         [](ManagerRig& r) {
             Add(r, kPeersHost, true);
             r.manager->Connect(r.Known(kPeersHost));
             // Cancelling returns the client to Open at once, without waiting for the host. The
             // late accept therefore brings neither an event nor the "1027" that ends a successful
             // join.
             r.manager->CancelConnect(r.Known(kPeersHost));
             r.Handle(ev::BackendPeerConnectAcceptEvent(kPeersHost));  // too late: not asked any more
         },
         State::Open, {add}, {"1035:1", "1036:1"}, {}, ""},
        {"client is denied", false,
         [](ManagerRig& r) {
             Add(r, kPeersHost, true);
             r.manager->Connect(r.Known(kPeersHost));
             r.Handle(ev::BackendPeerConnectDenyEvent(kPeersHost));
         },
         State::Open, {add, den}, {"1035:1"}, {}, ""},
        {"client's host lost mid-handshake", false,
         [](ManagerRig& r) {
             Add(r, kPeersHost, true);
             r.manager->Connect(r.Known(kPeersHost));
             r.Handle(ev::BackendPeerRemoveEvent(kPeersHost));
         },
         State::Open, {add, rem}, {"1035:1"}, {}, ""},
        {"an accept from a host not asked changes nothing", false,
         [](ManagerRig& r) {
             Add(r, kPeersHost, true);
             Add(r, kOtherHost, true);
             r.Handle(ev::BackendPeerConnectAcceptEvent(kPeersHost));
             r.manager->Connect(r.Known(kOtherHost));
             // The first accept came while nothing was asked, this one while the other host is.
             // Now the state would allow an accept, so only comparing the key keeps the wrong host
             // out.
             r.Handle(ev::BackendPeerConnectAcceptEvent(kPeersHost));
         },
         State::Joining, {add, add}, {"1035:9"}, {}, "9"},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerRig rig;
        if (c.host)
            rig.manager->StartAsHost();
        else
            rig.manager->StartAsClient();
        rig.Deliver();
        c.steps(rig);
        EXPECT_EQ(rig.manager->GetState(), c.state);
        EXPECT_EQ(rig.game.Ids(), c.game);
        EXPECT_EQ(Sent(rig), c.sent);
        EXPECT_EQ(Digits(rig.manager->GetConnectedPeers()), c.connected);
        const auto& current = rig.manager->GetCurrentPeer();
        // With no negotiation the peer is null and counts as an empty string; otherwise the list
        // has exactly one entry and [0] is its digit.
        EXPECT_EQ(current ? Digits({current})[0] : std::string(), c.current);
        // Joining exactly while a negotiation runs.
        EXPECT_EQ(rig.manager->GetState() == State::Joining, static_cast<bool>(current));
    }
}

TEST(ConnectionManagerPeersTest, AfterAJoinOnlyTheJoinedHostIsListed)
{
    ManagerRig rig;
    rig.manager->StartAsClient();
    Add(rig, kOtherHost, true);
    Add(rig, kPeersHost, true);
    const auto host = rig.Known(kPeersHost);
    rig.manager->Connect(host);
    rig.Handle(ev::BackendPeerConnectAcceptEvent(kPeersHost));
    // Compares pointers, so the lists must hold the very record fetched before the join and not a
    // copy with the same key. The other host stays known but is no longer listed.
    EXPECT_EQ(rig.manager->GetHosts(), ConnectionManager::PeerList{host});
    EXPECT_EQ(rig.manager->GetConnectedPeers(), ConnectionManager::PeerList{host});
    EXPECT_EQ(host->GetFlags() & Peer::kMember, Peer::kMember);
    EXPECT_TRUE(rig.manager->IsJoinedHost(host));
    EXPECT_FALSE(rig.manager->IsJoinedHost(rig.Known(kOtherHost)));
}

TEST(ConnectionManagerPeersTest, ConnectChecksTheMultiplayerVersionAndSendsNothingOnAMismatch)
{
    struct Case {
        int32_t local;
        int32_t host;
        int expected;
        State state;
    };
    // The sign tells which side is behind: 3 asking 5 gives -1, since the local version is older,
    // and 3 asking 2 gives 1. Only equal versions lead to Joining.
    const Case cases[] = {{3, 5, -1, State::Open}, {3, 2, 1, State::Open}, {3, 3, 0, State::Joining}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + " asks " + std::to_string(c.host));
        ManagerRig rig(c.local);
        rig.manager->StartAsClient();
        Add(rig, kPeersHost, true, c.host);
        EXPECT_EQ(rig.manager->Connect(rig.Known(kPeersHost)), c.expected);
        EXPECT_EQ(rig.manager->GetState(), c.state);
        EXPECT_EQ(Sent(rig).size(), c.expected == 0 ? 1u : 0u);
        // A second ask while joining, or of a peer nobody reported, sends nothing.
        EXPECT_EQ(rig.manager->Connect(RemotePeer(kOtherHost, true, c.host)), 0);
        // Only for the matching version: after a mismatch the manager is still Open, and asking
        // again would return the same -1 or 1, not 0.
        if (c.expected == 0) {
            EXPECT_EQ(rig.manager->Connect(rig.Known(kPeersHost)), 0);
        }
        EXPECT_EQ(Sent(rig).size(), c.expected == 0 ? 1u : 0u);
    }
    ManagerRig host;  // the host has no Connect, and takes a joiner of any version
    host.manager->StartAsHost();
    Add(host, kJoinerA, false, 9);
    EXPECT_EQ(host.manager->Connect(host.Known(kJoinerA)), 0);
    EXPECT_TRUE(Sent(host).empty());
    host.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
    host.manager->Accept(host.Known(kJoinerA));
    EXPECT_EQ(Sent(host), (std::vector<std::string>{"1038:2"}));
}

TEST(ConnectionManagerPeersTest, LosingTheLastConnectedPeerEndsAClosedSessionOnly)
{
    ManagerRig open;
    open.manager->StartAsHost();
    Add(open, kJoinerA);
    // ConfirmConnections was not called, so this session is still open and the host keeps its role
    // after the loss.
    open.Handle(ev::BackendPeerRemoveEvent(kJoinerA));
    EXPECT_EQ(open.game.Ids(), (std::vector<int32_t>{ev::kPeerAddEventId, ev::kPeerRemoveEventId}));
    EXPECT_TRUE(open.game.All()[1].peerRemoved);
    EXPECT_EQ(open.manager->GetRole(), Role::Host);

    ManagerRig closed;
    closed.manager->StartAsHost();
    Add(closed, kJoinerA);
    closed.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
    closed.manager->Accept(closed.Known(kJoinerA));
    closed.manager->ConfirmConnections();
    closed.game.Clear();
    // The list has to be looked at during the dispatch, as it changes afterwards. The check on the
    // game's ids below also proves that this hook saw the removal.
    closed.game.SetHook([&closed](const qx::Event& e) {
        // Still in the collections while the game hears of the removal.
        if (e.GetEventId() == ev::kPeerRemoveEventId) {
            EXPECT_EQ(closed.manager->GetConnectedPeers().size(), 1u);
        }
    });
    closed.Handle(ev::BackendPeerRemoveEvent(kJoinerA));
    EXPECT_EQ(closed.game.Ids(), (std::vector<int32_t>{ev::kPeerRemoveEventId}));
    EXPECT_EQ(closed.manager->GetRole(), Role::Quitting);
    // Only the last entry matters here: the accept and the stop from closing the session are in
    // the list too.
    EXPECT_EQ(Sent(closed).back(), std::to_string(ev::kCommandQuitEventId));
}

TEST(ConnectionManagerPeersTest, StatusReportsSpeakForMembersAndDropLostStrangersOnWiFi)
{
    ManagerRig rig;
    rig.manager->StartAsClient();
    Add(rig, kPeersHost, true);
    Add(rig, kOtherHost, true);
    rig.manager->Connect(rig.Known(kPeersHost));
    rig.Handle(ev::BackendPeerConnectAcceptEvent(kPeersHost));
    rig.game.Clear();
    // Drops only what was delivered so far. The "1027" of the join is still queued at this point
    // and so turns up in the last check, before the drop of the stranger.
    rig.commands.clear();
    data::Status weak;
    weak.Initialise(0);
    weak.OnTicked(100000, 2000);  // long silence: lost
    // Guards the premise: with a good level the reports below would not show how a lost peer is
    // treated.
    ASSERT_NE(weak.GetLevel(), data::Status::kGood);
    rig.Handle(ev::BackendPeerStatusEvent(kPeersHost, weak));
    EXPECT_EQ(rig.Known(kPeersHost)->GetStatus().GetLevel(), weak.GetLevel());
    rig.Handle(ev::BackendPeerStatusEvent(kOtherHost, weak));
    EXPECT_EQ(rig.game.Ids(), (std::vector<int32_t>{ev::kPeerStatusChangedEventId, ev::kPeerRemoveEventId}));
    EXPECT_FALSE(rig.Known(kOtherHost));
    EXPECT_EQ(Sent(rig), (std::vector<std::string>{"1027", "1033:9"}));  // the join's stop, then the drop
}

TEST(ConnectionManagerPeersTest, AnUpdateIsDispatchedOnlyWhenItChangesTheRecord)
{
    ManagerRig rig;
    rig.manager->StartAsClient();
    Add(rig, kPeersHost, true, 2);
    // Fetched before the updates and read after them: an update changes the record in place, so
    // pointers held elsewhere see the new name.
    const auto known = rig.Known(kPeersHost);
    const boost::shared_ptr<Peer> same = RemotePeer(kPeersHost, true, 2);
    same->SetDisplayName(data::NetworkString(qx::String()));
    rig.Handle(ev::BackendPeerUpdateEvent(kPeersHost, same));
    EXPECT_EQ(rig.game.Count(ev::kPeerUpdateEventId), 0u);
    // Carries version 1 against the known 2. The new name is taken over and makes this a change,
    // but the version stays at 2.
    const boost::shared_ptr<Peer> renamed = RemotePeer(kPeersHost, true, 1);
    renamed->SetDisplayName(data::NetworkString(qx::String(L"Renamed")));
    rig.Handle(ev::BackendPeerUpdateEvent(kPeersHost, renamed));
    rig.Handle(ev::BackendPeerUpdateEvent(kOtherHost, renamed));  // unknown
    EXPECT_EQ(rig.game.Count(ev::kPeerUpdateEventId), 1u);
    EXPECT_EQ(known->GetDisplayName().GetText(), L"Renamed");
    EXPECT_EQ(known->GetMultiplayerVersion(), 2);
}

TEST(ConnectionManagerPeersTest, APeerReportedAgainReplacesTheOldRecordEverywhere)
{
    ManagerRig rig;
    rig.manager->StartAsHost();
    Add(rig, kJoinerA);
    rig.Handle(ev::BackendPeerConnectRequestEvent(kJoinerA));
    rig.manager->Accept(rig.Known(kJoinerA));
    // Reporting normally queues a joiner on the host. This one is already a member, so the new
    // record has to take the old one's place there instead of being queued again.
    Add(rig, kJoinerA);  // the same device, reported anew
    const auto fresh = rig.Known(kJoinerA);
    EXPECT_EQ(rig.manager->GetConnectedPeers(), ConnectionManager::PeerList{fresh});
    EXPECT_TRUE(rig.manager->GetConnectingPeers().empty());  // listed once, as a member
    // One removal must clear every collection; an old record left behind in one of them would show
    // up here.
    rig.Handle(ev::BackendPeerRemoveEvent(kJoinerA));
    EXPECT_TRUE(rig.manager->GetConnectedPeers().empty());
    EXPECT_TRUE(rig.manager->GetPeers().empty());
}

}  // namespace
}  // namespace multiplayer
