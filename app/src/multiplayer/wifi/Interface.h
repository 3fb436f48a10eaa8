#pragma once
// The Wi-Fi backend: a BackendInterface whose datagrams are UDP datagrams
// on the socket (Socket), whose hosts are found by the local service
// discovery (LanDiscovery), and whose peers are named by the key
// "a.b.c.d:port" of their socket address. It adds the details exchange
// (type 1 request, type 2 answer: the host's own name, version and session
// info before the player sees it), the join handshake as datagrams (3
// request, 4 cancel, 5 accept, 6 reject) and the quit datagram (8).
//
// What a received datagram may do, checked before it gets a key or a table
// entry: it must hold a whole header with the magic, and the types of this
// backend their exact payload sizes (1: 16 bytes, 2: 456, 3: 132; 4, 5, 6
// and 8 none). A details request is taken only while hosting and answered
// at most once a second per sending address; a details answer only while
// browsing, and then only from an address the browser asked (the details
// of a request sent to an announced host, once) or from a host it already
// took, at most LanDiscovery::kMaxListed hosts at once; others are counted
// and dropped with a line at most once in kUnsolicitedLineInterval (so a
// forged burst can neither list hosts nor get them pinged); a join request
// only while hosting; an accept or a reject only
// from the key of the outstanding Connect (one out of turn from a peer in
// the table is still acknowledged, so that a resend whose first
// acknowledgement was lost stops, and is not acted on). Only senders whose
// datagram the core takes (or that get a table entry) are mapped, and a
// purge forgets their mapping. A confirmed host is keyed by the address its details came
// from, whatever address the details advertise (a mismatch is logged).
//
// Failures: a send that fails with EHOSTDOWN reports error 4 (type 0), one
// that fails with EHOSTUNREACH error 5 (type 1, which shuts the backend
// down); discovery reports its own. Every error reaches OnErrorOccurred on
// the next turn of the main-thread queue, never inside the send or the
// discovery call that met it. A reject leaves on three ticks in a row
// (so that one lost datagram cannot leave the client waiting) before the
// client is purged.
//
// Threads: main thread, as the core. The carrier is the socket, or what the
// carrier wrapper makes of it (a test's impairment shim); the socket's
// datagrams reach the backend through the main-thread poster.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/DatagramEndpoint.h"
#include "multiplayer/wifi/LanDiscovery.h"
#include "multiplayer/wifi/Socket.h"
#include "multiplayer/wifi/SocketAddress.h"
#include "multiplayer/wifi/UdpPort.h"
#include "qx/NetworkReachability.h"

namespace multiplayer {
namespace wifi {

class Interface : public BackendInterface, public DiscoveryOwner {
public:
    static constexpr int kRejectTicks = 3;
    static constexpr uint64_t kDetailsAnswerInterval = 1000;
    static constexpr size_t kMaxDetailsAnswered = 256;
    // Dropped host details are told of at most once in this time (ms).
    static constexpr uint64_t kUnsolicitedLineInterval = 1000;

    // Wraps each new socket in the carrier the backend sends through (for
    // instance an impairment shim); empty for the socket itself.
    typedef boost::function<std::unique_ptr<DatagramEndpoint>(DatagramEndpoint& socket)> CarrierWrapper;

    struct Options {
        MainThreadPoster poster;           // the host's main-thread queue
        std::string interfaceName;         // net_interface
        LanDiscovery::Options discovery;   // its poster and clock are this backend's
        CarrierWrapper wrap;
    };
    // The machine settings and the device name, with the given poster.
    static Options DefaultOptions(const MainThreadPoster& poster);

    Interface(const Settings& settings, qx::IEventListener& listener, const boost::shared_ptr<Peer>& localPeer,
              const Options& options);
    ~Interface() override;

    bool OnEvent(const qx::Event& event) override;

    void Host() override;
    void Browse() override;
    void RenewBrowse() override;
    void Stop() override;
    void Quit() override;
    void Shutdown() override;
    void UpdateSessionInfo(const boost::shared_ptr<data::SessionInfo>& info) override;
    void Connect(const qx::String& key) override;
    void CancelConnect(const qx::String& key) override;
    void Accept(const qx::String& key) override;
    void Reject(const qx::String& key) override;
    void OnPeerPurged(const qx::String& key) override;
    void DoSendData(const data::Packet& packet, const qx::String& key) override;

