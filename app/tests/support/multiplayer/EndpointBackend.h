#pragma once
// A backend core over any datagram carrier, for tests, benchmarks and fuzz
// runs: DoSendData packs the datagram onto the endpoint (keys turn into the
// carrier's addresses and back), every received datagram goes through
// ReceiveDatagram. Discovery and the join handshake are stand-ins that only
// move the state as the Part's backends do and record what was asked, so
// that a test drives the core alone.
//
// One thread; the endpoint must outlive the backend.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/DatagramEndpoint.h"

namespace mptest {

class EndpointBackend : public multiplayer::BackendInterface {
public:
    EndpointBackend(multiplayer::DatagramEndpoint& endpoint, const multiplayer::Settings& settings,
                    qx::IEventListener& listener, const boost::shared_ptr<multiplayer::Peer>& localPeer);
    ~EndpointBackend() override;

    void Host() override;
    void Browse() override;
    void RenewBrowse() override;
    void Stop() override;
    void Quit() override;
    void Shutdown() override;
    void UpdateSessionInfo(const boost::shared_ptr<multiplayer::data::SessionInfo>& info) override;
    void Connect(const qx::String& key) override;
    void CancelConnect(const qx::String& key) override;
    void Accept(const qx::String& key) override;
    void Reject(const qx::String& key) override;
    void OnPeerPurged(const qx::String& key) override;
    void DoSendData(const multiplayer::data::Packet& packet, const qx::String& key) override;

    // "Host", "Browse", "Connect:<key>", "Purged:<key>", ... in call order.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    // The last send's result from the carrier.
    int GetLastSendResult() const { return m_LastSendResult; }
    // Sends that left (DoSendData calls), and those the carrier refused.
    uint64_t GetSendCount() const { return m_Sends; }
    uint64_t GetFailedSendCount() const { return m_FailedSends; }

private:
    multiplayer::DatagramEndpoint& m_Endpoint;
    std::vector<std::string> m_Calls;
    int m_LastSendResult = 0;
    uint64_t m_Sends = 0;
    uint64_t m_FailedSends = 0;
};

}  // namespace mptest
