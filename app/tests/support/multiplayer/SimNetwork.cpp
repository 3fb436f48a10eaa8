/*
 * Moves datagrams between in-memory nodes on a virtual clock. A node's send is checked and copied
 * by the network and filed under its arrival time and sending number; RunUntil takes the datagrams
 * out in that order, steps the clock and hands each to the target node's handler, directly or
 * through its queue. Handlers run inside RunUntil, so what they send joins the same map. The
 * network owns the nodes, and they refer back to it.
 */
#include "support/multiplayer/SimNetwork.h"

#include <cerrno>

#include "platform/linux/qx/MainThreadQueue.h"

namespace mptest {

class SimNetwork::Node : public multiplayer::DatagramEndpoint {
public:
    Node(SimNetwork& network, const std::string& address, qx::MainThreadQueue* queue)
        : m_Network(network), m_Address(address), m_Queue(queue)
    {
    }

    int SendDatagram(const uint8_t* data, size_t size, const std::string& to) override
    {
        // Only sending is refused: datagrams addressed to a node that is down still reach its
        // handler.
        if (m_Down)
            return EHOSTDOWN;
        return m_Network.InternalSend(m_Address, data, size, to);
    }
    void SetReceiveHandler(ReceiveHandler handler) override { m_Handler = std::move(handler); }

    void Receive(const std::vector<uint8_t>& bytes, const std::string& from)
    {
        if (!m_Queue) {
            if (m_Handler)
                m_Handler(bytes.data(), bytes.size(), from);
            return;
        }
        // As a carrier posts from its own thread; the copy travels with it.
        ReceiveHandler handler = m_Handler;
        m_Queue->Post([handler, bytes, from] {
            if (handler)
                handler(bytes.data(), bytes.size(), from);
        });
        // Run within the delivery, so that the handler reads the clock at the moment of arrival,
        // before the next delivery moves it.
        m_Queue->RunPending();
    }

    bool m_Down = false;

private:
    SimNetwork& m_Network;
    std::string m_Address;
    qx::MainThreadQueue* m_Queue;
    ReceiveHandler m_Handler;
};

SimNetwork::SimNetwork(uint64_t startMs) : m_Now(startMs) {}

SimNetwork::~SimNetwork()
{
    for (auto& node : m_Nodes)
        delete node.second;
}

multiplayer::DatagramEndpoint& SimNetwork::AddNode(const std::string& address, qx::MainThreadQueue* queue)
{
    // A new address gets a null slot, filled through the reference; for a known address the queue
    // passed now is ignored.
    Node*& node = m_Nodes[address];
    if (!node)
        node = new Node(*this, address, queue);
    return *node;
}

void SimNetwork::SetLatency(const std::string& from, const std::string& to, uint32_t ms, bool both)
{
    m_Latencies[std::make_pair(from, to)] = ms;
    if (both)
        m_Latencies[std::make_pair(to, from)] = ms;
}

void SimNetwork::SetNodeDown(const std::string& address, bool down)
{
    auto it = m_Nodes.find(address);
    if (it != m_Nodes.end())
        it->second->m_Down = down;
}

boost::function<uint64_t()> SimNetwork::Clock(int64_t offsetMs) const
{
    const SimNetwork* self = this;
    // A negative offset wraps and still comes out right: at 1000 with -200 the unsigned sum is
    // 800. The clock reads the network through a pointer, so it must not outlive it.
    return [self, offsetMs] { return self->m_Now + static_cast<uint64_t>(offsetMs); };
}

uint32_t SimNetwork::InternalLatency(const std::string& from, const std::string& to) const
{
    auto it = m_Latencies.find(std::make_pair(from, to));
    return it == m_Latencies.end() ? m_DefaultLatency : it->second;
}

int SimNetwork::InternalSend(const std::string& from, const uint8_t* data, size_t size, const std::string& to)
{
    if (!data && size)
        return EINVAL;
    if (size > kMaxDatagramSize)
        return EMSGSIZE;
    if (m_Nodes.find(to) == m_Nodes.end())
        return EHOSTUNREACH;
    Datagram datagram{from, to, std::vector<uint8_t>(data, data + size)};
    // Latency is fixed here, so a later SetLatency leaves datagrams in flight alone. The sending
    // number breaks ties: two sends at 1000 with latency 50 get (1050, 0) and (1050, 1).
    m_InFlight.emplace(std::make_pair(m_Now + InternalLatency(from, to), m_Sent++), std::move(datagram));
    return 0;
}

void SimNetwork::RunUntil(uint64_t until)
{
    // Each delivery may send; what it sends joins the order, and arrives
    // in this run too when it falls due before `until`. Bounded, so that
    // two nodes answering each other without delay cannot hang a test.
    uint64_t budget = kMaxDeliveriesPerRun;
    while (budget-- && !m_InFlight.empty() && m_InFlight.begin()->first.first <= until) {
        auto first = m_InFlight.begin();
        if (first->first.first > m_Now)
            m_Now = first->first.first;
        // Taken out of the map before the handler runs, because the handler may send and so change
        // the map.
        Datagram datagram = std::move(first->second);
        m_InFlight.erase(first);
        auto node = m_Nodes.find(datagram.to);
        if (node == m_Nodes.end())
            continue;
        ++m_Delivered;
        if (m_Tap)
            m_Tap(datagram.from, datagram.to, datagram.bytes);
        node->second->Receive(datagram.bytes, datagram.from);
    }
    if (until > m_Now)
        m_Now = until;
}

}  // namespace mptest
