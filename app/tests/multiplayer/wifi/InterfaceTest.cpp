/*
 * Runs the wifi backend over real loopback sockets, with hosts and browsers made by the rig and
 * hand-written datagrams sent from raw sockets. Commands go in through an end's Command, datagrams
 * come in as the rig's pump turns, and the results are read from the listener's recorded events,
 * the peer table and the address maps. Much of it checks what must not happen: strangers,
 * forgeries and junk may leave no peer, no mapping and no answer. Ticks matter to the timing, so
 * some tests let Until drive the ends while others call Tick by hand.
 */
#include "multiplayer/wifi/Interface.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "WifiRig.h"
#include "support/Captured.h"
#include "support/multiplayer/RecordingEndpoint.h"
#include "multiplayer/wifi/WifiLog.h"
#include "qx/LocalNetworkSettings.h"

using multiplayer::BackendInterface;
using multiplayer::wifi::Interface;
using multiplayer::wifi::SocketAddress;
using wifitest::Datagram;
using wifitest::RawPeer;
using wifitest::WifiRig;
namespace ev = multiplayer::event;

namespace {

// Gives the name exactly as it lies in a payload: the whole fixed-size struct, 132 bytes, however
// short the text is. The bytes are copied out before the local string that owns them goes.
std::vector<uint8_t> Name(const wchar_t* text)
{
    multiplayer::data::NetworkString name(text);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&name.GetStruct());
    return std::vector<uint8_t>(bytes, bytes + sizeof(multiplayer::data::NetworkStringStruct));
}

// The payload is one 16-byte address record naming the host being asked, here on 127.0.0.1. A host
// repeats that record at the front of its answer.
std::vector<uint8_t> DetailsRequest(uint32_t sequence, int port)
{
    return Datagram(0x04, 1, sequence, wifitest::AddressRecord(0x7F000001u, static_cast<uint16_t>(port)));
}

// Keys and addresses are mapped in both directions, in a lasting and a temporary pair of tables.
// All four counts are needed, since an entry left behind in one direction only would be a leak
// that the other direction does not show.
bool MapsEmpty(const Interface& b)
{
    return b.GetMappedKeyCount() == 0 && b.GetMappedAddressCount() == 0 && b.GetTempKeyCount() == 0 &&
           b.GetTempAddressCount() == 0;
}

}  // namespace

// Each test gets a rig of its own. The ends a test makes are locals of its body, so they are
// destroyed while the rig is still there.
class WifiInterfaceTest : public ::testing::Test {
protected:
    WifiRig rig;
};

TEST_F(WifiInterfaceTest, ADetailsRequestIsAnsweredWithTheHostsNameAddressVersionAndSessionInfo)
{
    std::unique_ptr<WifiRig::End> host = rig.Host(L"Kitchen");
    ASSERT_EQ(host->backend->GetState(), BackendInterface::kHosting);
    const int port = host->Port();
    ASSERT_GT(port, 0);
    RawPeer client;
    client.SendTo(port, DetailsRequest(0, port));
    const auto got = client.CollectAtLeast(rig.pump, 1);
    ASSERT_EQ(got.size(), 1u);
    const std::vector<uint8_t>& answer = got[0];
    // A 24-byte header and 456 bytes of details. The type is at offset 4 of the header and the
    // sequence at offset 8.
    ASSERT_EQ(answer.size(), 24u + 456u);
    EXPECT_EQ(answer[0], 0x04);
    EXPECT_EQ(wifitest::U32At(answer, 4), 2u);
    const std::vector<uint8_t> details(answer.begin() + 24, answer.end());
    // The first record repeats the address the client asked for, so that the client can match the
    // answer to its request.
    EXPECT_EQ(std::vector<uint8_t>(details.begin(), details.begin() + 16),
              wifitest::AddressRecord(0x7F000001u, static_cast<uint16_t>(port)));
    EXPECT_EQ(std::vector<uint8_t>(details.begin() + 16, details.begin() + 148), Name(L"Kitchen"));
    // The second record is the host's own address. It equals the first only because the client
    // asked at that very address; the forged details further down make the two differ.
    EXPECT_EQ(std::vector<uint8_t>(details.begin() + 148, details.begin() + 164),
              wifitest::AddressRecord(0x7F000001u, static_cast<uint16_t>(port)));
    // The multiplayer version, which a browser reads back as 1 through GetMultiplayerVersion.
    EXPECT_EQ(wifitest::U32At(details, 164), 1u);
    EXPECT_EQ(wifitest::U32At(details, 168), 2u);
    // The session's number fields start here, four bytes each: field 0 is 1200 and field 1 is
    // 3400, the one the join test reads through GetNumberField(1).
    EXPECT_EQ(wifitest::U32At(details, 172), 1200u);
    EXPECT_EQ(wifitest::U32At(details, 176), 3400u);
    EXPECT_EQ(wifitest::U32At(details, 180), 0u);
    EXPECT_EQ(wifitest::U32At(details, 188), 0u);  // no strings
    // The rest of the fixed-size block must go out as zeros, so no leftover memory reaches the
    // network.
    for (size_t i = 192; i < details.size(); ++i)
        ASSERT_EQ(details[i], 0) << i;

    // Answered at most once a second per address; another address is answered.
    client.SendTo(port, DetailsRequest(1, port));
    // The wait of 200 ms stays well inside the second, and the sequence is a new one, so the
    // silence comes from the limit and not from the request being taken for a resend.
    EXPECT_TRUE(client.Collect(rig.pump, 200).empty());
    // This peer differs from the first by its port alone, so the limit is kept for address and
    // port together.
    RawPeer other;
    other.SendTo(port, DetailsRequest(0, port));
    EXPECT_EQ(other.CollectAtLeast(rig.pump, 1).size(), 1u);
    // Answering is the backend's own business: a details request raises no event and makes no
    // peer.
    EXPECT_TRUE(host->listener.events.empty());
}

