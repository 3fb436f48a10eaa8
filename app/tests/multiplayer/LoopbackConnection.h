#pragma once
// A stand-in for the two-player session that needs no sockets: what one
// side sends is framed as a real datagram (the 24-byte header and the
// payload), parsed back as the receiving side would, and posted at once as
// a peer-data event (1055) from the sending peer to every listener. It
// records the listeners by name and every failed synchronisation (which it
// posts as event 1062). Header-only: the benchmarks share it.
// Peers are numbered as in TestPeers.h.
//
//   LoopbackConnection link(PeerOf(7));          // packets arrive from peer 7
//   link.Send(nullptr, 1001, bytes, 220, false); // every listener hears 1055

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/Peer.h"
#include "TestPeers.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/IEventListener.h"

namespace mptest {

class LoopbackConnection : public multiplayer::IConnectionManager {
public:
    explicit LoopbackConnection(const boost::shared_ptr<multiplayer::Peer>& sender = PeerOf(1)) : m_Sender(sender) {}

    void AddListener(qx::IEventListener* listener, const char* name) override
    {
        for (const auto& entry : m_Listeners) {
            if (entry.first == listener)
                return;
        }
        m_Listeners.emplace_back(listener, name ? name : "");
    }
    void RemoveListener(qx::IEventListener* listener) override
    {
        for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) {
            if (it->first == listener) {
                m_Listeners.erase(it);
                return;
            }
        }
    }
    void Send(const boost::shared_ptr<multiplayer::Peer>&, int32_t type, const uint8_t* payload, size_t size,
              bool) override
    {
        const multiplayer::data::Packet framed(0x00, type, ++m_Sequence, m_TimeStamp, payload, size);
        Deliver(m_Sender, framed.Pack());
    }
    bool IsJoinedHost(const boost::shared_ptr<multiplayer::Peer>& peer) const override
    {
        for (const boost::shared_ptr<multiplayer::Peer>& host : hosts) {
            if (host == peer)
                return true;
        }
        return false;
    }
    void FailSynchronisation() override
    {
        ++failures;
        Post(multiplayer::event::SyncFailedEvent());
    }

    // Raw datagram bytes from a peer, as the transport would hand them up;
    // bytes that are no datagram are dropped as the transport drops them.
    void Deliver(const boost::shared_ptr<multiplayer::Peer>& peer, const orvostl::vector<uint8_t>& bytes)
    {
        const boost::shared_ptr<multiplayer::data::Packet> packet = boost::make_shared<multiplayer::data::Packet>();
        if (packet->Parse(bytes.data(), bytes.size()))
            Post(multiplayer::event::PeerDataEvent(peer, packet));
    }
    // The answers of the listeners, in list order, of the last post.
    const std::vector<bool>& LastAnswers() const { return m_Answers; }

    void SetTimeStamp(uint64_t timeStamp) { m_TimeStamp = timeStamp; }
    void SetSender(const boost::shared_ptr<multiplayer::Peer>& sender) { m_Sender = sender; }
    const std::vector<std::pair<qx::IEventListener*, std::string>>& Listeners() const { return m_Listeners; }

    int failures = 0;
    // The host list the manager answers IsJoinedHost from; empty at first.
    std::vector<boost::shared_ptr<multiplayer::Peer>> hosts;

private:
    void Post(const qx::Event& event)
    {
        // A listener may remove itself while it hears the event.
        const std::vector<std::pair<qx::IEventListener*, std::string>> listeners = m_Listeners;
        m_Answers.clear();
        for (const auto& entry : listeners)
            m_Answers.push_back(entry.first->OnEvent(event));
    }

    boost::shared_ptr<multiplayer::Peer> m_Sender;
    uint32_t m_Sequence = 0;
    uint64_t m_TimeStamp = 0;
    std::vector<std::pair<qx::IEventListener*, std::string>> m_Listeners;
    std::vector<bool> m_Answers;
};

}  // namespace mptest
