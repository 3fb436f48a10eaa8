#pragma once
// One ambient traffic car. Its body is kinematic while it drives: every
// physics sub-step the traffic manager moves it along a lane of the track
// at a speed that eases towards a target, turned to the road and with its
// wheels spun to match. It brakes to a stop (sounding its horn) when the
// manager finds an obstacle ahead, and the first moving body that hits it
// turns it into an ordinary dynamic body that slides on two simple tyre
// impulses until the manager takes it back.
//
// Owner and thread: made once per event by the traffic manager, which
// holds it with the race scene; game thread only (the moves run inside the
// physics step, the collision callback from its contact processing, the
// horn update in the drivers' fixed step).

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackCarDirection.h"
#include "zarn/track/TrackSplineCoordinate.h"

namespace qx {
namespace componentsold {
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class ShadowComponent;
class VehicleInputStateComponent;
}  // namespace car
namespace sound {
class Sound;
}
namespace track {
class PathComponent;
class PathNodeComponent;
class TrackFollowingComponent;
class TrafficLaneComponent;
}  // namespace track

namespace traffic {

class TrafficDescriptionComponent;
class TrafficDriverWheelComponent;

class TrafficDriver : public car::Driver, public track::ITrafficCar {
public:
    enum CarState { None = 0, Idle = 1, Driving = 2, Braking = 3, Crashed = 5, Retiring = 6 };

    typedef qx::componentsold::component_ptr<TrafficDriverWheelComponent> WheelPtr;
    typedef orvostl::vector<WheelPtr> WheelList;
    typedef qx::componentsold::component_ptr<track::TrafficLaneComponent> LanePtr;
    typedef orvostl::vector<LanePtr> LaneList;
    typedef qx::componentsold::component_ptr<track::PathComponent> PathPtr;

    static const wchar_t* const kHornSound;  // "effects/traffic/horn"
    static constexpr float kSpawnHeightMetres = 0.35f;
    static constexpr float kSpawnLateralSpeed = 6.0f;  // m/s
    static constexpr float kMass = 600.0f;
    static constexpr int16_t kCollisionGroup = 4;
    static constexpr int16_t kKinematicMask = 6;
    static constexpr int16_t kCrashedMask = 63;
    static constexpr float kAccelerationRate = 12.5f;  // km/h per second
    static constexpr float kBrakingRate = 22.5f;  // km/h per second
    // Lane speed (km/h) to body velocity: 0.25, not 1/3.6; the crash
    // reactions were tuned on the slower figure.
    static constexpr float kVelocityScale = 0.25f;
    static constexpr float kKilometresPerHourMillisecondsToMetres = 0.0002777778f;
    static constexpr float kTyreOffsetMetres = 1.8f;
    static constexpr float kFrontTyreBiasDegrees = 10.0f;
    static constexpr float kMinimumUpright = 0.8f;
    // Both traffic speeds are scaled by the cars' global speed scale.
    static constexpr float kGlobalSpeedScale = 0.79f;

    // The generator takes its seed from the engine's clock, or the one given
    // (the race's, TrafficManager).
    TrafficDriver();
    explicit TrafficDriver(uint32_t seed);
    ~TrafficDriver() override;

    // Driver.
    void OnCollision(const RigidBodyPtr& other) override;
    float GetSpeed() const override { return m_Speed; }
    float GetScaledSpeed() const override { return m_Speed / kGlobalSpeedScale; }
    bool IsTraffic() const override { return true; }
    bool IsEnabled() const override { return m_Enabled; }

    // The state machine: a change runs the new state's entry action.
    void StateTransition(CarState state);
    CarState GetState() const { return m_State; }
    // False also hides the car; true does not show it (Driving does).
    void SetEnabled(bool enabled);
    // Lane and target speed (km/h) and the rate of change (km/h per second).
    void SetSpeed(float speed, float rate);
    void SetSecondsToLookAhead(float seconds) { m_LookAheadSeconds = seconds; }
    float GetSecondsToLookAhead() const { return m_LookAheadSeconds; }
    // km/h: the player-direction speed when the two agree, else the
    // opposite-direction one, both scaled.
    static float GetSpeedForDirection(track::TrackCarDirection::CarDirection direction,
                                      track::TrackCarDirection::CarDirection playerDirection);