// The whole life of a join between two real backends: discovery, details, join request, accept and
// quit.
TEST_F(WifiInterfaceTest, AClientFindsTheHostAndJoins)
{
    std::unique_ptr<WifiRig::End> host = rig.Host(L"Host");
    std::unique_ptr<WifiRig::End> client = rig.Browser(L"Guest");
    ASSERT_TRUE(rig.Until({host.get(), client.get()},
                          [&] { return !client->listener.All<ev::BackendPeerAddEvent>().empty(); }));
    const auto* added = client->listener.All<ev::BackendPeerAddEvent>()[0];
    // The peer is keyed by the host's address, although discovery first knew it under its service
    // name.
    EXPECT_EQ(added->GetKey(), host->Key());
    EXPECT_EQ(added->GetPeer()->GetDisplayName().GetText(), L"Host");
    EXPECT_EQ(added->GetPeer()->GetMultiplayerVersion(), 1);
    EXPECT_TRUE(added->GetPeer()->IsHost());
    ASSERT_TRUE(added->GetPeer()->GetSessionInfo());
    EXPECT_EQ(added->GetPeer()->GetSessionInfo()->GetNumberField(1), 3400u);
    // The service-name key went with its table entry.
    EXPECT_EQ(client->backend->GetTempKeyCount(), 0u);
    ASSERT_TRUE(client->backend->FindPeerData(host->Key()));
    // One entry, not two: the unconfirmed listing and the confirmed host must not both stay in the
    // table.
    EXPECT_EQ(client->backend->GetPeerTable().size(), 1u);

    client->Command(ev::BackendPeerConnectRequestEvent(host->Key()));
    ASSERT_TRUE(rig.Until({host.get(), client.get()},
                          [&] { return !host->listener.Keys<ev::BackendPeerConnectRequestEvent>().empty(); }));
    // The host was never told the client's address. It takes the key from where the join request
    // came from, and the name from the request's payload.
    EXPECT_EQ(host->listener.Keys<ev::BackendPeerConnectRequestEvent>()[0], client->Key());
    EXPECT_EQ(host->listener.All<ev::BackendPeerAddEvent>()[0]->GetPeer()->GetDisplayName().GetText(), L"Guest");
    host->Command(ev::BackendPeerConnectAcceptEvent(client->Key()));
    ASSERT_TRUE(rig.Until({host.get(), client.get()},
                          [&] { return !client->listener.Keys<ev::BackendPeerConnectAcceptEvent>().empty(); }));
    // Being accepted ends the browsing: the client goes to the stopped state and drops its
    // discovery, while its socket goes on carrying the session.
    EXPECT_EQ(client->backend->GetState(), BackendInterface::kStopped);
    EXPECT_FALSE(client->backend->GetDiscovery());
    EXPECT_TRUE(host->listener.Errors().empty());
    EXPECT_TRUE(client->listener.Errors().empty());

    // Quitting tells the other side, which forgets the peer and its address.
    client->Command(ev::CommandQuitEvent());
    // Only the host is driven from here on, because the client has already quit.
    ASSERT_TRUE(rig.Until({host.get()}, [&] { return !host->listener.Keys<ev::BackendPeerRemoveEvent>().empty(); }));
    EXPECT_FALSE(host->backend->FindPeerData(client->Key()));
    EXPECT_EQ(host->backend->GetMappedKeyCount(), 0u);
}

