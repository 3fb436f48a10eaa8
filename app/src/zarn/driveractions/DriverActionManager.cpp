/*
 * Keeps the score of the local player's feats and drives their updates. Each frame OnUpdate runs
 * the actions, which call back into the combo methods and AddPoints as they pay, then posts at
 * most one message and runs down the combo timer. The multiplier and the actions' counted flags
 * form one shared state: each action raises the multiplier once per combo, and both are cleared
 * together.
 */
#include "zarn/driveractions/DriverActionManager.h"

#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverAction.h"
#include "zarn/driveractions/DriverActionPointsRewardedEvent.h"
#include "zarn/driveractions/DriverActionsLog.h"
#include "zarn/driveractions/IActionMessageSink.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/simulation/IRaceStateChange.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace driveractions {

namespace {

constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

}  // namespace

// Multiplies before the xor, so changing the order or the constants moves actions to other buckets
// and changes which message wins. The name "A" ends in hex digit e and lands in bucket 14. Names
// differing only above the low byte collide, which is harmless since lookups compare the full
// name.
uint32_t DriverActionManager::HashName(const qx::String& name)
{
    uint32_t hash = kFnvOffsetBasis;
    for (const wchar_t c : name) {
        hash *= kFnvPrime;
        hash ^= static_cast<uint32_t>(c) & 0xffu;
    }
    return hash;
}

DriverActionManager::DriverActionManager(const boost::shared_ptr<track::IRaceScene>& scene) : m_Scene(scene) {}

DriverActionManager::~DriverActionManager() {}

template <class Function>
void DriverActionManager::ForEachAction(Function&& function) const
{
    // By index, holding the current action: a call may add or replace
    // actions without pulling one from under this walk.
    for (const orvostl::vector<ActionPtr>& bucket : m_Buckets) {
        // The size is read again on each pass, so an action appended to this bucket or a later one
        // during the walk is visited in the same walk.
        for (size_t i = 0; i < bucket.size(); ++i) {
            const ActionPtr action = bucket[i];
            function(action);
        }
    }
}

void DriverActionManager::AddDriverAction(const ActionPtr& action)
{
    QX_FAIL_COND(!action, g_DriverActionsWarn);
    orvostl::vector<ActionPtr>& bucket = m_Buckets[HashName(action->GetName()) % kActionBucketCount];
    for (ActionPtr& stored : bucket) {
        if (stored->GetName() == action->GetName()) {
            // Taking over the slot keeps the place in the walk, but the new action brings its own
            // flags and timers.
            stored = action;
            return;
        }
    }
    bucket.push_back(action);
}

DriverActionManager::ActionPtr DriverActionManager::GetDriverAction(const qx::String& name) const
{
    for (const ActionPtr& stored : m_Buckets[HashName(name) % kActionBucketCount]) {
        if (stored->GetName() == name)
            return stored;
    }
    return ActionPtr();
}

orvostl::vector<DriverActionManager::ActionPtr> DriverActionManager::GetDriverActions() const
{
    orvostl::vector<ActionPtr> actions;
    for (const orvostl::vector<ActionPtr>& bucket : m_Buckets)
        actions.insert(actions.end(), bucket.begin(), bucket.end());
    return actions;
}

void DriverActionManager::ResetComboTimer()
{
    m_ComboTimer = debug::Tweaks::GetInstance()->m_DriverActionsComboTimeout;
}

// A multiplier of 0 pays nothing, so callers raise it first. A payment that does not fit is
// refused whole, with no event and no gadget charge: at a total of 2147483600 only 47 points fit,
// and 48 add nothing.
void DriverActionManager::AddPoints(int points)
{
    // In 64 bits: a hostile tuning value must not wrap the total.
    const int64_t value = static_cast<int64_t>(m_ComboMultiplier) * points;
    if (value < 1)
        return;
    QX_FAIL_COND(value > INT32_MAX - static_cast<int64_t>(m_BountyTotal), g_DriverActionsWarn,
                 "bounty " << m_BountyTotal << " cannot take " << value << " more points");
    const int32_t paid = static_cast<int32_t>(value);
    m_BountyTotal += paid;
    const boost::shared_ptr<track::IRaceScene> scene = m_Scene.lock();
    if (!scene)
        return;
    // Sent after the total has grown, so a handler that reads the bounty sees this payment
    // included.
    scene->OnEvent(DriverActionPointsRewardedEvent(paid));
    const boost::shared_ptr<car::RaycastDriver>& player = scene->GetPlayer();
    if (player && player->GetPowerUpManager())
        player->GetPowerUpManager()->DistributePointsForCharge(paid);
}

