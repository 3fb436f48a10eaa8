#pragma once
// Two-sided rigs for the second link's tests: a recording owner (the
// backend's seat at the session wrapper, keeping each call as a line such as
// "AddHost 1001" or "Error 7/0") and wrappers over in-memory sessions of one
// hub on a clock the test feeds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/Settings.h"
#include "multiplayer/bluetooth/LocalPeerSession.h"
#include "multiplayer/bluetooth/MemoryPeerCarrier.h"
#include "multiplayer/bluetooth/PeerSession.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/event/BackendEvents.h"

namespace bttest {

using multiplayer::bluetooth::LocalPeerSession;
using multiplayer::bluetooth::MemoryPeerCarrier;
using multiplayer::bluetooth::MemoryPeerHub;
using multiplayer::bluetooth::PeerSession;

class RecordingOwner : public PeerSession::Owner {
public:
    enum State { kIdle, kHosting, kBrowsing, kStopped };

    RecordingOwner() : local(boost::make_shared<multiplayer::Peer>(qx::String(), multiplayer::Peer::kLocal)) {}

    bool IsHosting() const override { return state == kHosting; }
    bool IsBrowsing() const override { return state == kBrowsing; }
    bool IsStopped() const override { return state == kStopped; }
    const boost::shared_ptr<multiplayer::Peer>& GetLocalPeer() const override { return local; }
    const multiplayer::Settings& GetSettings() const override { return settings; }

    void AddHost(const boost::shared_ptr<multiplayer::Peer>& peer) override
    {
        peers.push_back(peer);
        Record("AddHost", peer->GetKey());
    }
    void AddConnectionRequest(const boost::shared_ptr<multiplayer::Peer>& peer) override
    {
        peers.push_back(peer);
        Record("AddConnectionRequest", peer->GetKey());
    }
    void CancelConnectionRequest(const qx::String& key) override { Record("CancelConnectionRequest", key); }
    void ConnectionRequestAccepted(const qx::String& key) override
    {
        Record("ConnectionRequestAccepted", key);
        // As the backend: the joined client is stopped and stops looking.
        state = kStopped;
        if (wrapper)
            wrapper->Stop();
    }
    void ConnectionRequestDenied(const qx::String& key) override { Record("ConnectionRequestDenied", key); }
    void RemovePeer(const qx::String& key) override { Record("RemovePeer", key); }
    void OnPacketReceived(const multiplayer::data::Packet& packet, const qx::String& key) override
    {
        Record("Packet " + std::to_string(packet.GetType()), key);
    }
    void OnErrorOccurred(const multiplayer::event::ErrorEvent& error) override
    {
        calls.push_back("Error " + std::to_string(error.GetCode()) + "/" + std::to_string(error.GetType()));
        // As the backend: a fatal error quits the session at once, inside
        // the session's own callback.
        if (error.GetType() != 0 && wrapper) {
            wrapper->Quit();
            state = kIdle;
        }
    }

    // The calls since the last Take, and none kept.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    State state = kIdle;
    boost::shared_ptr<multiplayer::Peer> local;
    multiplayer::Settings settings;
    PeerSession* wrapper = nullptr;
    std::vector<std::string> calls;
    std::vector<boost::shared_ptr<multiplayer::Peer>> peers;

private:
    void Record(const std::string& what, const qx::String& key)
    {
        calls.push_back(what + " " + qx::StringToStdString(key));
    }
};

// One side: an owner and its wrapper over an in-memory session of the hub.
struct Side {
    Side(MemoryPeerHub& hub, const uint64_t& clock) : m_Hub(hub), m_Clock(clock) { Remake(); }

    // A new wrapper, as the backend makes one at each start (it takes the
    // owner's settings as they are then).
    void Remake()
    {
        MemoryPeerHub& hub = m_Hub;
        const uint64_t& clock = m_Clock;
        wrapper.reset(new PeerSession(owner, [&hub, &clock] {
            return std::unique_ptr<LocalPeerSession>(new LocalPeerSession(
                std::unique_ptr<MemoryPeerCarrier>(new MemoryPeerCarrier(hub)), [&clock] { return clock; }));
        }));
        owner.wrapper = wrapper.get();
    }

    void Host()
    {
        owner.state = RecordingOwner::kHosting;
        owner.local->SetFlags(multiplayer::Peer::kHost, true);
        wrapper->StartHost();
    }
    void Browse()
    {
        owner.state = RecordingOwner::kBrowsing;
        wrapper->StartBrowser();
    }
    void Pump()
    {
        if (LocalPeerSession* session = wrapper->GetSession())
            session->Pump();
    }
    std::string Id() const
    {
        LocalPeerSession* session = wrapper->GetSession();
        return session ? session->GetPeerId() : std::string();
    }
    qx::String Key() const { return qx::StringFromStdString(Id()); }

    RecordingOwner owner;
    std::unique_ptr<PeerSession> wrapper;

private:
    MemoryPeerHub& m_Hub;
    const uint64_t& m_Clock;
};

}  // namespace bttest
