// The Sirenrun chase's two-player records. The mode refuses a two-player
// load, but the records stay well-defined: the host fills them, a client
// applies only what it can use safely (finite seconds within the initial
// time, a non-negative age, ratings from gold to none, result type 0 or 1).

#include <algorithm>

#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/PeerValues.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace zarn {
namespace event {

namespace {

const char* const kSyncMode = "SirenrunComponent";

}  // namespace

void SirenrunComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update)
{
    FillHostTimers(update.m_EscapeTimerSeconds, update.m_EscapeTimerRunning, update.m_RaceTimerSeconds);
}

void SirenrunComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& age)
{
    if (IsHost())
        return;
    const qx::Timestep sinceSent(std::max<int32_t>(0, age.GetMilliseconds()));
    ApplyHostTimers(update.m_EscapeTimerRunning, update.m_EscapeTimerSeconds, update.m_RaceTimerSeconds, sinceSent,
                    m_InitialTime, kSyncMode, false);
}

bool SirenrunComponent::ApplyMultiplayerUpdateRecord(const uint8_t* bytes, size_t size, const qx::Timestep& age)
{
    multiplayer::RaceUpdate update;
    QX_FAIL_COND_V(!multiplayer::RaceUpdate::Read(bytes, size, update), g_EventWarn, false,
                   kSyncMode << ": a race record of " << (bytes ? size : 0) << " bytes dropped (it takes "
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
    ApplyChaseResults(result, kSyncMode);
}

bool SirenrunComponent::ApplyResultsRecord(const uint8_t* bytes, size_t size)
{
    return ApplyChaseResultsRecord(bytes, size, kSyncMode);
}

}  // namespace event
}  // namespace zarn
