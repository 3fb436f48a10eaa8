/*
 * Runs the tutorial as a small state machine driven by the race's fixed step. OnActivate takes the
 * local driver, clears the progress flags and enters the pause; FixedUpdateSubState then advances
 * the timer and runs the check of the current sub-state. A check latches what the player did in a
 * flag, and once the minimum time has passed too, InternalMoveOn cleans up the HUD and enters the
 * next sub-state. The handbrake turn arrives differently: OnEvent only sets a flag, which the next
 * fixed step picks up. The closing sub-state calls Finish instead of moving on, and OnDeactivate
 * undoes the driver and HUD set-up.
 */
#include "zarn/event/state/TutorialStateComponent.h"

#include <cmath>

#include "qx/Event.h"
#include "qx/pelio/PELIO.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/IRaceHost.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace event {
namespace state {

const wchar_t* const TutorialStateComponent::kCopTrackLabel = L"Cop Tutorial Track";
const wchar_t* const TutorialStateComponent::kRacerTrackLabel = L"Racer Tutorial Track";
const wchar_t* const TutorialStateComponent::kAccelerateAutomaticallyText = L"TUTORIAL_ACCELERATE_AUTOMATICALLY";
const wchar_t* const TutorialStateComponent::kAccelerateManuallyText = L"TUTORIAL_ACCELERATE_MANUALLY";
const wchar_t* const TutorialStateComponent::kSteerText = L"TUTORIAL_TILT_TO_STEER";
const wchar_t* const TutorialStateComponent::kBrakeText = L"TUTORIAL_PRESS_TO_BRAKE";
const wchar_t* const TutorialStateComponent::kNitroText = L"TUTORIAL_SWIPE_UP_TO_NITRO";
const wchar_t* const TutorialStateComponent::kBountyActionsText = L"TUTORIAL_ACTIONS_FOR_BOUNTY";
const wchar_t* const TutorialStateComponent::kHandbrakeTurnText = L"TUTORIAL_HANDBRAKE_180";
const wchar_t* const TutorialStateComponent::kCompleteText = L"TUTORIAL_COMPLETE";
const wchar_t* const TutorialStateComponent::kSpeedUpWarning = L"PLAYER_NOTIFY_SPEED_UP";

namespace {

// An empty source and a source that returns null look the same to callers: both give null, so one
// check covers them.
IRaceHost* HostOf(const RaceHostSource& host)
{
    return host ? host() : nullptr;
}

// The raw pointer is borrowed from the host's options. The service functions below use it within a
// single call and do not keep it.
gamedata::Options* HostOptions(const RaceHostSource& host)
{
    IRaceHost* race = HostOf(host);
    return race ? race->GetOptions().get() : nullptr;
}

void LogApplicationUsageEvent(int32_t id, int32_t value, const qx::String& label)
{
    qx::pelio::PELIO::GetPELIO().LogOrvoServer(id, value, label);
}

// Comes back null when there is no host, no race view, or the race's driver actions are of another
// type, because the dynamic cast then yields null. Callers check for null before each use.
boost::shared_ptr<driveractions::DriverActionManager> HostDriverActions(const RaceHostSource& host)
{
    IRaceHost* application = HostOf(host);
    const boost::shared_ptr<IRaceView> race =
        application ? application->GetRaceView() : boost::shared_ptr<IRaceView>();
    if (!race)
        return boost::shared_ptr<driveractions::DriverActionManager>();
    return boost::dynamic_pointer_cast<driveractions::DriverActionManager>(race->GetDriverActions());
}

float ApplicationSteeringThreshold()
{
    return debug::Tweaks::GetInstance()->m_TutorialSteeringThreshold;
}

float ApplicationHandbrakeSpeed()
{
    return debug::Tweaks::GetInstance()->m_TutorialMinHandbrakeSpeedMS;
}

// Walks from the host through the race view and the scene to the player's car. A missing link
// reads as a standing car, 0 m/s, which the handbrake sub-state treats as too slow for a positive
// goal.
float HostPlayerAverageSpeed(const RaceHostSource& host)
{
    IRaceHost* application = HostOf(host);
    const boost::shared_ptr<IRaceView> race =
        application ? application->GetRaceView() : boost::shared_ptr<IRaceView>();
    const boost::shared_ptr<layers::ZARNScene> scene = race ? race->GetRaceScene() : boost::shared_ptr<layers::ZARNScene>();
    const boost::shared_ptr<car::RaycastDriver> player = scene ? scene->GetPlayer() : boost::shared_ptr<car::RaycastDriver>();
    if (!player || !player->GetCar())
        return 0.0f;
    return player->GetCar()->GetAverageSpeed();
}

}  // namespace

// Each function that needs the host captures its own copy of the source, because the services are
// stored and called long after the reference passed in here may have ended.
TutorialStateComponent::TutorialServices
TutorialStateComponent::GetApplicationTutorialServices(const RaceHostSource& host)
{
    TutorialServices services;
    services.m_IsAutoAccelerateOn = [host]() {
        const gamedata::Options* options = HostOptions(host);
        return options && options->m_AutoAccelerate.GetValue();
    };
    services.m_IsTutorialPending = [host]() {
        const gamedata::Options* options = HostOptions(host);
        return options && options->m_RunTutorial;
    };
    services.m_ClearTutorialPending = [host]() {
        if (gamedata::Options* options = HostOptions(host))
            options->m_RunTutorial = false;
    };
    services.m_SetTutorialComplete = [host](bool complete) {
        IRaceHost* race = HostOf(host);
        if (race && race->GetProgressionManager())
            race->GetProgressionManager()->SetTutorialComplete(complete);
    };
    // The same save as the race end's.
    services.m_Save = RaceComponent::GetApplicationRaceEndServices(host).m_Save;
    // Plain functions, without a captured host: usage events go to the PELIO singleton, and the
    // two thresholds below come from the Tweaks singleton at each call, so a changed tweak takes
    // effect at once.
    services.m_LogUsageEvent = &LogApplicationUsageEvent;
    services.m_GetDriverActionManager = [host]() { return HostDriverActions(host); };
    services.m_GetSteeringThreshold = &ApplicationSteeringThreshold;
    services.m_GetHandbrakeSpeed = &ApplicationHandbrakeSpeed;
    services.m_GetPlayerAverageSpeed = [host]() { return HostPlayerAverageSpeed(host); };
    return services;
}

// The host source captures this, and services copied from this state carry that pointer with them,
// so such a copy must not be called once the state is destroyed. Nothing is called during
// construction; the source is only stored.
TutorialStateComponent::TutorialStateComponent()
    : m_TutorialServices(GetApplicationTutorialServices([this]() { return GetRaceHost(); })), m_CurrentSubState(kNotStarted), m_SubStateTimer(0.0f)
{
    InternalClearFlags();
}

TutorialStateComponent::~TutorialStateComponent()
{
    // A state destroyed while active must not stay on the driver's list.
    if (m_LocalDriver)
        m_LocalDriver->RemoveEventListener(this);
}

const qx::componentsold::ComponentType* TutorialStateComponent::Type()
{
    return qx::componentsold::DefineComponentType<TutorialStateComponent>(
        L"TutorialStateComponent", RaceStateComponent::Type(), &Create, &Deserialize);
}

const qx::componentsold::ComponentType* TutorialStateComponent::GetType() const
{
    return Type();
}

qx::componentsold::component_ptr<qx::componentsold::Component> TutorialStateComponent::Create()
{
    return qx::componentsold::component_ptr<qx::componentsold::Component>(new TutorialStateComponent());
}

void TutorialStateComponent::Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>&,
                                         const qx::serialization::Object&, qx::componentsold::SceneDeserializer&)
{
}

