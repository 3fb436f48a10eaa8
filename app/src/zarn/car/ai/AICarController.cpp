/*
 * Drives one car by itself: on every active step OnUpdate turns race state into throttle, brake,
 * handbrake, reverse, steering and drift inputs. Decisions write targets into input channels that
 * move at a limited rate, while lateral decisions share one target offset that the steering assist
 * turns into an angle. OnSetVehicle has to run before driving, since it finds the car, the track
 * position and the health and makes both assists; OnDeactivate gives the car its own handling
 * back. Race data comes from callbacks in the services where they are set and from the simulation
 * host otherwise. Later input writes in a step replace earlier ones, so the order inside OnUpdate
 * matters.
 */
#include "zarn/car/ai/AICarController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "general/math/PerlinNoise.h"
#include "qx/Event.h"
#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/ai/RacerBroadphase.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/track/IRaceRules.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/traffic/TrafficDriver.h"
#include "zarn/traffic/TrafficManager.h"

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace zarn {
namespace car {

const Vector3 CAR_SIZE(2.0f, 1.13f, 4.65f);

// The controller's input names are the input state's numbers.
static_assert(static_cast<int>(AICarController::kInputThrottle) == VehicleInputStateComponent::kThrottle &&
                  static_cast<int>(AICarController::kInputBrake) == VehicleInputStateComponent::kBrake &&
                  static_cast<int>(AICarController::kInputHandbrake) == VehicleInputStateComponent::kHandbrake &&
                  static_cast<int>(AICarController::kInputReverse) == VehicleInputStateComponent::kReverse &&
                  static_cast<int>(AICarController::kInputSteering) == VehicleInputStateComponent::kSteeringAngle &&
                  static_cast<int>(AICarController::kInputDrift) == VehicleInputStateComponent::kDriftFactor,
              "the AI's input names are the input state's numbers");

namespace {

qx::log::LogBuffer g_AIWarn("AI/AICarController/warn", &qx::log::warn, true, false);

constexpr float kPi = 3.14159265f;
constexpr float kQuarterPi = kPi * 0.25f;
// One divided by 3.6: 100 km/h times this is 27.778 m/s. Tweaks given in km/h need it before they
// are compared with the car's forward speed.
constexpr float kKphToMetresPerSecond = 0.27778f;
// The grip and roll damping an AI car drives with; its own come back when
// the controller is switched off.
constexpr float kAIGripFactor = 0.03f;
constexpr float kAIRollDamping = 0.8f;
constexpr int32_t kCollisionEnterEvent = physics::OnCollisionEnterEvent::kEventId;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Drops the height so that slopes do not affect heading comparisons. The result is not normalized
// and is zero for a vertical vector.
Vector3 Horizontal(const Vector3& v)
{
    return Vector3(v.getX(), 0.0f, v.getZ());
}

// A car faces along its negative local z axis, so the third column is negated; an identity
// transform gives (0, 0, -1).
Vector3 HeadingOf(const Matrix4& transform)
{
    return -transform.getCol(2).getXYZ();
}

// Appends to the list without clearing it. A missing host or object manager adds nothing, and a
// roadblock that reports no track distance is left out.
void HostRoadblockDistances(const track::ISimulationHost* host, orvostl::vector<float>& distances)
{
    if (!host || !host->GetSpecialObjectManager())
        return;
    const track::SpecialObjectManager& objects = *host->GetSpecialObjectManager();
    for (unsigned i = 0; i < objects.GetNumRoadBlocks(); ++i) {
        float distance = 0.0f;
        if (objects.GetRoadBlockTrackDistance(i, distance))
            distances.push_back(distance);
    }
}

// Where the spike strips lying on the road are; a strip that cannot say
// where it lies is left out.
void HostSpikeStripPositions(const track::ISimulationHost* host, orvostl::vector<Vector3>& positions)
{
    if (!host || !host->GetSpecialObjectManager())
        return;
    const track::SpecialObjectManager& objects = *host->GetSpecialObjectManager();
    for (unsigned i = 0; i < objects.GetNumSpikeStrips(); ++i) {
        const track::IRoadObjectGadget* strip = objects.GetSpikeStrip(i);
        Vector3 position(0.0f, 0.0f, 0.0f);
        Vector3 facing(0.0f, 0.0f, 0.0f);
        if (strip && strip->GetWorldPlacement(position, facing))
            positions.push_back(position);
    }
}

}  // namespace

// Moves the value towards the target by at most rate times seconds and stops exactly on it. With
// value 0, target 1 and rate 4, a step of 0.1 s gives 0.4, and the third step reaches 1 instead of
// 1.2. The exact stop matters because OnUpdate tests the brake value against zero.
void AICarController::InputChannel::Advance(float seconds)
{
    const float stepSize = rate * seconds;
    if (value < target)
        value = std::min(target, value + stepSize);
    else if (value > target)
        value = std::max(target, value - stepSize);
}

// Empty services mean that each lookup falls back to the simulation host, the debug options or the
// decision random of the vehicle.
AICarController::AICarController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager,
                                 TrackDirection direction, bool uTurnAllowed)
    : AICarController(trafficManager, direction, uTurnAllowed, Services())
{
}

AICarController::AICarController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager,
                                 TrackDirection direction, bool uTurnAllowed, const Services& services)
    : m_Stopped(false),
      m_Difficulty(0.5f),
      m_CorneringSpeedScale(1.0f),
      m_TrafficManager(trafficManager),
      m_MaxNitroWait(0.0f),
      m_NitroTimer(0.0f),
      m_NitroFired(false),
      m_PowerupTimer(0.0f),
      m_FirstUpdate(true),
      m_SavedGripFactor(0.0f),
      m_SavedRollDamping(0.0f),
      m_Substitute(false),
      m_StuckDetection(true),
      m_StuckTimer(0.0f),
      m_Reversing(false),
      m_Direction(direction),
      m_UTurnAllowed(uTurnAllowed),
      m_IgnoreTraffic(false),
      m_IgnoreRacers(true),
      m_PullOverRequested(false),
      m_PulledOver(false),
      m_ForkPrediction(false),
      m_ForkSide(0),
      m_LastTrackPiece(nullptr),
      m_LastNextPiece(nullptr),
      m_NoiseTime(0.0f),
      m_MaxPowerupWait(-1.0f),
      m_InControl(false),
      m_Services(services)
{
    // The noise function is shared, so a random starting point keeps several cars from weaving in
    // step.
    m_NoiseTime = Orvo::StdC::RandomLinearCongruential::GetShared()->NextFloat() * 1000.0f;
    // Also fills the nitro wait and the rubber banding, which depend on the difficulty; the zero
    // nitro wait in the initializer list does not survive the constructor.
    SetDifficulty(m_Difficulty);
}

