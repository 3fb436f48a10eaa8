/*
 * Judges at every update how the player drives and turns feats into payments. The handbrake, drift
 * and clean-run actions read a PlayerSample through their probe, nitro polls the power-up manager,
 * and the position action asks the race for a ranking. Each compares this with the state it kept
 * from earlier updates. One-off feats end in OnActionTrigger, while drift and nitro bracket a
 * stretch with OnBeginAction and OnEndAction before running the accumulative base update.
 */
#include "zarn/driveractions/DrivingStyleActions.h"

#include <cmath>

#include "qx/EngineEvents.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/events/EventIds.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/IRaceRules.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace driveractions {

namespace {

constexpr float kKphToMetresPerSecond = 0.27778f;
constexpr float kDegreesPerRadian = 57.2958f;

int32_t Sign(float value)
{
    return value > 0.0f ? 1 : (value == 0.0f ? 0 : -1);
}

void PostThroughPlayer(const boost::shared_ptr<track::IRaceScene>& scene, const qx::Event& event)
{
    if (scene && scene->GetPlayer())
        scene->GetPlayer()->PostEvent(event);
}

}  // namespace

HandbrakeAction::HandbrakeAction(const boost::shared_ptr<track::IRaceScene>& scene,
                                 const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                                 DriverActionType type)
    : DriverAction(scene, manager, name, L"UNIVERSAL_ACTION_HANDBRAKE180", type), m_Probe(scene)
{
}

// The reference direction and the turn sign may keep old values: arming rewrites the one, and the
// start of a turn the other, before either is read.
void HandbrakeAction::OnReset()
{
    DriverAction::OnReset();
    m_Waiting = true;
    m_Turning = false;
}

int HandbrakeAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsHandbrake180Points);
}

// Runs three states: waiting, armed (neither flag set) and turning. A finished or broken turn goes
// back to waiting, so the car must run straight and fast again before the next one.
void HandbrakeAction::OnUpdate(const qx::Timestep&)
{
    PlayerSample player;
    if (!m_Probe.Get().Sample(player))
        return;
    const float vx = player.linearVelocity.getX();
    const float vz = player.linearVelocity.getZ();
    const float travelLength = std::sqrt(vx * vx + vz * vz);
    // Standing still there is no travel direction to measure against.
    const float tx = travelLength > 0.0f ? vx / travelLength : 0.0f;
    const float tz = travelLength > 0.0f ? vz / travelLength : 0.0f;
    const float hx = player.forward.getX();
    const float hz = player.forward.getZ();
    const float forwardSpeed = hx * vx + hz * vz;
    const float yawRate = std::fabs(Vectormath::Aos::dot(player.angularVelocity, player.up));

    if (m_Waiting) {
        if (forwardSpeed >= kArmingSpeed) {
            const float start = std::atan2(tz * hx - tx * hz, tz * hz + tx * hx);
            if (std::fabs(start) < kArmingAngle) {
                m_ReferenceX = tx;
                m_ReferenceZ = tz;
                m_Waiting = false;
            }
        }
        return;
    }

    // Until the turn starts, the reference follows the direction of travel. It freezes once the
    // nose has swung so far that forward speed drops below the limit, and the turn is measured
    // from there. At 20 m/s that is at about 65 degrees, as 20 * cos(65.4) is about 8.33.
    if (!m_Turning && forwardSpeed >= kArmingSpeed) {
        m_ReferenceX = tx;
        m_ReferenceZ = tz;
    }
    const float turned = std::atan2(hz * m_ReferenceX - hx * m_ReferenceZ, hz * m_ReferenceZ + hx * m_ReferenceX);
    if (!m_Turning) {
        // Past 90 degrees the handbrake decides: held, the turn starts and its side is remembered;
        // released, the car must arm afresh. The finish is first tested on the next update.
        if (std::fabs(turned) > kQuarterTurn) {
            if (player.handbrake) {
                m_Turning = true;
                m_TurnSign = Sign(turned);
            } else {
                m_Waiting = true;
            }
        }
        return;
    }
    const float needed = 180.0f - debug::Tweaks::GetInstance()->m_DriverActionsHandbrake180AngleTolerance;
    // With a tolerance of 30 the turn pays from 150 degrees, and only on the side on which it
    // began.
    if (Sign(turned) == m_TurnSign && std::fabs(turned) * kDegreesPerRadian >= needed) {
        PostThroughPlayer(GetScene(), qx::BaseEvent<kHandbrakeTurnEventId, &qx::_BaseEventName>());
        OnActionTrigger();
        m_Turning = false;
        m_Waiting = true;
    } else if (!player.handbrake || yawRate < kMinYawRate || std::fabs(turned) < kQuarterTurn) {
        // Letting go of the handbrake, nearly stopping the spin or swinging back under 90 degrees
        // ends the attempt without payment.
        m_Turning = false;
        m_Waiting = true;
    }
}

