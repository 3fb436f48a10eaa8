#pragma once
// An arcade engine and gearbox on a car's root actor, beside the raycast
// car. Each gear has a top speed and an acceleration (gear 0 is reverse,
// 1 and up the forward gears); the gearbox shifts by itself on speed
// through a timed clutch, and the RPM and an engine-load value for the
// engine sound follow from speed, gear and clutch.
//
// Each step the car hands it the speed, the throttle and the launch
// throttle, then calls Update. The wheels ask it how hard to drive
// (GetScaledAcceleration, GetReverseGearAcceleration); gadgets change its
// scales and switch nitro, overdrive and EMP; the chase camera reacts to
// its clutch events, which go only to the race scene's cameras and only for
// the local player's car.
//
// An engine with fewer than two gears (no reverse and first) cannot drive:
// it gives no acceleration, keeps the minimum RPM and says so once on
// "Car/EngineComponent/warn".
//
// Game thread, inside the car's fixed step.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseEvent.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"
#include "zarn/car/simulation/CarClutch.h"
#include "zarn/car/simulation/EventIds.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace debug {
class Tweaks;
}
namespace multiplayer {
struct EngineState;
}
namespace track {
class IRaceScene;
}

namespace car {

inline constexpr wchar_t _EngineEventName[] = L"";

// A gear change starts: the clutch is pushed in.
class ClutchPushEvent : public qx::BaseEvent<kClutchPushEventId, &_EngineEventName> {};
// The clutch starts to come out.
class ClutchReleaseEvent : public qx::BaseEvent<kClutchReleaseEventId, &_EngineEventName> {};

// What the engine switches on the car's nitro effect when the actor has
// one: the nitro effect component implements it.
class INitroEffect {
public:
    virtual ~INitroEffect() {}
    virtual void EnableEffect(bool enable) = 0;
    virtual void EnableNitro() = 0;
    virtual void DisableNitro() = 0;
};

class EngineComponent : public qx::componentsold::Component {
public:
    struct Gear {
        float maximumSpeed;  // m/s
        float acceleration;  // m/s^2
    };
    typedef orvostl::vector<Gear> GearList;
    // Gives the race scene of the moment, or null outside races.
    typedef boost::function<boost::shared_ptr<track::IRaceScene>()> RaceSceneSource;

    static constexpr float kDefaultDownshiftFraction = 0.8f;
    static constexpr float kDefaultEngineLoadRate = 3.5f;  // per second
    // Not on the debug menu: the EMP hit cuts speed and forward
    // acceleration to a tenth.
    static constexpr float kEmpTopSpeedFactor = 0.1f;
    static constexpr float kEmpAccelerationFactor = 0.1f;
    // RPM per second of approach while a gear change runs, at the clutch
    // fully out.
    static constexpr float kShiftRpmRate = 6000.0f;

    // No gears, in gear 1, the clutch pushed in (so the first step starts
    // letting it out).
    EngineComponent();
    ~EngineComponent() override;

    // "EngineComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);
    // "MinRPM", "MaxRPM", "ClutchTimeIn", "ClutchTimeOut", "Gears" (objects
    // with "MaximumSpeed" and "Acceleration") and "MaxSpeed" (0 or less:
    // the last gear's maximum speed when there are two gears or more).
    // Values that are not finite numbers read as 0 with a warning line.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Building an engine in code (tools and tests), as the keys above. A
    // gearbox too small for the gear in use puts the engine back in first.
    void SetGears(const GearList& gears);
    const GearList& GetGears() const { return m_Gears; }
    void SetTopSpeed(float topSpeed) { m_TopSpeed = topSpeed; }
    float GetTopSpeed() const { return m_TopSpeed; }
    void SetRpmRange(float minimumRpm, float maximumRpm);
    float GetMinRpm() const { return m_MinRpm; }
    float GetMaxRpm() const { return m_MaxRpm; }
    void SetClutchTimes(float timeIn, float timeOut);
    float GetClutchTimeIn() const { return m_ClutchTimeIn; }
    float GetClutchTimeOut() const { return m_ClutchTimeOut; }

    // The tuning table read for the car scales; not owned. Null (the
    // default) reads the game's one table.
    void SetTweaks(const debug::Tweaks* tweaks) { m_Tweaks = tweaks; }
    // Where the clutch events look for the race scene; an empty function
    // puts back the simulation host's of the car's scene.
    static void SetRaceSceneSource(const RaceSceneSource& source);

    // From the car, each step before Update.
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    void SetThrottlePosition(float throttle) { m_ThrottlePosition = throttle; }
    float GetThrottlePosition() const { return m_ThrottlePosition; }
    void SetLaunchThrottle(float throttle) { m_LaunchThrottle = throttle; }
    float GetLaunchThrottle() const { return m_LaunchThrottle; }
    // RPM, clutch, then the gearbox.
    void Update(const qx::Timestep& step);

