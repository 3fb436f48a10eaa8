#pragma once
// One gadget of one driver: its activity (active between Activate and
// Deactivate), its activation count and the hooks a concrete gadget fills.
// Its PowerUpState owns it and runs the charge cycle around it.
//
// A remote gadget mirrors the other player's car in a two-player race: its
// state changes arrive by record and it never ends its own activity.
//
// Target selection and the distances along the track ask the race through
// GetPowerUpRace (PowerUpRace.h): the race of the simulation host of the
// owner's scene.
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/powerups/sync/PowerupManagerUpdate.h"

namespace zarn {
namespace car {
class Driver;
class RaycastDriver;
}  // namespace car
namespace track {
class ISimulationHost;
}  // namespace track

namespace powerups {

class IPowerUpRace;
class PowerUpState;

class PowerUp {
public:
    typedef boost::shared_ptr<car::Driver> DriverPtr;
    typedef orvostl::vector<DriverPtr> DriverList;

    // What GetClosestOpponent writes when nobody qualifies: the largest float.
    static constexpr float kNoOpponentDistance = 3.4028235e38f;
    // The shared debug line batch is made with room for this many vertices.
    static constexpr int kDebugLineCapacity = 16;

    explicit PowerUp(PowerUpID id) : m_ID(id) {}
    // Gadgets are held through shared pointers of the base as well.
    virtual ~PowerUp() {}

    PowerUp(const PowerUp&) = delete;
    PowerUp& operator=(const PowerUp&) = delete;

    // Word 0 of the gadget's record: the activation count.
    virtual void PrepareUpdate(multiplayer::PowerupUpdate& update) const;
    // A higher count received while the state is active re-activates once.
    virtual void ApplyUpdate(const multiplayer::PowerupUpdate& update);
    virtual void EnableMultiplayer() { m_Remote = true; }
    virtual void PlayRechargingVO() {}
    virtual void PlayChargedVO() {}
    virtual void PlayActivatedVO() {}
    // Ends this gadget's use at once (deactivates it when active).
    // Every driver of the race, the owner included, drops this gadget's
    // effect (OnCancelPowerUp); then an active gadget is deactivated.
    virtual void Cancel();
    // The owning driver's track position (zero without one).
    virtual Vectormath::Aos::Vector3 GetWorldPosition() const;
    // The owning car's forward axis, -Z of its world transform (-Z without a car).
    virtual Vectormath::Aos::Vector3 GetWorldFacing() const;
    virtual void OnKeepGraphicAfterDeactivated() {}
    virtual void OnKillGraphicAfterDeactivated() {}
    virtual void OnTargetEliminated(car::Driver* /*driver*/) {}
    // The driver the gadget is aimed at, or null (the EMP names its target;
    // the jammer asks it).
    virtual car::Driver* GetTarget() const { return nullptr; }

    // Nitro's fill level in 0..1 (the nitro gadget only; 0 for the others).
    virtual float GetNitroLevel() const { return 0.0f; }
    virtual void SetNitroLevel(float /*level*/) {}
    // Whether the gadget's effect has taken hold; the overdrive answers
    // false during its warm-up, every other gadget true.
    virtual bool IsEffectActive() const { return true; }

    // True when it has just deactivated the gadget.
    bool Update(const qx::Timestep& step);
    // Posts 1124 to the HUD and, for the local driver's gadget, the cameras.
    void Activate();
    // Posts 1125 to the cameras for the local driver's gadget.
    void Deactivate();

    PowerUpID GetID() const { return m_ID; }
    bool IsActive() const { return m_Active; }
    bool IsRemote() const { return m_Remote; }
    int GetActivationCount() const { return m_ActivationCount; }
    PowerUpState* GetState() const { return m_State; }
    // The owning driver (state -> manager -> driver) as a raycast driver, or null.
    car::RaycastDriver* GetDriver() const;

    // The race component's drivers (empty outside a race).
    DriverList GetAllDrivers() const;
    // The driver's path distance mapped onto the main path; 0 without a
    // track position or path.
    float GetOpponentDistance(car::Driver* driver) const;
    // Along the main path from the owner to the driver, the shorter way on
    // a looped track; positive when the driver is ahead in the owner's
    // direction of travel. 0 when either lacks a track position or path.
    float GetDistanceToOpponent(car::Driver* driver) const;
    // In a road race the race's wrong-way check for a driver that is not
    // traffic; otherwise whether the driver faces backwards on the track.
    bool IsOpponentGoingTheWrongWay(car::Driver* driver) const;
    // Whether an object left on the road at a main-path distance may go:
    // the driver is more than margin metres past it in its direction of
    // travel, or has no track position. A null driver does not stop it.
    bool CanDespawnObject(car::Driver* driver, float objectDistance, float margin) const;
    bool CanDespawnObject(const DriverPtr& driver, float objectDistance, float margin) const;
    // Whether the driver's body is farther than radius from the position; a
    // driver without a body does not stop it.
    bool CanDespawnObject(const DriverPtr& driver, const Vectormath::Aos::Vector3& position, float radius) const;
    // The world transform of the driver's car; identity without one.
    static Vectormath::Aos::Matrix4 GetOpponentTransform(car::Driver* driver);
    // The nearest qualifying driver ahead, else the nearest behind; null
    // when nobody qualifies. The distance (when asked for) receives the
    // chosen signed distance, kNoOpponentDistance when nobody qualifies.
    car::Driver* GetClosestOpponent(bool aheadOnly, bool includeTraffic, float* outDistance = nullptr) const;
    // In a road race the best-ranked driver still racing, which may be the
    // owner (logged); elsewhere the closest driver either way, traffic
    // included.
    car::Driver* GetBestRankedOpponent() const;
    // Queues a segment in the shared debug line batch.
    static void DrawLine(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& end,
                         const qx::Color& colour);

protected:
    // True when the gadget's activity has ended.
    virtual bool OnUpdateActive(const qx::Timestep& step) = 0;
    virtual void OnUpdateInactive(const qx::Timestep& step) = 0;
    virtual void OnActivate() = 0;
    virtual void OnDeactivate() = 0;
    virtual void OnReactivate() {}

    // The host of the scene the owner's car is in; null without an owner
    // or outside a race.
    virtual track::ISimulationHost* InternalSimulationHost() const;
    // GetPowerUpRace for the owner's host.
    IPowerUpRace& InternalRace() const;

private:
    friend class PowerUpState;

    bool InternalIsLocalDriver() const;

    PowerUpState* m_State = nullptr;
    bool m_Remote = false;
    PowerUpID m_ID;
    bool m_Active = false;
    int m_ActivationCount = 0;
};

}  // namespace powerups
}  // namespace zarn
