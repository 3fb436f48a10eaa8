#pragma once
// Sustained contact with other cars at high speed, paid per interval while
// it lasts and settled when no car is in contact any more. Contacts with
// several cars at once make one grind.
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "zarn/driveractions/DriverActionAccumulative.h"
#include "zarn/driveractions/PlayerListening.h"
#include "zarn/driveractions/PlayerProbe.h"
#include "zarn/driveractions/TrackedCars.h"

namespace zarn {
namespace car {
class Driver;
}

namespace driveractions {

class GrindAction : public DriverActionAccumulative {
public:
    struct GrindInfo {
        boost::shared_ptr<car::Driver> driver;
        // A stay event came at grinding speed, and no exit since.
        bool inContact = false;
        float contactTime = 0.0f;
    };

    GrindAction(const boost::shared_ptr<track::IRaceScene>& scene,
                const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                DriverActionType type);

    void AddDriver(const boost::shared_ptr<car::Driver>& driver);

    bool OnEvent(const qx::Event& event) override;
    // Keeps the tracked cars (only their contacts are forgotten), so that a
    // race restarted in place can still be ground.
    void OnReset() override;
    int GetPointsToAward() override;
    float GetPointsIterationTime() override;
    void OnUpdate(const qx::Timestep& step) override;

    void OnDriverCollisionStay(const physics::OnCollisionStayEvent& event);
    void OnDriverCollisionExit(const physics::OnCollisionExitEvent& event);

    void SetPlayerProbe(const IPlayerProbe* probe) { m_Probe.Set(probe); }
    bool IsGrinding() const { return m_Grinding; }
    size_t GetTrackedCarCount() const { return m_Cars.GetCount(); }

private:
    TrackedCars<GrindInfo> m_Cars;
    bool m_Grinding = false;
    PlayerProbeSlot m_Probe;
    PlayerActorListening m_Listening;
};

}  // namespace driveractions
}  // namespace zarn
