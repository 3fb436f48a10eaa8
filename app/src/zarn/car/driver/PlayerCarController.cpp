/*
 * Turns the player's driving, swipe and gadget events into the inputs the car reads. Events only
 * store requests, apart from gadget buttons, which act on the power-up manager at once; OnUpdate
 * then combines the requests with the car's speed, its boosts and the previous step's inputs, and
 * writes the result once per step. Handbrake fade, reverse and steering read inputs back from the
 * shared input state, so the order of reads and writes in OnUpdate matters. Options and the pause
 * state come from the injected services when given, otherwise from the simulation host.
 */
#include "zarn/car/control/PlayerCarController.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "general/math/Spline2D.h"
#include "qx/Event.h"
#include "qx/componentsold/Actor.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/Options.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/ui/InterfaceEventListeners.h"
#include "zarn/ui/SwipeEvent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
using Input = VehicleInputStateComponent;

namespace {

// 10 m/s is 36 km/h. The boost thresholds are compared in km/h, the standing and drift speeds in
// m/s.
constexpr float kKilometresPerHourPerMetrePerSecond = 3.6f;

// Input degrees to output degrees: gentle near the centre, one to one at
// the end of the range.
boost::shared_ptr<general::math::Spline2D> InternalMakeSteeringCurve()
{
    const std::vector<Vectormath::Aos::Vector2> points = {
        Vectormath::Aos::Vector2(0.0f, 0.0f), Vectormath::Aos::Vector2(15.0f, 10.0f),
        Vectormath::Aos::Vector2(30.0f, 30.0f)};
    return boost::make_shared<general::math::Spline2D>(points, false, 0.0f);
}

// The event is of exactly this class, not merely of its id.
template <class E>
const E* InternalAs(const qx::Event& event)
{
    // The id is compared first because it is cheap and rules out nearly every event; the cast then
    // guards against an event of another class that carries the same id. Either mismatch gives
    // null.
    if (event.GetEventId() != E::kEventId)
        return nullptr;
    return dynamic_cast<const E*>(&event);
}

const debug::Tweaks& InternalTweaks()
{
    return *debug::Tweaks::GetInstance();
}

}  // namespace

PlayerCarController::PlayerCarController() : PlayerCarController(Services()) {}

PlayerCarController::PlayerCarController(const Services& services)
    : m_Services(services),
      m_ThrottleRequest(0.0f),
      m_BrakeRequest(0.0f),
      m_HandbrakeRequest(0.0f),
      m_StationaryTime(0.0f),
      m_SteeringRequest(0.0f),
      m_SteeringCurve(InternalMakeSteeringCurve()),
      m_DriftSteeringCurve(InternalMakeSteeringCurve()),
      m_DriftFactor(0.0f),
      m_DriftTarget(0.0f),
      m_DriftFallRate(kDriftFallRatePerSecond),
      m_HoldBrakes(false)
{
    // The listener list gets a pointer to this object, so the destructor has to take it out again
    // before the object goes.
    ui::AddInterfaceEventListener(this);
}

PlayerCarController::~PlayerCarController()
{
    // The factory outlives the race, but not the ordered shutdown.
    ui::RemoveInterfaceEventListener(this);
    for (const std::function<void()>& unregister : m_Unregistrations)
        unregister();
}

void PlayerCarController::AddUnregistration(std::function<void()> unregister)
{
    // Empty functions are dropped here, because calling an empty std::function in the destructor
    // would throw.
    if (unregister)
        m_Unregistrations.push_back(std::move(unregister));
}

bool PlayerCarController::OnEvent(const qx::Event& event)
{
    // The first handler that recognises the event consumes it, and true tells the caller so.
    // Swipes count only when the tweak turns them on, and gadget events are left unhandled while
    // there is no power-up manager.
    if (InternalHandleDriving(event))
        return true;
    if (InternalTweaks().m_ControlsSwipeTriggersHandbrake && InternalHandleSwipe(event))
        return true;
    if (const SteeringEvent* steering = InternalAs<SteeringEvent>(event)) {
        m_SteeringRequest = steering->GetValue();
        return true;
    }
    if (m_PowerUpManager && InternalHandleGadget(event))
        return true;
    return false;
}

