// The connection manager as its backend's reports reach it: peers added,
// updated and removed with hostile records (a record under another key,
// none at all, odd flags and versions, session info of any shape), join
// requests, cancels, denies and accepts out of turn, ready, unready and
// proceed from anyone, link statuses, game data, errors, synchronisation
// reports and the backend's shutdown, mixed with the game's own calls, in
// any order. Whatever the bytes say: nothing crashes or trips a checker,
// every peer a collection holds is the map's own record of its key and
// listed once, a member is never queued as a joiner, the state is Joining
// exactly while a join is negotiated, the barrier passes only with every
// member ready, and game data reaches the game only from a known peer.
//
// The input: one byte of set-up (bit 0: host, else client; bit 1: the
// Bluetooth link, else Wi-Fi), then records, each an operation byte (low 4
// bits the kind, high 4 bits a key: 15 means the empty key) and its bytes:
//   0 add, 2 update: a record (flags, version, a choice byte: bit 0 keyed
//     as the next key, bit 1 no record, bits 2-3 string fields, bits 4-5
//     number fields, bit 6 an empty name)
//   1 remove, 3 request, 4 cancel, 5 deny, 6 accept, 7 ready, 8 unready
//   9 proceed: action and value bytes (signed)
//   10 status: 0 fresh, 1 lost, 2 weak
//   11 data: a type byte (1000 + it), flags, a payload length byte
//   12 error: code and type bytes (signed)
//   13 sync: a choice byte (bit 0 success, else failure), 16-bit target and
//      a 16-bit offset of the clock from now
//   14 the backend's shutdown
//   15 a game call: one byte choosing it
// Every record is followed by a frame of 33 ms on a clock that advances
// as much.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "multiplayer/event/SyncEvent.h"
#include "support/multiplayer/ManagerRig.h"

namespace {

namespace ev = multiplayer::event;
using multiplayer::ConnectionManager;
using multiplayer::Peer;

constexpr int32_t kReportFrameMs = 33;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "manager reports: %s\n", what);
    std::abort();
}

qx::String ReportKey(unsigned index)
{
    return index >= 15 ? qx::String() : qx::StringFromStdString("10.1.0." + std::to_string(index) + ":7000");
}

