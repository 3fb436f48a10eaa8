#pragma once
// The test core with a join handshake of its own over the carrier, so that
// two connection managers can meet over a simulated network: a browsing
// client asks the one host address it is given for its details (type 1,
// answered by type 2 with the host's multiplayer version), and the join
// runs as the Wi-Fi link's datagrams do (3 request, 4 cancel, 5 accept, 6
// reject, 8 quit), each reliable but the quit. Everything else goes
// through the core as it comes.
//
// One thread; the endpoint must outlive the backend.

#include <string>

#include "support/multiplayer/EndpointBackend.h"

namespace mptest {

class HandshakeBackend : public EndpointBackend {
public:
    // `hostKey`: where a browsing client looks for a host (empty: nowhere).
    HandshakeBackend(multiplayer::DatagramEndpoint& endpoint, const multiplayer::Settings& settings,
                     qx::IEventListener& listener, const boost::shared_ptr<multiplayer::Peer>& localPeer,
                     const qx::String& hostKey);

    void Browse() override;
    void RenewBrowse() override;
    void Quit() override;
    void Connect(const qx::String& key) override;
    void CancelConnect(const qx::String& key) override;
    void Accept(const qx::String& key) override;
    void Reject(const qx::String& key) override;

private:
    void InternalReceive(const uint8_t* data, size_t size, const qx::String& key);
    void InternalSendType(int32_t type, const qx::String& key, const uint8_t* payload = nullptr, size_t size = 0);

    qx::String m_HostKey;
    qx::String m_ConnectKey;
};

}  // namespace mptest