// Datagrams that may do nothing, each from a new port of its own, to a host
// and to a browser that has asked a host to join.
TEST_F(WifiInterfaceTest, DatagramsOutOfTurnOrFromStrangersChangeNothing)
{
    std::unique_ptr<WifiRig::End> host = rig.Host(L"Host");
    std::unique_ptr<WifiRig::End> client = rig.Browser(L"Guest");
    ASSERT_TRUE(rig.Until({host.get(), client.get()},
                          [&] { return !client->listener.All<ev::BackendPeerAddEvent>().empty(); }));
    // With a join outstanding, an accept would count if it came from the host. That makes the
    // first two cases a real test of the sender's address.
    client->Command(ev::BackendPeerConnectRequestEvent(host->Key()));
    // Both counts are taken after the join request was issued, so that the checks at the end see
    // only what came later.
    const size_t hostEvents = host->listener.events.size();
    const size_t clientEvents = client->listener.events.size();
    // As long as genuine details, so the case using it is refused for reaching a host and not for
    // its size.
    const std::vector<uint8_t> details(456, 0);
    // The sizes miss by one on purpose: 15 bytes where an address record takes 16, and 133 where a
    // name takes 132. The half header is 12 of 24 bytes, and the wrong magic sits in front of an
    // otherwise good join request.
    const struct {
        const char* what;
        bool toHost;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"an accept from a third port", false, Datagram(0x03, 5, 0)},
        {"a reject from a third port", false, Datagram(0x03, 6, 0)},
        {"a join request to a browser", false, Datagram(0x02, 3, 0, Name(L"Intruder"))},
        {"a details request to a browser", false, DetailsRequest(0, 1)},
        {"details to a host", true, Datagram(0x04, 2, 0, details)},
        {"a short details request", true, Datagram(0x04, 1, 0, std::vector<uint8_t>(15, 16))},
        {"a long join request", true, Datagram(0x02, 3, 0, std::vector<uint8_t>(133, 0))},
        {"a quit with a payload", true, Datagram(0x01, 8, 0, {1})},
        {"an acknowledgement from a stranger", true, Datagram(0x09, 3, 0)},
        {"a ping from a stranger", true, Datagram(0x10, 16, 0, std::vector<uint8_t>(8, 0))},
        {"a wrong magic", true, Datagram(0x02, 3, 0, Name(L"x"), 0x12345678u)},
        {"a half header", true, std::vector<uint8_t>(12, 0xAF)},
    };
    for (const auto& c : cases) {
        RawPeer stranger;
        stranger.SendTo(c.toHost ? host->Port() : client->Port(), c.bytes);
        // Both ends go on ticking during the wait, so the genuine join proceeds while the stray
        // datagrams arrive. An empty result also means that no acknowledgement was sent to the
        // stranger.
        const auto answers = stranger.Collect(rig.pump, 60, [&] {
            host->Tick();
            client->Tick();
        });
        EXPECT_TRUE(answers.empty()) << c.what;
        EXPECT_FALSE(host->backend->FindPeerData(stranger.Key())) << c.what;
        EXPECT_FALSE(client->backend->FindPeerData(stranger.Key())) << c.what;
    }
    EXPECT_EQ(client->backend->GetState(), BackendInterface::kBrowsing);
    EXPECT_EQ(client->backend->GetConnectKey(), host->Key());
    // The host has the client's join request by now; nothing else came.
    size_t extra = 0;
    // The genuine join may raise these three kinds of event on the host. Anything else must have
    // come from a stray datagram.
    for (size_t i = hostEvents; i < host->listener.events.size(); ++i) {
        const int id = host->listener.events[i]->GetEventId();
        extra += id != ev::kBackendPeerAddEventId && id != ev::kBackendPeerConnectRequestEventId &&
                 id != ev::kBackendPeerStatusEventId;
    }
    EXPECT_EQ(extra, 0u);
    // The host's user never accepts in this test, so the client has no reason to see any new
    // event.
    EXPECT_EQ(client->listener.events.size(), clientEvents);
}

TEST_F(WifiInterfaceTest, ForgedDetailsKeyTheHostByWhereTheyCameFrom)
{
    std::unique_ptr<WifiRig::End> client = rig.Browser(L"Guest");
    RawPeer forger;
    // Discovery lists the forger, and the browser asks it.
    client->backend->AddHostUnconfirmed(SocketAddress(0x7F000001u, static_cast<uint16_t>(forger.Port())), L"Forger");
    // Waits for the browser's request, because details that were not asked for would be dropped
    // and the test would prove nothing.
    forger.CollectAtLeast(rig.pump, 1);
    std::vector<uint8_t> details(456, 0);
    const std::vector<uint8_t> elsewhere = wifitest::AddressRecord(0x7F000009u, 9999);
    std::copy(elsewhere.begin(), elsewhere.end(), details.begin() + 148);
    const std::vector<uint8_t> name = Name(L"Forger");
    std::copy(name.begin(), name.end(), details.begin() + 16);
    forger.SendTo(client->Port(), Datagram(0x04, 2, 0, details));
    ASSERT_TRUE(rig.Until({client.get()}, [&] { return !client->listener.All<ev::BackendPeerAddEvent>().empty(); }));
    EXPECT_EQ(client->listener.All<ev::BackendPeerAddEvent>()[0]->GetKey(), forger.Key());
    EXPECT_FALSE(client->backend->FindPeerData(L"127.0.0.9:9999"));
    // Its traffic goes back to the forger's own address only.
    client->Command(ev::BackendPeerConnectRequestEvent(forger.Key()));
    const auto got = forger.Collect(rig.pump, 100);
    ASSERT_FALSE(got.empty());
    // Type 3 is the join request: it reaches the socket that sent the details, not the address
    // they claimed.
    EXPECT_EQ(wifitest::U32At(got[0], 4), 3u);
}