AICarController::~AICarController() = default;

// Sets the decision random alone and leaves the callbacks empty, so the other lookups still use
// their fallbacks. Just the address is stored, so the random source has to outlive the controllers
// that use it.
AICarController::Services AICarController::RaceServices(const qx::componentsold::Scene* raceScene)
{
    Services services;
    services.decisionRandom = &GetAIDecisionRandom(raceScene);
    return services;
}

// A callback that is set wins even when it returns null; the host is not asked afterwards. Callers
// have to expect null, which is the result without a host.
track::IRaceRules* AICarController::InternalRace() const
{
    if (m_Services.getRace)
        return m_Services.getRace();
    const track::ISimulationHost* host = InternalSimulationHost();
    return host ? host->GetRaceRules() : nullptr;
}

void AICarController::InternalRoadblockDistances(orvostl::vector<float>& out) const
{
    if (m_Services.getRoadblockDistances)
        m_Services.getRoadblockDistances(out);
    else
        HostRoadblockDistances(InternalSimulationHost(), out);
}

// Without a source from the services, the random source is looked up by the vehicle's actor, so a
// draw through this path needs the vehicle to be set first.
AIDecisionRandom& AICarController::InternalDecisionRandom() const
{
    if (m_Services.decisionRandom)
        return *m_Services.decisionRandom;
    return GetAIDecisionRandom(GetVehicle().get());
}

bool AICarController::InternalIsPlainAIDriving() const
{
    if (m_Services.isPlainAIDriving)
        return m_Services.isPlainAIDriving();
    return debug::DebugOptions::GetInstance()->AIFollowTrackOnly;
}

// Guards the code that follows currentPath or reads the spline point. The component can exist
// while the car has no piece or path yet.
bool AICarController::InternalHasValidTrackPosition() const
{
    return m_TrackPosition && m_TrackPosition->currentPiece && m_TrackPosition->currentPath;
}

float AICarController::InternalForwardSpeed() const
{
    return m_Car ? m_Car->GetForwardSpeed() : 0.0f;
}

// The direction of travel along the track: the spline tangent, negated for a car that runs against
// the spline. Without a track position it is zero, so projections onto it come out as 0.
Vector3 AICarController::InternalTrackForward() const
{
    if (!m_TrackPosition)
        return Vector3(0.0f, 0.0f, 0.0f);
    const Vector3 tangent = m_TrackPosition->pointInfo.tangent;
    return m_Direction == SteeringAssistController::kAgainstSpline ? -tangent : tangent;
}

// The longest nitro wait is interpolated between the easy and the hard tweak. If those were 20 and
// 10 seconds, a difficulty of 0.5 would give 15. A timer that is already running keeps its value;
// the new wait counts from the next draw.
void AICarController::SetDifficulty(float difficulty)
{
    QX_FAIL_NOT_FINITE(g_AIWarn, difficulty);
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    m_Difficulty = difficulty;
    m_RubberBanding.SetDifficulty(difficulty);
    m_MaxNitroWait = tweaks.m_AIMaxNitroWaitTimeEasy +
                     difficulty * (tweaks.m_AIMaxNitroWaitTimeHard - tweaks.m_AIMaxNitroWaitTimeEasy);
}

// May be called before there is a car: the description is stored, and OnSetVehicle applies it
// again once the car and the brake assist exist. Each call draws a new power-up wait, so it also
// restarts that countdown.
void AICarController::SetOpponentDescription(const OpponentDescription& description)
{
    m_Description = description;
    SetDifficulty(description.Difficulty);
    SetCorneringSpeedScale(description.CorneringSpeedScale);
    // The offset is relative to normal speed: 0.05 gives a scale of 1.05, and 0 leaves the engine
    // as it is.
    if (m_Car && m_Car->GetEngine())
        m_Car->GetEngine()->SetSpeedScale(1.0f + description.SpeedScaleOffset);
    m_PowerupTimer = GetTimeUntilPowerup();
}

// Maps the scale linearly onto the brake assist's range: 0 gives the minimum tweak, 1 the maximum,
// and values outside 0 to 1 go beyond them. OnSetVehicle applies the description's scale again,
// which replaces one set here directly.
void AICarController::SetCorneringSpeedScale(float scale)
{
    QX_FAIL_NOT_FINITE(g_AIWarn, scale);
    m_CorneringSpeedScale = scale;
    if (m_BrakeAssist) {
        const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        m_BrakeAssist->SetCorneringFactor(tweaks.m_AIBrakeAssistMinScale +
                                          scale * (tweaks.m_AIBrakeAssistMaxScale - tweaks.m_AIBrakeAssistMinScale));
    }
}

// Lasts only while nothing else sets the throttle: rubber banding with a target and plain driving
// both write this target again on each active step.
void AICarController::SetAccelerationPosition(float target)
{
    m_Throttle.Set(target, kFastRatePerSecond);
}

// While the brake channel is above zero OnUpdate does not let the brake assist write the brake, so
// a target set here takes priority until it has been released back to zero.
void AICarController::SetBrakePosition(float target)
{
    m_Brake.Set(target, kFastRatePerSecond);
}

// Applies from the next draw in GetTimeUntilNitro, and a later SetDifficulty overwrites it.
void AICarController::SetMaxNitroWaitTime(float seconds)
{
    m_MaxNitroWait = seconds;
}

// Returns the driving state to a standing start and writes zero to every input at once instead of
// letting the channels ramp down. The power-up timer, the direction and the steering target are
// left alone.
void AICarController::Reset()
{
    // Replacing the whole channel clears value, target and rate together; clearing the value alone
    // would let the next Advance climb back to the old target.
    for (InputChannel* channel : {&m_Throttle, &m_Brake, &m_Handbrake, &m_Reverse})
        *channel = InputChannel();
    m_NitroTimer = GetTimeUntilNitro();
    m_NitroFired = false;
    m_Reversing = false;
    m_PullOverRequested = false;
    m_PulledOver = false;
    m_Stopped = false;
    m_StuckTimer = 0.0f;
    for (int i = 0; i < VehicleInputStateComponent::kInputCount; ++i)
        InternalSetInput(i, 0.0f);
}

