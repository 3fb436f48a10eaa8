/*
 * Times contacts between the player and the watched cars and pays for one that ends soon enough. A
 * collision enter event of moderate strength marks the car as in contact and starts its
 * contactTimer; OnUpdate runs the timer down, and the exit event pays only while time is left. All
 * three work on the car's NudgeInfo, whose state shuts out further contacts once the car was
 * nudged or ruled out, until it is clear again. Speed and strength are checked when the contact
 * begins, not when it ends.
 */
#include "zarn/driveractions/NudgeAction.h"

#include <boost/make_shared.hpp>

#include "qx/EngineEvents.h"
#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionsLog.h"
#include "zarn/driveractions/events/EventIds.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace driveractions {

NudgeAction::NudgeAction(const boost::shared_ptr<track::IRaceScene>& scene,
                         const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                         DriverActionType type)
    : DriverAction(scene, manager, name, L"UNIVERSAL_ACTION_NUDGE", type), m_Probe(scene)
{
    m_Listening.Listen(scene, this);
}

void NudgeAction::AddDriver(const boost::shared_ptr<car::Driver>& driver)
{
    QX_FAIL_COND(!driver || !driver->GetActor(), g_DriverActionsWarn, "NudgeAction: a driver without a car is not watched");
    auto info = boost::make_shared<NudgeInfo>();
    info->driver = driver;
    // Tested before AddDriverActor, so that adding a driver twice does not hand its actor to the
    // base class twice. Add would refuse the duplicate too, but only after that call.
    if (m_Cars.Find(driver->GetActor().get()))
        return;
    AddDriverActor(driver->GetActor());
    m_Cars.Add(driver->GetActor(), info, GetTrackObjectQuery(driver->GetActor()));
}

bool NudgeAction::OnEvent(const qx::Event& event)
{
    if (!IsEnabled())
        return false;
    if (const auto* enter = dynamic_cast<const physics::OnCollisionEnterEvent*>(&event)) {
        OnDriverCollisionEnter(*enter);
        return true;
    }
    if (const auto* exit = dynamic_cast<const physics::OnCollisionExitEvent*>(&event)) {
        OnDriverCollisionExit(*exit);
        return true;
    }
    return dynamic_cast<const physics::OnCollisionStayEvent*>(&event) != nullptr;
}

void NudgeAction::OnDriverCollisionEnter(const physics::OnCollisionEnterEvent& event)
{
    boost::shared_ptr<qx::componentsold::Actor> actor;
    const auto* entry = m_Cars.FindColliderEntry(event.info, actor);
    NudgeInfo* car = entry ? entry->info.get() : nullptr;
    if (!car || !actor->IsEnabled() || car->state == NudgeInfo::kNudged || car->state == NudgeInfo::kNotANudge)
        return;
    PlayerSample player;
    if (!m_Probe.Get().Sample(player))
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    if (player.speed < tweaks.m_DriverActionsNearMissMinSpeed) {
        // Too slow to count; the car clears again by distance.
        car->state = NudgeInfo::kNotANudge;
        return;
    }
    PairSample pair;
    if (!m_Probe.Get().SamplePair(actor, entry->query, pair))
        return;
    // Only the part of the relative velocity along the contact normal counts: a normal of (1, 0,
    // 0) and a velocity of (-3, 0, 10) give 3, however fast the cars slide past each other.
    const float impact = ImpactSpeed(event.info, pair.relativeVelocity);
    // Both limits are included. A contact outside them starts no timer, and with contactTimer at
    // zero its exit event returns without pay.
    if (impact >= tweaks.m_DriverActionsNudgeCollisionStrengthMin &&
        impact <= tweaks.m_DriverActionsNudgeCollisionStrengthHard) {
        car->state = NudgeInfo::kInContact;
        car->contactTimer = tweaks.m_DriverActionsNudgeMaximumTime;
    }
}

void NudgeAction::OnDriverCollisionExit(const physics::OnCollisionExitEvent& event)
{
    boost::shared_ptr<qx::componentsold::Actor> actor;
    NudgeInfo* car = m_Cars.FindCollider(event.info, actor);
    if (!car || car->state == NudgeInfo::kNudged || car->state == NudgeInfo::kNotANudge || car->contactTimer <= 0.0f)
        return;
    OnActionTrigger();
    if (const boost::shared_ptr<track::IRaceScene> scene = GetScene())
        if (scene->GetPlayer())
            scene->GetPlayer()->PostEvent(qx::BaseEvent<kNudgeEventId, &qx::_BaseEventName>());
    // In this state the car's further enter and exit events are ignored, so a bouncing contact
    // does not pay again.
    car->state = NudgeInfo::kNudged;
    car->cooldown = debug::Tweaks::GetInstance()->m_DriverActionsNudgeCooldownTime;
}

void NudgeAction::OnReset()
{
    DriverAction::OnReset();
    for (const auto& entry : m_Cars.GetEntries()) {
        entry.info->state = NudgeInfo::kClear;
        entry.info->contactTimer = 0.0f;
        entry.info->cooldown = 0.0f;
    }
}

int NudgeAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsNudgePoints);
}

void NudgeAction::OnUpdate(const qx::Timestep& step)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float seconds = step.GetSeconds();
    const float reset = tweaks.m_DriverActionsNearMissResetDistance;
    for (const auto& entry : m_Cars.GetEntries()) {
        NudgeInfo& car = *entry.info;
        if (car.contactTimer > 0.0f) {
            car.contactTimer -= seconds;
            // With a maximum time of 0.5 s and steps of 0.2 s the timer reads 0.3, 0.1, then -0.1,
            // so the contact expires on the third update. The cooldown set here loses the same
            // step just below: 2.0 becomes 1.8.
            if (car.contactTimer <= 0.0f) {
                car.state = NudgeInfo::kNotANudge;
                car.cooldown = tweaks.m_DriverActionsNudgeCooldownTime;
            }
        }
        if (car.cooldown > 0.0f) {
            car.cooldown -= seconds;
            if (car.cooldown <= 0.0f) {
                car.state = NudgeInfo::kClear;
                car.cooldown = 0.0f;
            }
        }
        const boost::shared_ptr<qx::componentsold::Actor> actor = entry.actor.lock();
        PairSample pair;
        // The near miss reset distance serves here too, so changing that tweak affects both
        // actions. A pair that cannot be measured is not cleared by distance.
        if (actor && m_Probe.Get().SamplePair(actor, entry.query, pair) && pair.squaredDistance >= reset * reset)
            car.state = NudgeInfo::kClear;
    }
}

}  // namespace driveractions
}  // namespace zarn