    // The interface of net_interface is up with an IPv4 address.
    static bool Test();
    // Whether a Wi-Fi or cellular link is reachable, as the menus ask
    // before going online: the machine setting "reachability" decides
    // (qx::NetworkReachability); online and offline answer so, auto asks
    // the machine's interfaces, where one up and running, not the loopback,
    // with an address, counts. Any thread; no side effects.
    static bool TestWifi3g();
    typedef boost::function<qx::NetworkReachability::LinkList()> LinkSource;
    // Where auto reads the interfaces from; an empty function restores the
    // machine's own. Not for use while another thread tests.
    static void SetLinkSource(const LinkSource& source);

    // Discovery's side.
    bool OpenSessionSocket() override;
    int GetSessionPort() const override;
    void AddHostUnconfirmed(const SocketAddress& address, const qx::String& name) override;
    void RemoveHostUnconfirmed(const qx::String& name) override;
    bool IsAddressFound(const SocketAddress& address) const override;
    void OnDiscoveryError(const event::ErrorEvent& error) override;

    // One datagram from the carrier.
    void OnPacketReceived(const uint8_t* bytes, size_t size, const SocketAddress& sender);

    // The key of a sending address: its mapping, or its key text (mapped
    // only when `map` is set).
    qx::String Lookup(const SocketAddress& address, bool map);
    void AddTempMapping(const SocketAddress& address, const qx::String& key);
    void RemoveTempMapping(const qx::String& key);
    void RemoveTempMapping(const SocketAddress& address);

    // For tests and the peer program.
    Socket* GetSocket() const { return m_Socket.get(); }
    LanDiscovery* GetDiscovery() const { return m_Discovery.get(); }
    size_t GetMappedKeyCount() const { return m_KeyToAddress.size(); }
    size_t GetMappedAddressCount() const { return m_AddressToKey.size(); }
    size_t GetTempKeyCount() const { return m_TempKeyToAddress.size(); }
    size_t GetTempAddressCount() const { return m_TempAddressToKey.size(); }
    const qx::String& GetConnectKey() const { return m_ConnectKey; }
    // Host details dropped as not asked for (or over the list's cap).
    size_t GetUnsolicitedDetailsCount() const { return m_UnsolicitedDetails; }
    size_t GetConfirmedHostCount() const { return m_ConfirmedHosts.size(); }

private:
    struct PendingReject {
        boost::shared_ptr<data::Packet> packet;
        int ticksLeft = kRejectTicks;
    };

    void InternalNewSocket();
    void InternalCloseSocket();
    void InternalStopDiscovery();
    void InternalReceive(const uint8_t* data, size_t size, const std::string& from);
    enum Admission {
        kDrop,
        kAcknowledgeOnly,
        kTake,
    };
    Admission InternalAdmits(const data::Packet& packet, const qx::String& key) const;
    void InternalAnswerDetails(const data::Packet& packet, const SocketAddress& sender, const qx::String& key);
    void InternalTakeHost(const data::Packet& packet, const SocketAddress& sender);
    bool InternalIsSolicitedDetails(const data::Packet& packet, const SocketAddress& sender) const;
    void InternalDropUnsolicited(const SocketAddress& sender, const char* why);
    void InternalTakeJoinRequest(const data::Packet& packet, const qx::String& key);
    void InternalTick();
    void InternalDeferError(const event::ErrorEvent& error);
    void InternalSendHeaderOnly(int32_t type, uint8_t flags, const qx::String& key);

    Options m_Options;
    std::unique_ptr<Socket> m_Socket;
    std::unique_ptr<DatagramEndpoint> m_Wrapped;
    DatagramEndpoint* m_Carrier = nullptr;
    std::unique_ptr<LanDiscovery> m_Discovery;
    boost::unordered_map<qx::String, SocketAddress> m_KeyToAddress;
    boost::unordered_map<qx::String, SocketAddress> m_TempKeyToAddress;
    std::map<SocketAddress, qx::String> m_AddressToKey;
    std::map<SocketAddress, qx::String> m_TempAddressToKey;
    // The sender whose datagram Verify is looking at, before it is mapped:
    // its acknowledgement must find the way back.
    bool m_Verifying = false;
    qx::String m_VerifyKey;
    SocketAddress m_VerifyAddress;
    qx::String m_ConnectKey;
    std::map<qx::String, PendingReject> m_Rejects;
    std::map<SocketAddress, uint64_t> m_DetailsAnswered;
    // Hosts whose details were taken, by the address they came from.
    std::set<SocketAddress> m_ConfirmedHosts;
    size_t m_UnsolicitedDetails = 0;
    size_t m_UnsolicitedSinceLine = 0;
    uint64_t m_UnsolicitedLineTime = 0;
    // Work posted for later checks this before it touches the backend.
    boost::shared_ptr<int> m_Alive;
};

}  // namespace wifi
}  // namespace multiplayer
