// The two-player one-on-one chase: the host fills the race-state and
// results records, the client applies them. Everything in a record comes
// from the other device, so the client takes only what it can use safely:
// finite seconds within the time limit, a non-negative age, ratings from
// gold to none and a result type of 0 or 1.

#include <algorithm>

#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/PeerValues.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace zarn {
namespace event {

namespace {

const char* const kSyncMode = "one-on-one chase";

}  // namespace

void InterceptorComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update)
{
    FillHostTimers(update.m_EscapeTimerSeconds, update.m_EscapeTimerRunning, update.m_RaceTimerSeconds);
    update.m_RacerOutsideEscapeDistance = m_RacerOutside;
    update.m_FinalCountdown = m_FinalCountdown;
}

void InterceptorComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& age)
{
    // The host decides; its own records never come back to it.
    if (IsHost())
        return;
    const qx::Timestep sinceSent(std::max<int32_t>(0, age.GetMilliseconds()));
    ApplyHostTimers(update.m_EscapeTimerRunning, update.m_EscapeTimerSeconds, update.m_RaceTimerSeconds, sinceSent,
                    m_TimeLimit, kSyncMode, true);
    UpdateRacerOutsideRadius(sinceSent, update.m_RacerOutsideEscapeDistance);
    m_FinalCountdown = update.m_FinalCountdown;
}

bool InterceptorComponent::ApplyMultiplayerUpdateRecord(const uint8_t* bytes, size_t size, const qx::Timestep& age)
{
    multiplayer::RaceUpdate update;
    QX_FAIL_COND_V(!multiplayer::RaceUpdate::Read(bytes, size, update), g_EventWarn, false,
                   kSyncMode << ": a race record of " << (bytes ? size : 0) << " bytes dropped (it takes "
                         << multiplayer::RaceUpdate::kSize << ")");
    ApplyMultiplayerUpdate(update, age);
    return true;
}

multiplayer::HostResult InterceptorComponent::GetAllResults()
{
    return MakeChaseResults();
}

void InterceptorComponent::ApplyResults(const multiplayer::HostResult& result)
{
    ApplyChaseResults(result, kSyncMode);
}

bool InterceptorComponent::ApplyResultsRecord(const uint8_t* bytes, size_t size)
{
    return ApplyChaseResultsRecord(bytes, size, kSyncMode);
}

void InterceptorComponent::OnHostLinkLost()
{
    if (IsHost() || !IsMultiplayer() || IsRaceEnded())
        return;
    QX_LOG(g_EventWarn) << "one-on-one chase: the link to the host is lost; the race ends not completed\n";
    SetResults(EventResultType::NotCompleted, Rating::None);
    CompleteRace();
}

}  // namespace event
}  // namespace zarn
