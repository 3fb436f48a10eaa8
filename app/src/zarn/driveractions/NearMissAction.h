#pragma once
// Passing close to another car at speed without hitting it: the player
// enters the car's entry zone fast enough, stays fast enough and leaves its
// exit zone fast enough. A car scores again only once it has been beyond
// the reset distance.
//
// Game thread only.

#include <cstdint>

#include <boost/weak_ptr.hpp>

#include "zarn/driveractions/DriverAction.h"
#include "zarn/driveractions/PlayerListening.h"
#include "zarn/driveractions/PlayerProbe.h"
#include "zarn/driveractions/TrackedCars.h"

namespace zarn {
namespace car {
class Driver;
}

namespace driveractions {

class NearMissAction : public DriverAction {
public:
    struct NearMissInfo {
        enum State : int32_t { kClear = 0, kClose = 1, kScored = 2, kSpoiled = 3 };

        boost::weak_ptr<car::Driver> driver;
        int32_t state = kClear;
    };

    // The radius of a car that is not traffic, metres.
    static constexpr float kDefaultCarRadius = 2.0f;

    NearMissAction(const boost::shared_ptr<track::IRaceScene>& scene,
                   const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                   DriverActionType type);

    void AddDriver(const boost::shared_ptr<car::Driver>& driver);

    bool OnEvent(const qx::Event& event) override;
    // The tracked cars stay; each starts clear.
    void OnReset() override;
    int GetPointsToAward() override;
    void OnUpdate(const qx::Timestep& step) override;

    void SetPlayerProbe(const IPlayerProbe* probe) { m_Probe.Set(probe); }
    const NearMissInfo* GetNearMissInfo(const qx::componentsold::Actor* actor) const { return m_Cars.Find(actor); }

private:
    TrackedCars<NearMissInfo> m_Cars;
    PlayerProbeSlot m_Probe;
    PlayerActorListening m_Listening;
};

}  // namespace driveractions
}  // namespace zarn