// Host details nobody asked for, in a burst from one sender and from many
// addresses of the loopback net: none is listed, none is pinged, and the
// drops are told of in a line or two, not one each. Details answering a
// request (from another port of the asked host) are taken once; the list
// stops at discovery's cap.
TEST_F(WifiInterfaceTest, AForgedBurstOfHostDetailsListsNoHostAndIsNeverPinged)
{
    std::unique_ptr<WifiRig::End> client = rig.Browser(L"Guest");
    std::vector<uint8_t> details(456, 0);
    const std::vector<uint8_t> name = Name(L"Forger");
    std::copy(name.begin(), name.end(), details.begin() + 16);
    RawPeer forger;
    std::vector<std::unique_ptr<wifitest::RawPeer>> others;
    for (uint32_t host = 2; host <= 9; ++host)
        others.emplace_back(new wifitest::RawPeer(0x7F000000u | host));
    const auto started = std::chrono::steady_clock::now();
    const std::string log = qx::testsupport::CapturedStderr([&] {
        for (uint32_t sequence = 0; sequence < 2000; ++sequence) {
            // Each datagram has a new sequence, so none can be dropped merely as a repeat of an
            // earlier one.
            forger.SendTo(client->Port(), Datagram(0x04, 2, sequence, details));
            // Turning the pump every 50 datagrams empties the socket while the burst goes on;
            // otherwise most of it could overflow the receive buffer and never reach the backend.
            if (sequence % 50 == 0)
                rig.pump.For(1);
        }
        for (auto& other : others)
            for (uint32_t sequence = 0; sequence < 8; ++sequence)
                other->SendTo(client->Port(), Datagram(0x04, 2, sequence, details));
        // Longer than a ping interval.
        rig.Until({client.get()}, [] { return false; }, 1500);
    });
    const long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(client->listener.All<ev::BackendPeerAddEvent>().empty());
    EXPECT_TRUE(client->backend->GetPeerTable().empty());
    EXPECT_EQ(client->backend->GetConfirmedHostCount(), 0u);
    EXPECT_TRUE(MapsEmpty(*client->backend));
    // 2064 datagrams were sent. The bound is lower because UDP may lose some, yet high enough to
    // show that the burst really arrived.
    EXPECT_GT(client->backend->GetUnsolicitedDetailsCount(), 1000u);
    size_t lines = 0;
    for (size_t at = log.find("host details dropped"); at != std::string::npos;
         at = log.find("host details dropped", at + 1))
        ++lines;
    EXPECT_GE(lines, 1u);
    // At most one a second.
    EXPECT_LE(lines, static_cast<size_t>(seconds) + 1) << log;
    // Nothing went back to any forger: no acknowledgement, no ping.
    EXPECT_TRUE(forger.Collect(rig.pump, 50).empty());
    for (auto& other : others)
        EXPECT_TRUE(other->Collect(rig.pump, 10).empty());

    // A listed host's answer from another of its ports is taken, once.
    RawPeer listed, answering;
    client->backend->AddHostUnconfirmed(SocketAddress(0x7F000001u, static_cast<uint16_t>(listed.Port())), L"Listed");
    std::vector<uint8_t> answer = details;
    // The first record names the host that was asked. This is what ties an answer from another
    // port to the outstanding request; the plain details used above have zeros there.
    const std::vector<uint8_t> asked = wifitest::AddressRecord(0x7F000001u, static_cast<uint16_t>(listed.Port()));
    std::copy(asked.begin(), asked.end(), answer.begin());
    answering.SendTo(client->Port(), Datagram(0x04, 2, 0, answer));
    ASSERT_TRUE(rig.Until({client.get()}, [&] { return !client->listener.All<ev::BackendPeerAddEvent>().empty(); }));
    // The host is listed under the port that answered, not the port that was asked.
    EXPECT_EQ(client->listener.Keys<ev::BackendPeerAddEvent>(), std::vector<qx::String>({answering.Key()}));
    RawPeer copycat;
    // The same bytes from a new port come too late, since the first answer has used up the
    // request.
    copycat.SendTo(client->Port(), Datagram(0x04, 2, 0, answer));
    rig.Until({client.get()}, [] { return false; }, 100);
    EXPECT_EQ(client->listener.All<ev::BackendPeerAddEvent>().size(), 1u);
    EXPECT_FALSE(client->backend->FindPeerData(copycat.Key()));

    // Asked hosts past discovery's cap are not listed.
    std::vector<std::unique_ptr<RawPeer>> hosts(multiplayer::wifi::LanDiscovery::kMaxListed + 3);
    for (auto& h : hosts) {
        h.reset(new RawPeer);
        client->backend->AddHostUnconfirmed(SocketAddress(0x7F000001u, static_cast<uint16_t>(h->Port())), L"Many");
        h->SendTo(client->Port(), Datagram(0x04, 2, 0, details));
        rig.Until({client.get()}, [] { return false; }, 5);
    }
    rig.Until({client.get()}, [] { return false; }, 200);
    // Equality checks both sides: the list does fill up to the cap, and it goes no further.
    EXPECT_EQ(client->backend->GetConfirmedHostCount(), multiplayer::wifi::LanDiscovery::kMaxListed);
}

// A host written by hand: its details make it a peer (again with a second
// answer); an accept counts only while the join it answers is outstanding.
TEST_F(WifiInterfaceTest, AnAcceptCountsOnlyWhileItsJoinIsOutstanding)
{
    std::unique_ptr<WifiRig::End> client = rig.Browser(L"Guest");
    RawPeer host;
    client->backend->AddHostUnconfirmed(SocketAddress(0x7F000001u, static_cast<uint16_t>(host.Port())), L"Handmade");
    host.CollectAtLeast(rig.pump, 1);
    std::vector<uint8_t> details(456, 0);
    const std::vector<uint8_t> own = wifitest::AddressRecord(0x7F000001u, static_cast<uint16_t>(host.Port()));
    std::copy(own.begin(), own.end(), details.begin() + 148);
    // Two sequences make two separate answers. Both raise an add event, for the same key.
    for (uint32_t sequence : {0u, 1u})
        host.SendTo(client->Port(), Datagram(0x04, 2, sequence, details));
    ASSERT_TRUE(rig.Until({client.get()},
                          [&] { return client->listener.All<ev::BackendPeerAddEvent>().size() == 2; }));
    const qx::String key = host.Key();
    EXPECT_EQ(client->listener.Keys<ev::BackendPeerAddEvent>(), std::vector<qx::String>({key, key}));

    // The order of the cases matters, because one client runs through them all: the accepted one
    // stops it and so has to come last. The event counts add up over the cases too.
    const struct {
        const char* what;
        bool connect, cancel;
        bool accepted;
    } cases[] = {
        {"no join asked", false, false, false},
        {"the join withdrawn", true, true, false},
        {"the join outstanding", true, false, true},
    };
    // Every accept needs a fresh sequence, or the backend could take it for a resend of the one
    // before and ignore it for that reason instead.
    uint32_t sequence = 10;
    for (const auto& c : cases) {
        if (c.connect)
            client->Command(ev::BackendPeerConnectRequestEvent(key));
        if (c.cancel)
            client->Command(ev::BackendPeerConnectCancelEvent(key));
        host.SendTo(client->Port(), Datagram(0x03, 5, sequence++));
        host.Collect(rig.pump, 80);
        EXPECT_EQ(client->listener.Keys<ev::BackendPeerConnectAcceptEvent>().size(), c.accepted ? 1u : 0u) << c.what;
        EXPECT_EQ(client->backend->GetState(), c.accepted ? BackendInterface::kStopped : BackendInterface::kBrowsing)
            << c.what;
    }
}

