#pragma once
// What the two-player flow asks of the game that keeps it: the slot of the
// one current flow, which Create fills, and the current race as the rules
// reach it, whose race clock stamps the in-race packets. The application
// answers it (its getters of the same names), so that the flow never
// reaches for the application itself.
//
// Threads: game thread only, as the flow.

#include <boost/shared_ptr.hpp>

namespace zarn {
namespace event {
class IRaceView;
}  // namespace event
namespace multiplayer {

class ZARNMultiplayer;

class IMultiplayerHost {
public:
    virtual ~IMultiplayerHost() = default;

    virtual void SetMultiplayer(const boost::shared_ptr<ZARNMultiplayer>& session) = 0;
    // Empty outside a race.
    virtual boost::shared_ptr<event::IRaceView> GetRaceView() const = 0;
};

}  // namespace multiplayer
}  // namespace zarn
