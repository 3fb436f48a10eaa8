/*
 * Pays the player for chases by running one shared hold timer against the distance to a list of
 * target cars. Targets are added once, then OnUpdate walks them each frame, measures each through
 * the player probe, and lets it add to the timer or clear it. A timer past its activation time is
 * cleared and OnActionTrigger pays through the manager. Since one timer serves the whole list, the
 * order of the targets matters: one that breaks the condition wipes only what was added before it,
 * and those after it start again from zero. Pursuit also voices the player's entering and leaving
 * of the inner radius.
 */
#include "zarn/driveractions/ChaseActions.h"

#include <algorithm>

#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionsLog.h"
#include "zarn/queries/TrackObjectQuery.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace driveractions {

ChaseAction::ChaseAction(const boost::shared_ptr<track::IRaceScene>& scene,
                         const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                         const qx::String& messageTextId, DriverActionType type)
    : DriverAction(scene, manager, name, messageTextId, type), m_Probe(scene)
{
    m_Listening.Listen(scene, this);
}

void ChaseAction::OnReset()
{
    DriverAction::OnReset();
    m_HoldTimer = 0.0f;
}

// A target is stored even when AddDriverActor finds no scene, player or measurable body and keeps
// no query; InternalSquaredDistance then decides each frame whether it counts.
void ChaseAction::InternalAddTarget(const boost::shared_ptr<car::RaycastDriver>& target)
{
    QX_FAIL_COND(!target || !target->GetActor(), g_DriverActionsWarn,
                 "chase action: a target without a car is not watched");
    if (std::find(m_Targets.begin(), m_Targets.end(), target) != m_Targets.end())
        return;
    m_Targets.push_back(target);
    AddDriverActor(target->GetActor());
}

// squaredDistance is written only on success, so callers must test the result before reading it.
// It stays squared, and callers compare it with radius * radius.
bool ChaseAction::InternalSquaredDistance(const car::RaycastDriver& target, float& squaredDistance) const
{
    if (!target.GetActor())
        return false;
    PairSample pair;
    if (!m_Probe.Get().SamplePair(target.GetActor(), boost::shared_ptr<queries::TrackObjectQuery>(), pair))
        return false;
    squaredDistance = pair.squaredDistance;
    return true;
}

EvadeAction::EvadeAction(const boost::shared_ptr<track::IRaceScene>& scene,
                         const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                         DriverActionType type)
    : ChaseAction(scene, manager, name, L"RACER_ACTION_EVASION_STARTED", type)
{
}

int EvadeAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsEvadeActivationPoints);
}

void EvadeAction::OnUpdate(const qx::Timestep& step)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float radius = tweaks.m_DriverActionsEvadeCopCarOuterRadius;
    for (const auto& target : m_Targets) {
        float squaredDistance = 0.0f;
        if (!target->IsEnabled() || !InternalSquaredDistance(*target, squaredDistance))
            continue;
        if (squaredDistance < radius * radius) {
            m_HoldTimer = 0.0f;
            continue;
        }
        // Every cop out of range adds its step: two far cops count double.
        m_HoldTimer += step.GetSeconds();
        if (m_HoldTimer > tweaks.m_DriverActionsEvadeMinimumActivationTime) {
            m_HoldTimer = 0.0f;
            OnActionTrigger();
        }
    }
}

PursuitAction::PursuitAction(const boost::shared_ptr<track::IRaceScene>& scene,
                             const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                             DriverActionType type)
    : ChaseAction(scene, manager, name, L"COP_ACTION_PURSUIT_STARTED", type)
{
}

// m_AllInside needs no reset: the full cooldown sends the next update into its silent branch, and
// that update overwrites the flag before it can be compared.
void PursuitAction::OnReset()
{
    ChaseAction::OnReset();
    m_VoiceCooldown = kVoiceCooldown;
}

int PursuitAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsPursuitActivationPoints);
}

void PursuitAction::OnUpdate(const qx::Timestep& step)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float radius = tweaks.m_DriverActionsPursuitCopCarInnerRadius;
    const float seconds = step.GetSeconds();
    // Skipped targets leave this true, so an empty list, or one with no measurable car, counts as
    // all inside.
    bool allInsideNow = true;
    for (const auto& target : m_Targets) {
        float squaredDistance = 0.0f;
        if (!target->GetActor() || !target->GetActor()->IsEnabled() ||
            !InternalSquaredDistance(*target, squaredDistance))
            continue;
        if (squaredDistance > radius * radius) {
            m_HoldTimer = 0.0f;
            allInsideNow = false;
            continue;
        }
        m_HoldTimer += seconds;
        if (m_HoldTimer > tweaks.m_DriverActionsPursuitMinimumActivationTime) {
            m_HoldTimer = 0.0f;
            OnActionTrigger();
        }
    }

    // A crossing made while the cooldown runs is never voiced later, because the last line records
    // it anyway. Only a change seen in a frame that starts with the cooldown used up gets a line.
    if (m_VoiceCooldown > 0.0f) {
        m_VoiceCooldown -= seconds;
    } else if (allInsideNow != m_AllInside) {
        const boost::shared_ptr<track::IRaceScene> scene = GetScene();
        if (scene && scene->GetPlayer())
            PlayVO(scene->GetPlayer(), allInsideNow ? L"radius/enter_inner" : L"radius/exit_inner",
                   car::CarSoundComponent::kVOPriorityBackground);
        m_VoiceCooldown = kVoiceCooldown;
    }
    m_AllInside = allInsideNow;
}

}  // namespace driveractions
}  // namespace zarn
