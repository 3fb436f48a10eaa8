/*
 * Builds two backends facing each other over one simulated network and steps them together. Each
 * backend sends through its own shim into its network node, and its tick pumps that shim. Join
 * brings both sides into the session, and Frame then alternates network deliveries with backend
 * ticks.
 */
#include "support/multiplayer/SimSession.h"

#include <boost/make_shared.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/event/BackendEvents.h"

namespace mptest {

SimSession::SimSession(const Options& options)
{
    m_Network.SetDefaultLatency(options.latencyMs);
    InternalMake(m_Host, kHostAddress, kClientAddress, options.hostSends, options.hostReceives,
                 options.hostClockOffsetMs, nullptr, options.settings);
    InternalMake(m_Client, kClientAddress, kHostAddress, options.clientSends, options.clientReceives,
                 options.clientClockOffsetMs, options.clientQueue, options.settings);
}

SimSession::~SimSession()
{
    // The backends before the shims they send through.
    m_Host.backend.reset();
    m_Client.backend.reset();
}

void SimSession::InternalMake(Device& device, const std::string& address, const std::string& peer,
                              const multiplayer::ImpairmentSettings& sends,
                              const multiplayer::ImpairmentSettings& receives, int64_t offset,
                              qx::MainThreadQueue* queue, const multiplayer::Settings& settings)
{
    multiplayer::DatagramEndpoint& node = m_Network.AddNode(address, queue);
    // The shim and the backend get clocks of the same offset, so both live in one device's time.
    device.endpoint = std::make_unique<multiplayer::ImpairedEndpoint>(node, sends, receives, m_Network.Clock(offset));
    device.backend = std::make_unique<EndpointBackend>(
        *device.endpoint, settings, device.reports,
        boost::make_shared<multiplayer::Peer>(qx::String(), multiplayer::Peer::kLocal));
    device.backend->SetClock(m_Network.Clock(offset));
    // The pump keeps a bare pointer to the shim, which holds because the destructor drops the
    // backend first.
    multiplayer::ImpairedEndpoint* endpoint = device.endpoint.get();
    device.backend->SetPump([endpoint](uint64_t now) { endpoint->Pump(now); });
    device.peerKey = qx::StringFromStdString(peer);
}

void SimSession::Join()
{
    m_Host.backend->OnEvent(multiplayer::event::CommandHostEvent());
    m_Client.backend->OnEvent(multiplayer::event::CommandBrowseEvent());
    m_Host.backend->SetPeerKnownToFrontend(m_Host.peerKey, true);
    m_Client.backend->SetPeerKnownToFrontend(m_Client.peerKey, true);
    m_Host.backend->OnEvent(multiplayer::event::CommandStopEvent());
    m_Client.backend->OnEvent(multiplayer::event::CommandStopEvent());
}

void SimSession::Frame(uint32_t ms)
{
    // Deliveries come first, so both ticks see what arrived in this frame. A datagram that reaches
    // the network during a tick waits for the next Frame even at zero latency: sent at 1033, it is
    // handed over when the next call runs, with the clock still at 1033.
    m_Network.Advance(ms);
    m_Host.backend->OnEvent(multiplayer::event::CommandTickEvent());
    m_Client.backend->OnEvent(multiplayer::event::CommandTickEvent());
}

}  // namespace mptest