// These times are a lower bound, not a schedule: a sub-state that waits for the player lasts as
// long as the player takes. Steering, for example, ends no sooner than just after 1.5 seconds, but
// may run much longer.
float TutorialStateComponent::GetMinimumSeconds(int32_t subState)
{
    switch (subState) {
    case kPause:
    case kSteer:
    case kBrake:
    case kNitro:
    case kHandbrakeTurn:
        return kShortMinimumSeconds;
    case kAccelerate:
    case kComplete:
        return kLongMinimumSeconds;
    case kBountyActions:
        return kBountyMinimumSeconds;
    default:
        return 0.0f;
    }
}

// Resets only the progress flags. The sub-state and its timer are set separately, by OnActivate
// and StartCurrentSubState.
void TutorialStateComponent::InternalClearFlags()
{
    m_Steered = false;
    m_Accelerated = false;
    m_Braked = false;
    m_NitroEnabled = false;
    m_NitroFired = false;
    m_NitroSpent = false;
    m_BountyActionsEnabled = false;
    m_HandbrakeEnabled = false;
    m_HandbrakeTurnDone = false;
    m_ClosingTextHidden = false;
}

IRaceHUD* TutorialStateComponent::InternalHUD() const
{
    RaceComponent* race = GetRaceComponent();
    return race ? race->GetHUD() : nullptr;
}