class ReportReader {
public:
    ReportReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_At >= m_Size; }
    unsigned Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    int SignedByte() { return static_cast<int8_t>(Byte()); }
    unsigned Word()
    {
        const unsigned low = Byte();
        return low | (Byte() << 8);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

boost::shared_ptr<Peer> HostileRecord(ReportReader& in, unsigned keyIndex)
{
    const int32_t flags = in.SignedByte();
    const int32_t version = in.SignedByte();
    const unsigned choice = in.Byte();
    if (choice & 2)
        return boost::shared_ptr<Peer>();
    const boost::shared_ptr<Peer> peer =
        boost::make_shared<Peer>(ReportKey((choice & 1) ? (keyIndex + 1) % 16 : keyIndex), flags);
    peer->SetMultiplayerVersion(version);
    if (choice & 64)
        peer->SetDisplayName(multiplayer::data::NetworkString(qx::String()));
    const int strings = (choice >> 2) & 3;
    const int numbers = (choice >> 4) & 3;
    if (strings || numbers)
        peer->SetSessionInfo(boost::make_shared<multiplayer::data::SessionInfo>(strings, numbers));
    return peer;
}

multiplayer::data::Status StatusOf(unsigned choice)
{
    multiplayer::data::Status status;
    status.Initialise(0);
    if (choice % 3 != 0)
        status.OnTicked(100000, 2000);
    if (choice % 3 == 2)
        status.OnDataReceived(true, 100000);
    return status;
}

void GameCall(mptest::ManagerRig& rig, unsigned choice)
{
    ConnectionManager& manager = *rig.manager;
    const boost::shared_ptr<Peer> current = manager.GetCurrentPeer();
    const boost::shared_ptr<Peer> host = manager.GetHosts().empty() ? boost::shared_ptr<Peer>()
                                                                    : manager.GetHosts().front();
    switch (choice % 16) {
    case 0:
        manager.Accept(current);
        break;
    case 1:
        manager.Reject(current);
        break;
    case 2:
        manager.Connect(host);
        break;
    case 3:
        manager.CancelConnect(current);
        break;
    case 4:
        manager.ConfirmConnections();
        break;
    case 5:
        manager.Ready();
        break;
    case 6:
        manager.Unready();
        break;
    case 7:
        manager.SetProceedWhenReady(multiplayer::data::Proceed{static_cast<int32_t>(choice >> 4) % 3, 2},
                                    static_cast<int32_t>(choice >> 4) * 33);
        break;
    case 8:
        manager.Proceed(multiplayer::data::Proceed{1, 3});
        break;
    case 9:
        manager.Synchronise(choice, 3000);
        break;
    case 10:
        manager.EndSynchronised();
        break;
    case 11:
        manager.FailSynchronisation();
        break;
    case 12:
        manager.Shutdown();
        break;
    case 13:
        manager.StartAsHost();
        break;
    case 14:
        manager.StartAsClient();
        break;
    default: {
        const uint8_t payload[4] = {1, 2, 3, 4};
        manager.Send(nullptr, 1004, payload, choice & 3, (choice & 16) != 0);
        break;
    }
    }
}

// What must hold between any two reports.
void CheckManager(const ConnectionManager& manager)
{
    const ConnectionManager::PeerMap& peers = manager.GetPeers();
    auto owned = [&peers](const boost::shared_ptr<Peer>& peer) {
        auto it = peers.find(peer->GetKey());
        return it != peers.end() && it->second == peer;
    };
    const ConnectionManager::PeerList* collections[] = {&manager.GetHosts(), &manager.GetConnectingPeers(),
                                                        &manager.GetConnectedPeers(), &manager.GetReadyPeers()};
    for (const ConnectionManager::PeerList* collection : collections) {
        std::set<qx::String> keys;
        for (const boost::shared_ptr<Peer>& peer : *collection) {
            Require(peer && owned(peer), "a collection holds a record the map does not");
            Require(keys.insert(peer->GetKey()).second, "a peer is listed twice");
        }
    }
    for (const boost::shared_ptr<Peer>& peer : manager.GetConnectingPeers())
        Require(!manager.ConfirmInCollection(peer, manager.GetConnectedPeers()), "a member is queued as a joiner");
    if (manager.GetCurrentPeer())
        Require(owned(manager.GetCurrentPeer()), "the peer under negotiation is not the map's");
    const ConnectionManager::Role role = manager.GetRole();
    if (role == ConnectionManager::Role::Host || role == ConnectionManager::Role::Client)
        Require((manager.GetState() == ConnectionManager::State::Joining) ==
                    static_cast<bool>(manager.GetCurrentPeer()),
                "Joining without a negotiation, or a negotiation outside Joining");
    if (manager.IsEverybodyReady()) {
        for (const boost::shared_ptr<Peer>& peer : manager.GetConnectedPeers())
            Require(peer->GetStatus().IsReady(), "the barrier passes with a member not ready");
    }
    if (role == ConnectionManager::Role::None)
        Require(peers.empty() && manager.GetConnectedPeers().empty() && !manager.GetBackend(),
                "a session's records outlive it");
}

bool ReadInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return false;
    ReportReader in(data, size);
    mptest::ManagerRig rig(1);
    const ConnectionManager* manager = rig.manager.get();
    rig.game.SetHook([manager](const qx::Event& event) {
        if (const auto* d = dynamic_cast<const ev::PeerDataEvent*>(&event)) {
            auto it = manager->GetPeers().find(d->GetPeer()->GetKey());
            Require(it != manager->GetPeers().end() && it->second == d->GetPeer(),
                    "game data from a peer the manager does not know");
        }
    });
    const unsigned setup = in.Byte();
    rig.manager->SetConnectionType((setup & 2) ? ConnectionManager::ConnectionType::Bluetooth
                                               : ConnectionManager::ConnectionType::WiFi);
    if (setup & 1)
        rig.manager->StartAsHost();
    else
        rig.manager->StartAsClient();
    rig.Deliver();
    while (!in.AtEnd()) {
        const unsigned op = in.Byte();
        const unsigned keyIndex = op >> 4;
        const qx::String key = ReportKey(keyIndex);
        switch (op & 15) {
        case 0:
            rig.Report(ev::BackendPeerAddEvent(key, HostileRecord(in, keyIndex)));
            break;
        case 1:
            rig.Report(ev::BackendPeerRemoveEvent(key));
            break;
        case 2:
            rig.Report(ev::BackendPeerUpdateEvent(key, HostileRecord(in, keyIndex)));
            break;
        case 3:
            rig.Report(ev::BackendPeerConnectRequestEvent(key));
            break;
        case 4:
            rig.Report(ev::BackendPeerConnectCancelEvent(key));
            break;
        case 5:
            rig.Report(ev::BackendPeerConnectDenyEvent(key));
            break;
        case 6:
            rig.Report(ev::BackendPeerConnectAcceptEvent(key));
            break;
        case 7:
            rig.Report(ev::BackendPeerReadyEvent(key));
            break;
        case 8:
            rig.Report(ev::BackendPeerUnreadyEvent(key));
            break;
        case 9: {
            const int32_t action = in.SignedByte();
            rig.Report(ev::BackendPeerProceedEvent(key, multiplayer::data::Proceed{action, in.SignedByte()}));
            break;
        }
        case 10:
            rig.Report(ev::BackendPeerStatusEvent(key, StatusOf(in.Byte())));
            break;
        case 11: {
            const int32_t type = 1000 + static_cast<int32_t>(in.Byte());
            const uint8_t flags = static_cast<uint8_t>(in.Byte());
            const std::vector<uint8_t> payload(in.Byte(), 0x5A);
            rig.Report(ev::DataReceivedEvent(key, boost::make_shared<multiplayer::data::Packet>(
                                                      flags, type, 1, 2, payload.data(), payload.size())));
            break;
        }
        case 12: {
            const int32_t code = in.SignedByte();
            rig.Report(ev::ErrorEvent(code, in.SignedByte()));
            break;
        }
        case 13: {
            const unsigned choice = in.Byte();
            const uint64_t target = in.Word();
            const uint64_t clock = rig.now + in.Word();
            if (choice & 1)
                rig.Report(ev::SyncSuccessEvent(target, clock));
            else
                rig.Report(ev::SyncFailedEvent(target, clock));
            break;
        }
        case 14:
            rig.Report(ev::BackendShutdownEvent());
            break;
        default:
            GameCall(rig, in.Byte());
            break;
        }
        rig.now += kReportFrameMs;
        rig.Update(kReportFrameMs);
        CheckManager(*rig.manager);
        // What the backend was handed stays bounded by what was asked.
        if (rig.commands.size() > 4096)
            rig.commands.clear();
    }
    return true;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& records, uint8_t setup)
{
    std::vector<uint8_t> out = {setup};
    for (const auto& record : records)
        out.insert(out.end(), record.begin(), record.end());
    return out;
}

