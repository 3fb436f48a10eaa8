/*
 * Runs Bluetooth backends against each other over one in-memory hub and checks the event numbers
 * and states that each command leads to. A command goes in through a Device's Send, and what the
 * backend reported comes out of Take as short text, which also empties the recorder for the next
 * step. The fixture owns the hub and the clock that its devices share, so time moves only when a
 * test adds to now. Scans, resends and time-outs then need a Tick to happen, while a request,
 * accept, deny or cancel reaches the other device at once. Most session tests begin with Meet.
 */
#include "multiplayer/bluetooth/Interface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/multiplayer/EventRecorder.h"
#include "multiplayer/bluetooth/LocalPeerSession.h"
#include "multiplayer/bluetooth/MemoryPeerCarrier.h"
#include "multiplayer/bluetooth/PeerMessage.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "platform/linux/qx/MainThreadQueue.h"

namespace multiplayer {
namespace bluetooth {
namespace {

using Reports = std::vector<std::string>;

// One device: its backend over an in-memory session of the hub, its
// reports and its clock (the test's).
struct Device {
    Device(MemoryPeerHub& hub, const uint64_t& clock, const boost::shared_ptr<Peer>& local)
        : backend(Settings(), recorder, local)
    {
        // Both the backend and its session read the clock by reference, so one addition to the
        // test's now moves them together. The clock must outlive the Device.
        backend.SetClock([&clock] { return clock; });
        backend.SetPoster(MainThreadPoster());
        // Each call gives a new session with its own carrier on the shared hub, which is how the
        // devices find each other.
        backend.SetSessionMaker([&hub, &clock] {
            return std::unique_ptr<LocalPeerSession>(new LocalPeerSession(
                std::unique_ptr<PeerCarrier>(new MemoryPeerCarrier(hub)), [&clock] { return clock; }));
        });
    }

    void Send(const qx::Event& event) { backend.OnEvent(event); }
    void Tick() { Send(event::CommandTickEvent()); }
    std::string Id() const
    {
        // There is no wrapper before the first start or after a quit, and the id is then an empty
        // string. A test that still needs an id after a quit saves it first.
        PeerSession* wrapper = backend.GetWrapper();
        return wrapper && wrapper->GetSession() ? wrapper->GetSession()->GetPeerId() : std::string();
    }
    qx::String Key() const { return qx::StringFromStdString(Id()); }
    // The reports since the last call as "id" or "id:key", link grades left
    // out (they follow the traffic, not the session).
    Reports Take()
    {
        Reports taken;
        for (const boost::shared_ptr<qx::Event>& e : recorder.Events()) {
            const int32_t id = e->GetEventId();
            if (id == event::kBackendPeerStatusEventId)
                continue;
            std::string text = std::to_string(id);
            const qx::String shown = e->ToString();
            // The key is what follows "Event:" in the event's text, and 6 is the length of that
            // mark. Text ending in "Event:1001" in an event 1032 gives "1032:1001"; an event
            // without the mark stays a bare number, such as "1031".
            const size_t key = shown.find(L"Event:");
            if (key != qx::String::npos)
                text += ":" + qx::StringToStdString(shown.substr(key + 6));
            // An error adds its code and type, so "1023:7/0" is code 7 of type 0. In these tests
            // an error of type 1 leaves the backend idle and one of type 0 lets it go on.
            if (const auto* error = dynamic_cast<const event::ErrorEvent*>(e.get()))
                text += ":" + std::to_string(error->GetCode()) + "/" + std::to_string(error->GetType());
            taken.push_back(text);
        }
        // Without this the next Take would repeat these reports. Tests also call Take just to
        // discard what an earlier step caused.
        recorder.Clear();
        return taken;
    }

    // Declared ahead of the backend, which reports to it, so that it is built first and destroyed
    // last.
    mptest::EventRecorder recorder;
    Interface backend;
};

// The record of a host that advertises itself as "3,0,2,120,45,Player Two": version 3, no string
// fields, two numbers and the name. Each call makes a new record, so two hosts in one test do not
// share one.
boost::shared_ptr<Peer> GameHost()
{
    const boost::shared_ptr<Peer> local = boost::make_shared<Peer>(qx::String(), Peer::kLocal | Peer::kHost);
    local->SetMultiplayerVersion(3);
    local->SetDisplayName(data::NetworkString(qx::String(L"Player Two")));
    const boost::shared_ptr<data::SessionInfo> info = boost::make_shared<data::SessionInfo>(0, 2);
    info->SetNumberField(0, 120);
    info->SetNumberField(1, 45);
    local->SetSessionInfo(info);
    return local;
}

class BluetoothInterfaceTest : public ::testing::Test {
protected:
    BluetoothInterfaceTest()
        : host(hub, now, GameHost()), client(hub, now, boost::make_shared<Peer>(qx::String(), Peer::kLocal))
    {
    }