// Points into the race's HUD object, so the result is fetched again for each use instead of being
// stored in the state.
ITutorialHUD* TutorialStateComponent::InternalTutorialHUD() const
{
    IRaceHUD* hud = InternalHUD();
    return hud ? &hud->GetTutorialHUD() : nullptr;
}

bool TutorialStateComponent::InternalIsPromptAnimating() const
{
    const ITutorialHUD* tutorial = InternalTutorialHUD();
    return tutorial && tutorial->IsTutorialTextAnimating();
}

// Asks for the manager at each use and stores nothing, so the state does not keep the manager
// alive between steps.
boost::shared_ptr<driveractions::DriverActionManager> TutorialStateComponent::InternalDriverActions() const
{
    if (!m_TutorialServices.m_GetDriverActionManager)
        return boost::shared_ptr<driveractions::DriverActionManager>();
    return m_TutorialServices.m_GetDriverActionManager();
}

void TutorialStateComponent::InternalLogUsageEvent(int32_t id) const
{
    if (!m_TutorialServices.m_LogUsageEvent)
        return;
    // The label depends on the local driver, so an event logged before the driver is taken would
    // carry the racer label even for a cop. That is also the label used when there is no driver.
    const bool cop = m_LocalDriver && m_LocalDriver->IsCop();
    m_TutorialServices.m_LogUsageEvent(id, kUsageEventValue, qx::String(cop ? kCopTrackLabel : kRacerTrackLabel));
}

void TutorialStateComponent::OnActivate()
{
    RaceComponent* race = GetRaceComponent();
    if (race)
        race->SetDriverStates(kLocalDriverState, kOtherDriverState, kTrafficState);
    if (const boost::shared_ptr<cameras::CameraControllerManager> cameras = GetCameraControllerManager())
        cameras->SnapToInGameCamera();

    // An activation without an earlier deactivation must not leave this
    // state listening twice, or to a driver of an earlier race.
    if (m_LocalDriver)
        m_LocalDriver->RemoveEventListener(this);
    // Null when there is no race component or when the race's local driver is not a RaycastDriver.
    // Later steps test this pointer before using it.
    m_LocalDriver = race ? boost::dynamic_pointer_cast<car::RaycastDriver>(race->GetLocalDriver())
                         : boost::shared_ptr<car::RaycastDriver>();
    if (!m_LocalDriver)
        QX_LOG(warn) << "TutorialStateComponent: no local driver; the tutorial runs without the player's car\n";
    if (m_LocalDriver) {
        // Registers this state by raw pointer, so each path that drops the driver has to remove
        // the listener first: a new activation, OnDeactivate and the destructor.
        m_LocalDriver->AddEventListener(this);
        // Gadgets stay off until the nitro sub-state switches nitro back on; OnDeactivate gives
        // them back.
        if (m_LocalDriver->GetPowerUpManager())
            m_LocalDriver->GetPowerUpManager()->DisablePowerUpsForTutorial();
    }
    if (ITutorialHUD* tutorial = InternalTutorialHUD())
        tutorial->InitialiseForTutorial();

    // A restarted race runs the whole tutorial again: flags left from the
    // earlier run would skip the switches that enable the nitro and the
    // handbrake turn, and the sub-states that wait for them would never end.
    InternalClearFlags();
    // The flags must already be clear here, because entering a sub-state may set one: kAccelerate
    // marks itself as accelerated when the automatic option is on.
    m_CurrentSubState = kPause;
    StartCurrentSubState();
    // Logged last, once the local driver is known, because the driver decides the track label.
    InternalLogUsageEvent(kStartUsageEvent);
}

