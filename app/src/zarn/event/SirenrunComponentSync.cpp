// The Sirenrun chase's two-player records. The mode refuses a two-player
// load, but the records stay well-defined: the host fills them, a client
// applies only what it can use safely (finite seconds within the initial
// time, a non-negative age, ratings from gold to none, result type 0 or 1).

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/log/Guard.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/event/EventLog.h"
#include "zarn/event/EventResult.h"
#include "zarn/event/PeerValues.h"
#include "zarn/event/SirenrunComponent.h"
#include "zarn/event/TimerComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace zarn {
namespace event {

namespace {

const char* const kMode = "SirenrunComponent";

}  // namespace

void SirenrunComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update)
{
    update.m_EscapeTimerSeconds = m_EscapeTimer->GetSeconds();
    update.m_EscapeTimerRunning = m_EscapeTimer->m_Running;
    update.m_RaceTimerSeconds = GetRaceTimer() ? GetRaceTimer()->GetSeconds() : 0.0f;
}

void SirenrunComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& age)
{
    if (IsHost())
        return;
    const qx::Timestep sinceSent(std::max<int32_t>(0, age.GetMilliseconds()));
    const float limit = std::max(0.0f, m_InitialTime);
    if (update.m_EscapeTimerRunning) {
        float seconds = 0.0f;
        if (peer::ClampedSeconds(kMode, "escape", update.m_EscapeTimerSeconds - sinceSent.GetSeconds(), limit,
                                 seconds))
            m_EscapeTimer->SetSeconds(seconds);
        m_EscapeTimer->m_Running = true;
    } else {
        m_EscapeTimer->m_Running = false;
        m_EscapeTimer->SetSeconds(0.0f);
    }
    if (const TimerPtr& timer = GetRaceTimer()) {
        float seconds = 0.0f;
        if (peer::ClampedSeconds(kMode, "race", update.m_RaceTimerSeconds, limit, seconds))
            timer->SetSeconds(seconds);
    }
}

bool SirenrunComponent::ApplyMultiplayerUpdateRecord(const uint8_t* bytes, size_t size, const qx::Timestep& age)
{
    multiplayer::RaceUpdate update;
    QX_FAIL_COND_V(!multiplayer::RaceUpdate::Read(bytes, size, update), g_EventWarn, false,
                   kMode << ": a race record of " << (bytes ? size : 0) << " bytes dropped (it takes "
                         << multiplayer::RaceUpdate::kSize << ")");
    ApplyMultiplayerUpdate(update, age);
    return true;
}

multiplayer::HostResult SirenrunComponent::GetAllResults()
{
    return MakeChaseResults();
}

void SirenrunComponent::ApplyResults(const multiplayer::HostResult& result)
{
    ApplyChaseResults(result, kMode);
}

bool SirenrunComponent::ApplyResultsRecord(const uint8_t* bytes, size_t size)
{
    return ApplyChaseResultsRecord(bytes, size, kMode);
}

}  // namespace event
}  // namespace zarn