bool PlayerCarController::InternalHandleDriving(const qx::Event& event)
{
    if (InternalAs<StartAcceleratingEvent>(event)) {
        m_ThrottleRequest = 1.0f;
        return true;
    }
    if (InternalAs<StopAcceleratingEvent>(event)) {
        m_ThrottleRequest = 0.0f;
        return true;
    }
    if (InternalAs<StartBrakingEvent>(event)) {
        // With a delay of 0.5 s, for example, a standing car gets its time set to 0.5; the next
        // step of 0.016 s makes it 0.516, which is over the delay, so reverse engages without the
        // wait.
        m_BrakeRequest = 1.0f;
        // Pressed while already standing: reverse on the next step if the
        // car is still within the standing speed.
        if (m_StationaryTime > 0.0f)
            m_StationaryTime = InternalTweaks().m_ControlsReverseDelay;
        return true;
    }
    if (InternalAs<StopBrakingEvent>(event)) {
        m_BrakeRequest = 0.0f;
        return true;
    }
    if (InternalAs<StartHandBrakingEvent>(event)) {
        m_HandbrakeRequest = 1.0f;
        return true;
    }
    if (InternalAs<StopHandBrakingEvent>(event)) {
        m_HandbrakeRequest = 0.0f;
        return true;
    }
    return false;
}

bool PlayerCarController::InternalHandleSwipe(const qx::Event& event)
{
    if (InternalAs<ui::SwipeDownStartedEvent>(event)) {
        // A swipe that starts during a pause is not taken. The finish below is accepted even when
        // paused, so a handbrake pulled before the pause is still released.
        if (InternalIsRacePaused())
            return false;
        m_HandbrakeRequest = 1.0f;
        return true;
    }
    if (InternalAs<ui::SwipeDownFinishedEvent>(event)) {
        m_HandbrakeRequest = 0.0f;
        return true;
    }
    return false;
}

bool PlayerCarController::InternalHandleGadget(const qx::Event& event)
{
    // The caller has already checked that there is a manager.
    powerups::PowerUpManager& gadgets = *m_PowerUpManager;
    if (InternalAs<StartNitroEvent>(event)) {
        gadgets.ActivatePowerUp(powerups::Nitro);
        return true;
    }
    if (InternalAs<StopNitroEvent>(event)) {
        gadgets.DeactivatePowerUp(powerups::Nitro);
        return true;
    }
    // Toggling asks the manager for the present state rather than keeping a flag here, so it stays
    // right when the nitro ends by itself.
    if (InternalAs<ToggleNitroEvent>(event)) {
        if (gadgets.IsPowerUpActive(powerups::Nitro))
            gadgets.DeactivatePowerUp(powerups::Nitro);
        else
            gadgets.ActivatePowerUp(powerups::Nitro);
        return true;
    }
    struct Button {
        int eventId;
        powerups::PowerUpID gadget;
    };
    // These gadgets have a start event only; the controller switches them on and does not switch
    // them off. A new one needs a row here and a test in the condition below.
    static const Button kButtons[] = {
        {StartOverdriveEvent::kEventId, powerups::Overdrive}, {StartOilSlickEvent::kEventId, powerups::OilSlick},
        {StartJammerEvent::kEventId, powerups::Jammer},       {StartRoadblockEvent::kEventId, powerups::Roadblock},
        {StartSpikeStripEvent::kEventId, powerups::SpikeStrip}, {StartEMPEvent::kEventId, powerups::EMP},
    };
    // The table can match ids only, so the class of the event is checked separately before the
    // lookup.
    const bool exact = InternalAs<StartOverdriveEvent>(event) || InternalAs<StartOilSlickEvent>(event) ||
                       InternalAs<StartJammerEvent>(event) || InternalAs<StartRoadblockEvent>(event) ||
                       InternalAs<StartSpikeStripEvent>(event) || InternalAs<StartEMPEvent>(event);
    if (!exact)
        return false;
    for (const Button& button : kButtons) {
        if (button.eventId == event.GetEventId()) {
            gadgets.ActivatePowerUp(button.gadget);
            return true;
        }
    }
    return false;
}

void PlayerCarController::Reset()
{
    // Clears the stored requests and lifts the brake hold. The car's inputs themselves change when
    // OnUpdate next writes them.
    m_ThrottleRequest = 0.0f;
    m_BrakeRequest = 0.0f;
    m_HandbrakeRequest = 0.0f;
    m_SteeringRequest = 0.0f;
    m_HoldBrakes = false;
}

void PlayerCarController::OnSetVehicle()
{
    // SetVehicle calls this hook only for a vehicle that is not null, so it is used unchecked. The
    // car component may be missing, and OnUpdate allows for that.
    const boost::shared_ptr<cs::Actor> vehicle = GetVehicle();
    m_Car = cs::component_ptr_cast<RaycastCarComponent>(vehicle->GetComponent(RaycastCarComponent::Type()));
    m_TrackPosition =
        cs::component_ptr_cast<track::TrackPositionComponent>(vehicle->GetComponent(track::TrackPositionComponent::Type()));
}