// Both the id and the actual type have to match before the event is handled as a collision;
// anything else is reported as not handled.
bool AICarController::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == kCollisionEnterEvent && dynamic_cast<const physics::OnCollisionEnterEvent*>(&event))
        return OnCarCollision(event);
    return false;
}

bool AICarController::OnCarCollision(const qx::Event&)
{
    return true;
}

// Binds the controller to its vehicle, which must not be null because it is dereferenced at once.
// The car, events, track position and health components may each be missing, and later code tests
// for them.
void AICarController::OnSetVehicle()
{
    const boost::shared_ptr<qx::componentsold::Actor> vehicle = GetVehicle();
    m_Car = vehicle->FindComponent<RaycastCarComponent>();
    const qx::componentsold::component_ptr<general::components::EventsComponent> events =
        vehicle->FindComponent<general::components::EventsComponent>();
    // A vehicle without an events component drops the earlier registration, so the controller does
    // not go on listening to the previous vehicle.
    if (events)
        m_Registration.Register(events.get(), this);
    else
        m_Registration.Unregister();
    // The car's own values have to be read before they are overwritten, since OnDeactivate
    // restores them from these two fields.
    if (m_Car) {
        m_SavedGripFactor = m_Car->GetGripFactor();
        m_SavedRollDamping = m_Car->GetRollDamping();
        m_Car->SetGripFactor(kAIGripFactor);
        m_Car->SetRollDamping(kAIRollDamping);
    }
    m_TrackPosition = vehicle->FindComponent<track::TrackPositionComponent>();
    // Both assists receive the car, track position and direction when they are made, so those have
    // to be found first.
    m_BrakeAssist = boost::make_shared<BrakeAssistController>(m_Car, m_TrackPosition, m_Direction);
    m_SteeringAssist = boost::make_shared<SteeringAssistController>(m_Car, m_TrackPosition, m_Direction);
    // Makes the next active update read the track position anew and aim at the offset where the
    // car already is, not at one left from before.
    m_FirstUpdate = true;
    m_Health = vehicle->FindComponent<HealthComponent>();
    m_NitroTimer = GetTimeUntilNitro();
    // Comes last because it passes values on to the engine and to the brake assist made above.
    SetOpponentDescription(m_Description);
}

void AICarController::OnDeactivate()
{
    if (!m_Car)
        return;
    m_Car->SetGripFactor(m_SavedGripFactor);
    m_Car->SetRollDamping(m_SavedRollDamping);
}

// Null when there is no race; callers then leave the throttle alone and treat the target as not
// boosting.
boost::shared_ptr<Driver> AICarController::GetRubberBandingTarget() const
{
    track::IRaceRules* race = InternalRace();
    return race ? race->GetLocalDriver() : boost::shared_ptr<Driver>();
}

// A draw of 0 gives half the longest wait and a draw of 1 the whole of it: with a 12 second
// maximum that is 6 to 12 seconds.
float AICarController::GetTimeUntilNitro()
{
    const float u = 0.5f + 0.5f * InternalDecisionRandom().NextNitro();
    return m_MaxNitroWait * u;
}

float AICarController::GetTimeUntilPowerup()
{
    const float lo = m_Description.PowerupTimerMin;
    const float hi = m_Description.PowerupTimerMax;
    const float t = lo + (hi - lo) * InternalDecisionRandom().NextPowerup();
    // Ordering the two limits keeps the clamp valid even when the description has its minimum
    // above its maximum.
    return Clamp(t, std::min(lo, hi), std::max(lo, hi));
}

// Looks the id up in a table of member pointers, so the seconds come from the current description
// although the table itself is static. An id that is not in the table yields 0 for both times.
void AICarController::GetPowerUpChargeTimes(powerups::PowerUpID id, float& minimumSeconds,
                                            float& maximumSeconds) const
{
    struct Times {
        powerups::PowerUpID id;
        float OpponentDescription::*minimum;
        float OpponentDescription::*maximum;
    };
    static const Times kTimes[] = {
        {powerups::Overdrive, &OpponentDescription::PowerupOverdriveMinTime,
         &OpponentDescription::PowerupOverdriveMaxTime},
        {powerups::OilSlick, &OpponentDescription::PowerupOilSlickMinTime, &OpponentDescription::PowerupOilSlickMaxTime},
        {powerups::Jammer, &OpponentDescription::PowerupJammerMinTime, &OpponentDescription::PowerupJammerMaxTime},
        {powerups::Roadblock, &OpponentDescription::PowerupRoadBlockMinTime,
         &OpponentDescription::PowerupRoadBlockMaxTime},
        {powerups::SpikeStrip, &OpponentDescription::PowerupSpikeStripMinTime,
         &OpponentDescription::PowerupSpikeStripMaxTime},
        {powerups::EMP, &OpponentDescription::PowerupEMPMinTime, &OpponentDescription::PowerupEMPMaxTime},
    };
    minimumSeconds = 0.0f;
    maximumSeconds = 0.0f;
    for (const Times& times : kTimes) {
        if (times.id == id) {
            minimumSeconds = m_Description.*times.minimum;
            maximumSeconds = m_Description.*times.maximum;
        }
    }
}

bool AICarController::IsUsingNitro() const
{
    return m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(powerups::Nitro);
}

bool AICarController::IsTargetCarBoosting() const
{
    const boost::shared_ptr<Driver> target = GetRubberBandingTarget();
    if (!target || !target->GetVehicle())
        return false;
    const qx::componentsold::component_ptr<EngineComponent> engine =
        target->GetVehicle()->FindComponent<EngineComponent>();
    return engine && (engine->IsNitroActive() || engine->IsOverdriveActive());
}

// Projects the straight line between the two bodies onto the travel direction: positive means the
// other car is ahead, and a car level with this one gives about 0 however far to the side it is.
// It also returns 0 when a body is missing, which InternalUpdateDamageGating reads as close by.
float AICarController::GetSignedDistanceToDriver(const Driver& driver) const
{
    if (!m_Car || !m_Car->GetRigidBody() || !driver.GetRigidBody())
        return 0.0f;
    const Vector3 own = m_Car->GetRigidBody()->GetWorldTransform().getTranslation();
    const Vector3 other = driver.GetRigidBody()->GetWorldTransform().getTranslation();
    return dot(InternalTrackForward(), other - own);
}

