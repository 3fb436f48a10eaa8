/*
 * Moves a backend core's packets over a borrowed datagram endpoint and logs the calls made on it.
 * Received datagrams enter through the handler the constructor installs, with the sender's address
 * as the peer key; outgoing packets end in DoSendData. Host, Browse, Stop, Quit and Shutdown log
 * first and then change state, while Connect, Accept and their opposites only log, so a derived
 * class has to send the messages.
 */
#include "support/multiplayer/EndpointBackend.h"

namespace mptest {

EndpointBackend::EndpointBackend(multiplayer::DatagramEndpoint& endpoint, const multiplayer::Settings& settings,
                                 qx::IEventListener& listener,
                                 const boost::shared_ptr<multiplayer::Peer>& localPeer)
    : BackendInterface(settings, listener, localPeer), m_Endpoint(endpoint)
{
    m_Endpoint.SetReceiveHandler([this](const uint8_t* data, size_t size, const std::string& from) {
        ReceiveDatagram(data, size, qx::StringFromStdString(from));
    });
}

EndpointBackend::~EndpointBackend()
{
    // The handler holds this object's pointer, so it must be emptied before the longer-lived
    // endpoint can call it again.
    m_Endpoint.SetReceiveHandler(multiplayer::DatagramEndpoint::ReceiveHandler());
}

void EndpointBackend::Host()
{
    m_Calls.push_back("Host");
    GetLocalPeer()->SetFlags(multiplayer::Peer::kHost, true);
    StateTransition(kHosting);
}

void EndpointBackend::Browse()
{
    m_Calls.push_back("Browse");
    StateTransition(kBrowsing);
}

void EndpointBackend::RenewBrowse()
{
    m_Calls.push_back("RenewBrowse");
}

void EndpointBackend::Stop()
{
    m_Calls.push_back("Stop");
    // Where the current state has no way to kStopped, the call is logged and the state stays.
    if (CanStateTransition(kStopped))
        StateTransition(kStopped);
}

void EndpointBackend::Quit()
{
    m_Calls.push_back("Quit");
    StateTransition(kIdle);
}

void EndpointBackend::Shutdown()
{
    m_Calls.push_back("Shutdown");
    StateTransition(kIdle);
}

void EndpointBackend::UpdateSessionInfo(const boost::shared_ptr<multiplayer::data::SessionInfo>& info)
{
    m_Calls.push_back("UpdateSessionInfo");
    // The local peer gets its own clone, so later edits to the caller's object don't reach it;
    // null is passed on as null.
    GetLocalPeer()->SetSessionInfo(info ? info->Clone() : info);
}

void EndpointBackend::Connect(const qx::String& key)
{
    m_Calls.push_back("Connect:" + qx::StringToStdString(key));
}

void EndpointBackend::CancelConnect(const qx::String& key)
{
    m_Calls.push_back("CancelConnect:" + qx::StringToStdString(key));
}

void EndpointBackend::Accept(const qx::String& key)
{
    m_Calls.push_back("Accept:" + qx::StringToStdString(key));
}

void EndpointBackend::Reject(const qx::String& key)
{
    m_Calls.push_back("Reject:" + qx::StringToStdString(key));
}

void EndpointBackend::OnPeerPurged(const qx::String& key)
{
    m_Calls.push_back("Purged:" + qx::StringToStdString(key));
}

void EndpointBackend::DoSendData(const multiplayer::data::Packet& packet, const qx::String& key)
{
    const orvostl::vector<uint8_t> bytes = packet.Pack();
    ++m_Sends;
    m_LastSendResult = m_Endpoint.SendDatagram(bytes.data(), bytes.size(), qx::StringToStdString(key));
    // Refused sends count in both totals: three sends with one non-zero result give 3 and 1.
    if (m_LastSendResult != 0)
        ++m_FailedSends;
}

}  // namespace mptest