TEST_F(WifiInterfaceTest, ARejectLeavesOnThreeTicksAndThenTheClientIsPurged)
{
    std::unique_ptr<WifiRig::End> host = rig.Host(L"Host");
    RawPeer client;
    client.SendTo(host->Port(), Datagram(0x02, 3, 0, Name(L"Guest")));
    // The list of ends is empty because the host's ticks are given by hand below, where each one
    // counts.
    ASSERT_TRUE(rig.Until({}, [&] { return !host->listener.Keys<ev::BackendPeerConnectRequestEvent>().empty(); }));
    EXPECT_EQ(host->listener.Keys<ev::BackendPeerConnectRequestEvent>()[0], client.Key());
    client.Collect(rig.pump, 50);  // the acknowledgement
    host->Command(ev::BackendPeerConnectDenyEvent(client.Key()));
    std::vector<std::vector<uint8_t>> rejects;
    // The first round collects two rejects, from the deny and from its own tick; the next two
    // rounds bring one each and the last two none, which makes four.
    for (int tick = 0; tick < 5; ++tick) {
        host->Tick();
        // Other datagrams may arrive in between, so only type 6, the reject, is kept.
        for (const auto& d : client.Collect(rig.pump, 30))
            if (wifitest::U32At(d, 4) == 6u)
                rejects.push_back(d);
        // The client must still be known after the first two ticks, as the host needs its address
        // to send the reject again.
        if (tick < 2) {
            EXPECT_TRUE(host->backend->FindPeerData(client.Key())) << tick;
        }
    }
    // Once at the deny and once on each of the three ticks, one sequence.
    ASSERT_EQ(rejects.size(), 4u);
    for (const auto& r : rejects) {
        EXPECT_EQ(r.size(), 24u);
        EXPECT_EQ(r[0], 0x03);
        // One sequence on every copy lets the receiver see resends of a single reject rather than
        // four rejects.
        EXPECT_EQ(wifitest::U32At(r, 8), wifitest::U32At(rejects[0], 8));
    }
    EXPECT_FALSE(host->backend->FindPeerData(client.Key()));
    EXPECT_TRUE(MapsEmpty(*host->backend));
}

// A join request resent after the host stopped (its first acknowledgement
// lost) is acknowledged again, and not taken again.
TEST_F(WifiInterfaceTest, AResentJoinRequestOutOfTurnIsAcknowledgedOnly)
{
    std::unique_ptr<WifiRig::End> host = rig.Host(L"Host");
    RawPeer client;
    // Kept in a variable so that the second sending is the same datagram byte for byte, with
    // sequence 4.
    const std::vector<uint8_t> request = Datagram(0x02, 3, 4, Name(L"Guest"));
    client.SendTo(host->Port(), request);
    ASSERT_TRUE(rig.Until({}, [&] { return !host->listener.Keys<ev::BackendPeerConnectRequestEvent>().empty(); }));
    // Takes the first acknowledgement off the socket, so that the count below sees only the answer
    // to the resend.
    client.Collect(rig.pump, 50);
    host->Command(ev::BackendPeerConnectAcceptEvent(client.Key()));
    host->Command(ev::CommandStopEvent());
    // In the stopped state a new join request would not be taken, but this one must still be
    // acknowledged or the client would go on resending it.
    ASSERT_EQ(host->backend->GetState(), BackendInterface::kStopped);
    client.SendTo(host->Port(), request);
    const auto got = client.Collect(rig.pump, 100);
    size_t acknowledgements = 0;
    // An acknowledgement is a bare header carrying the type and the sequence of what it answers,
    // here 3 and 4.
    for (const auto& d : got)
        acknowledgements +=
            d.size() == 24 && d[0] == 0x0B && wifitest::U32At(d, 4) == 3u && wifitest::U32At(d, 8) == 4u;
    EXPECT_EQ(acknowledgements, 1u);
    EXPECT_EQ(host->listener.Keys<ev::BackendPeerConnectRequestEvent>().size(), 1u);
    EXPECT_EQ(host->listener.Keys<ev::BackendPeerAddEvent>().size(), 1u);
}