// Each heading is compared with the tangent at that car's own place, so two cars on different
// parts of a bend can still be matched. Only the signs count, and a car exactly across the track
// counts as going along the spline.
bool AICarController::IsGoingSameDirectionAsDriver(const Driver& driver) const
{
    if (!m_Car || !m_Car->GetRigidBody() || !m_TrackPosition || !driver.GetRigidBody() ||
        !driver.GetTrackPositionComponent())
        return false;
    const float own = dot(HeadingOf(m_Car->GetRigidBody()->GetWorldTransform()), m_TrackPosition->pointInfo.tangent);
    const float other = dot(HeadingOf(driver.GetRigidBody()->GetWorldTransform()),
                            driver.GetTrackPositionComponent()->pointInfo.tangent);
    return (own >= 0.0f) == (other >= 0.0f);
}

// Both places are expressed as distances on the main path, so cars on different branches can be
// compared. The sign is turned round for a car driving against the spline. Missing data gives 0,
// the same as being level.
float AICarController::InternalMainPathDistanceTo(const Driver& driver) const
{
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& other = driver.GetTrackPositionComponent();
    if (!m_TrackPosition || !m_TrackPosition->currentPath || !other || !other->currentPath)
        return 0.0f;
    const qx::componentsold::component_ptr<track::PathComponent> main = m_TrackPosition->currentPath->GetMainPath();
    if (!main)
        return 0.0f;
    const float d = main->GetSignedDistance(m_TrackPosition->GetMainPathDistance(), other->GetMainPathDistance());
    return m_Direction == SteeringAssistController::kAgainstSpline ? -d : d;
}

void AICarController::OnUpdateRubberBanding(const qx::Timestep&)
{
    if (!m_TrackPosition || !m_TrackPosition->currentPath)
        return;
    // With no one to band against the car keeps the throttle it has.
    const boost::shared_ptr<Driver> target = GetRubberBandingTarget();
    if (!target)
        return;
    const float d = InternalMainPathDistanceTo(*target);
    float f = m_RubberBanding.GetSpeedFactor(d);
    // Only a speed-up is scaled. With a factor of 0.2 and a boosting scale of 1.5 the throttle
    // target is 1.3 instead of 1.2; a factor of -0.1 stays and gives 0.9.
    if (f > 0.0f && IsTargetCarBoosting())
        f *= debug::Tweaks::GetInstance()->m_AIRacerBoostingScale;
    m_Throttle.Set(1.0f + f, kFastRatePerSecond);
}

// Runs one cycle: wait, fire, then wait again. The early return while nitro is active freezes the
// timer, so the new wait drawn after a firing starts once the boost has ended.
void AICarController::OnUpdateNitro(const qx::Timestep& step)
{
    if (!m_PowerUpManager || m_Description.CannotNitro || IsUsingNitro())
        return;
    if (m_NitroFired) {
        m_NitroTimer = GetTimeUntilNitro();
        m_NitroFired = false;
    }
    if (ShouldUpdateNitroTimer())
        m_NitroTimer -= step.GetSeconds();
    const float minSpeed = debug::Tweaks::GetInstance()->m_AIMinNitroSpeedKPH * kKphToMetresPerSecond;
    // Activation is tried last, after timer, speed and decision have agreed. If the manager
    // refuses, the timer stays below zero and the next step tries again.
    if (m_NitroTimer < 0.0f && InternalForwardSpeed() > minSpeed && ShouldUseNitro() &&
        m_PowerUpManager->ActivatePowerUp(powerups::Nitro))
        m_NitroFired = true;
}

// One timer serves two phases: it counts up while the car seems stuck and counts down while it
// reverses. m_Reversing tells which phase applies, so the flag and the timer have to change
// together.
void AICarController::OnUpdateStuckAction(const qx::Timestep& step)
{
    if (!m_StuckDetection)
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float seconds = step.GetSeconds();
    if (m_Reversing) {
        m_StuckTimer -= seconds;
        if (m_StuckTimer <= 0.0f) {
            m_Reversing = false;
            m_Reverse.Set(0.0f, kFastRatePerSecond);
        }
        return;
    }
    const float speed = InternalForwardSpeed();
    const float stuckSpeed = tweaks.m_AIStuckSpeedMS;
    // A car counts as stuck when it hardly moves although the brake assist would allow more than
    // the stuck speed; a corner that demands crawling does not count. Rolling back faster than 0.1
    // m/s does not count either. One step outside these limits clears the timer.
    if (speed > -0.1f && speed < stuckSpeed && m_BrakeAssist && m_BrakeAssist->GetMaxSpeed() > stuckSpeed)
        m_StuckTimer += seconds;
    else
        m_StuckTimer = 0.0f;
    if (m_StuckTimer <= tweaks.m_AIStuckTime)
        return;
    if (m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(powerups::Nitro)) {
        // Nitro off first; the next step reverses once it is.
        m_PowerUpManager->DeactivatePowerUp(powerups::Nitro);
        return;
    }
    // Overdrive is waited out, not switched off. The timer stays over its limit meanwhile, so
    // reversing starts as soon as overdrive ends if the car is still stuck.
    if (m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(powerups::Overdrive))
        return;
    m_Reverse.Set(1.0f, kFastRatePerSecond);
    // From here the same timer holds the reversing time left. The nitro wait is drawn anew as
    // well, so a boost that was due does not fire during the manoeuvre unless the new wait is
    // shorter than it.
    m_StuckTimer = tweaks.m_AIStuckReverseTime;
    m_NitroTimer = GetTimeUntilNitro();
    m_Reversing = true;
}

// Lets the car wander across the road by pulling its target offset towards a slowly changing noise
// value. InternalUpdateLateral calls it when nothing else has moved the target in that step.
void AICarController::OnUpdateLateralOffsetNoise(const qx::Timestep& step)
{
    if (!m_SteeringAssist || !m_TrackPosition)
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float seconds = step.GetSeconds();
    m_NoiseTime += tweaks.m_AISteeringNoiseSpeed * seconds;
    const track::TrackSplinePointInfo& info = m_TrackPosition->pointInfo;
    // Uses the narrower side of the road: with edges at -3 and 5 the width is 3.
    const float width = std::min(std::fabs(info.minimumRoadWidth), info.maximumRoadWidth);
    float n = general::math::PerlinNoise::Noise1(m_NoiseTime) * tweaks.m_AISteeringNoiseScale * width;
    // Keeps the wander within 80 percent of each edge, so edges at -3 and 5 limit it to between
    // -2.4 and 4.
    n = Clamp(n, 0.8f * info.minimumRoadWidth, 0.8f * info.maximumRoadWidth);
    const float target = m_SteeringAssist->GetTargetLateralOffset();
    // Closes a part of the gap proportional to the step time. With a strength of 2 and a step of
    // 0.02 s that is 4 percent, so a gap of 1 m moves the target by 0.04 m.
    m_SteeringAssist->SetTargetLateralOffset(target +
                                             tweaks.m_AISteeringNoiseAligningStrength * seconds * (n - target));
}