bool DriverActionManager::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() != event::kRaceStateChangedEventId)
        return true;
    const event::IRaceStateChange* changed = dynamic_cast<const event::IRaceStateChange*>(&event);
    if (!changed)
        return true;
    m_InRace = changed->IsNowInRace();
    m_TutorialRunning = false;
    return true;
}

void DriverActionManager::OnUpdate(const qx::Timestep& step)
{
    if (m_InRace || m_TutorialRunning) {
        ActionPtr chosen;
        // Every action is updated even after one is chosen. If two one-off feats pay in the same
        // frame, both are paid at once, but the second keeps its triggered flag and shows its
        // message in a later frame.
        ForEachAction([&chosen, &step](const ActionPtr& action) {
            action->Update(step);
            if (!chosen && action->IsTriggered())
                chosen = action;
        });
        if (chosen) {
            if (m_MessageSink)
                m_MessageSink->PostProfileActionMessage(chosen->GetMessageTextID(), chosen->GetDisplayPoints());
            // A running feat stays chosen, so its message follows its points.
            if (!chosen->IsAccumulative())
                chosen->ClearTriggered();
        }
    }
    // Runs outside a race too, and after the updates, so a combo restarted in this frame already
    // loses this frame's step.
    m_ComboTimer -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
    if (m_ComboTimer <= 0.0f)
        EndCombo();
}

// Both parts must go together: an action still marked as counted would not raise the multiplier
// from 0, and its next payment would be lost.
void DriverActionManager::EndCombo()
{
    m_ComboMultiplier = 0;
    ForEachAction([](const ActionPtr& action) { action->ClearCountedInCombo(); });
}

void DriverActionManager::Reset()
{
    m_ComboMultiplier = 0;
    ResetComboTimer();
    ForEachAction([](const ActionPtr& action) {
        action->ClearCountedInCombo();
        action->OnReset();
    });
    // Cleared last, so points paid from inside an OnReset do not survive the restart.
    m_BountyTotal = 0;
}

// Feats settle one after another and each may raise the multiplier. From 0, two uncounted feats
// with 10 banked points each pay 10 and then 20.
void DriverActionManager::OnRaceEnded()
{
    ForEachAction([](const ActionPtr& action) { action->OnRaceEnded(); });
}

void DriverActionManager::EnableDuringTutorial()
{
    m_TutorialRunning = true;
    m_InRace = false;
    ForEachAction([](const ActionPtr& action) { action->SetEnabled(true); });
}

// Overwrites the enabled flag of each stored action, so the tutorial switches replace one another
// and do not add up. An action added afterwards starts enabled.
void DriverActionManager::EnableNitroOnlyDuringTutorial()
{
    m_TutorialRunning = true;
    m_InRace = false;
    ForEachAction([](const ActionPtr& action) { action->SetEnabled(action->IsNitroAction()); });
}

void DriverActionManager::EnableHandbrakeOnlyDuringTutorial()
{
    m_TutorialRunning = true;
    m_InRace = false;
    ForEachAction([](const ActionPtr& action) { action->SetEnabled(action->IsHandbrakeAction()); });
}

// With both flags down OnUpdate skips the actions altogether, while the combo timer still runs
// out.
void DriverActionManager::DisableAllDuringTutorial()
{
    m_TutorialRunning = false;
    m_InRace = false;
    ForEachAction([](const ActionPtr& action) { action->SetEnabled(false); });
}

}  // namespace driveractions
}  // namespace zarn
