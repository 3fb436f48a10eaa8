#pragma once
// The other player of a two-player race, as the race's remote car knows
// it: the session peer whose packets describe that car.

#include "multiplayer/data/Packet.h"

namespace zarn {
namespace multiplayer {

struct Opponent {
    ::multiplayer::PeerID peer = 0;
};

}  // namespace multiplayer
}  // namespace zarn