bool AICarController::GetNearestRacerCollisionForOffset(float offset, CollisionInfo& info) const
{
    RacerQuery query;
    if (!InternalMakeRacerQuery(offset, query))
        return false;
    if (m_Broadphase)
        return m_Broadphase->FindNearest(query, info);
    // The race can be dereferenced here because InternalMakeRacerQuery has already failed when
    // there is none.
    return FindNearestRacerAllPairs(InternalRace()->GetDrivers(), query, info);
}

// Describes the car as if it drove at the given offset: the body's orientation and velocity stay,
// but its position is moved sideways to that offset at the same path distance. This lets avoidance
// test a lane before steering into it.
bool AICarController::InternalMakeRacerQuery(float offset, RacerQuery& query) const
{
    track::IRaceRules* race = InternalRace();
    if (!race || !m_Car || !m_Car->GetRigidBody() || !m_TrackPosition || !m_TrackPosition->currentPath)
        return false;
    const physics::RigidBodyComponent& body = *m_Car->GetRigidBody();
    const track::TrackSplinePointInfo at =
        m_TrackPosition->currentPath->GetSplinePointInfo({m_TrackPosition->pathCoordinate.distance, offset});
    query.self = GetVehicle().get();
    query.transform = body.GetWorldTransform();
    query.transform.setTranslation(at.position);
    query.lookAheadSeconds = debug::Tweaks::GetInstance()->m_AICollisionLookAheadTime;
    // How far the car travels over the ground within the look-ahead time: 30 m/s for 2 seconds
    // would be 60 m. Vertical speed is left out so that jumps do not alter it.
    query.displacement = Horizontal(body.GetLinearVelocity()) * query.lookAheadSeconds;
    return true;
}

// Finds the active traffic car that would be reached soonest at the given offset, and leaves info
// untouched when there is none.
bool AICarController::GetNearestTrafficCollisionForOffset(float offset, CollisionInfo& info) const
{
    if (!m_TrafficManager || !m_Car || !m_Car->GetRigidBody() || !m_TrackPosition)
        return false;
    const Vector3 own = m_Car->GetRigidBody()->GetWorldTransform().getTranslation();
    const Vector3 forward = InternalTrackForward();
    const track::TrackSplinePointInfo& here = m_TrackPosition->pointInfo;
    const Vector3 side = here.normal;
    const float ownSpeed = InternalForwardSpeed();
    const track::TrackCarDirection::CarDirection ownDirection =
        m_Direction == SteeringAssistController::kAgainstSpline ? track::TrackCarDirection::Backwards
                                                                : track::TrackCarDirection::Forwards;
    bool found = false;
    float best = kTrafficMaxTimeSeconds;
    for (const traffic::TrafficManager::CarPtr& car : m_TrafficManager->GetCars()) {
        if (!car || !traffic::TrafficManager::IsActive(*car) || !car->GetRigidBody())
            continue;
        const Vector3 delta = car->GetRigidBody()->GetWorldTransform().getTranslation() - own;
        const float ahead = dot(forward, delta);
        const float sideways = dot(side, delta);
        if (ahead < 0.0f || sideways < here.minimumTrackWidth || sideways > here.maximumTrackWidth)
            continue;
        // Oncoming traffic counts with negative speed, so the speeds add up: 20 m/s against 15 m/s
        // closes at 35 m/s, and a car 70 m ahead is reached in 2 seconds.
        const float otherSpeed = car->GetDirection() == ownDirection ? car->GetSpeed() : -car->GetSpeed();
        const float closing = ownSpeed - otherSpeed;
        // Traffic that pulls away or keeps the same pace is never reached. The test also prevents
        // a division by zero below.
        if (!(closing > 0.0f))
            continue;
        const float time = ahead / closing;
        // best starts at the longest time of interest, so this drops cars that are too far off in
        // time as well as those later than one already found.
        if (!(time < best))
            continue;
        if (std::fabs(car->GetOffset() - offset) > car->GetRadius() + kTrafficLateralMarginMetres)
            continue;
        best = time;
        found = true;
        info.time = time;
        info.offset = car->GetOffset();
        info.width = car->GetRadius();
        info.speed = car->GetSpeed();
    }
    return found;
}

// Asks both sources for the offset, unless they are switched off; racers are ignored by default.
// The time starts at the largest float, so it reads as no collision until a source fills it in.
// Each query stands left of the or, so it runs even when the other has already found something.
bool AICarController::InternalQueryObstacles(float offset, CollisionInfo& info) const
{
    info.time = std::numeric_limits<float>::max();
    bool found = false;
    if (!m_IgnoreTraffic)
        found = GetNearestTrafficCollisionForOffset(offset, info) || found;
    if (!m_IgnoreRacers)
        found = GetNearestRacerCollisionForOffset(offset, info) || found;
    return found;
}

