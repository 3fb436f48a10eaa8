/*
 * Delivers messages between carriers of one process by direct calls through the hub they share.
 * Open enters the carrier in the hub's session map, Send looks the target up there and runs its
 * receiver before returning, and Close takes the entry out. A crashed peer moves to a separate
 * map, which is what separates ECONNREFUSED from ENOENT.
 */
#include "multiplayer/bluetooth/MemoryPeerCarrier.h"

#include <cerrno>

#include "multiplayer/bluetooth/BluetoothLog.h"

namespace multiplayer {
namespace bluetooth {

void MemoryPeerHub::Crash(const std::string& peerId)
{
    for (auto& session : m_Sessions) {
        auto it = session.second.find(peerId);
        if (it == session.second.end())
            continue;
        // With its receiver gone, the crashed carrier's own sends give ENOTCONN too.
        it->second->m_Receiver.clear();
        session.second.erase(it);
        m_Crashed[peerId] = session.first;
        return;
    }
}

MemoryPeerCarrier::~MemoryPeerCarrier()
{
    Close();
}

int MemoryPeerCarrier::Open(const std::string& sessionId, const Receiver& receiver)
{
    if (!m_PeerId.empty())
        return 30510;
    if (m_Hub.m_FailNextOpen != 0) {
        const int code = m_Hub.m_FailNextOpen;
        m_Hub.m_FailNextOpen = 0;
        QX_LOG(warn) << "MemoryPeerCarrier: the session folder is refused (" << code << ")\n";
        return code;
    }
    m_SessionId = sessionId;
    m_PeerId = std::to_string(m_Hub.m_NextId++);
    m_Receiver = receiver;
    m_Hub.m_Sessions[m_SessionId][m_PeerId] = this;
    return 0;
}

void MemoryPeerCarrier::Close()
{
    if (m_PeerId.empty())
        return;
    auto session = m_Hub.m_Sessions.find(m_SessionId);
    if (session != m_Hub.m_Sessions.end())
        session->second.erase(m_PeerId);
    // The peer id stays set, so a second Close finds nothing to erase and a later Open returns
    // 30510.
    m_Receiver.clear();
}

int MemoryPeerCarrier::Send(const std::string& to, const uint8_t* bytes, size_t size)
{
    if (m_PeerId.empty() || !m_Receiver)
        return ENOTCONN;
    // Checked before the session map, where a crashed peer is no longer found and would give
    // ENOENT.
    auto crashed = m_Hub.m_Crashed.find(to);
    if (crashed != m_Hub.m_Crashed.end() && crashed->second == m_SessionId)
        return ECONNREFUSED;
    auto session = m_Hub.m_Sessions.find(m_SessionId);
    if (session == m_Hub.m_Sessions.end())
        return ENOENT;
    auto it = session->second.find(to);
    if (it == session->second.end() || !it->second->m_Receiver)
        return ENOENT;
    // Recorded before the receiver runs, so replies sent from inside it are listed after this
    // message.
    m_Hub.m_Deliveries.push_back(MemoryPeerHub::Delivery{m_PeerId, to, size ? bytes[0] : 0});
    // A copy: the receiver may close its carrier while it runs.
    const Receiver receiver = it->second->m_Receiver;
    receiver(m_PeerId, bytes, size);
    return 0;
}

std::vector<std::string> MemoryPeerCarrier::ListPeers()
{
    std::vector<std::string> peers;
    auto session = m_Hub.m_Sessions.find(m_SessionId);
    if (session != m_Hub.m_Sessions.end()) {
        for (const auto& entry : session->second) {
            if (entry.first != m_PeerId)
                peers.push_back(entry.first);
        }
    }
    // Crashed peers stay listed, as a dead process's socket file would, until a send is refused
    // and Forget is called.
    for (const auto& entry : m_Hub.m_Crashed) {
        if (entry.second == m_SessionId)
            peers.push_back(entry.first);
    }
    return peers;
}

void MemoryPeerCarrier::Forget(const std::string& peerId)
{
    m_Hub.m_Crashed.erase(peerId);
}

}  // namespace bluetooth
}  // namespace multiplayer
