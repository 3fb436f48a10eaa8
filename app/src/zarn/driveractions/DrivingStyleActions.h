#pragma once
// The feats of how the player drives, from the player car's own motion:
// a handbrake turn, a drift, burning nitro, a clean run and a race
// position gained. Only the clean run listens to events (any collision of
// the player's car restarts it).
//
// Game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/driveractions/DriverActionAccumulative.h"
#include "zarn/driveractions/PlayerListening.h"
#include "zarn/driveractions/PlayerProbe.h"

namespace zarn {
namespace powerups {
class PowerUpManager;
}
namespace track {
class IRaceRules;
}

namespace driveractions {

// Turning the car round by at least 180 degrees less the tolerance on the
// handbrake, in one direction, after running straight and fast.
class HandbrakeAction : public DriverAction {
public:
    // The car has to run this fast (30 km/h) to arm the turn, m/s.
    static constexpr float kArmingSpeed = 8.3334f;
    // Travel within this of the heading arms it (15 degrees), radians.
    static constexpr float kArmingAngle = 0.2618f;
    static constexpr float kQuarterTurn = 1.5707965f;
    // A spin slower than this has stopped, rad/s.
    static constexpr float kMinYawRate = 0.1f;

    HandbrakeAction(const boost::shared_ptr<track::IRaceScene>& scene,
                    const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                    DriverActionType type);

    bool OnEvent(const qx::Event&) override { return false; }
    void OnReset() override;
    int GetPointsToAward() override;
    bool IsHandbrakeAction() const override { return true; }
    void OnUpdate(const qx::Timestep& step) override;

    void SetPlayerProbe(const IPlayerProbe* probe) { m_Probe.Set(probe); }
    bool IsWaiting() const { return m_Waiting; }
    bool IsTurning() const { return m_Turning; }

private:
    bool m_Waiting = true;
    bool m_Turning = false;
    int32_t m_TurnSign = 0;
    float m_ReferenceX = 0.0f;
    float m_ReferenceZ = 0.0f;
    PlayerProbeSlot m_Probe;
};

// Sliding the rear at speed, paid per interval; a drift survives breaks in
// the slide shorter than the grace time.
class DriftAction : public DriverActionAccumulative {
public:
    static constexpr float kGraceTime = 0.2f;

    DriftAction(const boost::shared_ptr<track::IRaceScene>& scene,
                const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                DriverActionType type);

    bool OnEvent(const qx::Event&) override { return false; }
    void OnReset() override;
    int GetPointsToAward() override;
    float GetPointsIterationTime() override;
    void OnUpdate(const qx::Timestep& step) override;

    void SetPlayerProbe(const IPlayerProbe* probe) { m_Probe.Set(probe); }
    bool IsDrifting() const { return m_Drifting; }

private:
    float m_SlideTime = 0.0f;
    bool m_Drifting = false;
    float m_GraceTimer = 0.0f;
    PlayerProbeSlot m_Probe;
};

// Burning nitro (gadget 3), paid per interval while it burns.
class NitroAction : public DriverActionAccumulative {
public:
    NitroAction(const boost::shared_ptr<track::IRaceScene>& scene,
                const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                DriverActionType type);

    bool OnEvent(const qx::Event&) override { return false; }
    void OnReset() override;
    int GetPointsToAward() override;
    float GetPointsIterationTime() override;
    bool IsNitroAction() const override { return true; }
    void OnUpdate(const qx::Timestep& step) override;

private:
    // The player's, taken at construction; null when there was none.
    boost::shared_ptr<powerups::PowerUpManager> m_PowerUpManager;
    bool m_NitroOn = false;
};

// Driving above the minimum speed without touching anything for the clean
// time.
class CleanRunAction : public DriverAction {
public:
    CleanRunAction(const boost::shared_ptr<track::IRaceScene>& scene,
                   const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                   DriverActionType type);

    // Collisions restart the count even while the action is disabled.
    bool OnEvent(const qx::Event& event) override;
    void OnReset() override;
    int GetPointsToAward() override;
    void OnUpdate(const qx::Timestep& step) override;

    void SetPlayerProbe(const IPlayerProbe* probe) { m_Probe.Set(probe); }
    float GetCleanTime() const { return m_CleanTime; }

private:
    float m_CleanTime = 0.0f;
    PlayerProbeSlot m_Probe;
    PlayerActorListening m_Listening;
};

// A race position gained, at most once per timeout and never twice for the
// same place. Reads the ranking through the race component; a race that
// ranks nobody (every driver 0) pays nothing.
class MovingUpAction : public DriverAction {
public:
    MovingUpAction(const boost::shared_ptr<track::IRaceScene>& scene,
                   const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                   DriverActionType type);

    bool OnEvent(const qx::Event&) override { return false; }
    void OnReset() override;
    int GetPointsToAward() override;
    void OnUpdate(const qx::Timestep& step) override;

    // The race whose ranking is read; not kept alive (a handle whose actor
    // has gone is not used). Without one the action stays idle.
    void SetRaceComponent(const qx::componentsold::component_ptr<track::IRaceRules>& race) { m_Race = race; }

private:
    qx::componentsold::component_ptr<track::IRaceRules> m_Race;
    bool m_FirstFrame = true;
    int32_t m_PreviousPosition = 0;
    int32_t m_PaidPosition = 0;
    float m_Timer = 0.0f;
};

}  // namespace driveractions
}  // namespace zarn
