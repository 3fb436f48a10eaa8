#pragma once
// The wreck of the car that its cinematic state targets: a white flash, the
// car's crash sequence, a low road camera 50 m ahead in the direction of
// travel and 4 m aside looking back at it, and time slowed to a fifth and
// brought back to normal over the first half second of fixed steps.
//
// An outro explosion stops every car and the traffic's spawning, and leaves
// on the road only the traffic car that the wreck last hit; another changes
// only the target car. The slow motion is undone when the state ends, so a
// trigger time shorter than the ramp does not leave the race running slowed.
//
// Game thread only. Scene data: "TriggerTime", float seconds (0);
// "IsOutro", bool (false).

#include <boost/shared_ptr.hpp>

#include "vectormath/Vector3.h"
#include "zarn/car/damage/CarCrashManager.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/state/FixedUpdateTimedCallbackComponent.h"

namespace zarn {
namespace cameras {
class TrackPositionCameraController;
}  // namespace cameras

namespace event {
namespace state {

class ExplodeCarCinematicComponent : public FixedUpdateTimedCallbackComponent {
public:
    static constexpr float kFlashSeconds = 0.6f;
    // The car's state while it burns: under its AI substitute, inactive,
    // dynamic body in collision group 2.
    static constexpr RaceComponent::DriverStateMod kWreckState = 0x58A;
    // The traffic keeps its cars but spawns no more.
    static constexpr RaceComponent::TrafficState kTrafficNoSpawning = 3;
    // The time scale is held at kSlowScale up to kSlowSeconds of fixed-step
    // time, then rises by kScaleRisePerSecond to 1 (reached at 0.48 s).
    static constexpr float kSlowScale = 0.2f;
    static constexpr float kSlowSeconds = 0.2f;
    static constexpr float kScaleRisePerSecond = 2.857143f;
    // The road camera: metres ahead of the car and to its side, and its
    // drift along the track (m/s, against the direction of travel) and
    // across it.
    static constexpr float kCameraAheadMetres = 50.0f;
    static constexpr float kCameraSideMetres = -4.0f;
    static constexpr float kCameraAlongSpeed = -10.0f;
    static constexpr float kCameraLateralSpeed = 0.1f;
    // Seconds an outro explosion runs.
    static constexpr float kOutroTriggerSeconds = 2.0f;
    // The bit under which a flipped car is put back on its wheels.
    static constexpr uint32_t kAutomaticFlipReset = 4;

    ExplodeCarCinematicComponent();
    ~ExplodeCarCinematicComponent() override;

    // "ExplodeCarCinematicComponent", parent
    // "FixedUpdateTimedCallbackComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Calls LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "TriggerTime", then "IsOutro".
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnFixedUpdate(const qx::Timestep& step) override;

    void SetIsOutro(bool outro) { m_IsOutro = outro; }
    bool IsOutro() const { return m_IsOutro; }
    // The time scale at t seconds of fixed-step time.
    static float TimeScaleAt(float seconds);
    float GetSlowMotionClock() const { return m_SlowMotionClock; }
    const car::CarCrashManager& GetCrashManager() const { return m_Crash; }
    const boost::shared_ptr<cameras::TrackPositionCameraController>& GetRoadCamera() const { return m_Camera; }

private:
    void InternalPlaceCamera(const boost::shared_ptr<car::RaycastDriver>& car, const Vectormath::Aos::Vector3& velocity);
    void InternalKeepTrafficCarHit(const boost::shared_ptr<car::RaycastDriver>& car);

    bool m_IsOutro;
    float m_SlowMotionClock;
    car::CarCrashManager m_Crash;
    boost::shared_ptr<cameras::TrackPositionCameraController> m_Camera;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