void PlayerCarController::OnUpdate(const qx::Timestep& step)
{
    // Both units are needed: the handbrake fades per millisecond, the standing time and the drift
    // count in seconds.
    const float ms = static_cast<float>(step.GetMilliseconds());
    const float dt = step.GetSeconds();
    // The base class calls this hook for an inactive controller too. That lets a controller that
    // is switched off keep the car held in place; without the hold it writes nothing.
    if (!m_Active) {
        if (m_HoldBrakes) {
            InternalSetInput(Input::kThrottle, 0.0f);
            InternalSetInput(Input::kBrake, 1.0f);
            InternalSetInput(Input::kHandbrake, 1.0f);
        }
        return;
    }
    // With auto-accelerate the throttle button has no say, as its request is replaced here each
    // step. No brake gives 1; a full brake or handbrake gives 0, and both together still give 0
    // thanks to the clamp.
    if (InternalAutoAccelerate())
        m_ThrottleRequest = 1.0f - std::clamp(m_HandbrakeRequest + m_BrakeRequest, 0.0f, 1.0f);

    const float v = m_Car ? m_Car->GetForwardSpeed() : 0.0f;
    const cs::component_ptr<EngineComponent> engine = m_Car ? m_Car->GetEngine() : cs::component_ptr<EngineComponent>();
    const bool nitro = engine && engine->IsNitroActive();
    const bool overdrive = engine && engine->IsOverdriveActive();
    const float kmh = m_Car ? m_Car->GetAverageSpeed() * kKilometresPerHourPerMetrePerSecond : 0.0f;
    // Counts how long the car has been nearly still, in either direction. Any faster movement
    // starts the count again, so a brake used to slow down does not turn into reverse at once.
    if (v < -kStationarySpeed || v > kStationarySpeed)
        m_StationaryTime = 0.0f;
    else
        m_StationaryTime += dt;

    const debug::Tweaks& tweaks = InternalTweaks();
    // Full while requested. After release it fades from the value in the input state, which is
    // what this method wrote on the previous step, and stops at 0.
    float handbrake = 1.0f;
    if (!(m_HandbrakeRequest > 0.0f))
        handbrake = std::max(0.0f, InternalGetInput(Input::kHandbrake) - kHandbrakeFadePerMillisecond * ms);

    // Nitro holds the throttle open at any speed, overdrive only below its tweak speed; above that
    // the player's own request counts again.
    float throttle = nitro ? 1.0f : m_ThrottleRequest;
    if (overdrive && kmh < tweaks.m_OverdriveFullThrottleSpeed)
        throttle = 1.0f;

    // Going into reverse needs the brake held, no handbrake and enough standing time. Staying in
    // it must not depend on standing time, because backing up resets that count; the previous
    // step's reverse input serves as the memory instead. The brake is zeroed so that it does not
    // work against the reverse drive.
    float reverse = 0.0f;
    float brake = m_BrakeRequest;
    if (nitro || overdrive) {
        reverse = 0.0f;
    } else if (InternalGetInput(Input::kReverse) > 0.0f) {
        // Reverse lasts while the brake is held.
        reverse = m_BrakeRequest;
        brake = 0.0f;
    } else if (m_BrakeRequest > 0.0f && m_HandbrakeRequest == 0.0f && m_StationaryTime > tweaks.m_ControlsReverseDelay) {
        reverse = m_BrakeRequest;
        brake = 0.0f;
    }

    // A cop's boost is nitro, anyone else's is overdrive, and each has its own speed limit for the
    // rule below.
    const bool boostIsNitro = InternalBoostIsNitro();
    const bool boost = boostIsNitro ? nitro : overdrive;
    const float boostNoBrakeSpeed =
        boostIsNitro ? tweaks.m_NitroMinSpeedWhileBraking : tweaks.m_OverdriveMinSpeedWhileBraking;
    // The handbrake takes drift away in proportion: a handbrake of 0.25 leaves three quarters of
    // the drift factor.
    float driftScale = 1.0f - handbrake;
    // Below the limit a running boost overrides both brakes, so braking cannot bring a boosted car
    // to a stop. The drift scale was worked out from the old handbrake value, so it has to be
    // restored as well.
    if (boost && (m_BrakeRequest > 0.0f || m_HandbrakeRequest > 0.0f) && kmh < boostNoBrakeSpeed) {
        brake = 0.0f;
        handbrake = 0.0f;
        driftScale = 1.0f;
    }

    m_DriftTarget = GetDriftTarget(v, throttle);
    // Drift rises to a higher target at once but falls gradually. Coming down from 0.7 to a target
    // of 0.31, it loses the fall rate times the step each time and stops at 0.31.
    if (m_DriftTarget > m_DriftFactor)
        m_DriftFactor = m_DriftTarget;
    else
        m_DriftFactor = std::max(m_DriftTarget, m_DriftFactor - m_DriftFallRate * dt);

    // Written before the steering, because AdjustSteeringAngle reads this input back to blend its
    // two curves. Moved below it, the steering would use the previous step's drift.
    InternalSetInput(Input::kDriftFactor, driftScale * m_DriftFactor);
    InternalSetInput(Input::kThrottle, throttle);
    InternalSetInput(Input::kBrake, brake);
    InternalSetInput(Input::kHandbrake, handbrake);
    InternalSetInput(Input::kReverse, reverse);
    InternalSetInput(Input::kSteeringAngle, AdjustSteeringAngle(m_SteeringRequest));
}

