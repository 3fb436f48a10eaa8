/*
 * Tests PeerSession directly, below the backend: each Side joins a wrapper to a recording owner,
 * which keeps the wrapper's calls as text such as "AddHost" and an id. Both sides share one
 * in-memory hub and a clock the test moves by hand. Requests, answers and data reach the other
 * owner during the call itself, while scans, time-outs and the drop of a vanished peer wait for
 * Pump. The owner's state decides how a wrapper reacts, and tests set it themselves where a step
 * needs another one. Take returns the calls so far and clears them, so each check covers one step.
 */
#include "multiplayer/bluetooth/PeerSession.h"

#include <gtest/gtest.h>

#include <functional>

#include "SessionRig.h"
#include "multiplayer/bluetooth/PeerMessage.h"
#include "multiplayer/data/Device.h"
#include "multiplayer/data/SessionInfo.h"

namespace bttest {
namespace {

using Calls = std::vector<std::string>;

class PeerSessionTest : public ::testing::Test {
protected:
    PeerSessionTest() : host(hub, now), client(hub, now) {}

    // Host up, client browsing and the host seen.
    void Meet()
    {
        // The record is filled before Host, since the advertised name is made from it when hosting
        // starts.
        host.owner.local->SetMultiplayerVersion(3);
        host.owner.local->SetDisplayName(multiplayer::data::NetworkString(qx::String(L"Player Two")));
        const boost::shared_ptr<multiplayer::data::SessionInfo> info =
            boost::make_shared<multiplayer::data::SessionInfo>(0, 2);
        info->SetNumberField(0, 120);
        info->SetNumberField(1, 45);
        host.owner.local->SetSessionInfo(info);
        host.Host();
        client.Browse();
        // The browsing client finds the host in this pump. The check below also empties its calls,
        // so tests start clean.
        client.Pump();
        ASSERT_EQ(Calls{"AddHost " + host.Id()}, client.owner.Take());
    }
    // Meet, ask and accept: both sides joined, the client stopped.
    void Join()
    {
        Meet();
        client.wrapper->Connect(host.Key());
        // No pump is needed in between: the request reaches the host's owner within Connect, and
        // the accept returns the same way.
        ASSERT_EQ(Calls{"AddConnectionRequest " + client.Id()}, host.owner.Take());
        host.wrapper->Accept(client.Key());
        ASSERT_EQ(Calls{"ConnectionRequestAccepted " + host.Id()}, client.owner.Take());
        // The test plays the owner's part here and changes the state before it stops the wrapper,
        // as a host that confirms its session would.
        host.owner.state = RecordingOwner::kStopped;
        host.wrapper->Stop();
    }
    // The kinds of message the hub has carried, in order.
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const MemoryPeerHub::Delivery& d : hub.GetDeliveries())
            kinds.push_back(d.kind);
        return kinds;
    }

    // The hub and the clock are declared before the sides, which are built on references to them.
    MemoryPeerHub hub;
    uint64_t now = 1000;
    Side host;
    Side client;
};

TEST_F(PeerSessionTest, AClientSeesTheHostWithItsAdvertisedRecord)
{
    Meet();
    ASSERT_EQ(1u, client.owner.peers.size());
    const multiplayer::Peer& seen = *client.owner.peers[0];
    EXPECT_EQ(host.Key(), seen.GetKey());
    // Exactly kHost: the client's view of the host does not carry the local flag of the host's own
    // record.
    EXPECT_EQ(multiplayer::Peer::kHost, seen.GetFlags());
    EXPECT_EQ(3, seen.GetMultiplayerVersion());
    EXPECT_EQ(qx::String(L"Player Two"), seen.GetDisplayName().GetText());
    ASSERT_TRUE(seen.GetSessionInfo());
    EXPECT_EQ(0u, seen.GetSessionInfo()->GetStringFieldCount());
    ASSERT_EQ(2u, seen.GetSessionInfo()->GetNumberFieldCount());
    EXPECT_EQ(120u, seen.GetSessionInfo()->GetNumberField(0));
    EXPECT_EQ(45u, seen.GetSessionInfo()->GetNumberField(1));
    // The id is the default game id followed by "-bt".
    EXPECT_EQ("QXGame-bt", host.wrapper->GetSessionId());
    EXPECT_EQ(qx::String(L"3,0,2,120,45,Player Two"), host.wrapper->GetHostSessionName());
    EXPECT_TRUE(host.owner.Take().empty()) << "a host hears of clients only by their requests";
}

