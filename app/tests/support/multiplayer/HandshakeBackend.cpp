/*
 * Plays both the host and the client side of a small join handshake. Apart from Quit, which sends
 * first, the overrides let the base class log and change state before they send their message.
 * InternalReceive takes the other direction, turning handshake messages into listener events and
 * leaving other types to the core. Connect stores the key it asked in m_ConnectKey, and an accept
 * or reject counts only while it matches.
 */
#include "support/multiplayer/HandshakeBackend.h"

#include <cstring>

#include <boost/make_shared.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/event/BackendEvents.h"

namespace mptest {

namespace ev = multiplayer::event;

HandshakeBackend::HandshakeBackend(multiplayer::DatagramEndpoint& endpoint, const multiplayer::Settings& settings,
                                   qx::IEventListener& listener,
                                   const boost::shared_ptr<multiplayer::Peer>& localPeer, const qx::String& hostKey)
    : EndpointBackend(endpoint, settings, listener, localPeer), m_HostKey(hostKey)
{
    // Takes the place of the handler the base constructor set, so datagrams reach InternalReceive
    // first. The base destructor clears this one too.
    endpoint.SetReceiveHandler([this](const uint8_t* data, size_t size, const std::string& from) {
        InternalReceive(data, size, qx::StringFromStdString(from));
    });
}

void HandshakeBackend::InternalSendType(int32_t type, const qx::String& key, const uint8_t* payload, size_t size)
{
    const uint8_t flags = type == kTypeQuit ? 0x00 : multiplayer::data::Header::kReliable;
    multiplayer::data::Packet packet(flags, type, 0, 0, payload, size);
    SendData(packet, key);
}

void HandshakeBackend::Browse()
{
    EndpointBackend::Browse();
    if (!m_HostKey.empty())
        InternalSendType(kTypeDetailsRequest, m_HostKey);
}

void HandshakeBackend::RenewBrowse()
{
    EndpointBackend::RenewBrowse();
    if (!m_HostKey.empty() && GetState() == kBrowsing)
        InternalSendType(kTypeDetailsRequest, m_HostKey);
}

void HandshakeBackend::Quit()
{
    // Goes out before the base call moves the state to kIdle.
    InternalSendType(kTypeQuit, qx::String());
    EndpointBackend::Quit();
}

void HandshakeBackend::Connect(const qx::String& key)
{
    EndpointBackend::Connect(key);
    // Stored before the request leaves, so an answer delivered during the send already matches. A
    // second Connect overwrites it, and the first host's answer is then dropped.
    m_ConnectKey = key;
    InternalSendType(kTypeConnectionRequest, key);
}

void HandshakeBackend::CancelConnect(const qx::String& key)
{
    EndpointBackend::CancelConnect(key);
    m_ConnectKey.clear();
    InternalSendType(kTypeConnectionCancel, key);
}

void HandshakeBackend::Accept(const qx::String& key)
{
    EndpointBackend::Accept(key);
    InternalSendType(kTypeConnectionAccept, key);
}

void HandshakeBackend::Reject(const qx::String& key)
{
    EndpointBackend::Reject(key);
    InternalSendType(kTypeConnectionReject, key);
}

void HandshakeBackend::InternalReceive(const uint8_t* data, size_t size, const qx::String& key)
{
    multiplayer::data::Packet packet;
    // Datagrams that fail to parse or verify are dropped here, before they can raise an event.
    if (!ParseDatagram(data, size, packet) || !Verify(packet, key))
        return;
    switch (packet.GetType()) {
    case kTypeDetailsRequest: {
        if (GetState() != kHosting)
            return;
        const int32_t version = GetLocalPeer()->GetMultiplayerVersion();
        // The version travels as raw bytes in the machine's own byte order, so both ends must
        // share that order.
        InternalSendType(kTypeHostDetails, key, reinterpret_cast<const uint8_t*>(&version), sizeof(version));
        return;
    }
    case kTypeHostDetails: {
        // The exact length check is what makes the fixed-size memcpy below valid.
        if (GetState() != kBrowsing || packet.GetPayloadLength() != sizeof(int32_t) || key != m_HostKey)
            return;
        const PeerData* known = FindPeerData(key);
        // RenewBrowse can bring the same details again; a host already announced is not added
        // twice.
        if (known && known->knownToFrontend)
            return;
        int32_t version = 0;
        std::memcpy(&version, packet.GetPayload(), sizeof(version));
        const auto host = boost::make_shared<multiplayer::Peer>(key, multiplayer::Peer::kHost);
        host->SetMultiplayerVersion(version);
        SetPeerKnownToFrontend(key, true);
        GetListener().OnEvent(ev::BackendPeerAddEvent(key, host));
        return;
    }
    case kTypeConnectionRequest: {
        if (GetState() != kHosting)
            return;
        const PeerData* known = FindPeerData(key);
        // The listener must hear of the peer before its request. A repeated request skips the add
        // but is still reported: two in a row give add, request, request.
        if (!known || !known->knownToFrontend) {
            SetPeerKnownToFrontend(key, true);
            GetListener().OnEvent(ev::BackendPeerAddEvent(key, boost::make_shared<multiplayer::Peer>(key, 0)));
        }
        GetListener().OnEvent(ev::BackendPeerConnectRequestEvent(key));
        return;
    }
    case kTypeConnectionCancel:
        GetListener().OnEvent(ev::BackendPeerConnectCancelEvent(key));
        return;
    case kTypeConnectionAccept:
    case kTypeConnectionReject:
        if (key != m_ConnectKey)
            return;
        // Cleared before the event, so a listener that calls Connect from its handler keeps the
        // new key, and a duplicate answer finds no match.
        m_ConnectKey.clear();
        if (packet.GetType() == kTypeConnectionAccept)
            GetListener().OnEvent(ev::BackendPeerConnectAcceptEvent(key));
        else
            GetListener().OnEvent(ev::BackendPeerConnectDenyEvent(key));
        return;
    case kTypeQuit:
        PurgePeer(key);
        GetListener().OnEvent(ev::BackendPeerRemoveEvent(key));
        return;
    default:
        // The packet is already parsed and verified, so it enters the core at ProcessPacket and
        // not through ReceiveDatagram, which takes raw bytes.
        ProcessPacket(packet, key);
        return;
    }
}

}  // namespace mptest
