/*
 * Turns game events into one-off payments. Four actions share a base whose constructor starts the
 * listening, while the power-up action holds a listening member of another type. OnEvent then
 * tests the event and, if it is one the action pays for, calls OnActionTrigger and returns true; a
 * foreign event gets false. Points come from class constants or from debug::Tweaks, read at the
 * time of the call.
 */
#include "zarn/driveractions/EventActions.h"

#include "qx/EngineEvents.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/events/EventIds.h"
#include "zarn/event/simulation/RaceOutcomeEvents.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace driveractions {

namespace {

// The id and the class: a stranger under the same id is not ours.
template <class E>
bool Is(const qx::Event& event)
{
    // The cheap id test comes first. A pointer cast gives null instead of throwing when the class
    // differs, so after a match a static cast to E is valid.
    return event.GetEventId() == E::kEventId && dynamic_cast<const E*>(&event) != nullptr;
}

// Tuning values are floats; a payment is whole points.
int Points(float value)
{
    // Truncates towards zero: 99.9 gives 99, and a value between 0 and 1 gives nothing.
    return static_cast<int>(value);
}

}  // namespace

PlayerCarEventAction::PlayerCarEventAction(const boost::shared_ptr<track::IRaceScene>& scene,
                                           const boost::shared_ptr<DriverActionManager>& manager,
                                           const qx::String& name, const qx::String& messageTextID,
                                           DriverActionType type)
    : DriverAction(scene, manager, name, messageTextID, type)
{
    // Done once here, so that a derived action has only its message, its event test and its points
    // to supply.
    m_Listening.Listen(scene, this);
}

TakedownAction::TakedownAction(const boost::shared_ptr<track::IRaceScene>& scene,
                               const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                               DriverActionType type)
    : PlayerCarEventAction(scene, manager, name, L"COP_ACTION_TAKEDOWN", type)
{
}

bool TakedownAction::OnEvent(const qx::Event& event)
{
    // While disabled, the event is reported as not handled and is not remembered, so enabling the
    // action later does not pay for it.
    if (!IsEnabled())
        return false;
    if (!Is<event::InterceptorTakedownEvent>(event) && !Is<event::CrackdownTakedownEvent>(event))
        return false;
    OnActionTrigger();
    return true;
}

CopTakedownAction::CopTakedownAction(const boost::shared_ptr<track::IRaceScene>& scene,
                                     const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                                     DriverActionType type)
    : PlayerCarEventAction(scene, manager, name, L"RACER_ACTION_COPTAKEDOWN", type)
{
}

bool CopTakedownAction::OnEvent(const qx::Event& event)
{
    if (!IsEnabled() || !Is<event::SirenrunCopTakedownEvent>(event))
        return false;
    OnActionTrigger();
    // Payment does not depend on the player: without one, only the notice is left out.
    if (const boost::shared_ptr<car::RaycastDriver> player = GetPlayer())
        player->PostEvent(qx::BaseEvent<kCopTakedownNoticeEventId, &qx::_BaseEventName>());
    return true;
}

int CopTakedownAction::GetPointsToAward()
{
    return Points(debug::Tweaks::GetInstance()->m_DriverActionsCopTakedownPoints);
}

CheckpointAction::CheckpointAction(const boost::shared_ptr<track::IRaceScene>& scene,
                                   const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                                   DriverActionType type)
    : PlayerCarEventAction(scene, manager, name, L"UNIVERSAL_ACTION_CHECKPOINT", type)
{
}

bool CheckpointAction::OnEvent(const qx::Event& event)
{
    if (!IsEnabled() || !Is<track::CrossedCheckLineEvent>(event))
        return false;
    // No line is remembered here, so each accepted event pays, even if the same line was crossed
    // before.
    OnActionTrigger();
    return true;
}

int CheckpointAction::GetPointsToAward()
{
    return Points(debug::Tweaks::GetInstance()->m_DriverActionsCheckpointPoints);
}

WinEventAction::WinEventAction(const boost::shared_ptr<track::IRaceScene>& scene,
                               const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                               DriverActionType type)
    : PlayerCarEventAction(scene, manager, name, L"UNIVERSAL_ACTION_WINEVENT", type)
{
}

bool WinEventAction::OnEvent(const qx::Event& event)
{
    if (!IsEnabled() || !Is<event::WinEvent>(event))
        return false;
    OnActionTrigger();
    return true;
}

int WinEventAction::GetPointsToAward()
{
    return Points(debug::Tweaks::GetInstance()->m_DriverActionsWinEventPoints);
}

PowerupAction::PowerupAction(const boost::shared_ptr<track::IRaceScene>& scene,
                             const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                             DriverActionType type)
    : DriverAction(scene, manager, name, L"", type)
{
    m_Listening.Listen(scene, this);
}

const wchar_t* PowerupAction::GetMessageForPowerUp(int32_t powerUp)
{
    // Indexed by power-up number, so the order matters and entry 3 must stay as a placeholder:
    // taking it out would give power-up 4 the message of 5.
    static const wchar_t* const kMessages[] = {
        L"PU_PLAYER_HIT_ROADBLOCK_IN_OVERDRIVE",  // overdrive
        L"PU_OPPONENT_HIT_BY_OILSLICK",
        L"PU_OPPONENT_HIT_BY_JAMMER",
        nullptr,  // nitro hits nobody
        L"PU_OPPONENT_HIT_BY_ROADBLOCK",
        L"PU_OPPONENT_HIT_BY_SPIKESTRIP",
        L"PU_OPPONENT_HIT_BY_EMP",
    };
    // The bound follows the table: seven entries allow 0 to 6, and 7 gives null. Both tests must
    // come before the indexing.
    if (powerUp < 0 || powerUp >= static_cast<int32_t>(sizeof(kMessages) / sizeof(kMessages[0])))
        return nullptr;
    return kMessages[powerUp];
}

bool PowerupAction::OnEvent(const qx::Event& event)
{
    if (!Is<powerups::PowerUpSuccessEvent>(event))
        return false;
    const int32_t powerUp = static_cast<const powerups::PowerUpSuccessEvent&>(event).GetPowerUp();
    // Nitro is handled but unpaid. It has to leave here, because with its null message it would
    // otherwise reach the trigger with the text of an earlier gadget.
    if (powerUp == 3)
        return true;
    // An unknown gadget still pays; its message is the last one shown.
    if (const wchar_t* message = GetMessageForPowerUp(powerUp))
        SetMessageTextID(message);
    OnActionTrigger();
    return true;
}

}  // namespace driveractions
}  // namespace zarn