// Steers round the obstacle that would be met soonest at the current offset. With nothing in the
// way it returns without touching the target, which lets the lateral noise run.
void AICarController::OnUpdateCarAvoidance(const qx::Timestep&)
{
    if (!m_SteeringAssist || !m_TrackPosition)
        return;
    const float cur = m_TrackPosition->pathCoordinate.offset;
    const float lo = m_TrackPosition->pointInfo.minimumTrackWidth;
    const float hi = m_TrackPosition->pointInfo.maximumTrackWidth;
    CollisionInfo info;
    if (!InternalQueryObstacles(cur, info))
        return;
    const float t0 = info.time;
    const float o = info.offset;
    const float w = info.width;
    // Picks the side of the obstacle on which the car already is, so the shorter way round is
    // tried first.
    const float side = cur < o ? -1.0f : 1.0f;
    float chosen = m_SteeringAssist->GetTargetLateralOffset();
    float bestTime = t0;
    bool settled = false;

    // Passes the obstacle by its width plus a margin. With the car at 1, an obstacle at 2, a width
    // of 1.5 and a margin of 0.5, this gives 0 and the other side gives 4.
    const float candidate1 = o + side * (w + kAvoidanceMarginMetres);
    if (lo < candidate1 && candidate1 < hi) {
        CollisionInfo again;
        if (!InternalQueryObstacles(candidate1, again)) {
            chosen = candidate1;
            settled = true;
        } else if (again.time > t0) {
            // Not free, but the next collision there comes later than on the present line, so it
            // is kept as the offset the other side has to beat.
            chosen = candidate1;
            bestTime = again.time;
        }
    }
    if (!settled) {
        const float candidate2 = o - side * (w + kAvoidanceMarginMetres);
        if (lo < candidate2 && candidate2 < hi) {
            CollisionInfo again;
            // The far side wins if it is clear or its collision comes later than the best so far.
            // If neither side qualifies, chosen stays at the target the steering already had.
            if (!InternalQueryObstacles(candidate2, again) || again.time > bestTime)
                chosen = candidate2;
        }
    }

    const float lookAhead = debug::Tweaks::GetInstance()->m_AICollisionLookAheadTime;
    // The collision is still too far off to swerve for, so the car holds its present offset
    // instead of drifting on towards an old target.
    if (t0 > lookAhead) {
        m_SteeringAssist->SetTargetLateralOffset(cur);
        return;
    }
    const float k = RampBetween(t0, kAvoidanceFullTimeSeconds, lookAhead);
    // Goes the share 1 - k of the way from the current offset to the chosen one. With the car at
    // 1, the choice at 0 and k at 0.25, the target becomes 0.25.
    m_SteeringAssist->SetTargetLateralOffset(cur + (chosen - cur) * (1.0f - k));
}

// Runs in two phases: steer towards the nearer edge under a speed limit, then brake once close to
// it. Setting m_PulledOver ends the lateral updates, and Reset clears both pull-over flags.
void AICarController::OnUpdatePullOver(const qx::Timestep&)
{
    if (!m_SteeringAssist || !m_TrackPosition)
        return;
    const track::TrackSplinePointInfo& info = m_TrackPosition->pointInfo;
    // Takes the outer one of the road and track edges on each side, so the car leaves the driving
    // line as far as either allows.
    const float left = std::min(info.minimumRoadWidth, info.minimumTrackWidth);
    const float right = std::max(info.maximumRoadWidth, info.maximumTrackWidth);
    const float offset = m_TrackPosition->pathCoordinate.offset;
    const float edge = offset < 0.0f ? left : right;
    if (std::fabs(edge - offset) > kPullOverEdgeMetres) {
        // Writes the target without changing the channel's rate. Full throttle is meant to go
        // together with the brake assist's speed limit set below.
        m_Throttle.target = 1.0f;
        if (m_BrakeAssist)
            m_BrakeAssist->SetMaxSpeed(kPullOverSpeedLimit);
        m_SteeringAssist->SetTargetLateralOffset(edge);
        return;
    }
    m_Throttle.target = 0.0f;
    m_Brake.target = 1.0f;
    m_Reverse.target = 0.0f;
    m_PulledOver = true;
}

void AICarController::OnUpdateBranchPrediction(const qx::Timestep& step)
{
    if (!m_TrackPosition || !m_SteeringAssist)
        return;
    const track::PathNodeComponent* node = m_TrackPosition->currentPathNode.get();
    // The fork is worked out once per node and kept, since it cannot change while the car stays on
    // the same node and direction.
    if (node != m_LastTrackPiece) {
        m_LastTrackPiece = node;
        m_ForkSide = InternalForkSide(node);
    }
    if (m_ForkSide == 0)
        return;
    const float offset = m_TrackPosition->pathCoordinate.offset;
    const float move = kForkSteerMetresPerSecond * step.GetSeconds();
    // Moves the target a little each step until the car is clear of the centre band on the wanted
    // side; beyond it the fork no longer alters the target.
    if (m_ForkSide < 0 && offset > -kForkCentreBandMetres)
        m_SteeringAssist->SetTargetLateralOffset(m_SteeringAssist->GetTargetLateralOffset() - move);
    else if (m_ForkSide > 0 && offset < kForkCentreBandMetres)
        m_SteeringAssist->SetTargetLateralOffset(m_SteeringAssist->GetTargetLateralOffset() + move);
}

// Returns -1 or 1 for the side of the offsets to steer to, or 0 when there is no fork or its
// geometry is incomplete. The branch is preferred if it is a shortcut, the main path otherwise.
int AICarController::InternalForkSide(const track::PathNodeComponent* node) const
{
    if (!node)
        return 0;
    const bool backwards = m_Direction == SteeringAssistController::kAgainstSpline;
    // A car driving against the spline reaches the previous nodes next, so its forks are the
    // places where the spline's routes join.
    const track::PathNodeComponent::NodeList& followers = backwards ? node->previousPathNodes : node->nextPathNodes;
    if (followers.size() < 2)
        return 0;
    const track::TrackSplineComponent* mainSpline = nullptr;
    const track::TrackSplineComponent* branchSpline = nullptr;
    bool shortcut = false;
    for (const qx::componentsold::component_ptr<track::PathNodeComponent>& follower : followers) {
        if (!follower || !follower->parentPath || !follower->parentSpline || follower->parentSpline->nodes.empty())
            continue;
        const track::PathComponent& path = *follower->parentPath;
        // A path that names itself as its main path is the main route, and anything else is a
        // branch. The first usable one of each kind is taken.
        if (path.GetMainPath().get() == &path) {
            if (!mainSpline)
                mainSpline = follower->parentSpline.get();
        } else if (!branchSpline) {
            branchSpline = follower->parentSpline.get();
            // Compares the main-path stretch the branch replaces with the branch's own length:
            // replacing 100 to 300 with 150 m of branch skips 200 m, so it is a shortcut.
            shortcut = path.endMainPathDistance - path.startMainPathDistance > path.endDistance - path.startDistance;
        }
    }
    if (!mainSpline || !branchSpline)
        return 0;
    // The far end of each spline as seen in the direction of travel, where the two routes have had
    // room to separate.
    const auto& mainEnd = backwards ? mainSpline->nodes.front() : mainSpline->nodes.back();
    const auto& branchEnd = backwards ? branchSpline->nodes.front() : branchSpline->nodes.back();
    if (!mainEnd.node || !branchEnd.node)
        return 0;
    Vector3 difference = branchEnd.node->position - mainEnd.node->position;
    // The side the track's offsets grow towards.
    const Vector3 tangent = mainEnd.node->tangent;
    const float horizontal = std::sqrt(tangent.getX() * tangent.getX() + tangent.getZ() * tangent.getZ());
    // A tangent that points straight up or down has no sideways direction, and dividing by its
    // horizontal length would fail.
    if (!(horizontal > 0.0f))
        return 0;
    Vector3 normal = Vector3(-tangent.getZ(), 0.0f, tangent.getX()) / horizontal;
    if (length(difference) < 0.01f) {
        // The routes meet again at one node: compare their middles.
        const track::TrackSplinePointInfo mainMiddle = mainSpline->CalculateSplineInfo(
            track::TrackSplineCoordinate(mainSpline->startDistance + mainSpline->length * 0.5f, 0.0f));
        const track::TrackSplinePointInfo branchMiddle = branchSpline->CalculateSplineInfo(
            track::TrackSplineCoordinate(branchSpline->startDistance + branchSpline->length * 0.5f, 0.0f));
        difference = branchMiddle.position - mainMiddle.position;
        normal = mainMiddle.normal;
    }
    int side = dot(difference, normal) < 0.0f ? -1 : 1;
    // The sign so far points to the branch; turning it round points to the main path instead.
    if (!shortcut)
        side = -side;
    return side;
}

