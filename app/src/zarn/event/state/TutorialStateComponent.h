#pragma once
// The driving tutorial as a race state. While it runs the player's car is
// alone on the road (every other driver switched off, traffic off) and the
// state walks the player through eight sub-states in a fixed order: a
// pause, accelerating, steering, braking, nitro, bounty actions, a
// handbrake 180 and a closing text. Each sub-state shows its prompt on the
// HUD's tutorial overlay, enables only the driver actions and gadgets it
// teaches and waits until the player has done what it asks and its minimum
// time has passed. Time counts only while no prompt animates, and input
// given while one animates does not count. The last sub-state marks the
// tutorial complete, saves and finishes, which hands control back to the
// owning mode through the on-complete callback.
//
// Data never places the state: a pursuit mode creates it in code while it
// reads its data, when the tutorial is pending in a single-player race, and
// runs it between its tutorial intro and outro.
//
// What the state reaches beyond the race-state services (options,
// progression, save, usage events, the driver actions, the tuning values,
// the player car's speed) comes through its TutorialServices; by default
// each asks the race's host (the state's, see RaceStateComponent) when
// called, and a test hands in its own. The
// HUD is the race component's (GetHUD); without one the prompts are left
// out and the prompt never counts as animating.
//
// Threads: game thread only; activation, deactivation and the driver's
// events come from the race state machinery and the local driver during the
// race update, the fixed update from the race's fixed step. The scene owns
// the actor and with it the state; the state holds the local driver only
// while active.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "zarn/driveractions/events/EventIds.h"
#include "zarn/event/race/RaceStateComponent.h"

namespace qx {
class Event;
namespace componentsold {
class SceneDeserializer;
}  // namespace componentsold
namespace serialization {
class Object;
}  // namespace serialization
}  // namespace qx

namespace zarn {
namespace car {
class RaycastDriver;
}  // namespace car
namespace driveractions {
class DriverActionManager;
}  // namespace driveractions

namespace event {

class IRaceHUD;
class ITutorialHUD;

namespace state {

class TutorialStateComponent : public RaceStateComponent, public qx::IEventListener {
public:
    // The sub-states, in the order they run; 0 before the first activation.
    enum SubState : int32_t {
        kNotStarted = 0,
        kPause = 1,
        kAccelerate = 2,
        kSteer = 3,
        kBrake = 4,
        kNitro = 5,
        kBountyActions = 6,
        kHandbrakeTurn = 7,
        kComplete = 8,
    };

    static constexpr float kShortMinimumSeconds = 1.5f;       // sub-states 1, 3, 4, 5, 7
    static constexpr float kLongMinimumSeconds = 5.0f;        // sub-states 2 and 8
    static constexpr float kBountyMinimumSeconds = 10.0f;     // sub-state 6
    static constexpr float kDefaultSteeringThreshold = 8.0f;  // absolute steering value
    static constexpr float kDefaultHandbrakeSpeed = 40.0f;    // metres per second
    // The drivers' switch at activation: the player's car racing under its
    // own controller, every other car off, the traffic off.
    static constexpr uint16_t kLocalDriverState = 0x15a1;
    static constexpr uint16_t kOtherDriverState = 0x2002;
    static constexpr int32_t kTrafficState = 4;
    // The usage events, their value and their track labels.
    static constexpr int32_t kStartUsageEvent = 30045;
    static constexpr int32_t kCompleteUsageEvent = 30034;
    static constexpr int32_t kUsageEventValue = 15;
    static const wchar_t* const kCopTrackLabel;    // "Cop Tutorial Track"
    static const wchar_t* const kRacerTrackLabel;  // "Racer Tutorial Track"
    // Posted on the driver when a 180-degree handbrake turn completes.
    static constexpr int32_t kHandbrakeTurnEvent = driveractions::kHandbrakeTurnEventId;
    // The nitro gadget's id.
    static constexpr int32_t kNitroPowerUp = 3;
    // The prompts' string ids.
    static const wchar_t* const kAccelerateAutomaticallyText;  // "TUTORIAL_ACCELERATE_AUTOMATICALLY"
    static const wchar_t* const kAccelerateManuallyText;       // "TUTORIAL_ACCELERATE_MANUALLY"
    static const wchar_t* const kSteerText;                    // "TUTORIAL_TILT_TO_STEER"
    static const wchar_t* const kBrakeText;                    // "TUTORIAL_PRESS_TO_BRAKE"
    static const wchar_t* const kNitroText;                    // "TUTORIAL_SWIPE_UP_TO_NITRO"
    static const wchar_t* const kBountyActionsText;            // "TUTORIAL_ACTIONS_FOR_BOUNTY"
    static const wchar_t* const kHandbrakeTurnText;            // "TUTORIAL_HANDBRAKE_180"
    static const wchar_t* const kCompleteText;                 // "TUTORIAL_COMPLETE"
    static const wchar_t* const kSpeedUpWarning;               // "PLAYER_NOTIFY_SPEED_UP"

