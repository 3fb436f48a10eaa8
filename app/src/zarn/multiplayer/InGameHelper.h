#pragma once
// The in-race sender of a two-player race: each frame it counts down to the
// next state of the local car (packet 1001, every car update interval of the
// race-sync tuning) and, on the host, to the next race state (1002, every
// host update interval), and sends them unreliably; Finish sends the last
// ones whatever the countdowns say. A countdown is reloaded with the whole
// interval after a send, so the period is the interval rounded up to whole
// frames.
//
// Owner: the two-player flow, from entering Racing until it enters
// Finished. The session data is the flow's and outlives the sender. Game
// thread only.

#include <cstdint>

#include <boost/function.hpp>

namespace multiplayer {
namespace data {
class Packet;
}  // namespace data
}  // namespace multiplayer

namespace qx {
class Timestep;
}  // namespace qx

namespace zarn {
namespace multiplayer {

struct ZARNSessionData;

class InGameHelper {
public:
    // ConnectionManager::SendData; empty drops the packets (one log line).
    typedef boost::function<void(const ::multiplayer::data::Packet&)> SendData;
    // The race layer's race clock, milliseconds.
    typedef boost::function<int32_t()> RaceClock;

    InGameHelper(ZARNSessionData& session, const SendData& send, const RaceClock& clock);
    virtual ~InGameHelper() = default;

    InGameHelper(const InGameHelper&) = delete;
    InGameHelper& operator=(const InGameHelper&) = delete;

    void Update(const qx::Timestep& step);
    // The local car's state from the session's driver monitor, as 1001.
    void SendCarUpdate();
    // The host monitor's race state, as 1002.
    void SendHostUpdate();
    // The car's last state and, on the host, the race's.
    void Finish();

    int32_t GetCarUpdateCountdown() const { return m_CarUpdateCountdown; }
    int32_t GetHostUpdateCountdown() const { return m_HostUpdateCountdown; }

private:
    // True when the countdown ran out; it is then reloaded with the interval.
    static bool InternalCountDown(int32_t& countdown, int32_t step, int32_t interval);
    void InternalSend(int32_t type, const uint8_t* payload, size_t size);
    int32_t InternalRaceClock() const;

    ZARNSessionData& m_SessionData;
    int32_t m_CarUpdateCountdown;
    int32_t m_HostUpdateCountdown;
    SendData m_Send;
    RaceClock m_RaceClock;
    bool m_DropReported;
};

}  // namespace multiplayer
}  // namespace zarn