TEST_F(PeerSessionTest, ALongDeviceNameArrivesCutToTheWire)
{
    // A wire string holds 32 units, so 40 letters arrive as 31 and an ellipsis in the last place.
    const qx::String forty(40, L'n');
    host.owner.local->SetDisplayName(multiplayer::data::NetworkString(forty));
    host.Host();
    client.Browse();
    client.Pump();
    ASSERT_EQ(1u, client.owner.peers.size());
    const qx::String expected = qx::String(31, L'n') + qx::String(1, wchar_t(0x2026));
    EXPECT_EQ(expected, client.owner.peers[0]->GetDisplayName().GetText());
    // This host was given no session info, and its name therefore advertises two zero counts,
    // which read back as an empty record.
    ASSERT_TRUE(client.owner.peers[0]->GetSessionInfo()) << "an empty record, not none";
    EXPECT_EQ(0u, client.owner.peers[0]->GetSessionInfo()->GetNumberFieldCount());

}

// The calls each side's owner sees for each step of a session, in order.
TEST_F(PeerSessionTest, StateReportsFollowConnectAcceptAndDrop)
{
    Meet();
    const std::string h = host.Id(), c = client.Id();
    // Each step goes on from the one before. In the data step each owner sees the number the other
    // side sent: 1002 came from the client, 1001 from the host.
    const struct {
        const char* step;
        std::function<void()> act;
        Calls hostCalls;
        Calls clientCalls;
    } steps[] = {
        {"connect", [&] { client.wrapper->Connect(host.Key()); }, {"AddConnectionRequest " + c}, {}},
        {"accept", [&] { host.wrapper->Accept(client.Key()); }, {}, {"ConnectionRequestAccepted " + h}},
        {"host stops", [&] { host.owner.state = RecordingOwner::kStopped; host.wrapper->Stop(); }, {}, {}},
        {"data both ways",
         [&] {
             host.wrapper->SendData(multiplayer::data::Packet(0x00, 1001, 1, 0, nullptr, 0), client.Key());
             client.wrapper->SendData(multiplayer::data::Packet(0x00, 1002, 1, 0, nullptr, 0), host.Key());
         },
         {"Packet 1002 " + c},
         {"Packet 1001 " + h}},
        {"a scan later finds nothing new", [&] { now += 2000; client.Pump(); host.Pump(); }, {}, {}},
        {"client quits", [&] { client.wrapper->Quit(); }, {"RemovePeer " + c}, {}},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(s.hostCalls, host.owner.Take()) << s.step;
        EXPECT_EQ(s.clientCalls, client.owner.Take()) << s.step;
    }
    // The client's record came with its connection request and is the only one the host's owner
    // was given, even after the client has left.
    ASSERT_EQ(1u, host.owner.peers.size());
    EXPECT_EQ(0, host.owner.peers[0]->GetFlags()) << "a joining client is no host";
    EXPECT_EQ(multiplayer::data::Device::GetName(), host.owner.peers[0]->GetDisplayName().GetText())
        << "a client goes by the device's name";
}

TEST_F(PeerSessionTest, TheHostsDropReachesTheClient)
{
    Join();
    // The id is taken before the quit, after which the host's session can no longer be asked for
    // it.
    const std::string h = host.Id();
    host.wrapper->Quit();
    EXPECT_EQ(Calls{"RemovePeer " + h}, client.owner.Take());
    // A side that quits hears nothing about the peers it leaves; the removal is for the other
    // side.
    EXPECT_TRUE(host.owner.Take().empty());
}

TEST_F(PeerSessionTest, APeerWhoseProcessIsGoneIsDroppedAtTheNextPump)
{
    Join();
    const std::string h = host.Id();
    hub.Crash(h);
    // The send finds nobody; the drop waits for the pump, as the sender may
    // be walking its peer table.
    client.wrapper->SendData(multiplayer::data::Packet(0x00, 1001, 1, 0, nullptr, 0), host.Key());
    EXPECT_TRUE(client.owner.Take().empty());
    // The failed send above has only marked the peer; this pump reports it gone.
    client.Pump();
    EXPECT_EQ(Calls{"RemovePeer " + h}, client.owner.Take());
}

