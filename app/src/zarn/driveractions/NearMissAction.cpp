/*
 * Runs a small state machine for each watched car and pays the player when a fast pass ends
 * without a hard touch. OnUpdate moves the cars between states by distance and speed, while
 * OnEvent, fed by the player actor's collision events, can only spoil them. Both write the state
 * in the shared NearMissInfo record, so a hit between two updates blocks the pay. Scored and
 * spoiled cars stay so until OnUpdate finds them at the reset distance or their actor disabled, or
 * OnReset clears them.
 */
#include "zarn/driveractions/NearMissAction.h"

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

NearMissAction::NearMissAction(const boost::shared_ptr<track::IRaceScene>& scene,
                               const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                               DriverActionType type)
    : DriverAction(scene, manager, name, L"UNIVERSAL_ACTION_NEARMISS", type), m_Probe(scene)
{
    // The player and its car actor must already be in the scene when the action is built: Listen
    // is not called again later, and without them no collision is heard through it.
    m_Listening.Listen(scene, this);
}

void NearMissAction::AddDriver(const boost::shared_ptr<car::Driver>& driver)
{
    QX_FAIL_COND(!driver || !driver->GetActor(), g_DriverActionsWarn,
                 "NearMissAction: a driver without a car is not watched");
    auto info = boost::make_shared<NearMissInfo>();
    info->driver = driver;
    if (m_Cars.Find(driver->GetActor().get()))
        return;
    AddDriverActor(driver->GetActor());
    m_Cars.Add(driver->GetActor(), info, GetTrackObjectQuery(driver->GetActor()));
}

bool NearMissAction::OnEvent(const qx::Event& event)
{
    const auto* enter = dynamic_cast<const physics::OnCollisionEnterEvent*>(&event);
    if (!IsEnabled() || !enter)
        return false;
    boost::shared_ptr<qx::componentsold::Actor> actor;
    const auto* entry = m_Cars.FindColliderEntry(enter->info, actor);
    NearMissInfo* car = entry ? entry->info.get() : nullptr;
    PairSample pair;
    // The car is tested first because actor is set only when an entry was found. A hit whose pair
    // cannot be measured leaves the state as it is.
    if (!car || !actor->IsEnabled() || !m_Probe.Get().SamplePair(actor, entry->query, pair))
        return true;
    // The same strength that makes a nudge spoils a pass.
    if (ImpactSpeed(enter->info, pair.relativeVelocity) >=
        debug::Tweaks::GetInstance()->m_DriverActionsNudgeCollisionStrengthMin)
        car->state = NearMissInfo::kSpoiled;
    return true;
}

void NearMissAction::OnReset()
{
    DriverAction::OnReset();
    for (const auto& entry : m_Cars.GetEntries())
        entry.info->state = NearMissInfo::kClear;
}

int NearMissAction::GetPointsToAward()
{
    return static_cast<int>(debug::Tweaks::GetInstance()->m_DriverActionsNearMissPoints);
}

void NearMissAction::OnUpdate(const qx::Timestep&)
{
    PlayerSample player;
    if (!m_Probe.Get().Sample(player))
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float reset = tweaks.m_DriverActionsNearMissResetDistance;
    const bool playerFast = player.speed >= tweaks.m_DriverActionsNearMissMinSpeed;
    for (const auto& entry : m_Cars.GetEntries()) {
        NearMissInfo& car = *entry.info;
        const boost::shared_ptr<car::Driver> driver = car.driver.lock();
        if (!driver)
            continue;
        const boost::shared_ptr<qx::componentsold::Actor> actor = entry.actor.lock();
        if (!actor || !actor->IsEnabled()) {
            car.state = NearMissInfo::kClear;
            continue;
        }
        PairSample pair;
        if (!m_Probe.Get().SamplePair(actor, entry.query, pair))
            continue;
        // Tested before the exit zone, so a car that goes from close to beyond the reset distance
        // within one frame clears without pay. For a pass to score, the reset distance must exceed
        // the exit distance.
        if (pair.squaredDistance >= reset * reset) {
            car.state = NearMissInfo::kClear;
            continue;
        }
        if (car.state == NearMissInfo::kScored || car.state == NearMissInfo::kSpoiled)
            continue;
        // Traffic cars of their own size come with the traffic drivers; until
        // then every car is as wide as a racer.
        const float radius = kDefaultCarRadius;
        // The relative speed is other minus player, so gaining on a car is negative: 40 m/s
        // against 25 gives -15, which passes a minimum of 10 because -15 <= -10.
        const bool fast = playerFast && pair.relativeForwardSpeed <= -tweaks.m_DriverActionsNearMissMinRelativeSpeed;
        if (car.state == NearMissInfo::kClear) {
            // With a threshold of 1 m the entry distance is 2 + 1 = 3, compared as 9 with the
            // squared distance. Entering too slowly spoils the car, so speeding up inside the zone
            // earns nothing.
            const float entryDistance = radius + tweaks.m_DriverActionsNearMissEntryDistanceThreshold;
            if (pair.squaredDistance <= entryDistance * entryDistance)
                car.state = fast ? NearMissInfo::kClose : NearMissInfo::kSpoiled;
        } else if (!fast) {
            car.state = NearMissInfo::kSpoiled;
        } else {
            const float exitDistance = radius + tweaks.m_DriverActionsNearMissExitDistanceThreshold;
            if (pair.squaredDistance > exitDistance * exitDistance) {
                car.state = NearMissInfo::kScored;
                if (const boost::shared_ptr<track::IRaceScene> scene = GetScene())
                    if (scene->GetPlayer())
                        scene->GetPlayer()->PostEvent(qx::BaseEvent<kNearMissEventId, &qx::_BaseEventName>());
                OnActionTrigger();
            }
        }
    }
}

}  // namespace driveractions
}  // namespace zarn
