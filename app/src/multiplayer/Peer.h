#pragma once
// One participant of a two-player session: this device, or a remote device
// that a backend found, that asked to join or that was asked to join. Held
// through boost::shared_ptr and shared by every holder; an event that
// crosses threads carries its own copy, which shares only the (never
// changed) session info.
//
// Flags: 1 this device, 2 hosts a session, 4 belongs to the current session.
// A remote peer made for a join request has flags 0.
//
// No lock: each thread works on its own copy (see above); the local peer is
// changed on the game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "multiplayer/data/NetworkString.h"
#include "multiplayer/data/Status.h"
#include "qx/QXString.h"

namespace multiplayer {

namespace data {
class SessionInfo;
}

class Peer {
public:
    static constexpr int32_t kLocal = 1;
    static constexpr int32_t kHost = 2;
    static constexpr int32_t kMember = 4;
    static constexpr const wchar_t* kUnnamed = L"UNNAMED";

    // Display name "UNNAMED", version 0, no session info, a new link status,
    // not removed.
    Peer(const qx::String& key, int32_t flags);
    Peer(const Peer&) = default;
    Peer& operator=(const Peer&) = delete;
    virtual ~Peer();

    // This device: key empty, flags 5, the device's name (cut to the wire's
    // 32 units) and multiplayer version.
    static boost::shared_ptr<Peer> LocalPeer();

    // Sets (on) or clears (off) the given bits; others stay.
    void SetFlags(int32_t bits, bool on);
    // Merges a newer report about the same peer: a non-empty display name,
    // a greater version, a session info (shared). True when any was taken.
    // Key, flags, link status and removed mark stay.
    bool ApplyUpdate(const boost::shared_ptr<Peer>& update);
    // Between sessions: flags 5, no session info, a new link status (which
    // clears the ready mark); key, name and version stay.
    void ResetLocal();

    const qx::String& GetKey() const { return m_Key; }
    int32_t GetFlags() const { return m_Flags; }
    bool IsHost() const { return (m_Flags & kHost) != 0; }
    const data::NetworkString& GetDisplayName() const { return m_DisplayName; }
    void SetDisplayName(const data::NetworkString& name) { m_DisplayName = name; }
    int32_t GetMultiplayerVersion() const { return m_MultiplayerVersion; }
    void SetMultiplayerVersion(int32_t version) { m_MultiplayerVersion = version; }
    const boost::shared_ptr<data::SessionInfo>& GetSessionInfo() const { return m_SessionInfo; }
    void SetSessionInfo(const boost::shared_ptr<data::SessionInfo>& info) { m_SessionInfo = info; }
    data::Status& GetStatus() { return m_Status; }
    const data::Status& GetStatus() const { return m_Status; }
    bool IsRemoved() const { return m_Removed; }
    void SetRemoved(bool removed) { m_Removed = removed; }

private:
    const qx::String m_Key;
    int32_t m_Flags;
    data::NetworkString m_DisplayName;
    int32_t m_MultiplayerVersion = 0;
    boost::shared_ptr<data::SessionInfo> m_SessionInfo;
    data::Status m_Status;
    bool m_Removed = false;
};

}  // namespace multiplayer