TEST_F(PeerSessionTest, ADenyGivesTheClientADeclineAndNoError)
{
    Meet();
    client.wrapper->Connect(host.Key());
    // Discards the connection request, so that the later check on the host sees just what the
    // reject caused.
    host.owner.Take();
    host.wrapper->Reject(client.Key());
    EXPECT_EQ(Calls{"ConnectionRequestDenied " + host.Id()}, client.owner.Take());
    EXPECT_TRUE(host.owner.Take().empty());
    EXPECT_EQ(RecordingOwner::kBrowsing, client.owner.state) << "the client goes on browsing";
}

TEST_F(PeerSessionTest, AClientsCancelReachesTheHost)
{
    Meet();
    client.wrapper->Connect(host.Key());
    host.owner.Take();
    client.wrapper->CancelConnect(host.Key());
    EXPECT_EQ(Calls{"CancelConnectionRequest " + client.Id()}, host.owner.Take());
    EXPECT_TRUE(client.owner.Take().empty());
    // The request is gone: a late accept joins nobody.
    host.wrapper->Accept(client.Key());
    // The host still knows this peer but has no open request from it, hence an error. A key it has
    // never seen is ignored without one, as a later test shows.
    EXPECT_EQ(Calls{"Error 10/2"}, host.owner.Take()) << "not connected";
    EXPECT_TRUE(client.owner.Take().empty());
}

TEST_F(PeerSessionTest, ASilentHostTimesOutAfterTheSettingsTimeout)
{
    const struct {
        float seconds;
        uint64_t timeoutMs;
    } cases[] = {{10.0f, 10000}, {2.5f, 2500}};
    // Each row has its own hub, clock and sides, so no connection or elapsed time carries over.
    for (const auto& c : cases) {
        MemoryPeerHub rigHub;
        uint64_t clock = 50;
        Side silent(rigHub, clock), joiner(rigHub, clock);
        // The setting is in seconds and the clock in milliseconds: with 2.5 nothing may be
        // reported at 2499 ms, and the error comes at 2500.
        joiner.owner.settings.SetBluetoothConnectionTimeout(c.seconds);
        silent.Host();
        joiner.Browse();
        joiner.Pump();
        joiner.owner.Take();
        joiner.wrapper->Connect(silent.Key());
        EXPECT_EQ(Calls{"AddConnectionRequest " + joiner.Id()}, silent.owner.Take());
        clock += c.timeoutMs - 1;
        joiner.Pump();
        EXPECT_TRUE(joiner.owner.Take().empty()) << c.seconds;
        clock += 1;
        joiner.Pump();
        EXPECT_EQ(Calls{"Error 7/0"}, joiner.owner.Take()) << c.seconds;
        // The host hears the client give up.
        EXPECT_EQ(Calls{"CancelConnectionRequest " + joiner.Id()}, silent.owner.Take()) << c.seconds;
        EXPECT_TRUE(joiner.wrapper->GetSession()) << "a time-out is only reported";
    }
}

TEST_F(PeerSessionTest, ARequestOutsideHostingGetsNoAnswerAndNoEvent)
{
    const RecordingOwner::State states[] = {RecordingOwner::kBrowsing, RecordingOwner::kStopped};
    for (RecordingOwner::State state : states) {
        MemoryPeerHub rigHub;
        uint64_t clock = 0;
        Side server(rigHub, clock), joiner(rigHub, clock);
        server.Host();
        joiner.Browse();
        joiner.Pump();
        joiner.owner.Take();
        // Only the owner's state changes. The wrapper is not stopped, so the joiner still sees the
        // host and its request does arrive.
        server.owner.state = state;
        joiner.wrapper->Connect(server.Key());
        // Long enough for an answer, yet below the default time-out of 10 seconds, which would
        // give the joiner an error.
        clock += 9000;
        joiner.Pump();
        server.Pump();
        EXPECT_TRUE(server.owner.Take().empty()) << state;
        EXPECT_TRUE(joiner.owner.Take().empty()) << state;
        std::vector<int> answers;
        for (const MemoryPeerHub::Delivery& d : rigHub.GetDeliveries()) {
            // Info messages are left out because the server sends them in reply to a scan,
            // whatever becomes of the request.
            if (d.from == server.Id() && d.kind != multiplayer::bluetooth::PeerMessage::kInfo)
                answers.push_back(d.kind);
        }
        EXPECT_TRUE(answers.empty()) << state;
    }
}