    // What the tutorial reaches outside the race state's services. An empty
    // function leaves its step out: no automatic acceleration, the tutorial
    // not pending, no save, no usage event, no driver actions, the default
    // tuning values and a standing player car.
    struct TutorialServices {
        // The AutoAccelerate option and the options' tutorial-pending flag.
        boost::function<bool()> m_IsAutoAccelerateOn;
        boost::function<bool()> m_IsTutorialPending;
        boost::function<void()> m_ClearTutorialPending;
        // ProgressionManager::SetTutorialComplete.
        boost::function<void(bool)> m_SetTutorialComplete;
        // SaveGame::Save with SaveGame::s_FilepathBin.
        boost::function<void()> m_Save;
        // PELIO::LogOrvoServer (id, value, track label).
        boost::function<void(int32_t, int32_t, const qx::String&)> m_LogUsageEvent;
        // The race's driver-action manager; null without one.
        boost::function<boost::shared_ptr<driveractions::DriverActionManager>()> m_GetDriverActionManager;
        // The tuning table's steering threshold and handbrake speed.
        boost::function<float()> m_GetSteeringThreshold;
        boost::function<float()> m_GetHandbrakeSpeed;
        // The average speed (m/s) of the race scene's player car.
        boost::function<float()> m_GetPlayerAverageSpeed;
    };

    // The services as the race's host offers them: each function asks the
    // source for the host when called, never at construction; without one
    // (or with an empty source) it answers nothing.
    static TutorialServices GetApplicationTutorialServices(const RaceHostSource& host = RaceHostSource());

    // Sub-state 0, timer 0, no driver, every flag false.
    TutorialStateComponent();
    ~TutorialStateComponent() override;

    // "TutorialStateComponent", parent "RaceState".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Reads nothing.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void SetTutorialServices(const TutorialServices& services) { m_TutorialServices = services; }
    const TutorialServices& GetTutorialServices() const { return m_TutorialServices; }

    // Switches the drivers, snaps the camera, takes the local driver and
    // listens to it, disables its gadgets, prepares the HUD, starts at
    // sub-state 1 with every flag cleared (so a restarted race runs the
    // whole tutorial again) and records the start usage event.
    void OnActivate() override;
    // Gives the gadgets back, stops listening, restores the HUD and lets go
    // of the driver.
    void OnDeactivate() override;
    // Forwards to FixedUpdateSubState.
    void OnFixedUpdate(const qx::Timestep& step) override;
    // Notes a handbrake turn made during sub-state 7 while no prompt
    // animates; never consumes an event (false).
    bool OnEvent(const qx::Event& event) override;
    // True: horizon tilt stays on while the tutorial runs.
    bool EnableHorizonTilt() override { return true; }

    // The two steps of the sub-state machine: entering the current
    // sub-state (timer 0, its prompt and switches), and one fixed step of
    // its checks, moving on at most once per step.
    void StartCurrentSubState();
    void FixedUpdateSubState(const qx::Timestep& step);

    int32_t GetCurrentSubState() const { return m_CurrentSubState; }
    // Seconds spent in the current sub-state while no prompt animated.
    float GetSubStateTimer() const { return m_SubStateTimer; }
    const boost::shared_ptr<car::RaycastDriver>& GetLocalDriver() const { return m_LocalDriver; }
    bool HasSteered() const { return m_Steered; }
    bool HasAccelerated() const { return m_Accelerated; }
    bool HasBraked() const { return m_Braked; }
    bool IsNitroEnabled() const { return m_NitroEnabled; }
    bool HasNitroFired() const { return m_NitroFired; }
    bool IsNitroSpent() const { return m_NitroSpent; }
    bool AreBountyActionsEnabled() const { return m_BountyActionsEnabled; }
    bool IsHandbrakeEnabled() const { return m_HandbrakeEnabled; }
    bool IsHandbrakeTurnDone() const { return m_HandbrakeTurnDone; }
    bool IsClosingTextHidden() const { return m_ClosingTextHidden; }

    // The minimum time of a sub-state (0 for a value outside 1 to 8).
    static float GetMinimumSeconds(int32_t subState);

private:
    void InternalClearFlags();
    void InternalMoveOn();
    bool InternalMinimumTimePassed() const;
    bool InternalIsPromptAnimating() const;
    ITutorialHUD* InternalTutorialHUD() const;
    IRaceHUD* InternalHUD() const;
    boost::shared_ptr<driveractions::DriverActionManager> InternalDriverActions() const;
    void InternalLogUsageEvent(int32_t id) const;
    float InternalInput(int input) const;
    float InternalSteeringValue() const;

    void InternalUpdateAccelerate();
    void InternalUpdateSteer();
    void InternalUpdateBrake();
    void InternalUpdateNitro();
    void InternalUpdateBountyActions();
    void InternalUpdateHandbrakeTurn();
    void InternalUpdateComplete();

    TutorialServices m_TutorialServices;
    int32_t m_CurrentSubState;
    float m_SubStateTimer;
    boost::shared_ptr<car::RaycastDriver> m_LocalDriver;
    bool m_Steered;
    bool m_Accelerated;
    bool m_Braked;
    bool m_NitroEnabled;
    bool m_NitroFired;
    bool m_NitroSpent;
    bool m_BountyActionsEnabled;
    bool m_HandbrakeEnabled;
    bool m_HandbrakeTurnDone;
    bool m_ClosingTextHidden;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