TEST_F(WifiInterfaceTest, JunkFromManyPortsLeavesEveryMapEmpty)
{
    std::unique_ptr<WifiRig::End> host = rig.Host(L"Host");
    // A browser that does not find the host: only junk reaches either.
    Interface::Options apart = rig.Options("Guest");
    // A discovery port of its own keeps the two ends from finding each other, so any peer that
    // turns up was made by junk.
    apart.discovery.discoveryPort = wifitest::FreeUdpPort();
    std::unique_ptr<WifiRig::End> client = rig.Make(L"Guest", &apart);
    client->Command(ev::CommandBrowseEvent());
    // A fixed seed and unsigned arithmetic, which wraps, give the same sequence of numbers on each
    // run.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    std::vector<std::unique_ptr<RawPeer>> senders(50);
    for (auto& s : senders)
        s.reset(new RawPeer);
    int sent = 0;
    for (int round = 0; round < 200; ++round) {
        for (size_t i = 0; i < senders.size(); ++i, ++sent) {
            // Senders with an even index write to the host and the others to the browser, so a
            // port stays with one target through all 200 rounds.
            const bool toHost = i % 2 == 0;
            std::vector<uint8_t> bytes;
            static const int32_t kOwnTypes[] = {1, 2, 3, 4, 5, 6, 8};
            switch (next() % 6) {
            case 0:  // noise
                bytes.resize(next() % 80);
                for (auto& b : bytes)
                    b = static_cast<uint8_t>(next() >> 16);
                break;
            case 1:  // a wrong magic
                bytes = Datagram(0x02, 3, next(), Name(L"x"), next() | 1u);
                break;
            case 2:  // the backend's types with the wrong payloads
                // One to 15 bytes fit none of these types: too short for an address record, a name
                // or details, and too long for the types that carry no payload.
                bytes = Datagram(0x02, kOwnTypes[next() % 7], next(), std::vector<uint8_t>(1 + next() % 15, 7));
                break;
            case 3:  // accepts and rejects nobody asked for
                bytes = Datagram(0x03, 5 + static_cast<int32_t>(next() % 2), next());
                break;
            case 4:  // acknowledgements, pings and pongs from strangers
                bytes = Datagram(static_cast<uint8_t>(next() % 2 ? 0x08 : 0x10), 16 + static_cast<int32_t>(next() % 2),
                                 next(), std::vector<uint8_t>(8, 1));
                break;
            default:  // details to the host, join requests and details requests to the browser
                // The payloads here are well formed. It is the receiver's role that makes them
                // wrong, or, for a browser, that it never asks.
                if (toHost)
                    bytes = Datagram(0x04, 2, next(), std::vector<uint8_t>(456, 0));
                else
                    bytes = next() % 2 ? Datagram(0x02, 3, next(), Name(L"x")) : DetailsRequest(next(), 1);
                break;
            }
            senders[i]->SendTo(toHost ? host->Port() : client->Port(), bytes);
        }
        // A turn after every 50 datagrams lets both ends read while the sending goes on.
        rig.pump.For(1);
    }
    EXPECT_EQ(sent, 10000);
    rig.Until({host.get(), client.get()}, [] { return false; }, 300);
    for (const WifiRig::End* e : {host.get(), client.get()}) {
        EXPECT_TRUE(MapsEmpty(*e->backend));
        EXPECT_TRUE(e->backend->GetPeerTable().empty());
        EXPECT_TRUE(e->listener.Errors().empty());
    }
    // Besides leaving nothing behind, the junk must not have moved either end out of its state.
    EXPECT_EQ(client->backend->GetState(), BackendInterface::kBrowsing);
    EXPECT_EQ(host->backend->GetState(), BackendInterface::kHosting);
}

// Strangers the core takes get a mapping; it goes with their entry.
TEST_F(WifiInterfaceTest, AMappingGoesWhenItsPeerIsPurged)
{
    // Made without hosting yet, so that the clock is in place before the host command runs and no
    // time from the real clock gets in.
    std::unique_ptr<WifiRig::End> host = rig.Make(L"Host");
    uint64_t now = 1000000;
    host->backend->SetClock([&now] { return now; });
    host->Command(ev::CommandHostEvent());
    std::vector<std::unique_ptr<RawPeer>> senders(20);
    for (auto& s : senders) {
        s.reset(new RawPeer);
        // Twenty senders go beyond the core's limit for unknown peers, so some of them must be
        // turned away without leaving a mapping.
        s->SendTo(host->Port(), Datagram(0x00, 9, 0));
    }
    rig.pump.For(200);
    // At most the core's count of strangers, each mapped under its own key.
    EXPECT_EQ(host->backend->GetPeerTable().size(), BackendInterface::kMaxUnknownPeers);
    EXPECT_EQ(host->backend->GetMappedKeyCount(), BackendInterface::kMaxUnknownPeers);
    EXPECT_EQ(host->backend->GetMappedAddressCount(), BackendInterface::kMaxUnknownPeers);
    // The clock moves only here, 4500 in three steps, so the strangers run out of time without the
    // test waiting for it.
    for (int i = 0; i < 3; ++i) {
        now += 1500;
        host->Tick();
    }
    EXPECT_TRUE(host->backend->GetPeerTable().empty());
    // Purging must clear the maps together with the table, or a host that stays up would gather an
    // entry for each stranger it ever heard.
    EXPECT_TRUE(MapsEmpty(*host->backend));
}