void TutorialStateComponent::OnDeactivate()
{
    // The driver is released only at the end, since giving back the gadgets and removing the
    // listener both need it. With the pointer reset, the destructor has nothing left to
    // unregister.
    if (m_LocalDriver) {
        if (m_LocalDriver->GetPowerUpManager())
            m_LocalDriver->GetPowerUpManager()->EnablePowerUps();
        m_LocalDriver->RemoveEventListener(this);
    }
    if (ITutorialHUD* tutorial = InternalTutorialHUD())
        tutorial->ResetAfterTutorial();
    m_LocalDriver.reset();
}

void TutorialStateComponent::OnFixedUpdate(const qx::Timestep& step)
{
    FixedUpdateSubState(step);
}

bool TutorialStateComponent::OnEvent(const qx::Event& event)
{
    // A turn made in another sub-state is ignored, so it cannot complete sub-state 7 in advance.
    if (m_CurrentSubState != kHandbrakeTurn || event.GetEventId() != kHandbrakeTurnEvent)
        return false;
    if (InternalIsPromptAnimating())
        return false;
    // Only noted here; InternalUpdateHandbrakeTurn moves on in a fixed step. A turn made 0.5
    // seconds into the sub-state therefore still counts, but the change waits until the timer is
    // past 1.5.
    m_HandbrakeTurnDone = true;
    if (ITutorialHUD* tutorial = InternalTutorialHUD())
        tutorial->HideAllTutorialAnimations();
    return false;
}

// Does the one-off work of entering m_CurrentSubState, so it must run after that value changes.
// Restarting the timer here gives each sub-state its own full minimum time.
void TutorialStateComponent::StartCurrentSubState()
{
    m_SubStateTimer = 0.0f;
    ITutorialHUD* tutorial = InternalTutorialHUD();
    const boost::shared_ptr<driveractions::DriverActionManager> actions = InternalDriverActions();
    switch (m_CurrentSubState) {
    case kAccelerate: {
        // With automatic acceleration there is no throttle press to wait for, so the goal counts
        // as met at once and only the prompt and the 5 second minimum hold the sub-state.
        const bool automatic = m_TutorialServices.m_IsAutoAccelerateOn && m_TutorialServices.m_IsAutoAccelerateOn();
        if (automatic)
            m_Accelerated = true;
        if (tutorial)
            tutorial->ShowTutorialText(qx::String(automatic ? kAccelerateAutomaticallyText : kAccelerateManuallyText));
        break;
    }
    case kSteer:
        if (tutorial) {
            tutorial->ShowTutorialText(qx::String(kSteerText));
            tutorial->ShowTutorialSteeringAnimation();
        }
        break;
    case kBrake:
        if (tutorial) {
            tutorial->ShowTutorialText(qx::String(kBrakeText));
            tutorial->ShowTutorialBrakeAnimation();
        }
        break;
    case kNitro:
        if (tutorial) {
            tutorial->ShowTutorialText(qx::String(kNitroText));
            tutorial->ShowTutorialNitroAnimation();
        }
        break;
    case kBountyActions:
        if (tutorial) {
            tutorial->EnableBountyTotalDuringTutorial();
            tutorial->ShowTutorialText(qx::String(kBountyActionsText));
        }
        // Called here on entry and once more by InternalUpdateBountyActions, in the first fixed
        // step in which the prompt is at rest.
        if (actions)
            actions->EnableDuringTutorial();
        break;
    case kHandbrakeTurn:
        if (tutorial) {
            tutorial->ShowTutorialText(qx::String(kHandbrakeTurnText));
            tutorial->ShowTutorialHandBrakeAnimation();
        }
        break;
    case kComplete: {
        if (actions)
            actions->DisableAllDuringTutorial();
        if (tutorial)
            tutorial->ShowTutorialText(qx::String(kCompleteText));
        // The pending flag has to be read before it is cleared below, or the completion event
        // would be lost. A run that starts with the flag already cleared logs its start but no
        // completion.
        if (m_TutorialServices.m_IsTutorialPending && m_TutorialServices.m_IsTutorialPending())
            InternalLogUsageEvent(kCompleteUsageEvent);
        if (m_TutorialServices.m_ClearTutorialPending)
            m_TutorialServices.m_ClearTutorialPending();
        if (m_TutorialServices.m_SetTutorialComplete)
            m_TutorialServices.m_SetTutorialComplete(true);
        // Saving comes last so that the cleared pending flag and the completed tutorial are both
        // set before the save runs.
        if (m_TutorialServices.m_Save)
            m_TutorialServices.m_Save();
        break;
    }
    default:
        break;
    }
}

