#pragma once
// Drives a car in a two-player race for testing: an AI racer that bands
// its speed against the other racer of the race instead of the local
// player.
//
// Owner and thread: as every AI controller.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/car/ai/AICarController.h"

namespace zarn {
namespace car {

class RaycastCarComponent;
class RaycastDriver;

class MultiplayerTestAIController : public AICarController {
public:
    // Above this speed (m/s) the rival's speed caps this car's.
    static constexpr float kRivalCapSpeed = 8.95f;
    // Farther than this from the rival (m), the cap halves or doubles.
    static constexpr float kRivalGap = 10.0f;

    explicit MultiplayerTestAIController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager);
    MultiplayerTestAIController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager,
                                const Services& services);

    // On the first use that finds one: the last raycast driver of the race
    // that does not drive this controller's vehicle, kept from then on.
    boost::shared_ptr<Driver> GetRubberBandingTarget() const override;

    // The brake assist's speed cap from the rival's speed: half of it with
    // the rival more than 10 m behind, twice it more than 10 m ahead, the
    // same otherwise; the engine's own maximum at or below 8.95 m/s. Not
    // run by the update: a test harness calls it where it wants the cap.
    virtual void OnUpdateEventLogic(const qx::Timestep& step);

private:
    mutable boost::shared_ptr<RaycastDriver> m_Rival;
    mutable qx::componentsold::component_ptr<RaycastCarComponent> m_RivalCar;
    mutable bool m_RivalLooked = false;
};

}  // namespace car
}  // namespace zarn
