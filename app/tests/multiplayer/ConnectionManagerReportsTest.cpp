// Every backend report in every session state: one that fits is acted on,
// one that does not is refused with a line and changes nothing the game or
// the backend could see.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/data/Proceed.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "support/Captured.h"
#include "support/multiplayer/ManagerRig.h"

namespace multiplayer {
namespace {

using mptest::ManagerRig;
using mptest::RemotePeer;
using Role = ConnectionManager::Role;
using State = ConnectionManager::State;
namespace ev = event;

const qx::String kJoiner = ManagerRig::kClientKey;
const qx::String kHost = ManagerRig::kHostKey;

struct SessionState {
    const char* name;
    Role role;
    State state;
    // The peer the reports name: the joiner on a host, the host on a client.
    qx::String key;
    std::function<void(ManagerRig&)> reach;
    // One character a report, in the order of kReports: '+' taken, '-' refused.
    const char* fits;
};

struct Report {
    const char* name;
    std::function<boost::shared_ptr<qx::Event>(const qx::String& key)> make;
};

const Report kReports[] = {
    {"Error", [](const qx::String&) { return boost::make_shared<ev::ErrorEvent>(7, 0); }},
    {"Shutdown", [](const qx::String&) { return boost::make_shared<ev::BackendShutdownEvent>(); }},
    {"PeerAdd",
     [](const qx::String& key) {
         return boost::make_shared<ev::BackendPeerAddEvent>(L"10.0.0.7:5007", RemotePeer(L"10.0.0.7:5007", key == kHost));
     }},
    {"PeerRemove", [](const qx::String& key) { return boost::make_shared<ev::BackendPeerRemoveEvent>(key); }},
    {"PeerUpdate",
     [](const qx::String& key) {
         boost::shared_ptr<Peer> record = RemotePeer(key, key == kHost, 9);
         return boost::make_shared<ev::BackendPeerUpdateEvent>(key, record);
     }},
    {"ConnectRequest", [](const qx::String& key) { return boost::make_shared<ev::BackendPeerConnectRequestEvent>(key); }},
    {"ConnectCancel", [](const qx::String& key) { return boost::make_shared<ev::BackendPeerConnectCancelEvent>(key); }},
    {"ConnectDeny", [](const qx::String& key) { return boost::make_shared<ev::BackendPeerConnectDenyEvent>(key); }},
    {"ConnectAccept", [](const qx::String& key) { return boost::make_shared<ev::BackendPeerConnectAcceptEvent>(key); }},
    {"Ready", [](const qx::String& key) { return boost::make_shared<ev::BackendPeerReadyEvent>(key); }},
    {"Unready", [](const qx::String& key) { return boost::make_shared<ev::BackendPeerUnreadyEvent>(key); }},
    {"Proceed",
     [](const qx::String& key) {
         data::Proceed proceed;
         proceed.action = 2;
         proceed.value = 5;
         return boost::make_shared<ev::BackendPeerProceedEvent>(key, proceed);
     }},
    {"Status",
     [](const qx::String& key) {
         data::Status status;
         return boost::make_shared<ev::BackendPeerStatusEvent>(key, status);
     }},
    {"Data",
     [](const qx::String& key) {
         const uint8_t payload[4] = {1, 2, 3, 4};
         return boost::make_shared<ev::DataReceivedEvent>(
             key, boost::make_shared<data::Packet>(0, 1001, 0, 0, payload, sizeof(payload)));
     }},
    {"SyncSuccess", [](const qx::String&) { return boost::make_shared<ev::SyncSuccessEvent>(500, 900); }},
    {"SyncFailed", [](const qx::String&) { return boost::make_shared<ev::SyncFailedEvent>(); }},
};

// Everything of the session the game or the backend can see.
std::string Snapshot(ManagerRig& rig)
{
    const ConnectionManager& m = *rig.manager;
    std::string out = "role " + std::to_string(static_cast<int>(m.GetRole())) + " state " +
                      std::to_string(static_cast<int>(m.GetState()));
    auto keys = [](const ConnectionManager::PeerList& list) {
        std::string text;
        for (const auto& peer : list)
            text += " " + qx::StringToStdString(peer->GetKey()) + (peer->GetStatus().IsReady() ? "r" : "") +
                    "f" + std::to_string(peer->GetFlags()) + "v" + std::to_string(peer->GetMultiplayerVersion());
        return text;
    };
    out += " | peers";
    for (const auto& entry : m.GetPeers())
        out += " " + qx::StringToStdString(entry.first) + "l" + std::to_string(entry.second->GetStatus().GetLevel()) +
               (entry.second->IsRemoved() ? "x" : "");
    out += " | hosts" + keys(m.GetHosts()) + " | queued" + keys(m.GetConnectingPeers()) + " | connected" +
           keys(m.GetConnectedPeers()) + " | ready" + keys(m.GetReadyPeers());
    out += " | current " + (m.GetCurrentPeer() ? qx::StringToStdString(m.GetCurrentPeer()->GetKey()) : "-");
    out += " | proceed " + std::to_string(m.GetProceed().action) + "/" + std::to_string(m.GetProceed().value);
    out += " | local ready " + std::to_string(m.GetLocalPeer()->GetStatus().IsReady());
    // A quitting manager's queue is left as it is: delivering it would
    // bring the shutdown report before the report under test.
    const size_t commands = m.GetRole() == Role::Quitting ? rig.CommandIds().size() : rig.SentIds().size();
    out += " | game " + std::to_string(rig.game.All().size()) + " | commands " + std::to_string(commands);
    return out;
}

const SessionState kStates[] = {
    // Error Shutdown Add Remove Update Request Cancel Deny Accept Ready Unready Proceed Status Data SyncSuccess
    // SyncFailed
    {"HostOpen", Role::Host, State::Open, kJoiner,
     [](ManagerRig& r) {
         r.manager->StartAsHost();
         r.Handle(ev::BackendPeerAddEvent(kJoiner, RemotePeer(kJoiner, false)));
     },
     "+++++++--++-++--"},
    {"HostJoining", Role::Host, State::Joining, kJoiner,
     [](ManagerRig& r) {
         r.manager->StartAsHost();
         r.Handle(ev::BackendPeerAddEvent(kJoiner, RemotePeer(kJoiner, false)));
         r.Handle(ev::BackendPeerConnectRequestEvent(kJoiner));
     },
     "+++++++--++-++--"},
    // A queued joiner's cancel still runs the queue, which denies the rest.
    {"HostConnected", Role::Host, State::Connected, kJoiner, [](ManagerRig& r) { r.ConnectAsHost(); },
     "+++++-+--++-++++"},
    {"ClientOpen", Role::Client, State::Open, kHost,
     [](ManagerRig& r) {
         r.manager->StartAsClient();
         r.Handle(ev::BackendPeerAddEvent(kHost, RemotePeer(kHost, true)));
     },
     "+++++----++-++--"},
    {"ClientJoining", Role::Client, State::Joining, kHost,
     [](ManagerRig& r) {
         r.manager->StartAsClient();
         r.Handle(ev::BackendPeerAddEvent(kHost, RemotePeer(kHost, true)));
         r.manager->Connect(r.Known(kHost));
     },
     "+++++--++++-++--"},
    {"ClientConnected", Role::Client, State::Connected, kHost, [](ManagerRig& r) { r.ConnectAsClient(); },
     "+++++----+++++++"},
    {"Quitting", Role::Quitting, State::Quitting, kJoiner,
     [](ManagerRig& r) {
         r.ConnectAsHost();
         r.manager->Shutdown();
     },
     "++--------------"},
    // The shutdown report and another in one flush: the second is handled
    // in the closed state.
    {"Closed", Role::Quitting, State::Closed, kJoiner,
     [](ManagerRig& r) {
         r.ConnectAsHost();
         r.manager->Shutdown();
         r.Report(ev::BackendShutdownEvent());
     },
     "++--------------"},
};

TEST(ConnectionManagerReportsTest, EveryReportInEveryStateIsTakenOrRefusedChangingNothing)
{
    constexpr size_t kReportCount = sizeof(kReports) / sizeof(kReports[0]);
    for (const SessionState& s : kStates) {
        ASSERT_EQ(std::string(s.fits).size(), kReportCount) << s.name;
        for (size_t i = 0; i < kReportCount; ++i) {
            const Report& report = kReports[i];
            SCOPED_TRACE(std::string(s.name) + ", " + report.name);
            const bool fits = s.fits[i] == '+';
            EXPECT_EQ(ConnectionManager::IsReportFitting(report.make(s.key)->GetEventId(), s.role, s.state), fits);
            ManagerRig rig;
            s.reach(rig);
            if (s.state != State::Closed) {
                ASSERT_EQ(rig.manager->GetRole(), s.role);
                ASSERT_EQ(rig.manager->GetState(), s.state);
            }
            const std::string before = Snapshot(rig);
            const size_t refused = rig.manager->GetRefusedReportCount();
            const std::string log = qx::testsupport::CapturedStderr([&] { rig.Handle(*report.make(s.key)); });
            EXPECT_EQ(rig.manager->GetRefusedReportCount(), refused + (fits ? 0 : 1));
            if (!fits)
                EXPECT_NE(log.find("does not fit; ignored"), std::string::npos) << log;
            // The closed state's own update goes on to end the session.
            if (!fits && s.state != State::Closed)
                EXPECT_EQ(Snapshot(rig), before);
        }
    }
}

// The closed state's reports, handled in the flush that closed it: the
// shutdown report and errors pass, a peer report is refused.
TEST(ConnectionManagerReportsTest, AReportAfterTheShutdownReportInOneFlushIsRefused)
{
    ManagerRig rig;
    rig.ConnectAsHost();
    rig.manager->Shutdown();
    rig.Report(ev::BackendShutdownEvent());
    rig.Report(ev::BackendPeerAddEvent(L"10.0.0.7:5007", RemotePeer(L"10.0.0.7:5007", false)));
    const size_t refused = rig.manager->GetRefusedReportCount();
    const std::string log = qx::testsupport::CapturedStderr([&] { rig.Update(); });
    EXPECT_EQ(rig.manager->GetRefusedReportCount(), refused + 1);
    EXPECT_NE(log.find("state 5 does not fit"), std::string::npos) << log;
    EXPECT_EQ(rig.manager->GetRole(), Role::None);
    EXPECT_EQ(rig.manager->GetState(), State::Idle);
    EXPECT_TRUE(rig.manager->GetPeers().empty());
}

// A host negotiating a join hears a "connect accept" for the very joiner
// it has on screen: no backend sends one, and it must not make the joiner
// a member, stop the hosting or leave the state Joining for good.
TEST(ConnectionManagerReportsTest, AConnectAcceptWhileHostingChangesNothing)
{
    ManagerRig rig;
    rig.manager->StartAsHost();
    rig.Handle(ev::BackendPeerAddEvent(kJoiner, RemotePeer(kJoiner, false)));
    rig.Handle(ev::BackendPeerConnectRequestEvent(kJoiner));
    ASSERT_EQ(rig.manager->GetState(), State::Joining);
    rig.Forget();
    rig.Handle(ev::BackendPeerConnectAcceptEvent(kJoiner));
    EXPECT_EQ(rig.manager->GetState(), State::Joining);
    EXPECT_TRUE(rig.manager->GetConnectedPeers().empty());
    EXPECT_FALSE(rig.Known(kJoiner)->GetFlags() & Peer::kMember);
    EXPECT_TRUE(rig.manager->ConfirmCurrent(rig.Known(kJoiner)));
    EXPECT_TRUE(rig.SentIds().empty());
    EXPECT_TRUE(rig.game.All().empty());
    // The player's own answer still works.
    rig.manager->Accept(rig.Known(kJoiner));
    EXPECT_EQ(rig.manager->GetConnectedPeers().size(), 1u);
    EXPECT_EQ(rig.manager->GetState(), State::Open);
}

}  // namespace
}  // namespace multiplayer