TEST_F(PeerSessionTest, HostsComeAndGoByReportsAndReconciliation)
{
    Meet();
    const std::string h = host.Id();
    // An available report for a known host is an add again.
    client.wrapper->PeerStateChanged(h, LocalPeerSession::kAvailable);
    EXPECT_EQ(Calls{"AddHost " + h}, client.owner.Take());
    client.wrapper->ProcessPeerList();
    EXPECT_TRUE(client.owner.Take().empty()) << "known and still there";
    // Unavailable (the host stopped advertising), then missing at the
    // reconciliation: removed twice.
    host.wrapper->Stop();
    // The client learns that the host stopped advertising at its next scan, so a whole interval
    // has to pass before the pump.
    now += LocalPeerSession::kScanIntervalMs;
    client.Pump();
    EXPECT_EQ(Calls{"RemovePeer " + h}, client.owner.Take());
    // The unavailable report removed the host for the owner but kept its identifier. This call
    // finds it missing from the session, reports it once more and forgets it, so a third call has
    // nothing to say.
    client.wrapper->ProcessPeerList();
    EXPECT_EQ(Calls{"RemovePeer " + h}, client.owner.Take());
    client.wrapper->ProcessPeerList();
    EXPECT_TRUE(client.owner.Take().empty()) << "forgotten";
    EXPECT_FALSE(client.wrapper->FindIdentifier(host.Key()));
}

TEST_F(PeerSessionTest, TheSocketOfACrashedHostIsForgottenAndTheHostRemoved)
{
    Meet();
    const std::string h = host.Id();
    hub.Crash(h);
    // The crash itself tells the client nothing; the next scan finds the host gone.
    now += LocalPeerSession::kScanIntervalMs;
    client.Pump();
    EXPECT_EQ(Calls{"RemovePeer " + h}, client.owner.Take());
    // Forgotten: the next scan does not meet it.
    const size_t before = hub.GetDeliveries().size();
    now += LocalPeerSession::kScanIntervalMs;
    client.Pump();
    // The crashed host was the client's only peer, so an unchanged count means the scan did not
    // try it again.
    EXPECT_EQ(before, hub.GetDeliveries().size());
}

TEST_F(PeerSessionTest, TheDebugSwitchesStopSendingAndReceiving)
{
    Join();
    // The switches belong to one owner's settings: with sending off on the host, the client can
    // still send.
    host.owner.settings.DebugSetSendingEnabled(false);
    const size_t before = hub.GetDeliveries().size();
    host.wrapper->SendData(multiplayer::data::Packet(0x00, 1001, 1, 0, nullptr, 0), client.Key());
    EXPECT_EQ(before, hub.GetDeliveries().size()) << "nothing sent";
    host.owner.settings.DebugSetReceivingEnabled(false);
    client.wrapper->SendData(multiplayer::data::Packet(0x00, 1001, 1, 0, nullptr, 0), host.Key());
    // The hub did carry this packet, so it was the receiving wrapper that dropped it.
    EXPECT_EQ(before + 1, hub.GetDeliveries().size());
    EXPECT_TRUE(host.owner.Take().empty()) << "dropped before it is read";
}

TEST_F(PeerSessionTest, OperationsOnUnknownKeysMakeNoSessionCall)
{
    Meet();
    const size_t before = hub.GetDeliveries().size();
    // The key belongs to no known peer, so these four calls end without a message, an error or a
    // call to the owner.
    client.wrapper->CancelConnect(L"424242");
    client.wrapper->SendData(multiplayer::data::Packet(), L"424242");
    host.wrapper->Accept(L"424242");
    host.wrapper->Reject(L"424242");
    EXPECT_EQ(before, hub.GetDeliveries().size());
    EXPECT_TRUE(host.owner.Take().empty());
    // A connect is answered, so the manager does not wait for ever.
    client.wrapper->Connect(L"424242");
    EXPECT_EQ(Calls{"ConnectionRequestDenied 424242"}, client.owner.Take());
    EXPECT_EQ(before, hub.GetDeliveries().size());
}