// The comparison is strict: in the pause, a timer of exactly 1.5 does not pass yet, and the next
// step that adds time does.
bool TutorialStateComponent::InternalMinimumTimePassed() const
{
    return m_SubStateTimer > GetMinimumSeconds(m_CurrentSubState);
}

void TutorialStateComponent::InternalMoveOn()
{
    // Old animations and the speed-up warning are removed before the next sub-state starts. Done
    // afterwards, this would hide the animation that StartCurrentSubState has just shown.
    if (ITutorialHUD* tutorial = InternalTutorialHUD())
        tutorial->HideAllTutorialAnimations();
    if (IRaceHUD* hud = InternalHUD())
        hud->SetWarningMessageVisible(false);
    // Relies on the sub-states being numbered without gaps in running order. Only sub-states 1 to
    // 7 reach this line; kComplete finishes instead, so the value stops at 8.
    ++m_CurrentSubState;
    StartCurrentSubState();
}

// Looks up the input component on the driver's car actor at each call. A missing driver, actor or
// component reads as 0, which the callers take as a control that is not pressed.
float TutorialStateComponent::InternalInput(int input) const
{
    const boost::shared_ptr<qx::componentsold::Actor> actor =
        m_LocalDriver ? m_LocalDriver->GetCarActor() : boost::shared_ptr<qx::componentsold::Actor>();
    const qx::componentsold::component_ptr<car::VehicleInputStateComponent> inputs =
        actor ? qx::componentsold::component_ptr_cast<car::VehicleInputStateComponent>(
                    actor->GetComponent(car::VehicleInputStateComponent::Type()))
              : qx::componentsold::component_ptr<car::VehicleInputStateComponent>();
    return inputs ? inputs->GetInput(static_cast<car::VehicleInputStateComponent::InputType>(input)) : 0.0f;
}

float TutorialStateComponent::InternalSteeringValue() const
{
    if (!m_LocalDriver)
        return 0.0f;
    // The cast gives null when something other than a PlayerCarController is driving the car. The
    // steering then reads 0, which does not pass the default threshold.
    const car::PlayerCarController* controller =
        dynamic_cast<const car::PlayerCarController*>(m_LocalDriver->GetRaceController().get());
    return controller ? controller->GetSteeringRequest() : 0.0f;
}