TEST_F(WifiInterfaceTest, TwoPortsOfOneAddressAreTwoPeers)
{
    std::unique_ptr<WifiRig::End> host = rig.Host(L"Host");
    RawPeer a, b;
    a.SendTo(host->Port(), Datagram(0x02, 3, 0, Name(L"A")));
    b.SendTo(host->Port(), Datagram(0x02, 3, 0, Name(L"B")));
    ASSERT_TRUE(rig.Until({}, [&] { return host->listener.Keys<ev::BackendPeerConnectRequestEvent>().size() == 2; }));
    // The key includes the port. Two players behind one address would otherwise share a single
    // entry.
    EXPECT_NE(a.Key(), b.Key());
    EXPECT_TRUE(host->backend->FindPeerData(a.Key()));
    EXPECT_TRUE(host->backend->FindPeerData(b.Key()));
    EXPECT_EQ(host->backend->GetMappedKeyCount(), 2u);
    // Equal compares the addresses and leaves the ports out, so it cannot serve to tell two peers
    // apart.
    EXPECT_TRUE(multiplayer::wifi::Equal(SocketAddress(0x7F000001u, static_cast<uint16_t>(a.Port())),
                                         SocketAddress(0x7F000001u, static_cast<uint16_t>(b.Port()))));
    // A quit forgets one; its next datagram in the stopped state is dropped.
    a.SendTo(host->Port(), Datagram(0x01, 8, 1));
    ASSERT_TRUE(rig.Until({}, [&] { return !host->listener.Keys<ev::BackendPeerRemoveEvent>().empty(); }));
    EXPECT_FALSE(host->backend->FindPeerData(a.Key()));
    host->Command(ev::CommandStopEvent());
    EXPECT_EQ(host->backend->GetState(), BackendInterface::kStopped);
    // The same kind of datagram makes an unknown peer on a running host, as the purge test shows.
    // Once stopped, the host takes no new ones.
    a.SendTo(host->Port(), Datagram(0x00, 9, 2));
    rig.pump.For(100);
    EXPECT_FALSE(host->backend->FindPeerData(a.Key()));
    // The mapping that is left belongs to B, which the quit of A must not touch.
    EXPECT_EQ(host->backend->GetMappedKeyCount(), 1u);
}

// A carrier that fails every send with one error number.
class FailingCarrier : public multiplayer::DatagramEndpoint {
public:
    explicit FailingCarrier(int error) : m_Error(error) {}
    // The result is the error number itself, and the backend picks its reaction by it.
    int SendDatagram(const uint8_t*, size_t, const std::string&) override { return m_Error; }
    // The handler is dropped, so nothing comes in through this carrier.
    void SetReceiveHandler(ReceiveHandler) override {}

private:
    int m_Error;
};

// An error found inside a call is only noted there and acted on from the queue. Shutting down at
// once would destroy the socket under the code that is still using it.
TEST_F(WifiInterfaceTest, SendAndDiscoveryErrorsShutDownOnTheNextTurnNotInsideTheCall)
{
    // A send error of 0 means no failing carrier, a discovery port of -1 keeps the rig's own, and
    // a null error expects none to be reported. In the expected texts a 1 after the slash goes
    // with the cases that end idle, a 0 with the one that stays hosting.
    const struct {
        const char* what;
        int sendError;
        int discoveryPort;
        const char* error;
        BackendInterface::BackendState after;
    } cases[] = {
        {"host down", EHOSTDOWN, -1, "4/0", BackendInterface::kHosting},
        {"host unreachable", EHOSTUNREACH, -1, "5/1", BackendInterface::kIdle},
        {"any other send failure", EPERM, -1, nullptr, BackendInterface::kHosting},
        {"no discovery port", 0, 0, "0/1", BackendInterface::kIdle},
    };
    for (const auto& c : cases) {
        Interface::Options o = rig.Options("Host");
        if (c.discoveryPort >= 0)
            o.discovery.discoveryPort = c.discoveryPort;
        // A copy for the lambda to hold by value.
        const int error = c.sendError;
        if (error)
            o.wrap = [error](multiplayer::DatagramEndpoint&) {
                return std::unique_ptr<multiplayer::DatagramEndpoint>(new FailingCarrier(error));
            };
        std::unique_ptr<WifiRig::End> host = rig.Make(L"Host", &o);
        host->Command(ev::CommandHostEvent());
        if (error) {
            // SendData addresses by key, so the key needs a mapping before the packet can get as
            // far as the carrier.
            host->backend->AddTempMapping(SocketAddress(0x7F000001u, 9), L"somewhere");
            multiplayer::data::Packet packet(0x00, 1001, 0, 0, nullptr, 0);
            host->backend->SendData(packet, L"somewhere");
        }
        // Still running when the call returns, socket and all.
        EXPECT_EQ(host->backend->GetState(), BackendInterface::kHosting) << c.what;
        EXPECT_TRUE(host->backend->GetSocket()) << c.what;
        EXPECT_TRUE(host->listener.Errors().empty()) << c.what;
        // The turn on which the queued reaction runs.
        rig.pump.For(50);
        EXPECT_EQ(host->backend->GetState(), c.after) << c.what;
        std::vector<std::string> errors = host->listener.Errors();
        if (c.error) {
            ASSERT_FALSE(errors.empty()) << c.what;
            EXPECT_EQ(errors[0], c.error) << c.what;
        } else {
            EXPECT_TRUE(errors.empty()) << c.what;
        }
    }
}

