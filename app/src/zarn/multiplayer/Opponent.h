#pragma once
// One player of a two-player session as the race knows it: the session
// peer whose packets describe that player's car, the name, the chosen car
// and colour, and the side chosen in the lobby.

#include "multiplayer/data/Packet.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace multiplayer {

struct Opponent {
    Opponent() = default;
    explicit Opponent(::multiplayer::PeerID peerID) : peer(peerID) {}

    ::multiplayer::PeerID peer = 0;
    qx::String m_Name;
    qx::componentsold::component_ptr<car::CarDescriptionComponent> m_CarDescription;
    qx::Color m_CarColour;
    bool m_IsCop = false;
};

}  // namespace multiplayer
}  // namespace zarn
