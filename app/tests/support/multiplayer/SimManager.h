#pragma once
// A connection manager on a simulated device: its backend is the test core
// with the join handshake (HandshakeBackend) over the device's endpoint,
// which each backend tick pumps; its clock is the device's; the link is
// Wi-Fi and the multiplayer version 4. A client looks for the host at
// lookFor (empty on the host).
//
// Header-only; one thread. The endpoint must outlive the manager's backend.

#include <memory>

#include <boost/function.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/Peer.h"
#include "support/multiplayer/HandshakeBackend.h"

namespace mptest {

inline void WireSimManager(multiplayer::ConnectionManager& manager, multiplayer::ImpairedEndpoint& endpoint,
                           const boost::function<uint64_t()>& clock, const qx::String& lookFor)
{
    using multiplayer::ConnectionManager;
    ConnectionManager::Links links;
    multiplayer::ImpairedEndpoint* carrier = &endpoint;
    links.make = [carrier, lookFor](ConnectionManager::ConnectionType, const multiplayer::Settings& settings,
                                    qx::IEventListener& incoming,
                                    const boost::shared_ptr<multiplayer::Peer>& local) {
        std::unique_ptr<HandshakeBackend> backend(new HandshakeBackend(*carrier, settings, incoming, local, lookFor));
        backend->SetPump([carrier](uint64_t now) { carrier->Pump(now); });
        return std::unique_ptr<multiplayer::BackendInterface>(std::move(backend));
    };
    links.test = [](ConnectionManager::ConnectionType) { return true; };
    manager.SetLinks(links);
    manager.SetTimeSource(clock);
    manager.SetConnectionType(ConnectionManager::ConnectionType::WiFi);
    manager.GetLocalPeer()->SetMultiplayerVersion(4);
}

}  // namespace mptest
