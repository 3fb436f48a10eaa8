#pragma once
// Drives the local player's car as a player following the road would: the
// accelerator held and, every frame, the tilt that turns the car towards
// the road's centre line, limited to the tyres' best angle. Headless runs
// have no player; this one sends the same driving events a player's input
// layers send, so the race under test is the race that is played.
//
// Game thread only, called once a frame before the race updates. Holds the
// player weakly: a new race's player starts afresh, a race that is gone is
// left alone.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace zarn {
namespace car {

class PlayerCarController;
class RaycastDriver;
class SteeringAssistController;

class Autodrive {
public:
    Autodrive();
    ~Autodrive();

    // Steers the player for one frame of stepMilliseconds; false (nothing
    // sent) for no player, a player driven by something other than the
    // player's controller, or a car off every path.
    bool Drive(const boost::shared_ptr<RaycastDriver>& player, int32_t stepMilliseconds);
    // Lets go of the wheel: the car coasts on its controller's last input.
    void Release();

private:
    boost::weak_ptr<RaycastDriver> m_Player;
    std::unique_ptr<SteeringAssistController> m_Steering;
};

}  // namespace car
}  // namespace zarn