DriftAction::DriftAction(const boost::shared_ptr<track::IRaceScene>& scene,
                         const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                         DriverActionType type)
    : DriverActionAccumulative(scene, manager, name, L"UNIVERSAL_ACTION_DRIFT", type), m_Probe(scene)
{
}

void DriftAction::OnReset()
{
    DriverActionAccumulative::OnReset();
    m_Drifting = false;
    m_GraceTimer = 0.0f;
}

int DriftAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsDriftPointsPerIteration);
}

float DriftAction::GetPointsIterationTime()
{
    return debug::Tweaks::GetInstance()->m_DriverActionsDriftIterationTime;
}

void DriftAction::OnUpdate(const qx::Timestep& step)
{
    PlayerSample player;
    // Without a sample the whole update is skipped, the base's included, so a running drift and
    // its timers stand still.
    if (!m_Probe.Get().Sample(player))
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float seconds = step.GetSeconds();
    if (player.rearSlideAngle > tweaks.m_DriverActionsDriftMinSlipAngle &&
        player.speed > tweaks.m_DriverActionsDriftMinSpeedKPH * kKphToMetresPerSecond) {
        // Each sliding frame refills the grace time, so only one unbroken gap can use it up: at
        // 0.1 s per frame, a gap ends the drift on its second frame.
        m_GraceTimer = kGraceTime;
        m_SlideTime += seconds;
        if (!m_Drifting && m_SlideTime > tweaks.m_DriverActionsDriftMinTime) {
            OnBeginAction();
            PostThroughPlayer(GetScene(), qx::BaseEvent<kDriftStartedEventId, &qx::_BaseEventName>());
            m_Drifting = true;
        }
    } else {
        m_SlideTime = 0.0f;
        if (m_Drifting) {
            m_GraceTimer -= seconds;
            if (m_GraceTimer <= 0.0f) {
                OnEndAction();
                PostThroughPlayer(GetScene(), qx::BaseEvent<kDriftEndedEventId, &qx::_BaseEventName>());
                m_Drifting = false;
            }
        }
    }
    DriverActionAccumulative::OnUpdate(step);
}

NitroAction::NitroAction(const boost::shared_ptr<track::IRaceScene>& scene,
                         const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                         DriverActionType type)
    : DriverActionAccumulative(scene, manager, name, L"UNIVERSAL_ACTION_NITRO", type)
{
    // Fetched just this once; without a player at this moment the action stays idle, as OnUpdate
    // returns at once.
    if (scene && scene->GetPlayer())
        m_PowerUpManager = scene->GetPlayer()->GetPowerUpManager();
}

void NitroAction::OnReset()
{
    DriverActionAccumulative::OnReset();
    m_NitroOn = false;
}

int NitroAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsNitroPointsPerIteration);
}

float NitroAction::GetPointsIterationTime()
{
    return debug::Tweaks::GetInstance()->m_DriverActionsNitroPointsIterationTime;
}

