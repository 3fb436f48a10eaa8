#pragma once
// The in-memory stand-in for the session folder: every carrier made from
// one hub is a peer of that hub's sessions, and a message sent is handed to
// its receiver at once, inside the sending call, so a test sees the whole
// exchange a call starts when it returns. Peer ids are decimal and
// numbered from 1001 in the order carriers open. A test can make a
// session's carrier fail to open (as a refused folder does).
//
// One thread (the test's); the hub outlives its carriers.

#include <map>
#include <string>
#include <vector>

#include "multiplayer/bluetooth/PeerCarrier.h"

namespace multiplayer {
namespace bluetooth {

class MemoryPeerCarrier;

class MemoryPeerHub {
public:
    MemoryPeerHub() = default;
    MemoryPeerHub(const MemoryPeerHub&) = delete;
    MemoryPeerHub& operator=(const MemoryPeerHub&) = delete;

    // The next carrier to open fails with this session error code (0: none).
    void FailNextOpen(int code) { m_FailNextOpen = code; }
    // Every message delivered so far, as (from, to) pairs with the kind.
    struct Delivery {
        std::string from, to;
        int kind;
    };
    const std::vector<Delivery>& GetDeliveries() const { return m_Deliveries; }
    // A peer that crashed: its carrier stays, but sends to it find nobody
    // answering (ECONNREFUSED) until it is forgotten.
    void Crash(const std::string& peerId);

private:
    friend class MemoryPeerCarrier;
    std::map<std::string, std::map<std::string, MemoryPeerCarrier*>> m_Sessions;
    std::map<std::string, std::string> m_Crashed;  // peer id -> session id
    int m_NextId = 1001;
    int m_FailNextOpen = 0;
    std::vector<Delivery> m_Deliveries;
};

class MemoryPeerCarrier : public PeerCarrier {
public:
    explicit MemoryPeerCarrier(MemoryPeerHub& hub) : m_Hub(hub) {}
    ~MemoryPeerCarrier() override;

    int Open(const std::string& sessionId, const Receiver& receiver) override;
    void Close() override;
    const std::string& GetPeerId() const override { return m_PeerId; }
    int Send(const std::string& to, const uint8_t* bytes, size_t size) override;
    std::vector<std::string> ListPeers() override;
    void Forget(const std::string& peerId) override;

private:
    friend class MemoryPeerHub;
    MemoryPeerHub& m_Hub;
    std::string m_SessionId;
    std::string m_PeerId;
    Receiver m_Receiver;
};

}  // namespace bluetooth
}  // namespace multiplayer