TEST_F(PeerSessionTest, AFolderThatCannotBeUsedShutsTheSessionDown)
{
    hub.FailNextOpen(LocalPeerSession::kCannotEnable);
    host.Host();
    // The error arrives while Host is still running and the session is given up within that call.
    EXPECT_EQ(Calls{"Error 6/1"}, host.owner.Take());
    EXPECT_FALSE(host.wrapper->GetSession());
    // Quit from inside the start left nothing to use afterwards.
    host.wrapper->Stop();
    host.wrapper->Quit();
}

// Each session error code on each side: the owner's calls.
TEST_F(PeerSessionTest, SessionErrorsByCodeAndRole)
{
    // Most codes act alike on both sides. Two depend on the role: 30502 matters only to a client
    // and 30504 only to a host. The last rows, such as 30511 next to the handled 30510 and the
    // negative -30500, must cause no call at all.
    const struct {
        int code;
        Calls onHost;
        Calls onClient;
    } cases[] = {
        {30500, {"Error 10/2"}, {"Error 10/2"}},
        {30501, {"Error 8/1"}, {"Error 8/1"}},
        {30502, {}, {"ConnectionRequestDenied 7"}},
        {30503, {"Error 7/0"}, {"Error 7/0"}},
        {30504, {"CancelConnectionRequest 7"}, {}},
        {30505, {"Error 8/1"}, {"Error 8/1"}},
        {30506, {"Error 8/1"}, {"Error 8/1"}},
        {30507, {"Error 10/2"}, {"Error 10/2"}},
        {30508, {"Error 10/2"}, {"Error 10/2"}},
        {30509, {"Error 6/1"}, {"Error 6/1"}},
        {30510, {"Error 10/2"}, {"Error 10/2"}},
        {30201, {"Error 9/1"}, {"Error 9/1"}},
        {30205, {"Error 9/1"}, {"Error 9/1"}},
        {30200, {}, {}},
        {30206, {}, {}},
        {30511, {}, {}},
        {0, {}, {}},
        {-30500, {}, {}},
    };
    for (const auto& c : cases) {
        for (bool hosting : {true, false}) {
            RecordingOwner owner;
            owner.state = hosting ? RecordingOwner::kHosting : RecordingOwner::kBrowsing;
            // The maker is empty because errors are passed in directly and no session is ever
            // started.
            PeerSession wrapper(owner, PeerSession::SessionMaker());
            // The calls that name a peer show this id, as in "ConnectionRequestDenied 7".
            const std::string peer = "7";
            wrapper.HandleError(LocalPeerSession::Error{LocalPeerSession::Error::kSessionDomain, c.code, "test"},
                                &peer);
            EXPECT_EQ(hosting ? c.onHost : c.onClient, owner.Take()) << c.code << (hosting ? " host" : " client");
            // Another domain only logs, whatever the code.
            wrapper.HandleError(LocalPeerSession::Error{LocalPeerSession::Error::kSystemDomain, c.code, "test"},
                                &peer);
            EXPECT_TRUE(owner.Take().empty()) << c.code;
        }
    }
}

}  // namespace
}  // namespace bttest

namespace bttest {
namespace {

TEST(PeerSessionIdTest, TheSessionIdIsTheGameIdAndASuffixThatMustNameAFolder)
{
    // The suffix "-bt" adds 3 characters, and the whole may have 64: 61 letters make 64 and pass,
    // 62 make 65 and are refused. A slash is refused because the id has to be a single folder
    // name, while a space is allowed.
    const struct {
        qx::String gameId;
        std::vector<std::string> calls;
    } cases[] = {
        {L"QXGame", {}},
        {L"Another Game", {}},
        {L"a/b", {"Error 10/2"}},
        {qx::String(62, L'g'), {"Error 10/2"}},
        {qx::String(61, L'g'), {}},
    };
    for (const auto& c : cases) {
        MemoryPeerHub hub;
        uint64_t clock = 0;
        Side named(hub, clock);
        named.owner.settings.m_GameID = c.gameId;
        // The wrapper is made anew after the game id has changed, so that its session id is built
        // from the new one.
        named.Remake();
        named.Host();
        // The id is put together even in the rows that are refused; the refusal shows only in the
        // owner's calls.
        EXPECT_EQ(qx::StringToStdString(c.gameId) + "-bt", named.wrapper->GetSessionId());
        EXPECT_EQ(c.calls, named.owner.Take()) << qx::StringToStdString(c.gameId);
    }
}

}  // namespace
}  // namespace bttest
