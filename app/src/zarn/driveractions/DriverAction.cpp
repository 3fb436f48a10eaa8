/*
 * Holds the state and the payment path common to the driving feats. A concrete action does its
 * work in OnUpdate, reached through Update, and calls OnActionTrigger when the feat succeeds; that
 * pays at once and leaves the triggered flag up for the manager to turn into a message. The scene
 * and the manager are locked for each use, so an action that outlives them does less instead of
 * failing.
 */
#include "zarn/driveractions/DriverAction.h"

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/DriverActionsLog.h"
#include "zarn/queries/TrackObjectQuery.h"
#include "zarn/queries/TrackObjectQueryManager.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace driveractions {

namespace {

// Neither side ordering before the other means both share one control block. The weak key keeps
// that block allocated after the actor dies, so a new actor cannot take over its identity.
bool SameActor(const boost::weak_ptr<qx::componentsold::Actor>& key, const DriverAction::ActorPtr& actor)
{
    // Identity of the ownership record, as the keys are ordered by it; an
    // expired key still names its record and matches nobody alive.
    return !key.owner_before(actor) && !actor.owner_before(key);
}

}  // namespace

DriverAction::DriverAction(const boost::shared_ptr<track::IRaceScene>& scene,
                           const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                           const qx::String& messageTextID, DriverActionType actionType)
    : m_Scene(scene), m_Manager(manager), m_Name(name), m_MessageTextID(messageTextID), m_ActionType(actionType)
{
}

DriverAction::~DriverAction() {}

void DriverAction::OnReset()
{
    m_Triggered = false;
    m_CountedInCombo = false;
}

// Disabling stops only OnUpdate; timers, flags and tracked queries stay as they were.
void DriverAction::Update(const qx::Timestep& step)
{
    if (m_Enabled)
        OnUpdate(step);
}

// The multiplier must rise before AddPoints, because it is 0 outside a combo and would cancel the
// payment. With 100 points, a first action pays 1 * 100, a second kind of action in the same combo
// 2 * 100, and a repeat of either still 2 * 100.
void DriverAction::OnActionTrigger()
{
    if (const boost::shared_ptr<DriverActionManager> manager = m_Manager.lock()) {
        if (!m_CountedInCombo) {
            m_CountedInCombo = true;
            manager->IncreaseComboMultiplier();
        }
        manager->ResetComboTimer();
        manager->AddPoints(GetPointsToAward());
    }
    m_Triggered = true;
}

boost::shared_ptr<car::RaycastDriver> DriverAction::GetPlayer() const
{
    const boost::shared_ptr<track::IRaceScene> scene = m_Scene.lock();
    return scene ? scene->GetPlayer() : boost::shared_ptr<car::RaycastDriver>();
}

DriverAction::ActorPtr DriverAction::GetPlayerActor() const
{
    const boost::shared_ptr<car::RaycastDriver> player = GetPlayer();
    return player ? player->GetActor() : ActorPtr();
}

// The query is bound to the actor the player has now. A later call for the same actor returns
// early and does not renew it, so a changed player actor needs ClearTrackedQueries first.
void DriverAction::AddDriverActor(const ActorPtr& actor)
{
    QX_FAIL_COND(!actor, g_DriverActionsWarn, m_Name);
    if (GetTrackObjectQuery(actor))
        return;
    const boost::shared_ptr<track::IRaceScene> scene = m_Scene.lock();
    const ActorPtr playerActor = GetPlayerActor();
    QX_FAIL_COND(!scene || !playerActor || !scene->GetTrackObjectQueryManager(), g_DriverActionsWarn,
                 m_Name << " has no scene, player or query manager to watch " << actor->GetName());
    const QueryPtr query = scene->GetTrackObjectQueryManager()->GetQuery(playerActor, actor);
    // Every car and traffic actor has a transform and a body; anything else
    // would only ever read zeros, so it is not watched (the actions skip
    // actors without a query).
    QX_FAIL_COND(!query->IsMeasurable(), g_DriverActionsWarn,
                 m_Name << ": " << actor->GetName() << " or the player has no transform or rigid body");
    m_TrackedQueries.push_back(std::make_pair(boost::weak_ptr<qx::componentsold::Actor>(actor), query));
}

// Entries of destroyed actors are passed over, not removed; they stay until ClearTrackedQueries.
DriverAction::QueryPtr DriverAction::GetTrackObjectQuery(const ActorPtr& actor) const
{
    if (!actor)
        return QueryPtr();
    for (const auto& tracked : m_TrackedQueries) {
        if (SameActor(tracked.first, actor))
            return tracked.second;
    }
    return QueryPtr();
}

void DriverAction::PlayVO(const boost::shared_ptr<car::RaycastDriver>& driver, const qx::String& event, int priority)
{
    if (driver && driver->GetSoundComponent())
        driver->GetSoundComponent()->PlayVOCareer(event, priority);
}

}  // namespace driveractions
}  // namespace zarn
