/*
 * Builds the record of a session participant and changes it in place: a newer report is merged in
 * field by field, and the local record goes back to its between-sessions state without being
 * replaced, so its holders keep a valid pointer.
 */
#include "multiplayer/Peer.h"

#include <boost/make_shared.hpp>

#include "multiplayer/data/Device.h"
#include "multiplayer/data/SessionInfo.h"

namespace multiplayer {

Peer::Peer(const qx::String& key, int32_t flags) : m_Key(key), m_Flags(flags), m_DisplayName(qx::String(kUnnamed))
{
}

Peer::~Peer() {}

boost::shared_ptr<Peer> Peer::LocalPeer()
{
    const boost::shared_ptr<Peer> local = boost::make_shared<Peer>(qx::String(), kLocal | kMember);
    local->m_DisplayName = data::NetworkString(data::Device::GetName());
    local->m_MultiplayerVersion = data::Device::GetMultiplayerVersion();
    return local;
}

void Peer::SetFlags(int32_t bits, bool on)
{
    if (on)
        m_Flags |= bits;
    else
        m_Flags &= ~bits;
}

bool Peer::ApplyUpdate(const boost::shared_ptr<Peer>& update)
{
    if (!update)
        return false;
    bool taken = false;
    if (update->m_DisplayName.GetLength() != 0) {
        m_DisplayName = update->m_DisplayName;
        taken = true;
    }
    // An older or equal version is passed over, so a late report can't lower it.
    if (update->m_MultiplayerVersion > m_MultiplayerVersion) {
        m_MultiplayerVersion = update->m_MultiplayerVersion;
        taken = true;
    }
    if (update->m_SessionInfo) {
        m_SessionInfo = update->m_SessionInfo;
        taken = true;
    }
    return taken;
}

void Peer::ResetLocal()
{
    // Assigned whole, so a host's flags 7 fall back to 5.
    m_Flags = kLocal | kMember;
    m_SessionInfo.reset();
    m_Status = data::Status();
}

}  // namespace multiplayer