    // Host up, client browsing, the host seen by the client.
    void Meet()
    {
        host.Send(event::CommandHostEvent());
        client.Send(event::CommandBrowseEvent());
        // The client learns of the host in its own Tick, not from the browse command.
        now += 10;
        client.Tick();
        ASSERT_EQ(Reports{"1032:" + host.Id()}, client.Take());
    }
    int DataMessages() const
    {
        // Counts over the hub's whole history, so a caller compares the counts before and after a
        // step.
        int count = 0;
        for (const MemoryPeerHub::Delivery& d : hub.GetDeliveries())
            count += d.kind == PeerMessage::kData ? 1 : 0;
        return count;
    }

    // The hub and the clock stand before the devices because those keep references to both;
    // members are built in this order and destroyed in reverse.
    MemoryPeerHub hub;
    uint64_t now = 5000;
    Device host;
    Device client;
};

TEST_F(BluetoothInterfaceTest, ReportsFollowConnectAcceptDataAndDrop)
{
    Meet();
    EXPECT_EQ(BackendInterface::kHosting, host.backend.GetState());
    EXPECT_TRUE(host.backend.GetLocalPeer()->IsHost());
    EXPECT_FALSE(client.backend.GetLocalPeer()->IsHost());
    // Saved while both sessions exist: after the last step the client has no wrapper and its Id()
    // would be empty.
    const std::string h = host.Id(), c = client.Id();
    const qx::String hk = host.Key(), ck = client.Key();
    // The packet is reliable, so the host keeps it while the client is unconfirmed and tries again
    // at a resend, instead of losing it.
    const boost::shared_ptr<data::Packet> game =
        boost::make_shared<data::Packet>(data::Header::kReliable, 1004, 0, 0, nullptr, 0);
    using S = BackendInterface::BackendState;
    // The steps run in order on the same two devices, each from the state the last one left. The
    // accept alone does not let data through: the host is still hosting then, and its datagram
    // goes only after the stop command and another 300 ms.
    const struct {
        const char* step;
        std::function<void()> act;
        Reports hostReports;
        Reports clientReports;
        S hostState, clientState;
        bool carriesNothing;
    } steps[] = {
        {"the client asks", [&] { client.Send(event::BackendPeerConnectRequestEvent(hk)); },
         {"1032:" + c, "1035:" + c}, {}, S::kHosting, S::kBrowsing, false},
        {"data before the session is confirmed is not carried",
         [&] { host.Send(event::DataReceivedEvent(ck, game)); now += 300; host.Tick(); }, {}, {}, S::kHosting,
         S::kBrowsing, true},
        {"the host accepts", [&] { host.Send(event::BackendPeerConnectAcceptEvent(ck)); }, {}, {"1038:" + h},
         S::kHosting, S::kStopped, false},
        {"the host confirms", [&] { host.Send(event::CommandStopEvent()); }, {}, {}, S::kStopped, S::kStopped, false},
        {"the held reliable datagram goes at the next resend",
         [&] { now += 300; host.Tick(); client.Tick(); }, {}, {"1043:" + h}, S::kStopped, S::kStopped, false},
        {"the client quits", [&] { client.Send(event::CommandQuitEvent()); }, {"1033:" + c}, {"1031"}, S::kStopped,
         S::kIdle, false},
    };
    for (const auto& s : steps) {
        const int before = DataMessages();
        s.act();
        EXPECT_EQ(s.hostReports, host.Take()) << s.step;
        EXPECT_EQ(s.clientReports, client.Take()) << s.step;
        // Empty reports could also mean that the datagram arrived and was ignored, so the hub's
        // own count shows that it was never carried.
        if (s.carriesNothing) {
            EXPECT_EQ(before, DataMessages()) << s.step;
        }
        EXPECT_EQ(s.hostState, host.backend.GetState()) << s.step;
        EXPECT_EQ(s.clientState, client.backend.GetState()) << s.step;
    }
    EXPECT_FALSE(client.backend.GetWrapper());
}

TEST_F(BluetoothInterfaceTest, AcceptedClientDropsEveryOtherHostBeforeTheAcceptIsReported)
{
    Meet();
    Device second(hub, now, GameHost());
    second.Send(event::CommandHostEvent());
    // The client has already scanned in Meet, so a full interval must pass before its Tick looks
    // again and finds the second host.
    now += LocalPeerSession::kScanIntervalMs;
    client.Tick();
    client.Take();
    // The second host has to be known here, or its absence after the accept would prove nothing.
    ASSERT_TRUE(client.backend.FindPeerData(second.Key()));
    client.Send(event::BackendPeerConnectRequestEvent(host.Key()));
    host.Send(event::BackendPeerConnectAcceptEvent(client.Key()));
    // The accept is the one report: the second host leaves the client's table without a removal
    // event of its own.
    EXPECT_EQ(Reports{"1038:" + host.Id()}, client.Take());
    EXPECT_FALSE(client.backend.FindPeerData(second.Key()));
    EXPECT_TRUE(client.backend.FindPeerData(host.Key()));
    // The joined client no longer looks for hosts.
    const size_t before = hub.GetDeliveries().size();
    // Three intervals leave room for a scan if the client were still looking. The loop below then
    // checks just the deliveries made since the join.
    now += 3 * LocalPeerSession::kScanIntervalMs;
    client.Tick();
    for (size_t i = before; i < hub.GetDeliveries().size(); ++i)
        EXPECT_NE(PeerMessage::kHello, hub.GetDeliveries()[i].kind);
}

TEST_F(BluetoothInterfaceTest, ARejectPurgesTheClientAndReportsNothingOnTheHost)
{
    Meet();
    client.Send(event::BackendPeerConnectRequestEvent(host.Key()));
    host.Take();
    ASSERT_TRUE(host.backend.FindPeerData(client.Key()));
    host.Send(event::BackendPeerConnectDenyEvent(client.Key()));
    // The host took the decision itself, so it gets no event for it, although the client's entry
    // is gone from its table.
    EXPECT_TRUE(host.Take().empty());
    EXPECT_FALSE(host.backend.FindPeerData(client.Key()));
    EXPECT_EQ(Reports{"1037:" + host.Id()}, client.Take());
    EXPECT_EQ(BackendInterface::kBrowsing, client.backend.GetState());
}

TEST_F(BluetoothInterfaceTest, ACancelIsReportedBeforeTheRemovalWithThePeerPurgedBetween)
{
    Meet();
    client.Send(event::BackendPeerConnectRequestEvent(host.Key()));
    host.Take();
    const qx::String ck = client.Key();
    // The listener looks at the table when each report arrives.
    struct Watcher : qx::IEventListener {
        // Notes for each event whether the peer is still in the backend's table at that moment,
        // which a look after the call could not tell.
        bool OnEvent(const qx::Event& e) override
        {
            seen.push_back(std::to_string(e.GetEventId()) + (backend->FindPeerData(key) ? " known" : " purged"));
            return true;
        }
        Interface* backend = nullptr;
        qx::String key;
        std::vector<std::string> seen;
    } watcher;
    watcher.key = ck;
    // This backend has no session, as the cancel is called on it directly. Backend and watcher
    // refer to each other, so the watcher's pointer is set after construction and before the first
    // event.
    Interface watched(Settings(), watcher, boost::make_shared<Peer>(qx::String(), Peer::kLocal));
    watcher.backend = &watched;
    // Makes the table entry for the key, so that the first report can find the peer known.
    watched.GetPeerData(ck);
    watched.CancelConnectionRequest(ck);
    EXPECT_EQ((std::vector<std::string>{"1036 known", "1033 purged"}), watcher.seen);

    // The same order again, now with a real client whose cancel travels over the hub.
    client.Send(event::BackendPeerConnectCancelEvent(host.Key()));
    EXPECT_EQ((Reports{"1036:" + client.Id(), "1033:" + client.Id()}), host.Take());
    EXPECT_TRUE(client.Take().empty());
}

TEST_F(BluetoothInterfaceTest, ASilentHostTimesOutAndTheClientGoesOnBrowsing)
{
    Meet();
    client.Send(event::BackendPeerConnectRequestEvent(host.Key()));
    // The default time-out is 10 seconds: at 9999 ms nothing is reported, and the one millisecond
    // added below reaches the limit.
    now += 9999;
    client.Tick();
    const Reports early = client.Take();
    EXPECT_TRUE(early.empty()) << early.size() << " " << (early.empty() ? "" : early[0]);
    now += 1;
    client.Tick();
    EXPECT_EQ(Reports{"1023:7/0"}, client.Take());
    EXPECT_EQ(BackendInterface::kBrowsing, client.backend.GetState());
    // The host sees the whole story at once: peer added, request, then the cancel and removal
    // caused by the client giving up.
    EXPECT_EQ((Reports{"1032:" + client.Id(), "1035:" + client.Id(), "1036:" + client.Id(), "1033:" + client.Id()}),
              host.Take());
}

TEST_F(BluetoothInterfaceTest, ARefusedSessionFolderShutsTheBackendDownAndFreesTheWrapperLater)
{
    // The poster below holds this local queue by reference, and the host outlives the test body.
    // That is why the poster is replaced again before the test ends.
    qx::MainThreadQueue queue;
    host.backend.SetPoster([&queue](const boost::function<void()>& work) { return queue.Post(work); });
    // Applies to one open, so the second host command further down succeeds.
    hub.FailNextOpen(LocalPeerSession::kCannotEnable);
    host.Send(event::CommandHostEvent());
    EXPECT_EQ(Reports{"1023:6/1"}, host.Take());
    EXPECT_EQ(BackendInterface::kIdle, host.backend.GetState());
    EXPECT_FALSE(host.backend.GetWrapper());
    EXPECT_EQ(1, queue.RunPending()) << "the quit wrapper is freed at the queue's next turn";
    // And the backend can start again.
    host.Send(event::CommandHostEvent());
    EXPECT_EQ(BackendInterface::kHosting, host.backend.GetState());
    host.Send(event::CommandQuitEvent());
    EXPECT_EQ(1, queue.RunPending());
    // The queue goes before the backend.
    host.backend.SetPoster(MainThreadPoster());
}

TEST_F(BluetoothInterfaceTest, AFatalErrorInsideASessionCallbackLeavesNothingInUse)
{
    Meet();
    client.Send(event::BackendPeerConnectRequestEvent(host.Key()));
    host.Take();
    // The client's process ends: the host's accept cannot reach it (30505,
    // connection failed, fatal), reported from inside the accept.
    hub.Crash(client.Id());
    // The client's Device still knows its own id after the crash, so the key remains valid and the
    // accept gets as far as the failed delivery.
    host.Send(event::BackendPeerConnectAcceptEvent(client.Key()));
    EXPECT_EQ(Reports{"1023:8/1"}, host.Take());
    EXPECT_EQ(BackendInterface::kIdle, host.backend.GetState());
    // A tick and a quit after the shutdown must find nothing of the old session. The quit reports
    // a single 1031, just as it does on a backend that was never started.
    host.Tick();
    host.Send(event::CommandQuitEvent());
    EXPECT_EQ(Reports{"1031"}, host.Take());
}

TEST_F(BluetoothInterfaceTest, ASessionInfoUpdateWhileHostingChangesNothingAClientSees)
{
    Meet();
    const boost::shared_ptr<data::SessionInfo> later = boost::make_shared<data::SessionInfo>(0, 2);
    later->SetNumberField(0, 999);
    host.Send(event::SessionInfoUpdateEvent(later));
    // The advertised name still carries 120 from the start of hosting, not the 999 of the update.
    EXPECT_EQ(qx::String(L"3,0,2,120,45,Player Two"), host.backend.GetWrapper()->GetSession()->GetDisplayName());
    Device late(hub, now, boost::make_shared<Peer>(qx::String(), Peer::kLocal));
    late.Send(event::CommandBrowseEvent());
    // A device's first tick scans without waiting for an interval, so the clock need not move.
    late.Tick();
    const auto added = late.recorder.All<event::BackendPeerAddEvent>();
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(120u, added[0]->GetPeer()->GetSessionInfo()->GetNumberField(0));
}

TEST_F(BluetoothInterfaceTest, QuitWithoutAWrapperOnlyGoesIdle)
{
    // No host or browse command came first, so there is no wrapper to quit and nothing for the hub
    // to carry.
    host.Send(event::CommandQuitEvent());
    EXPECT_EQ(Reports{"1031"}, host.Take());
    EXPECT_EQ(BackendInterface::kIdle, host.backend.GetState());
    EXPECT_TRUE(hub.GetDeliveries().empty());
}

TEST(BluetoothInterfaceTestFolder, OnlyTheFirstDevicesAreRefusedByModel)
{
    // The match is on the exact text: a trailing space, another case or a longer number such as
    // "iPhone11,1" is not refused, nor is an empty model.
    const struct {
        const wchar_t* model;
        bool offered;
    } cases[] = {
        {L"iPod1,1", false}, {L"iPhone1,1", false}, {L"iPod2,1", true},   {L"iPhone1,2", true},
        {L"iPhone11,1", true}, {L"iPod1,1 ", true}, {L"ipod1,1", true},   {L"x86_64", true},
        {L"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.offered, Interface::IsModelOffered(c.model)) << qx::String(c.model);
}

TEST(BluetoothInterfaceTestFolder, TestSaysWhetherTheRuntimeFolderIsUsable)
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before the first setenv, since that call may invalidate the text getenv pointed to.
    const std::string saved = old ? old : "";
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char folder[] = "/tmp/bt-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const struct {
        const char* value;
        bool usable;
    } cases[] = {{folder, true}, {"/nonexistent/run", false}, {"relative/run", false}, {"", false}};
    for (const auto& c : cases) {
        setenv("XDG_RUNTIME_DIR", c.value, 1);
        EXPECT_EQ(c.usable, Interface::Test()) << c.value;
    }
    // An unset variable is a case of its own beside the empty one in the table, and must also give
    // false.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(Interface::Test());
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    rmdir(folder);
}

}  // namespace
}  // namespace bluetooth
}  // namespace multiplayer