void TutorialStateComponent::FixedUpdateSubState(const qx::Timestep& step)
{
    // The timer moves before the checks, so the current step already counts towards the minimum.
    // The factor turns milliseconds into seconds: a step of 20 ms adds 0.02.
    if (!InternalIsPromptAnimating())
        m_SubStateTimer += static_cast<float>(step.GetMilliseconds()) * 0.001f;
    switch (m_CurrentSubState) {
    case kPause:
        if (InternalMinimumTimePassed())
            InternalMoveOn();
        break;
    case kAccelerate:
        InternalUpdateAccelerate();
        break;
    case kSteer:
        InternalUpdateSteer();
        break;
    case kBrake:
        InternalUpdateBrake();
        break;
    case kNitro:
        InternalUpdateNitro();
        break;
    case kBountyActions:
        InternalUpdateBountyActions();
        break;
    case kHandbrakeTurn:
        InternalUpdateHandbrakeTurn();
        break;
    case kComplete:
        InternalUpdateComplete();
        break;
    default:
        break;
    }
}

void TutorialStateComponent::InternalUpdateAccelerate()
{
    if (InternalIsPromptAnimating())
        return;
    // The flag latches the goal: one press is enough, and the player may let go of the throttle
    // while the rest of the 5 seconds runs. Automatic acceleration arrives here with the flag
    // already set.
    if (!m_Accelerated) {
        if (!(InternalInput(car::VehicleInputStateComponent::kThrottle) > 0.0f))
            return;
        m_Accelerated = true;
    }
    if (InternalMinimumTimePassed())
        InternalMoveOn();
}

void TutorialStateComponent::InternalUpdateSteer()
{
    if (InternalIsPromptAnimating())
        return;
    if (!m_Steered) {
        const float threshold = m_TutorialServices.m_GetSteeringThreshold ? m_TutorialServices.m_GetSteeringThreshold()
                                                                          : kDefaultSteeringThreshold;
        // The absolute value accepts either direction. With the default threshold of 8, a request
        // of -9 counts and one of exactly 8 does not. Writing the test as a negated greater-than
        // also makes a NaN count as not steered.
        if (!(std::fabs(InternalSteeringValue()) > threshold))
            return;
        m_Steered = true;
    }
    if (InternalMinimumTimePassed())
        InternalMoveOn();
}

void TutorialStateComponent::InternalUpdateBrake()
{
    if (InternalIsPromptAnimating())
        return;
    // Latched like the throttle: a short tap on the brake is remembered until the minimum time has
    // passed.
    if (!m_Braked) {
        if (!(InternalInput(car::VehicleInputStateComponent::kBrake) > 0.0f))
            return;
        m_Braked = true;
    }
    if (InternalMinimumTimePassed())
        InternalMoveOn();
}

void TutorialStateComponent::InternalUpdateNitro()
{
    if (InternalIsPromptAnimating())
        return;
    const boost::shared_ptr<powerups::PowerUpManager> gadgets =
        m_LocalDriver ? m_LocalDriver->GetPowerUpManager() : boost::shared_ptr<powerups::PowerUpManager>();
    // Nitro is switched on in the first step after the prompt has come to rest, not on entry, and
    // the flag keeps this to once per activation.
    if (!m_NitroEnabled) {
        if (gadgets)
            gadgets->EnableNitroForTutorial();
        if (const boost::shared_ptr<driveractions::DriverActionManager> actions = InternalDriverActions())
            actions->EnableNitroOnlyDuringTutorial();
        m_NitroEnabled = true;
    }
    const powerups::PowerUpID nitro = static_cast<powerups::PowerUpID>(kNitroPowerUp);
    // Progress goes through two latches: nitro seen active sets fired, and nitro no longer active
    // after that sets spent. The animation is hidden as soon as nitro fires, while the sub-state
    // goes on until the boost has ended.
    if (!m_NitroFired) {
        if (gadgets && gadgets->IsPowerUpActive(nitro)) {
            m_NitroFired = true;
            if (ITutorialHUD* tutorial = InternalTutorialHUD())
                tutorial->HideAllTutorialAnimations();
        }
    }
    // Requiring fired first keeps the idle time before the boost from counting as a spent one.
    // Once nitro has fired, a gadget manager that has gone away also counts as the end of the
    // boost.
    if (m_NitroFired && !m_NitroSpent && !(gadgets && gadgets->IsPowerUpActive(nitro)))
        m_NitroSpent = true;
    if (!m_NitroSpent)
        return;
    if (InternalMinimumTimePassed())
        InternalMoveOn();
}

