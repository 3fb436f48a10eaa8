#pragma once
// Drives the local player's car as a player following the road would: the
// accelerator held and, every frame, the tilt that turns the car towards
// the road's centre line, limited to the tyres' best angle. Headless runs
// have no player; this one sends the same driving events a player's input
// layers send, so the race under test is the race that is played.
//
// Until the car has knocked over one roadside prop it hunts one, as a
// player after the props' achievement would: a standing prop of the scene
// from kHuntNearestMetres to kHuntFarthestMetres ahead draws the car's line
// sideways onto it (within the road's margins the assist keeps).
//
// It listens to the driven car while it drives and logs what the car
// knocked over (event 1072), so a run's log tells what the lap met.
//
// Game thread only, called once a frame before the race updates. Holds the
// player weakly: a new race's player starts afresh, a race that is gone is
// left alone.

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/IEventListener.h"

namespace qx {
namespace componentsold {
class Actor;
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {

class PlayerCarController;
class RaycastDriver;
class SteeringAssistController;

class Autodrive : public qx::IEventListener {
public:
    Autodrive();
    ~Autodrive() override;

    Autodrive(const Autodrive&) = delete;
    Autodrive& operator=(const Autodrive&) = delete;

    static constexpr float kHuntNearestMetres = 10.0f;
    static constexpr float kHuntFarthestMetres = 40.0f;

    // Steers the player for one frame of stepMilliseconds; false (nothing
    // sent) for no player or a player driven by something other than the
    // player's controller. The props hunted are the scene's root actors
    // with a track collidable; no scene, no hunt.
    bool Drive(const boost::shared_ptr<RaycastDriver>& player, const qx::componentsold::Scene* scene,
               int32_t stepMilliseconds);
    // Lets go of the wheel: the car coasts on its controller's last input.
    void Release();

    // The driven car's events: props knocked over are counted and logged.
    // Consumes nothing.
    bool OnEvent(const qx::Event& event) override;
    int GetPropsHit() const { return m_PropsHit; }

private:
    // The sideways offset from the centre line that meets the nearest
    // standing prop in the hunting range; 0 for none.
    float InternalHuntOffset(const RaycastDriver& player, const qx::componentsold::Scene* scene) const;

    boost::weak_ptr<RaycastDriver> m_Player;
    std::unique_ptr<SteeringAssistController> m_Steering;
    int m_PropsHit = 0;
};

}  // namespace car
}  // namespace zarn
