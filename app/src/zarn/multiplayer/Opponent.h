#pragma once
// One player of a two-player session as the race knows it: the session
// peer whose packets describe that player's car, the name, the chosen car
// and colour, the side chosen in the lobby, and the tally of this session's
// results.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"

namespace multiplayer {
class Peer;
}  // namespace multiplayer

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace multiplayer {

struct Opponent {
    Opponent() = default;
    explicit Opponent(const boost::shared_ptr<::multiplayer::Peer>& sessionPeer) : peer(sessionPeer) {}

    // The connection manager's record of the player's device.
    boost::shared_ptr<::multiplayer::Peer> peer;
    qx::String m_Name;
    qx::componentsold::component_ptr<car::CarDescriptionComponent> m_CarDescription;
    qx::Color m_CarColour;
    bool m_IsCop = false;
    // The string ids of the player's rank names in the two careers.
    qx::String m_CopRank;
    qx::String m_RacerRank;
    // The player's police and racer career points, as the lobby exchanges
    // them.
    int32_t m_CopBounty = 0;
    int32_t m_RacerBounty = 0;
    // Results of type 0 (won) and 1 (lost) in this session, and the latest
    // result of any type (3 until the first).
    int32_t m_Wins = 0;
    int32_t m_Losses = 0;
    int32_t m_LastResult = kNoResult;

    static constexpr int32_t kWon = 0;
    static constexpr int32_t kLost = 1;
    static constexpr int32_t kNoResult = 3;

    void SetCopBounty(int32_t bounty) { m_CopBounty = bounty; }
    void SetRacerBounty(int32_t bounty) { m_RacerBounty = bounty; }

    // Another type than won or lost is kept as the latest but counts in
    // neither tally.
    void AddResult(int32_t type)
    {
        m_LastResult = type;
        if (type == kWon)
            ++m_Wins;
        else if (type == kLost)
            ++m_Losses;
    }
};

}  // namespace multiplayer
}  // namespace zarn