// Switches damage from any source off while the car is in control and has been left alone long
// enough, and on again otherwise. Nearness to the local driver, a roadblock or a spike strip
// restarts the contact time, so damage stays on for the full timer after the threat has passed.
void AICarController::InternalUpdateDamageGating()
{
    if (!m_Health)
        return;
    track::IRaceRules* race = InternalRace();
    if (!race)
        return;
    const boost::shared_ptr<RaycastDriver> self = race->GetRaycastDriver(m_Vehicle);
    if (!self)
        return;
    const float range = debug::Tweaks::GetInstance()->m_AIMaxDistFromPowerupToTakeDamage;
    if (InternalHasValidTrackPosition()) {
        bool threatened = false;
        const boost::shared_ptr<Driver> local = race->GetLocalDriver();
        if (local && std::fabs(GetSignedDistanceToDriver(*local)) < range)
            threatened = true;
        const qx::componentsold::component_ptr<track::PathComponent> main = m_TrackPosition->currentPath->GetMainPath();
        if (!threatened && main) {
            orvostl::vector<float> distances;
            InternalRoadblockDistances(distances);
            const float own = m_TrackPosition->GetMainPathDistance();
            // Measured on the main path so that a roadblock just past the
            // lap seam is as near as it is.
            for (float distance : distances)
                if (main->GetAbsoluteDistance(distance, own) < range) {
                    threatened = true;
                    break;
                }
        }
        // Spike strips are measured in a straight line from the car, not along the path as
        // roadblocks are.
        if (!threatened && m_Car && m_Car->GetRigidBody()) {
            orvostl::vector<Vector3> positions;
            if (m_Services.getSpikeStripPositions)
                m_Services.getSpikeStripPositions(positions);
            else
                HostSpikeStripPositions(InternalSimulationHost(), positions);
            const Vector3 own = m_Car->GetRigidBody()->GetWorldTransform().getTranslation();
            for (const Vector3& position : positions)
                if (length(position - own) < range) {
                    threatened = true;
                    break;
                }
        }
        if (threatened)
            self->SetTimeSinceContact(0.0f);
    }
    // Both conditions are needed: a car below the in-control speed stays open to damage no matter
    // how long ago its last contact was.
    const bool safe = self->GetTimeSinceContact() > debug::Tweaks::GetInstance()->m_AIFullDamageTimer && m_InControl;
    if (safe) {
        if (m_Health->GetAnySourceDamage())
            m_Health->SetAnySourceDamage(false);
    } else {
        m_Health->SetAnySourceDamage(true);
    }
}

// One step in a fixed order: decisions set targets, channels advance and are written, the brake
// assist may replace the brake, and then come stuck handling, steering, drift and damage. Drift
// reads back the inputs written before it, and damage uses the control state computed just above
// it.
void AICarController::OnUpdate(const qx::Timestep& step)
{
    const float seconds = step.GetSeconds();
    if (!m_Active) {
        // An inactive car gets no inputs from here unless it was stopped, in which case both
        // brakes are held so that it does not roll away.
        if (m_Stopped) {
            InternalSetInput(kInputThrottle, 0.0f);
            InternalSetInput(kInputBrake, 1.0f);
            InternalSetInput(kInputHandbrake, 1.0f);
        }
        return;
    }
    // While the car pulls over or stands at the edge, throttle decisions, power-ups and stuck
    // detection pause, since they would work against the stop.
    const bool holding = m_PullOverRequested || m_PulledOver;
    // Plain driving means full throttle along the track without rubber banding, nitro, power-ups
    // or avoidance.
    const bool plain = m_Substitute || InternalIsPlainAIDriving();

    // Decision timers.
    if (plain) {
        if (!holding)
            m_Throttle.Set(1.0f, kFastRatePerSecond);
    } else if (!holding) {
        if (InternalHasValidTrackPosition()) {
            if (m_FirstUpdate) {
                m_TrackPosition->UpdateFromTransformComponent();
                if (m_SteeringAssist)
                    m_SteeringAssist->SetTargetLateralOffset(m_TrackPosition->pathCoordinate.offset);
                // The first gadget decision falls within the description's
                // longest wait.
                const float maxWait = m_MaxPowerupWait >= 0.0f ? m_MaxPowerupWait : m_Description.PowerupTimerMax;
                m_PowerupTimer = maxWait * (0.5f + 0.5f * InternalDecisionRandom().NextPowerup());
            }
            OnUpdateRubberBanding(step);
            OnUpdateNitro(step);
        }
        // Counts down even without a valid track position, unlike rubber banding and nitro.
        m_PowerupTimer -= seconds;
        if (m_PowerupTimer <= 0.0f) {
            m_PowerupTimer = GetTimeUntilPowerup();
            OnUsePowerup();
        }
    }

    // Throttle, brake, handbrake.
    if (m_Stopped) {
        InternalSetInput(kInputThrottle, 0.0f);
        InternalSetInput(kInputBrake, 1.0f);
        InternalSetInput(kInputHandbrake, 1.0f);
    } else {
        m_Throttle.Advance(seconds);
        m_Brake.Advance(seconds);
        m_Handbrake.Advance(seconds);
        InternalSetInput(kInputThrottle, m_Throttle.value);
        InternalSetInput(kInputBrake, m_Brake.value);
        InternalSetInput(kInputHandbrake, m_Handbrake.value);
    }

    if (m_BrakeAssist)
        m_BrakeAssist->Update(step);
    if (m_Substitute)
        InternalSetInput(kInputBrake, 0.0f);
    else if (m_Brake.value <= 0.0f && m_BrakeAssist && !m_Stopped)
        InternalSetInput(kInputBrake, m_BrakeAssist->GetCurrentBrake());

    // A car that pulls over is slow on purpose and would otherwise be taken for stuck and put into
    // reverse.
    if (!holding)
        OnUpdateStuckAction(step);
    m_Reverse.Advance(seconds);
    InternalSetInput(kInputReverse, m_Reverse.value);

    if (InternalHasValidTrackPosition() && !m_PulledOver && m_SteeringAssist && m_Car)
        InternalUpdateLateral(step, plain);
    m_FirstUpdate = false;

    // In control.
    const float averageSpeed = m_Car ? m_Car->GetAverageSpeed() : 0.0f;
    // Uses the size of the average speed, so driving backwards counts as in control too.
    m_InControl = std::fabs(averageSpeed) >= debug::Tweaks::GetInstance()->m_AIMinimumInControlSpeedMS;

    // Drift factor.
    const float speed = InternalForwardSpeed();
    float drift = 0.0f;
    // Drift needs throttle and a completely released brake. The inputs are read back, not the
    // channels, so braking by the assist switches drift off as well.
    if (!m_PulledOver && speed > 1.0f && InternalGetInput(kInputThrottle) > 0.0f &&
        InternalGetInput(kInputBrake) == 0.0f)
        drift = DriftFactorForSpeed(speed);
    InternalSetInput(kInputDrift, drift);

    InternalUpdateDamageGating();
}

