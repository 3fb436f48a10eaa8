/*
 * Checks a connection manager from both sides: the commands it queues for its backend, read from
 * the rig's command list, and the events it passes to the game, read from the rig's game listener.
 * Each test but the first builds its own ManagerRig, then calls the manager or feeds it a backend
 * report through Handle and compares ids in order. Commands wait in a queue until a flush, so
 * tests run further frames or call Deliver before they read the raw list. Clearing the list in
 * mid-test cuts off the commands of the setup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "support/multiplayer/ManagerRig.h"

namespace multiplayer {
namespace {

using mptest::ManagerRig;
using mptest::RemotePeer;
using Role = ConnectionManager::Role;
using State = ConnectionManager::State;
using Type = ConnectionManager::ConnectionType;
namespace ev = event;

const qx::String kClientKey = ManagerRig::kClientKey;
const qx::String kHostKey = ManagerRig::kHostKey;

TEST(ConnectionManagerTest, TheSlotHandsOutOneManagerUntilReplaced)
{
    // Null empties the slot and hands back its holder. It is kept and put back on the last line,
    // because the slot is static and later tests in the same process would otherwise meet this
    // test's manager.
    const boost::shared_ptr<ConnectionManager> before = ConnectionManager::SetConnectionManager(nullptr);
    ConnectionManager& first = ConnectionManager::GetConnectionManager();
    EXPECT_EQ(&first, &ConnectionManager::GetConnectionManager());
    EXPECT_EQ(ConnectionManager::GetSharedConnectionManager().get(), &first);
    const boost::shared_ptr<ConnectionManager> mine = boost::make_shared<ConnectionManager>();
    const boost::shared_ptr<ConnectionManager> previous = ConnectionManager::SetConnectionManager(mine);
    EXPECT_EQ(previous.get(), &first);  // still alive: held here
    EXPECT_EQ(&ConnectionManager::GetConnectionManager(), mine.get());
    ConnectionManager::SetConnectionManager(before);
}

TEST(ConnectionManagerTest, StartsOnlyFromNoneAndIdle)
{
    ManagerRig rig;
    rig.manager->StartAsHost();
    EXPECT_EQ(rig.manager->GetRole(), Role::Host);
    EXPECT_EQ(rig.manager->GetState(), State::Open);
    EXPECT_TRUE(rig.manager->GetLocalPeer()->IsHost());
    // Once a role is taken, neither start may do anything: the list below holds a single
    // CommandHost and only one backend was made.
    rig.manager->StartAsHost();
    rig.manager->StartAsClient();
    EXPECT_EQ(rig.SentIds(), (std::vector<int32_t>{ev::kCommandHostEventId}));
    EXPECT_EQ(rig.backendsMade, 1);

    ManagerRig client;
    client.manager->StartAsClient();
    EXPECT_EQ(client.manager->GetRole(), Role::Client);
    EXPECT_FALSE(client.manager->GetLocalPeer()->IsHost());
    EXPECT_EQ(client.SentIds(), (std::vector<int32_t>{ev::kCommandBrowseEventId}));
}

TEST(ConnectionManagerTest, ShutdownQuitsOnceAndTheShutdownReportReturnsToIdle)
{
    // With no session there is nothing to quit, so the role stays None instead of passing through
    // Quitting.
    ManagerRig idle;
    idle.manager->Shutdown();
    EXPECT_EQ(idle.manager->GetRole(), Role::None);

    ManagerRig rig;
    rig.ConnectAsHost();
    rig.commands.clear();
    rig.manager->Shutdown();
    // The repeated call must not queue a second quit; the id list below has exactly one.
    rig.manager->Shutdown();
    EXPECT_EQ(rig.manager->GetRole(), Role::Quitting);
    EXPECT_EQ(rig.manager->GetState(), State::Quitting);
    // The listeners go at the call itself, before the backend's own end has been handled.
    EXPECT_TRUE(rig.manager->GetListeners().empty());
    // The test core answers the quit with BackendShutdown at once.
    EXPECT_EQ(rig.SentIds(), (std::vector<int32_t>{ev::kCommandQuitEventId}));
    rig.commands.clear();
    // This frame handles the waiting BackendShutdown report. Only that takes the role from
    // Quitting back to None and lets go of the backend.
    rig.Update(33);
    EXPECT_EQ(rig.manager->GetRole(), Role::None);
    EXPECT_EQ(rig.manager->GetState(), State::Idle);
    EXPECT_EQ(rig.manager->GetBackend(), nullptr);
    EXPECT_TRUE(rig.manager->GetPeers().empty());
    EXPECT_TRUE(rig.manager->GetConnectedPeers().empty());
    EXPECT_TRUE(rig.manager->GetHosts().empty());
    // The host flag of the ended session must be gone, or the client start further down would
    // begin with a local peer that still counts as host.
    EXPECT_EQ(rig.manager->GetLocalPeer()->GetFlags(), Peer::kLocal | Peer::kMember);
    EXPECT_TRUE(rig.commands.empty());  // no tick after the end
    rig.manager->StartAsClient();
    EXPECT_EQ(rig.manager->GetRole(), Role::Client);
    EXPECT_EQ(rig.SentIds(), (std::vector<int32_t>{ev::kCommandBrowseEventId}));
}

TEST(ConnectionManagerTest, DestroyDeliversTheQuitAndReleasesOnce)
{
    ManagerRig rig;
    rig.manager->StartAsHost();
    rig.manager->Destroy();  // CommandHost and CommandQuit never flushed before
    // No frame runs between the start and this check, so Destroy itself has to hand over what is
    // queued, in the order it was queued: host first, then quit.
    EXPECT_EQ(rig.CommandIds(), (std::vector<int32_t>{ev::kCommandHostEventId, ev::kCommandQuitEventId}));
    EXPECT_EQ(rig.manager->GetRole(), Role::Destroyed);
    EXPECT_EQ(rig.manager->GetBackend(), nullptr);
    rig.manager->Destroy();
    rig.Update(33);  // does nothing at all
    rig.manager->StartAsHost();
    // Destroyed is final. The second Destroy, the frame and the new start add no command and make
    // no backend.
    EXPECT_EQ(rig.CommandIds().size(), 2u);
    EXPECT_EQ(rig.backendsMade, 1);
}

// A listener that acts on the manager while it hears an event.
class ActingListener : public qx::IEventListener {
public:
    explicit ActingListener(ConnectionManager& manager) : m_Manager(manager) {}
    bool OnEvent(const qx::Event& event) override
    {
        // Recorded before acting, so the event on which a listener removes itself still counts as
        // heard.
        heard.push_back(event.GetEventId());
        if (removeSelf)
            m_Manager.RemoveListener(this);
        if (add) {
            // Runs while the manager is going through its listeners. The pointer is cleared
            // afterwards so that the next event does not add the same listener again.
            m_Manager.AddListener(add, "Late");
            add = nullptr;
        }
        return true;
    }
    std::vector<int32_t> heard;
    bool removeSelf = false;
    qx::IEventListener* add = nullptr;

private:
    ConnectionManager& m_Manager;
};

TEST(ConnectionManagerTest, ListenersChangedDuringADispatchTakeEffectAsPromised)
{
    ManagerRig rig;
    rig.manager->StartAsHost();
    ActingListener leaver(*rig.manager);
    ActingListener adder(*rig.manager);
    ActingListener late(*rig.manager);
    ActingListener twice(*rig.manager);
    leaver.removeSelf = true;
    adder.add = &late;
    rig.manager->AddListener(&leaver, "Leaver");
    rig.manager->AddListener(&adder, "Adder");
    rig.manager->AddListener(&twice, "Twice");
    rig.manager->AddListener(&twice, "Twice");
    // The second entry stands at the end of the list, with the other listeners between the two, so
    // the removals hit both ends while the dispatch is under way.
    rig.manager->AddListener(&leaver, "Leaver again");
    // Type 0 matters here: an error of a type that ends the session would shut the manager down
    // and drop every listener before the second event.
    rig.Handle(ev::ErrorEvent(1, 0));
    rig.Handle(ev::ErrorEvent(2, 0));
    // Both of its entries hear the first event (each removal takes the
    // first entry still listed), neither hears the second.
    EXPECT_EQ(leaver.heard, (std::vector<int32_t>{ev::kErrorEventId, ev::kErrorEventId}));
    EXPECT_EQ(adder.heard.size(), 2u);
    EXPECT_EQ(late.heard.size(), 1u);  // only the event after it was added
    // Adding a listener twice makes two entries, each called per event: 2 entries x 2 events = 4.
    EXPECT_EQ(twice.heard.size(), 4u);
    // Six entries before the events (game, leaver x2, adder, twice x2), less two removals, plus
    // one addition, gives five.
    EXPECT_EQ(rig.manager->GetListeners().size(), 5u);  // game, adder, twice x2, late
}

TEST(ConnectionManagerTest, GamePacketsGoOnlyInASessionAndComeOnlyFromKnownPeers)
{
    ManagerRig rig;
    const uint8_t bytes[3] = {1, 2, 3};
    rig.manager->Send(nullptr, 1004, bytes, sizeof bytes, true);  // no session yet
    rig.ConnectAsClient();
    rig.commands.clear();
    rig.manager->Send(nullptr, 1004, bytes, sizeof bytes, true);
    rig.Deliver();
    const auto sent = rig.Commands<ev::DataReceivedEvent>();
    ASSERT_EQ(sent.size(), 1u);
    // A null peer does not stop the packet; it goes out with an empty key.
    EXPECT_TRUE(sent[0]->GetKey().empty());
    EXPECT_EQ(sent[0]->GetPacket()->GetType(), 1004);
    EXPECT_EQ(sent[0]->GetPacket()->GetPayloadLength(), 3u);
    // The last argument of Send, true here, appears as 0x02 in the packet's flags.
    EXPECT_EQ(sent[0]->GetPacket()->GetFlags(), 0x02);

    rig.game.Clear();
    const auto packet = boost::make_shared<data::Packet>(0x00, 1001, 1, 2, bytes, sizeof bytes);
    rig.Handle(ev::DataReceivedEvent(L"10.9.9.9:1", packet));  // a stranger
    rig.Handle(ev::DataReceivedEvent(kHostKey, packet));
    ASSERT_EQ(rig.game.Ids(), (std::vector<int32_t>{ev::kPeerDataEventId}));
    // The event has to carry the peer record already known under that key, not a new one built
    // from the packet.
    EXPECT_EQ(rig.game.All()[0].peer, rig.Known(kHostKey));

    rig.manager->Shutdown();
    rig.commands.clear();
    rig.manager->Send(nullptr, 1004, bytes, sizeof bytes, false);
    // The buffer holds three bytes only, so this call must be turned away before the payload is
    // read.
    rig.manager->Send(nullptr, 1004, bytes, data::Packet::kMaxPayloadSize + 1, false);
    EXPECT_TRUE(rig.Commands<ev::DataReceivedEvent>().empty());
}

TEST(ConnectionManagerTest, ErrorsReachTheGameAndEndTheSessionByType)
{
    struct Case {
        const char* name;
        Type link;
        int32_t code;
        int32_t type;
        bool ends;
        bool blocksBluetooth;
    };
    // The last two rows differ only in the code: both end the session, but just code 6 makes
    // Bluetooth unavailable afterwards.
    const Case cases[] = {
        {"type 0 is only passed on", Type::WiFi, 4, 0, false, false},
        {"type 2 ends the session", Type::WiFi, 3, 2, true, false},
        {"type 1 code 6 blocks Bluetooth", Type::Bluetooth, 6, 1, true, true},
        {"type 1 code 5 does not", Type::Bluetooth, 5, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerRig rig;
        rig.manager->SetConnectionType(c.link);
        rig.manager->StartAsHost();
        rig.Handle(ev::ErrorEvent(c.code, c.type));
        EXPECT_EQ(rig.game.Count(ev::kErrorEventId), 1u);
        EXPECT_EQ(rig.manager->GetRole() == Role::Quitting, c.ends);
        // Set in every row, whatever link the error came on, so the WiFi rows also show that their
        // errors leave Bluetooth usable.
        rig.manager->SetConnectionType(Type::Bluetooth);
        EXPECT_EQ(rig.manager->TestConnectionType(), !c.blocksBluetooth);
        // The block covers Bluetooth alone; WiFi tests as available even straight after code 6.
        rig.manager->SetConnectionType(Type::WiFi);
        EXPECT_TRUE(rig.manager->TestConnectionType());
        // Being suspended lifts the block, so Bluetooth must pass again in every row.
        rig.manager->OnSuspended();
        rig.manager->SetConnectionType(Type::Bluetooth);
        EXPECT_TRUE(rig.manager->TestConnectionType());
        rig.manager->SetConnectionType(Type::None);
        EXPECT_FALSE(rig.manager->TestConnectionType());
    }
}

// A known id does not prove the class. An event of another class has no peer record, error code or
// packet to read, so the manager has to check the class before it uses one.
TEST(ConnectionManagerTest, ReportsOfAnUnexpectedClassAreIgnored)
{
    ManagerRig rig;
    rig.manager->StartAsHost();
    // Right ids, wrong classes: a plain copyable event under each.
    rig.Handle(ev::CloneableBaseEvent<ev::kBackendPeerAddEventId, &ev::_BackendPeerAddEventName>());
    rig.Handle(ev::CloneableBaseEvent<ev::kErrorEventId, &ev::_ErrorEventName>());
    rig.Handle(ev::CloneableBaseEvent<ev::kBackendPeerDataReceivedEventId, &ev::_BackendPeerDataReceivedEventName>());
    // A peer report whose record does not carry its key, and one without.
    rig.Handle(ev::BackendPeerAddEvent(kClientKey, RemotePeer(L"other", false)));
    rig.Handle(ev::BackendPeerAddEvent(kClientKey, boost::shared_ptr<Peer>()));
    EXPECT_TRUE(rig.game.Ids().empty());
    EXPECT_TRUE(rig.manager->GetPeers().empty());
    // Still Host: the event that only bore the error id did not end the session.
    EXPECT_EQ(rig.manager->GetRole(), Role::Host);
}

TEST(ConnectionManagerTest, SettingsAndSessionInfoGoToTheBackendOnlyInASession)
{
    ManagerRig rig;
    rig.manager->GetSettings().SetPingInterval(300);
    rig.manager->ApplySettings();
    // Counts as applied although no backend exists and nothing was sent; the id list below has one
    // settings event, the one from after the start.
    EXPECT_TRUE(rig.manager->GetSettings().AppliedToBackend());
    const auto info = boost::make_shared<data::SessionInfo>(0, 2);
    rig.manager->SetSessionInfo(info);
    // Outside a session the info is still kept, as the same object, in the local peer.
    EXPECT_EQ(rig.manager->GetLocalPeer()->GetSessionInfo(), info);
    rig.manager->StartAsHost();
    rig.manager->GetSettings().SetPingInterval(400);
    rig.manager->ApplySettings();
    rig.manager->SetSessionInfo(info);
    EXPECT_EQ(rig.SentIds(), (std::vector<int32_t>{ev::kCommandHostEventId, ev::kSettingsEventId,
                                                   ev::kSessionInfoUpdateEventId}));
    EXPECT_EQ(rig.Commands<ev::SettingsEvent>()[0]->GetSettings().GetPingInterval(), 400);
    // 400 and not 300: the backend has taken over the value applied during the session.
    EXPECT_EQ(rig.backend->GetSettings().GetPingInterval(), 400);
}

TEST(ConnectionManagerTest, EveryFrameTicksTheBackendAndAsksForAFlush)
{
    ManagerRig rig;
    // Without a session a frame sends no tick.
    rig.Update(33);
    EXPECT_TRUE(rig.commands.empty());
    rig.manager->StartAsClient();
    rig.Update(33);
    rig.Update(33);  // the first frame's commands reach the backend here
    rig.Deliver();
    // One browse command plus one tick for each of the two frames makes three, with the browse
    // ahead of both ticks.
    ASSERT_EQ(rig.commands.size(), 3u);
    EXPECT_EQ(rig.commands[0]->GetEventId(), ev::kCommandBrowseEventId);
    EXPECT_EQ(rig.commands[1]->GetEventId(), ev::kCommandTickEventId);
    EXPECT_EQ(rig.commands[2]->GetEventId(), ev::kCommandTickEventId);
}

}  // namespace
}  // namespace multiplayer