    void SpawnCar(const track::TrackSplineCoordinate& coordinate, track::TrackCarDirection::CarDirection direction);
    void Move(const qx::Timestep& step);
    // ITrafficCar: along the path by a distance; the body follows at the
    // next move.
    void MoveAlongSpline(float distance) override;
    // Overlap of the given point (brought once into this car's path) with
    // this car's place, within radius both along and across.
    bool IsCollidingWithCar(float distance, float offset, float radius) const;
    float GetPathDistance() const override;
    float GetOffset() const;
    PathPtr GetCurrentPath() const;
    void SetCurrentPath(const PathPtr& path);
    float GetRadius() const;

    void CalculateLinearVelocity();
    void ApplyTyreImpulse();
    Vectormath::Aos::Vector3 CalculateTyreImpulse(Vectormath::Aos::Vector3 heading, const Vectormath::Aos::Vector3& normal,
                                                  const Vectormath::Aos::Vector3& offset, float biasDegrees) const;
    void UpdateTrafficLane();
    bool GetRandomTrafficLane(const LaneList& lanes, LanePtr& lane);

    // What the manager and the tests read.
    track::TrackCarDirection::CarDirection GetDirection() const { return m_Direction; }
    void SetPlayerDirection(track::TrackCarDirection::CarDirection direction) { m_PlayerDirection = direction; }
    track::TrackCarDirection::CarDirection GetPlayerDirection() const { return m_PlayerDirection; }
    float GetLaneSpeed() const { return m_LaneSpeed; }
    float GetTargetSpeed() const { return m_TargetSpeed; }
    float GetSpeedChangeRate() const { return m_SpeedChangeRate; }
    float GetLateralOffset() const { return m_LateralOffset; }
    float GetTargetLateralOffset() const { return m_TargetLateralOffset; }
    const LanePtr& GetLane() const { return m_Lane; }
    const WheelList& GetWheels() const { return m_Wheels; }
    const qx::componentsold::component_ptr<car::ShadowComponent>& GetShadow() const { return m_Shadow; }
    const boost::shared_ptr<sound::Sound>& GetHorn() const { return m_Horn; }

protected:
    // The horn follows the car while it plays and goes once it stops.
    void OnUpdate(const qx::Timestep& step) override;
    void OnSetTrackComponent() override;
    void OnSetVehicle() override;

private:
    bool InternalHasVehicle() const;
    // The body's collision callback: OnCollision, marked as inside dispatch.
    void InternalOnBodyCollision(const RigidBodyPtr& other);
    void InternalApplyCrashMask();

    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_Transform;
    qx::componentsold::component_ptr<car::ShadowComponent> m_Shadow;
    qx::componentsold::component_ptr<car::VehicleInputStateComponent> m_InputState;
    qx::componentsold::component_ptr<track::PathNodeComponent> m_RememberedPathNode;
    track::TrackCarDirection::CarDirection m_Direction;
    qx::componentsold::component_ptr<track::TrackFollowingComponent> m_TrackFollowing;
    track::TrackCarDirection::CarDirection m_PlayerDirection;
    LanePtr m_Lane;
    qx::componentsold::component_ptr<TrafficDescriptionComponent> m_Description;
    WheelList m_Wheels;
    CarState m_State;
    float m_LookAheadSeconds;
    float m_LaneSpeed;
    float m_TargetSpeed;
    float m_SpeedChangeRate;
    float m_LateralOffset;
    float m_TargetLateralOffset;
    float m_LateralSpeed;
    Orvo::StdC::RandomLinearCongruential m_Random;
    bool m_Enabled;
    boost::shared_ptr<sound::Sound> m_Horn;
    // Metres per second, set at the end of every move.
    float m_Speed;
    // Inside the body's own collision callback: widening the collision
    // filter there would drop the very contact the physics library is
    // still writing, so the crashed mask waits for the next move.
    bool m_InCollision;
    bool m_CrashMaskPending;
};

}  // namespace traffic
}  // namespace zarn
