#pragma once
// A short bump of moderate strength against another car at speed: the
// contact has to end within the maximum time to pay. A contact that lasts
// longer is no nudge (it may be a grind) and the car rests for the cooldown.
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

class NudgeAction : public DriverAction {
public:
    struct NudgeInfo {
        enum State : int32_t { kClear = 0, kInContact = 1, kNudged = 2, kNotANudge = 3 };

        boost::weak_ptr<car::Driver> driver;
        int32_t state = kClear;
        // Seconds left for the contact to end as a nudge.
        float contactTimer = 0.0f;
        // Seconds until the car can be nudged again.
        float cooldown = 0.0f;
    };

    NudgeAction(const boost::shared_ptr<track::IRaceScene>& scene,
                const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                DriverActionType type);

    // A driver without an actor is refused with a log line; one already
    // tracked is ignored.
    void AddDriver(const boost::shared_ptr<car::Driver>& driver);

    bool OnEvent(const qx::Event& event) override;
    void OnReset() override;
    int GetPointsToAward() override;
    void OnUpdate(const qx::Timestep& step) override;

    void OnDriverCollisionEnter(const physics::OnCollisionEnterEvent& event);
    void OnDriverCollisionExit(const physics::OnCollisionExitEvent& event);

    // Not owned; null reads the race scene's player.
    void SetPlayerProbe(const IPlayerProbe* probe) { m_Probe.Set(probe); }
    // Null for an actor not tracked.
    const NudgeInfo* GetNudgeInfo(const qx::componentsold::Actor* actor) const { return m_Cars.Find(actor); }

private:
    TrackedCars<NudgeInfo> m_Cars;
    PlayerProbeSlot m_Probe;
    PlayerActorListening m_Listening;
};

}  // namespace driveractions
}  // namespace zarn
