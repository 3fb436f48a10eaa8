/*
 * Refreshes the local player's rank data and checks whether the session's records are complete
 * enough to use.
 */
#include "zarn/multiplayer/ZARNSessionData.h"

#include "zarn/event/description/RaceDescriptionComponent.h"

namespace zarn {
namespace multiplayer {

void ZARNSessionData::UpdatePlayerData()
{
    m_LocalPlayer.LoadRankData();
}

bool ZARNSessionData::IsPlayerValid() const
{
    // A client without a race passes here, but not in IsValid.
    if (m_IsHost && !m_Race)
        return false;
    return m_LocalPlayer.IsValid();
}

bool ZARNSessionData::IsValid() const
{
    if (!m_Race || !m_LocalPlayer.IsValid())
        return false;
    // An empty list passes.
    for (const Opponent& remote : m_RemotePlayers) {
        if (!remote.IsValid())
            return false;
    }
    return true;
}

}  // namespace multiplayer
}  // namespace zarn
