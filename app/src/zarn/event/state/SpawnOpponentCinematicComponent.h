#pragma once
// Brings the opponent into a running race: both cars leave physics control
// and run along the centre of the main path at kCarVelocity, the opponent
// 60 m ahead of the player (a racer) or 60 m behind (a police car), while a
// camera of its own swings from beside the player to behind it, across to
// beside the opponent, holds there in slow motion under a white flash and
// swings back before the in-game camera takes over. When it ends normal
// time returns and both cars are launched forward at kCarVelocity.
//
// Only the physics world is slowed: the cinematic's own clock runs on the
// race's frame steps, so its phase times are real time.
//
// A cinematic state whose racer or cop has gone away still runs its whole
// time and finishes on time: the missing car is neither placed nor looked
// at (the camera keeps the view of the car it has).
//
// Game thread only; the owning cinematic state activates and steps it.
// Scene data: "TriggerTime", float seconds (0); made in code it runs
// kTriggerSeconds.

#include <boost/shared_ptr.hpp>

#include "vectormath/Vector3.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/track/TrackSplineCoordinate.h"

namespace zarn {
namespace cameras {
class DumbCameraController;
}  // namespace cameras
namespace car {
class RaycastDriver;
}  // namespace car

namespace event {
namespace state {

class SpawnOpponentCinematicComponent : public TimedCallbackComponent {
public:
    typedef boost::shared_ptr<car::RaycastDriver> DriverPtr;

    static constexpr float kTriggerSeconds = 5.75f;
    // Speed of both cars along the path and at the launch, m/s.
    static constexpr float kCarVelocity = 24.000193f;
    // The opponent's distance from the player along the main path: ahead
    // for a racer, behind for a police car.
    static constexpr float kOpponentDistanceMetres = 60.0f;
    static constexpr float kCameraFovyDegrees = 62.0f;
    // Every car: enabled, under its inactive cutscene controller, kinematic,
    // out of collisions; the traffic off.
    static constexpr RaceComponent::DriverStateMod kCinematicDriverState = 0x1a52;
    static constexpr RaceComponent::TrafficState kTrafficOff = 4;
    // The side view: back along the tangent, out along the side vector, and
    // the eye's height above the ground (metres).
    static constexpr float kSideViewBackMetres = 3.0f;
    static constexpr float kSideViewSideMetres = 1.25f;
    static constexpr float kEyeHeightMetres = 1.6f;
    // The behind view: back along the tangent, and how far above the track
    // point it looks (metres).
    static constexpr float kBehindViewBackMetres = 3.25f;
    static constexpr float kBehindViewLookUpMetres = 0.4f;
    // Phase times (seconds): swing behind the player, across to the
    // opponent, hold, swing back.
    static constexpr float kBehindPlayerSeconds = 2.0f;
    static constexpr float kHoldOpponentSeconds = 3.25f;
    static constexpr float kReturnSeconds = 4.75f;
    static constexpr float kSlowMotionScale = 0.05f;
    static constexpr float kFlashSeconds = 0.55f;
    // The hand-over starts here and fades over kCrossFadeEndSeconds minus
    // the time of the frame that starts it.
    static constexpr float kCrossFadeSeconds = 5.25f;
    static constexpr float kCrossFadeEndSeconds = 5.7f;

    SpawnOpponentCinematicComponent();
    ~SpawnOpponentCinematicComponent() override;

    // "SpawnOpponentCinematicComponent", parent "TimedCallbackComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Calls LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "TriggerTime" (the timed callback's).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    void OnActivate() override;
    // Clears finished, flash played and cross-fade started.
    void OnReset() override;
    void OnFixedUpdate(const qx::Timestep& step) override;
    void OnFrameUpdate(const qx::Timestep& step) override;
    // Normal physics time, then both cars launched forward.
    void OnFinish() override;

    // The eye beside and behind the driver's track point, and that point;
    // false (eye and target untouched) without a driver or track position.
    bool CalculateCameraValuesSideOfDriver(const DriverPtr& driver, Vectormath::Aos::Vector3& eye,
                                           Vectormath::Aos::Vector3& target) const;
    // The car put on the main path at the coordinate plus extraMetres,
    // wrapped into the path's length; at once for a step under 1 ms, else
    // moved over the step (which gives it the move's velocity). Nothing
    // without a driver or path.
    void UpdateCarOnSpline(const qx::Timestep& step, const DriverPtr& driver, float extraMetres);
    // The player's car at the coordinate, the opponent 60 m from it.
    void UpdateCarsOnSpline(const qx::Timestep& step);
    // Linear velocity along the car's forward axis at speed, no spin; a car
    // without a rigid body or transform is left alone.
    static void ApplyCarSpeed(const DriverPtr& driver, float speed);
    // The camera for the current time's phase.
    void UpdateCamera();
    // The camera at eye (raised by the track's height under it) looking at
    // target.
    void UpdateCamera(const Vectormath::Aos::Vector3& eye, const Vectormath::Aos::Vector3& target);

    // The physics world's time scale at t seconds; negative while the
    // cinematic leaves it alone (from kTriggerSeconds on).
    static float PhysicsTimeScaleAt(float seconds);

    CinematicTarget GetPlayerTarget() const { return m_PlayerTarget; }
    CinematicTarget GetOpponentTarget() const { return m_OpponentTarget; }
    const track::TrackSplineCoordinate& GetCoordinate() const { return m_Coordinate; }
    const boost::shared_ptr<cameras::DumbCameraController>& GetCamera() const { return m_Camera; }
    bool IsFlashPlayed() const { return m_FlashPlayed; }
    bool IsCrossFadeStarted() const { return m_CrossFadeStarted; }

private:
    bool InternalBehindView(const DriverPtr& driver, Vectormath::Aos::Vector3& eye,
                            Vectormath::Aos::Vector3& target) const;
    DriverPtr InternalDriver(CinematicTarget target) const;
    void InternalSetPhysicsTimeScale(float scale) const;

    CinematicTarget m_PlayerTarget;
    CinematicTarget m_OpponentTarget;
    track::TrackSplineCoordinate m_Coordinate;
    boost::shared_ptr<cameras::DumbCameraController> m_Camera;
    bool m_FlashPlayed;
    bool m_CrossFadeStarted;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