// The debug switches: with receiving off a datagram is dropped before it is
// read; with sending off nothing leaves, not even an acknowledgement.
TEST_F(WifiInterfaceTest, TheDebugSwitchesStopReceivingOrSending)
{
    // The last row keeps the two directions apart: the join request is taken and raises its event,
    // yet the client hears nothing back.
    const struct {
        bool receiving, sending;
        size_t requests, answers;
    } cases[] = {
        {true, true, 1, 1},
        {false, true, 0, 0},
        {true, false, 1, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<WifiRig::End> host = rig.Host(L"Host");
        multiplayer::Settings settings;
        settings.DebugSetReceivingEnabled(c.receiving);
        settings.DebugSetSendingEnabled(c.sending);
        // The settings reach a host that is already running, so the switches have to work on an
        // open socket.
        host->Command(ev::SettingsEvent(settings));
        RawPeer client;
        client.SendTo(host->Port(), Datagram(0x02, 3, 0, Name(L"Guest")));
        const auto got = client.Collect(rig.pump, 150);
        EXPECT_EQ(host->listener.Keys<ev::BackendPeerConnectRequestEvent>().size(), c.requests)
            << c.receiving << c.sending;
        EXPECT_EQ(got.size(), c.answers) << c.receiving << c.sending;
    }
}

TEST_F(WifiInterfaceTest, WifiIsAvailableWhenTheSessionsInterfaceHasAnIPv4Address)
{
    EXPECT_TRUE(Interface::Test());
    // These settings are shared by the whole process. They are put back at the end so that later
    // tests find the interface they expect.
    const std::string kept = qx::LocalNetworkSettings::GetInterface();
    const int port = qx::LocalNetworkSettings::GetDiscoveryPort();
    qx::LocalNetworkSettings::Set("qx-none0", port);
    EXPECT_FALSE(Interface::Test());
    qx::LocalNetworkSettings::Set(kept, port);
}

// The machine setting net_impair: the default options put the impairment
// shim on the socket when its text reads, and leave the socket bare when it
// is empty or does not read.
TEST_F(WifiInterfaceTest, TheImpairmentSettingWrapsTheSocket)
{
    // A text that does not read counts as no impairment, so a typing mistake gives a bare socket
    // and a line in the log rather than a half-applied setting.
    const struct {
        const char* setting;
        bool wrapped;
        size_t reachSocket;  // of 20 datagrams sent through the carrier
    } cases[] = {
        {"", false, 20},
        {"loss:100,seed:7", true, 0},
        {"loss:0,seed:7", true, 20},
        {"loss:abc", false, 20},
        {"colour:3", false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        qx::LocalNetworkSettings::SetImpairment(c.setting);
        Interface::Options options;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { options = Interface::DefaultOptions(Interface::Options().poster); });
        // Cleared as soon as the options are built, so that no other socket in the process picks
        // the setting up.
        qx::LocalNetworkSettings::SetImpairment(std::string());
        EXPECT_EQ(c.wrapped, static_cast<bool>(options.wrap));
        // The log must name the setting exactly when there was a text and it did not read. An
        // empty one is the normal case and stays quiet.
        EXPECT_EQ(!c.wrapped && c.setting[0] != 0, log.find("net_impair") != std::string::npos) << log;
        mptest::RecordingEndpoint socket;
        std::unique_ptr<multiplayer::DatagramEndpoint> carrier;
        if (options.wrap)
            carrier = options.wrap(socket);
        // Without a wrapper the datagrams go straight to the recording socket, so the same loop
        // serves both kinds of case.
        multiplayer::DatagramEndpoint& through = carrier ? *carrier : socket;
        const uint8_t bytes[24] = {};
        for (int i = 0; i < 20; ++i)
            through.SendDatagram(bytes, sizeof bytes, "127.0.0.1:5000");
        // A loss of 100 lets none of the 20 through and a loss of 0 lets them all through, which
        // makes the counts exact in spite of the random choice.
        EXPECT_EQ(c.reachSocket, socket.Sent().size());
    }
}

TEST_F(WifiInterfaceTest, TheTraceChannelExistsAndIsSilent)
{
    // The name is how the channel is found from outside, so changing it is a visible change. It
    // has to be off until someone turns it on.
    EXPECT_EQ(multiplayer::wifi::g_LogTrace.GetName(), L"multiplayer/wifi/trace");
    EXPECT_FALSE(multiplayer::wifi::g_LogTrace.IsEnabled());
}

// Follows one end from idle through hosting and stopped back to idle.
TEST_F(WifiInterfaceTest, TheStateFollowsHostStopAndQuit)
{
    std::unique_ptr<WifiRig::End> end = rig.Make(L"X");
    // Stop and quit in the idle state: no socket, no discovery, still idle.
    end->backend->Stop();
    EXPECT_EQ(end->backend->GetState(), BackendInterface::kIdle);
    end->Command(ev::CommandQuitEvent());
    // A quit is confirmed with a shutdown event even when there was nothing to shut down, so the
    // caller can wait for it in any case.
    EXPECT_EQ(end->listener.All<ev::BackendShutdownEvent>().size(), 1u);
    end->Command(ev::CommandHostEvent());
    EXPECT_EQ(end->backend->GetState(), BackendInterface::kHosting);
    EXPECT_TRUE(end->backend->GetLocalPeer()->IsHost());
    EXPECT_TRUE(end->backend->GetDiscovery()->IsPublishing());
    end->Command(ev::CommandStopEvent());
    EXPECT_EQ(end->backend->GetState(), BackendInterface::kStopped);
    // Stop ends the discovery but keeps the socket open, since the peers that have joined still
    // talk through it. Only the quit below closes that too.
    EXPECT_FALSE(end->backend->GetDiscovery());
    EXPECT_TRUE(end->backend->GetSocket()->IsOpen());
    end->Command(ev::CommandQuitEvent());
    EXPECT_EQ(end->backend->GetState(), BackendInterface::kIdle);
    EXPECT_FALSE(end->backend->GetSocket());
}