float PlayerCarController::GetDriftTarget(float forwardSpeed, float throttle)
{
    // The target falls to 0 towards 15 m/s and then jumps to 0.31: the
    // handling was tuned with it so.
    if (!(forwardSpeed > 0.0f))
        return 0.0f;
    // Up to 10 m/s the clamp holds the target at 0.7 times the throttle. At 12.5 m/s the bracket
    // is 0.5, so full throttle gives 0.35. From 15 m/s on, the throttle no longer matters.
    if (forwardSpeed < 15.0f)
        return 0.7f * (1.0f - 0.2f * (std::clamp(forwardSpeed, 10.0f, 15.0f) - 10.0f)) * throttle;
    return 0.31f;
}

float PlayerCarController::AdjustSteeringAngle(float requestDegrees) const
{
    // A NaN request steers straight rather than poisoning the car.
    if (std::isnan(requestDegrees))
        return 0.0f;
    const debug::Tweaks& tweaks = InternalTweaks();
    // The curves are looked up with the size of the angle only; the sign is put back at the end,
    // so left and right behave alike.
    const float a = std::min(std::fabs(requestDegrees), kMaxSteeringDegrees);
    const float s = InternalTiltSensitivity() * a;
    // Each dead zone is subtracted, not just cut off, so steering starts from 0 at its edge
    // instead of jumping. The two curves are built alike, so it is the dead zones that set the
    // results apart.
    const float y1 = m_SteeringCurve->GetYValueAt(std::max(0.0f, s - tweaks.m_ControlsDeadZone));
    const float y2 = m_DriftSteeringCurve->GetYValueAt(std::max(0.0f, s - tweaks.m_ControlsDriftingDeadZone));
    const float f = std::clamp(InternalGetInput(Input::kDriftFactor), 0.0f, 1.0f);
    // Drift moves the result from the first curve to the second. With 10 and 6 degrees and a
    // factor of 0.5 it is 8, or -8 for a negative request.
    const float y = std::copysign(y1 + f * (y2 - y1), requestDegrees);
    return std::clamp(y, -kMaxSteeringDegrees, kMaxSteeringDegrees);
}

bool PlayerCarController::InternalIsRacePaused() const
{
    // A supplied callback wins over the host. With neither, the race counts as running.
    if (m_Services.isRacePaused)
        return m_Services.isRacePaused();
    const track::ISimulationHost* host = InternalSimulationHost();
    return host && host->IsRacePaused();
}

const gamedata::Options* PlayerCarController::InternalOptions() const
{
    if (m_Services.options)
        return m_Services.options;
    const track::ISimulationHost* host = InternalSimulationHost();
    return host ? host->GetOptions().get() : nullptr;
}

bool PlayerCarController::InternalAutoAccelerate() const
{
    // Without options there is no automatic throttle, and the tilt sensitivity below falls back to
    // 1, which leaves the angle unscaled.
    const gamedata::Options* options = InternalOptions();
    return options && options->m_AutoAccelerate.GetValue();
}

float PlayerCarController::InternalTiltSensitivity() const
{
    const gamedata::Options* options = InternalOptions();
    return options ? options->m_TiltSensitivity.GetValue() : 1.0f;
}

bool PlayerCarController::InternalBoostIsNitro() const
{
    // A car without an owner driver is treated like a racer's and gets the overdrive rules.
    const boost::shared_ptr<RaycastDriver> driver = m_Car ? m_Car->GetOwnerDriver() : boost::shared_ptr<RaycastDriver>();
    return driver && driver->IsCop();
}

}  // namespace car
}  // namespace zarn
