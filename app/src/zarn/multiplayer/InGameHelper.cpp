/*
 * Turns frame time into outgoing race packets. Update runs one countdown for the local car and, on
 * the host, a second for the race state; when one runs out, the matching monitor in the session
 * data prepares a record stamped with the race clock, which is written to a fixed-size buffer and
 * handed to the send function. Finish takes the same send paths without consulting the countdowns.
 */
#include "zarn/multiplayer/InGameHelper.h"

#include <algorithm>
#include <limits>

#include "multiplayer/data/Packet.h"
#include "qx/Timestep.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/HostMonitor.h"
#include "zarn/multiplayer/MultiplayerLog.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"
#include "zarn/multiplayer/records/Settings.h"

namespace zarn {
namespace multiplayer {

InGameHelper::InGameHelper(ZARNSessionData& session, const SendData& send, const RaceClock& clock)
    : m_SessionData(session),
      m_CarUpdateCountdown(0),
      m_HostUpdateCountdown(0),
      m_Send(send),
      m_RaceClock(clock),
      m_DropReported(false)
{
}

bool InGameHelper::InternalCountDown(int32_t& countdown, int32_t step, int32_t interval)
{
    // In 64 bits: a long frame cannot wrap the countdown.
    const int64_t left = static_cast<int64_t>(countdown) - step;
    // With an interval of 100 and frames of 33 the countdown goes 67, 34, 1 and then -32, which
    // reports true on the fourth frame. Starting at 0, as the constructor leaves it, it runs out
    // on the first frame.
    if (left > 0) {
        countdown = static_cast<int32_t>(std::min<int64_t>(left, std::numeric_limits<int32_t>::max()));
        return false;
    }
    // The overshoot is dropped, not carried over: after -32 the next count starts at the full 100.
    countdown = interval;
    return true;
}

void InGameHelper::Update(const qx::Timestep& step)
{
    const Settings& settings = Settings::GetInstance();
    if (InternalCountDown(m_CarUpdateCountdown, step.GetMilliseconds(),
                          static_cast<int32_t>(settings.updateFrequency)))
        SendCarUpdate();
    // The host test comes first, so on a client the host countdown is never touched.
    if (m_SessionData.m_IsHost &&
        InternalCountDown(m_HostUpdateCountdown, step.GetMilliseconds(),
                          static_cast<int32_t>(settings.hostUpdateFrequency)))
        SendHostUpdate();
}

void InGameHelper::SendCarUpdate()
{
    QX_FAIL_COND(!m_SessionData.m_DriverMonitor, g_RaceSyncWarn, "no local car to send");
    uint8_t bytes[RaycastCarUpdate::kSize] = {};
    WriteRaycastCarUpdate(m_SessionData.m_DriverMonitor->PrepareUpdate(InternalRaceClock()), bytes);
    InternalSend(RaycastCarUpdate::kPacketType, bytes, sizeof bytes);
}

void InGameHelper::SendHostUpdate()
{
    QX_FAIL_COND(!m_SessionData.m_HostMonitor, g_RaceSyncWarn, "no race state to send");
    uint8_t bytes[HostMonitor::Record::kSize] = {};
    m_SessionData.m_HostMonitor->PrepareUpdate(InternalRaceClock()).Write(bytes);
    InternalSend(HostMonitor::kRaceStatePacketType, bytes, sizeof bytes);
}

void InGameHelper::Finish()
{
    SendCarUpdate();
    if (m_SessionData.m_IsHost)
        SendHostUpdate();
}

void InGameHelper::InternalSend(int32_t type, const uint8_t* payload, size_t size)
{
    if (!m_Send) {
        // Once: the sender runs every frame.
        if (!m_DropReported)
            QX_LOG(g_RaceSyncWarn) << "InGameHelper: no connection; the in-race packets are dropped\n";
        // Nothing clears this flag again, so a helper logs the drop once in its lifetime.
        m_DropReported = true;
        return;
    }
    // Unreliable: a lost state is superseded by the next.
    m_Send(::multiplayer::data::Packet(0x00, type, 0, 0, payload, size));
}

int32_t InGameHelper::InternalRaceClock() const
{
    // Without a clock the records are still sent, stamped 0.
    return m_RaceClock ? m_RaceClock() : 0;
}

}  // namespace multiplayer
}  // namespace zarn