    // Speed factor = speed scale x "Cars/Speed Scale" (x the EMP factor
    // while EMP is active); acceleration factor likewise.
    float GetSpeedFactor() const;
    float GetAccelerationFactor() const;
    float GetScaledMaxSpeed() const;
    // 0 at the current gear's or the top speed limit, else the current
    // gear's acceleration x acceleration factor.
    float GetScaledAcceleration() const;
    // Negative; fades with the clutch and ignores EMP and the global
    // acceleration scale. 0 at the reverse gear's speed limit.
    float GetReverseGearAcceleration() const;
    // The largest gear acceleration, at least 0.
    float GetMaxAcceleration() const;
    int GetGearCount() const { return static_cast<int>(m_Gears.size()); }
    int GetCurrentGear() const { return m_CurrentGear; }
    int GetTargetGear() const { return m_TargetGear; }
    float GetRpm() const { return m_Rpm; }
    float GetTargetRpm() const { return m_TargetRpm; }
    float GetRpmRate() const { return m_RpmRate; }
    // The clutch is not fully out.
    bool IsChangingGear() const { return !m_Clutch.IsReleased(); }
    float GetEngineLoad() const { return m_EngineLoad; }
    float GetEngineLoadTarget() const { return m_EngineLoadTarget; }
    bool HasShiftedUp() const { return m_ShiftedUp; }
    const CarClutch& GetClutch() const { return m_Clutch; }
    float GetDownshiftFraction() const { return m_DownshiftFraction; }
    // The debug car editor; a value that is not finite is refused.
    void SetDownshiftFraction(float fraction);

    // The gadgets' boosts.
    void SetSpeedScale(float scale);
    float GetSpeedScale() const { return m_SpeedScale; }
    void SetAccelerationScale(float scale);
    float GetAccelerationScale() const { return m_AccelerationScale; }
    // Also shows or hides the nitro effect (when allowed) and switches it.
    void SetNitroActive(bool on);
    bool IsNitroActive() const { return m_NitroActive; }
    // Shows or hides the nitro effect and remembers whether it may show.
    void EnableNitroEffect(bool on);
    bool IsNitroEffectAllowed() const { return m_NitroEffectAllowed; }
    // Clears nitro without touching the effect.
    void DisableNitro() { m_NitroActive = false; }
    void SetOverdriveActive(bool on) { m_OverdriveActive = on; }
    bool IsOverdriveActive() const { return m_OverdriveActive; }
    void SetEMPActive(bool on) { m_EmpActive = on; }
    bool IsEMPActive() const { return m_EmpActive; }

    // Starts a change to gear: pushes the clutch in and posts the push
    // event. A gear outside the gearbox is refused.
    void ChangeGear(int gear);
    // One gear up or down from the target, without an event; DownGear can
    // reach the reverse gear.
    void UpGear();
    void DownGear();
    // Into gear at once; only 0 < gear < GetGearCount() (reverse refused).
    void SetCurrentGear(int gear);

    void PrepareUpdate(multiplayer::EngineState& out) const;
    // A record whose gears lie outside the gearbox or whose clutch is
    // refused leaves the engine as it was (a warning line, false).
    bool ApplyUpdate(const multiplayer::EngineState& in);

private:
    const debug::Tweaks& InternalTweaks() const;
    bool InternalCanDrive() const;
    void InternalKeepGearsInside();
    float InternalGearRpm(int gear) const;
    void InternalUpdateRpm(const qx::Timestep& step);
    void InternalPostClutchEvent(const qx::Event& event) const;
    INitroEffect* InternalFindNitroEffect() const;

    GearList m_Gears;
    float m_TopSpeed;
    float m_Speed;
    int m_CurrentGear;
    int m_TargetGear;
    float m_DownshiftFraction;
    bool m_ShiftedUp;
    float m_SpeedScale;
    float m_AccelerationScale;
    bool m_NitroActive;
    bool m_OverdriveActive;
    bool m_EmpActive;
    float m_ThrottlePosition;
    float m_LaunchThrottle;
    float m_MinRpm;
    float m_MaxRpm;
    float m_Rpm;
    float m_TargetRpm;
    float m_RpmRate;
    float m_EngineLoad;
    float m_EngineLoadTarget;
    float m_EngineLoadRate;
    float m_ClutchTimeIn;
    float m_ClutchTimeOut;
    CarClutch m_Clutch;
    bool m_NitroEffectAllowed;
    // The under-two-gears warning is said once per engine, not every step.
    mutable bool m_WarnedNoDrive;
    const debug::Tweaks* m_Tweaks;
};

}  // namespace car
}  // namespace zarn