uint8_t On(unsigned kind, unsigned key)
{
    return static_cast<uint8_t>(kind | (key << 4));
}

qx::fuzz::Seeds ManagerReportsSeeds()
{
    return {
        // A host: two joiners, the first accepted, the second queued and
        // denied at the close; ready, proceed, a member's data.
        Joined({{On(0, 1), 0, 1, 0x14}, {On(0, 2), 0, 1, 0}, {On(3, 1)}, {On(3, 2)}, {On(15, 0), 0},
                {On(15, 0), 4}, {On(7, 1)}, {On(15, 0), 5}, {On(15, 0), 7}, {On(11, 1), 4, 2, 8}, {On(11, 9), 4, 0, 8}},
               1),
        // A client: hosts found (one keyed as another, one without a
        // record), the join, a proceed, a synchronisation and its moment.
        Joined({{On(0, 3), 2, 1, 0x01}, {On(0, 4), 2, 1, 0x02}, {On(0, 5), 2, 1, 0x20}, {On(15, 0), 2},
                {On(6, 5)}, {On(9, 5), 2, 2}, {On(15, 0), 9}, {On(13, 0), 1, 0xF4, 0x01, 0x10, 0}, {On(15, 0), 255}},
               0),
        // Re-reports, updates, lost links, errors and the backend's end.
        Joined({{On(0, 1), 0, 1, 0}, {On(3, 1)}, {On(15, 0), 0}, {On(0, 1), 0, 3, 0x40}, {On(2, 1), 0, 9, 0x3C},
                {On(10, 1), 1}, {On(7, 15)}, {On(12, 0), 6, 1}, {On(14, 0)}, {On(15, 0), 14}, {On(0, 2), 2, 1, 0}},
               3),
        // Ready peers that leave; unready during a countdown.
        Joined({{On(0, 1), 0, 1, 0}, {On(3, 1)}, {On(15, 0), 0}, {On(15, 0), 5}, {On(7, 1)}, {On(15, 0), 0x77},
                {On(8, 1)}, {On(7, 1)}, {On(1, 1)}, {On(7, 1)}, {On(13, 0), 0, 0, 0, 0, 0}},
               1),
    };
}

}  // namespace

QX_FUZZ_TARGET("managerreports", ReadInput, ManagerReportsSeeds);