void NitroAction::OnUpdate(const qx::Timestep& step)
{
    if (!m_PowerUpManager)
        return;
    const bool active = m_PowerUpManager->IsPowerUpActive(powerups::PowerUpID(3));
    // Acts on changes only, so that a burn lasting many frames gives one begin and one end.
    if (active && !m_NitroOn) {
        OnBeginAction();
        m_NitroOn = true;
    } else if (!active && m_NitroOn) {
        OnEndAction();
        m_NitroOn = false;
    }
    DriverActionAccumulative::OnUpdate(step);
}

CleanRunAction::CleanRunAction(const boost::shared_ptr<track::IRaceScene>& scene,
                               const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                               DriverActionType type)
    : DriverAction(scene, manager, name, L"UNIVERSAL_ACTION_CLEANDRIVING", type), m_Probe(scene)
{
    m_Listening.Listen(scene, this);
}

// Stay events hold the count at zero for as long as contact lasts, and the exit event makes it
// start from the moment of parting.
bool CleanRunAction::OnEvent(const qx::Event& event)
{
    if (!dynamic_cast<const physics::OnCollisionEnterEvent*>(&event) &&
        !dynamic_cast<const physics::OnCollisionStayEvent*>(&event) &&
        !dynamic_cast<const physics::OnCollisionExitEvent*>(&event))
        return false;
    m_CleanTime = 0.0f;
    return true;
}

void CleanRunAction::OnReset()
{
    DriverAction::OnReset();
    m_CleanTime = 0.0f;
}

int CleanRunAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsCleanRunPoints);
}

void CleanRunAction::OnUpdate(const qx::Timestep& step)
{
    PlayerSample player;
    if (!m_Probe.Get().Sample(player))
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    if (player.speed <= tweaks.m_DriverActionsCleanRunMinSpeedKPH * kKphToMetresPerSecond) {
        m_CleanTime = 0.0f;
        return;
    }
    m_CleanTime += step.GetSeconds();
    if (m_CleanTime > tweaks.m_DriverActionsCleanRunTime) {
        OnActionTrigger();
        PostThroughPlayer(GetScene(), qx::BaseEvent<kCleanRunEventId, &qx::_BaseEventName>());
        // Starting again from zero makes each further payment cost another full clean time.
        m_CleanTime = 0.0f;
    }
}

MovingUpAction::MovingUpAction(const boost::shared_ptr<track::IRaceScene>& scene,
                               const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                               DriverActionType type)
    : DriverAction(scene, manager, name, L"UNIVERSAL_ACTION_RACEPOSITION_UP", type)
{
}

void MovingUpAction::OnReset()
{
    DriverAction::OnReset();
    m_FirstFrame = true;
    m_PreviousPosition = 0;
    m_PaidPosition = 0;
    m_Timer = 0.0f;
}

int MovingUpAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsMovingUpPoints);
}

void MovingUpAction::OnUpdate(const qx::Timestep& step)
{
    const boost::shared_ptr<track::IRaceScene> scene = GetScene();
    // Returning before the first-frame step leaves the baseline to be set by the first update that
    // can read a ranking.
    if (!m_Race || m_Race.GetActorReference().expired() || !scene || !scene->GetPlayer())
        return;
    const int32_t position = m_Race->GetRanking(scene->GetPlayer());
    const bool firstFrame = m_FirstFrame;
    if (firstFrame) {
        m_PaidPosition = position;
        m_FirstFrame = false;
    }
    m_Timer += step.GetSeconds();
    // A smaller ranking is a better place. After starting fifth, reaching fourth pays if the timer
    // allows; falling back to fifth and retaking fourth does not, since four is the place last
    // paid.
    if (!firstFrame && position < m_PreviousPosition && position != m_PaidPosition &&
        m_Timer >= debug::Tweaks::GetInstance()->m_DriverActionsMovingUpTimeout) {
        OnActionTrigger();
        m_Timer = 0.0f;
        m_PaidPosition = position;
    }
    // Updated even when nothing was paid, so a gain made too early is not made up for later: with
    // a timeout of 5 s, a place won at 3 s stays unpaid.
    m_PreviousPosition = position;
}

}  // namespace driveractions
}  // namespace zarn
