#pragma once
// An in-memory hub of datagram carriers on a virtual clock, for tests,
// benchmarks and fuzz runs of the transport: each node is a
// multiplayer::DatagramEndpoint named by its address; a datagram sent from
// one node to another arrives after the link's one-way latency, in order of
// arrival time and then of sending, whole and unchanged. A node may be
// given the host's main-thread queue: its datagrams are then posted to the
// queue, as a real carrier posts them, and the queue is run at once.
//
// Nothing moves until RunUntil (or Advance) is called; the clock then steps
// to each delivery's time before it is made, so that a receiver reading
// Now() sees the moment of arrival.
//
// One thread (the test's), which is also the queues' main thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "multiplayer/DatagramEndpoint.h"

namespace qx {
class MainThreadQueue;
}

namespace mptest {

class SimNetwork {
public:
    // The largest datagram a node takes; a larger send fails with EMSGSIZE.
    static constexpr size_t kMaxDatagramSize = 65507;
    // Deliveries one RunUntil makes at most.
    static constexpr uint64_t kMaxDeliveriesPerRun = 1u << 24;

    explicit SimNetwork(uint64_t startMs = 1000);
    SimNetwork(const SimNetwork&) = delete;
    SimNetwork& operator=(const SimNetwork&) = delete;
    ~SimNetwork();

    // A new node (or the one of that address). Sends to an address without
    // a node fail with EHOSTUNREACH. The queue, when given, must outlive
    // the network's use of it.
    multiplayer::DatagramEndpoint& AddNode(const std::string& address, qx::MainThreadQueue* queue = nullptr);
    // One-way latency from one node to another (both ways when `both`).
    void SetLatency(const std::string& from, const std::string& to, uint32_t ms, bool both = true);
    // The latency of every pair without one of its own.
    void SetDefaultLatency(uint32_t ms) { m_DefaultLatency = ms; }
    // Every datagram from the node is refused with EHOSTDOWN while down.
    void SetNodeDown(const std::string& address, bool down);

    uint64_t Now() const { return m_Now; }
    // The virtual clock with an offset: one device's own clock.
    boost::function<uint64_t()> Clock(int64_t offsetMs = 0) const;
    // Delivers what is due up to `until` and leaves the clock there; a
    // time before now delivers what is due now.
    void RunUntil(uint64_t until);
    void Advance(uint64_t ms) { RunUntil(m_Now + ms); }

    // Sees every datagram as it is handed to its receiver, before it is.
    typedef boost::function<void(const std::string& from, const std::string& to, const std::vector<uint8_t>& bytes)>
        Tap;
    void SetDeliveryTap(const Tap& tap) { m_Tap = tap; }

    size_t GetInFlightCount() const { return m_InFlight.size(); }
    uint64_t GetDeliveredCount() const { return m_Delivered; }

private:
    class Node;
    struct Datagram {
        std::string from;
        std::string to;
        std::vector<uint8_t> bytes;
    };

    int InternalSend(const std::string& from, const uint8_t* data, size_t size, const std::string& to);
    uint32_t InternalLatency(const std::string& from, const std::string& to) const;

    uint64_t m_Now;
    uint32_t m_DefaultLatency = 0;
    std::map<std::string, Node*> m_Nodes;
    std::map<std::pair<std::string, std::string>, uint32_t> m_Latencies;
    // Keyed by (arrival time, sending number).
    std::map<std::pair<uint64_t, uint64_t>, Datagram> m_InFlight;
    uint64_t m_Sent = 0;
    uint64_t m_Delivered = 0;
    Tap m_Tap;
};

}  // namespace mptest