void TutorialStateComponent::InternalUpdateBountyActions()
{
    if (InternalIsPromptAnimating())
        return;
    if (!m_BountyActionsEnabled) {
        if (const boost::shared_ptr<driveractions::DriverActionManager> actions = InternalDriverActions())
            actions->EnableDuringTutorial();
        m_BountyActionsEnabled = true;
    }
    // There is no goal for the player here: the sub-state ends once its timer is past 10 seconds,
    // whatever actions were performed.
    if (InternalMinimumTimePassed())
        InternalMoveOn();
}

void TutorialStateComponent::InternalUpdateHandbrakeTurn()
{
    if (InternalIsPromptAnimating())
        return;
    const boost::shared_ptr<driveractions::DriverActionManager> actions = InternalDriverActions();
    // Limits the driver actions to the handbrake turn once the prompt is at rest, replacing the
    // wider set that the bounty sub-state enabled.
    if (!m_HandbrakeEnabled) {
        if (actions)
            actions->EnableHandbrakeOnlyDuringTutorial();
        m_HandbrakeEnabled = true;
    }
    // An empty service falls back to a standing car and to the 40 m/s default goal, as the
    // services' description promises.
    const float speed = m_TutorialServices.m_GetPlayerAverageSpeed ? m_TutorialServices.m_GetPlayerAverageSpeed() : 0.0f;
    const float goal =
        m_TutorialServices.m_GetHandbrakeSpeed ? m_TutorialServices.m_GetHandbrakeSpeed() : kDefaultHandbrakeSpeed;
    IRaceHUD* hud = InternalHUD();
    if (hud) {
        // A NaN speed reads as too slow: the player is asked to speed up
        // rather than shown a goal the car may not be meeting.
        const bool fastEnough = speed >= goal;
        // The warning's own visibility serves as the memory of which side of the goal the car is
        // on, so the HUD is changed only on a crossing. With a goal of 40, dropping to 39 swaps
        // the animation for the warning, and reaching 40 swaps them back. The speed only steers
        // these hints; the test below does not look at it.
        if (!fastEnough && !hud->IsWarningMessageVisible()) {
            hud->GetTutorialHUD().HideTutorialHandBrakeAnimation();
            hud->SetWarningMessageStringID(qx::String(kSpeedUpWarning));
            hud->SetWarningMessageVisible(true);
        } else if (fastEnough && hud->IsWarningMessageVisible()) {
            hud->GetTutorialHUD().ShowTutorialHandBrakeAnimation();
            hud->SetWarningMessageVisible(false);
        }
    }
    // Both conditions are tested at each step, so the turn and the minimum time may be met in
    // either order.
    if (InternalMinimumTimePassed() && m_HandbrakeTurnDone) {
        if (actions)
            actions->DisableAllDuringTutorial();
        InternalMoveOn();
    }
}

void TutorialStateComponent::InternalUpdateComplete()
{
    if (InternalIsPromptAnimating())
        return;
    // Closing takes two phases. The text stays up until the timer is past 5 seconds, then it is
    // hidden once; while the hiding animates, the check at the top returns early on the following
    // steps.
    if (!m_ClosingTextHidden) {
        if (!InternalMinimumTimePassed())
            return;
        if (ITutorialHUD* tutorial = InternalTutorialHUD())
            tutorial->HideTutorialText();
        m_ClosingTextHidden = true;
    }
    // The hiding animation has to play out before the owning mode moves on.
    if (!InternalIsPromptAnimating())
        Finish();
}

}  // namespace state
}  // namespace event
}  // namespace zarn
