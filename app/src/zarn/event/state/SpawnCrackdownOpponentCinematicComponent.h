#pragma once
// Shows a newly spawned opponent without stopping the race: the camera
// swings in 0.15 s from behind the police car to behind the racer, holds
// there while the whole race runs at 0.075 of its speed under a white
// flash, and swings back to the police car before the in-game camera takes
// over. The cars keep driving; the player's car is left on its AI
// controller (the owning mode's next state sets the drivers up again).
// Tyre and gadget sounds are turned down meanwhile and come back at 0.6
// and 1.0 at the end, not to whatever they were before.
//
// Its clock runs on the race layer's scaled frame steps, so its times are
// race time: the whole cinematic lasts far longer than 0.43 s of real time.
//
// A cinematic state whose racer or cop has gone away still finishes on
// time; the camera keeps the view of the car it has.
//
// Game thread only; the owning cinematic state activates and steps it.
// Scene data: "TriggerTime", float seconds (0); made in code it runs
// kTriggerSeconds.

#include <boost/shared_ptr.hpp>

#include "vectormath/Vector3.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"

namespace zarn {
namespace cameras {
class DumbCameraController;
}  // namespace cameras
namespace car {
class RaycastDriver;
}  // namespace car

namespace event {
namespace state {

class SpawnCrackdownOpponentCinematicComponent : public TimedCallbackComponent {
public:
    typedef boost::shared_ptr<car::RaycastDriver> DriverPtr;

    static constexpr float kTriggerSeconds = 0.43f;
    // Phase times (seconds): swing to the racer, hold, swing back.
    static constexpr float kHoldSeconds = 0.15f;
    static constexpr float kReturnSeconds = 0.3f;
    static constexpr float kCameraFovyDegrees = 62.0f;
    static constexpr float kCrossFadeInSeconds = 0.15f;
    // The behind view: back along the direction of travel, the eye's height
    // above the ground, and how far above the track point it looks
    // (metres).
    static constexpr float kBehindViewBackMetres = 4.0f;
    static constexpr float kEyeHeightMetres = 2.0f;
    static constexpr float kBehindViewLookUpMetres = 0.4f;
    static constexpr float kSlowestSpeed = 0.075f;
    static constexpr float kFlashSeconds = 0.55f;
    // The hand-over fades over kCrossFadeEndSeconds minus the time of the
    // frame that starts it.
    static constexpr float kCrossFadeEndSeconds = 0.38f;
    // The local car: enabled, under its active AI controller, dynamic, in
    // the racing group. Every other car and the traffic are left as they
    // are.
    static constexpr RaceComponent::DriverStateMod kLocalDriverState = 0x1989;
    static constexpr RaceComponent::DriverStateMod kOtherDriverState = 0;
    static constexpr RaceComponent::TrafficState kTrafficUnchanged = 0;
    static const wchar_t* const kTyreSoundCategory;     // "sounds/in_game/tyres"
    static const wchar_t* const kPowerUpSoundCategory;  // "sounds/in_game/powerups"
    static constexpr float kSoundFadeSpeed = 2.0f;
    static constexpr float kTyreVolumeDuring = 0.15f;
    static constexpr float kPowerUpVolumeDuring = 0.15f;
    static constexpr float kTyreVolumeAfter = 0.6f;
    static constexpr float kPowerUpVolumeAfter = 1.0f;

    SpawnCrackdownOpponentCinematicComponent();
    ~SpawnCrackdownOpponentCinematicComponent() override;

    // "SpawnCrackdownOpponentCinematicComponent", parent
    // "TimedCallbackComponent".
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
    // The sounds back up, then the race at full speed.
    void OnFinish() override;

    // The eye behind the driver's track point along its direction of travel
    // (against the spline when it drives against it), and a point above
    // the track point; false (eye and target untouched) without a driver or
    // track position.
    bool CalculateCameraValuesBehindDriver(const DriverPtr& driver, Vectormath::Aos::Vector3& eye,
                                           Vectormath::Aos::Vector3& target) const;
    // The camera for the current time's phase.
    void UpdateCamera();
    // The camera at eye (raised by the track's height under it) looking at
    // target.
    void UpdateCamera(const Vectormath::Aos::Vector3& eye, const Vectormath::Aos::Vector3& target);
    void FadeOutSoundEffects();
    void FadeInSoundEffects();

    // The race's simulation speed at t seconds of race time; negative while
    // the cinematic leaves it alone (from kTriggerSeconds on).
    static float SimulationSpeedAt(float seconds);

    const boost::shared_ptr<cameras::DumbCameraController>& GetCamera() const { return m_Camera; }
    bool IsFlashPlayed() const { return m_FlashPlayed; }
    bool IsCrossFadeStarted() const { return m_CrossFadeStarted; }

private:
    void InternalSetSimulationSpeed(float speed) const;
    void InternalStartCategoryFade(const wchar_t* category, float volume) const;

    boost::shared_ptr<cameras::DumbCameraController> m_Camera;
    bool m_FlashPlayed;
    bool m_CrossFadeStarted;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