// Full drift below 14 m/s, falling in a straight line to none at 30 m/s: 22 m/s gives 1 - 8 *
// 0.0625 = 0.5. The pieces meet at both limits, so the input does not jump.
float AICarController::DriftFactorForSpeed(float speed)
{
    if (speed < 14.0f)
        return 1.0f;
    if (speed <= 30.0f)
        return 1.0f - (speed - 14.0f) * 0.0625f;
    return 0.0f;
}

// Chooses the target offset, turns the direction round if needed and writes the steering angle.
// The caller has already checked the car, the steering assist and the track position, which are
// used here without a test.
void AICarController::InternalUpdateLateral(const qx::Timestep& step, bool plain)
{
    // Plain driving and pulling over skip the same set-up in OnUpdate, so it is done here for them
    // as well.
    if (m_FirstUpdate) {
        m_TrackPosition->UpdateFromTransformComponent();
        m_SteeringAssist->SetTargetLateralOffset(m_TrackPosition->pathCoordinate.offset);
    }
    const Matrix4 transform = m_Car->GetRigidBody() ? m_Car->GetRigidBody()->GetWorldTransform() : Matrix4::identity();
    const Vector3 heading3 = Horizontal(HeadingOf(transform));
    const Vector3 travel3 = Horizontal(InternalTrackForward());
    const float norms = length(heading3) * length(travel3);
    // The cosine of the horizontal angle between car and track: 1 is aligned, 0 across and -1
    // facing the wrong way. A vector of zero length counts as aligned, which avoids a division by
    // zero.
    const float heading = norms > 0.0f ? dot(heading3, travel3) / norms : 1.0f;

    // Offsets are adjusted only within 45 degrees of the track; a spun car first steers back to
    // its existing target.
    if (!plain && heading > std::cos(kQuarterPi)) {
        const float before = m_SteeringAssist->GetTargetLateralOffset();
        if (!m_PullOverRequested) {
            if (m_ForkPrediction)
                OnUpdateBranchPrediction(step);
            OnUpdateEventLogicPreTraffic(step);
            OnUpdateCarAvoidance(step);
        } else {
            OnUpdatePullOver(step);
        }
        if (!m_PullOverRequested)
            OnUpdateEventLogicPostTraffic(step);
        // An unchanged target means that neither fork, event logic nor avoidance wanted the car
        // elsewhere, so the noise cannot pull against them.
        if (m_SteeringAssist->GetTargetLateralOffset() == before)
            OnUpdateLateralOffsetNoise(step);
    }

    // Facing more than 90 degrees away from the travel direction, the car accepts the other way
    // round as its new direction. The assist has to be remade before it is asked for an angle
    // below.
    if (m_UTurnAllowed && heading < 0.0f) {
        m_Direction = m_Direction == SteeringAssistController::kAlongSpline ? SteeringAssistController::kAgainstSpline
                                                                            : SteeringAssistController::kAlongSpline;
        InternalRemakeAssists();
    }

    float angle = m_SteeringAssist->SteerTowardsCenterLine(step.GetSeconds());
    const float speed = std::fabs(InternalForwardSpeed());
    // Below this speed nothing is written, so the steering input keeps its last value.
    if (speed > kMinSteeringSpeed) {
        float limit = m_Car->GetMaxTyreForceSteeringAngle();
        // Blends from 45 degrees at standstill to the tyre limit at a speed of 100. At 50 with a
        // tyre limit of 0.2 rad the result is 0.785 + 0.5 * (0.2 - 0.785), about 0.49 rad. From
        // 100 upwards the tyre limit applies alone.
        if (speed < 100.0f)
            limit = kQuarterPi + speed * 0.01f * (limit - kQuarterPi);
        // The clamp below needs a lower limit that is not above the upper one, so the sign of the
        // limit is dropped.
        limit = std::fabs(limit);
        angle = Clamp(angle, -limit, limit);
        InternalSetInput(kInputSteering, angle * kRadiansToDegrees);
    }
}

// Needs an existing steering assist, since both offsets are read from it before it is replaced.
void AICarController::InternalRemakeAssists()
{
    // The assists keep the direction they were made with: make them anew,
    // keeping where the car is steering and what the brake is doing.
    const float target = m_SteeringAssist->GetTargetLateralOffset();
    const float extra = m_SteeringAssist->GetExtraLateralOffset();
    m_SteeringAssist = boost::make_shared<SteeringAssistController>(m_Car, m_TrackPosition, m_Direction);
    m_SteeringAssist->SetTargetLateralOffset(target);
    m_SteeringAssist->SetExtraLateralOffset(extra);
}

}  // namespace car
}  // namespace zarn
