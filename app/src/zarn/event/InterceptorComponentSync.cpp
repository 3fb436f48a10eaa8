// The two-player one-on-one chase: the host fills the race-state and
// results records, the client applies them. Everything in a record comes
// from the other device, so the client takes only what it can use safely:
// finite seconds within the time limit, a non-negative age, ratings from
// gold to none and a result type of 0 or 1.

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/log/Guard.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/event/EventLog.h"
#include "zarn/event/EventResult.h"
#include "zarn/event/InterceptorComponent.h"
#include "zarn/event/PeerValues.h"
#include "zarn/event/TimerComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace zarn {
namespace event {

namespace {

const char* const kMode = "one-on-one chase";

}  // namespace

void InterceptorComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update)
{
    update.m_EscapeTimerSeconds = m_EscapeTimer->GetSeconds();
    update.m_EscapeTimerRunning = m_EscapeTimer->m_Running;
    update.m_RaceTimerSeconds = GetRaceTimer() ? GetRaceTimer()->GetSeconds() : 0.0f;
    update.m_RacerOutsideEscapeDistance = m_RacerOutside;
    update.m_FinalCountdown = m_FinalCountdown;
}

void InterceptorComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& age)
{
    // The host decides; its own records never come back to it.
    if (IsHost())
        return;
    const qx::Timestep sinceSent(std::max<int32_t>(0, age.GetMilliseconds()));
    const float limit = std::max(0.0f, m_TimeLimit);
    if (update.m_EscapeTimerRunning) {
        if (std::isfinite(update.m_EscapeTimerSeconds)) {
            // The host's seconds counted down by the record's age.
            const float seconds = update.m_EscapeTimerSeconds - sinceSent.GetSeconds();
            m_EscapeTimer->SetSeconds(std::min(std::max(seconds, 0.0f), limit));
        } else {
            QX_LOG(g_EventWarn) << "one-on-one chase: the host's escape seconds are not a number; kept "
                                << m_EscapeTimer->GetSeconds() << "\n";
        }
        m_EscapeTimer->m_Running = true;
    } else {
        m_EscapeTimer->m_Running = false;
        m_EscapeTimer->SetSeconds(0.0f);
    }
    if (const TimerPtr& timer = GetRaceTimer()) {
        if (std::isfinite(update.m_RaceTimerSeconds))
            timer->SetSeconds(std::min(std::max(update.m_RaceTimerSeconds, 0.0f), limit));
        else
            QX_LOG(g_EventWarn) << "one-on-one chase: the host's race seconds are not a number; kept "
                                << timer->GetSeconds() << "\n";
    }
    UpdateRacerOutsideRadius(sinceSent, update.m_RacerOutsideEscapeDistance);
    m_FinalCountdown = update.m_FinalCountdown;
}

bool InterceptorComponent::ApplyMultiplayerUpdateRecord(const uint8_t* bytes, size_t size, const qx::Timestep& age)
{
    multiplayer::RaceUpdate update;
    QX_FAIL_COND_V(!multiplayer::RaceUpdate::Read(bytes, size, update), g_EventWarn, false,
                   "one-on-one chase: a race record of " << (bytes ? size : 0) << " bytes dropped (it takes "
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
    ApplyChaseResults(result, kMode);
}

bool InterceptorComponent::ApplyResultsRecord(const uint8_t* bytes, size_t size)
{
    return ApplyChaseResultsRecord(bytes, size, kMode);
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
