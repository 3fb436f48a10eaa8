#pragma once
// The grade of the link to one remote peer, from what was heard from it
// lately: 0 good (data within the timeout), 1 weak (only acknowledgements
// within it), 2 lost (nothing within it). The backend keeps one per peer,
// feeds it each verified datagram and ages it each tick; the level rises
// only in OnTicked and falls only in OnDataReceived. The ready mark belongs
// to the connection manager's ready barrier and is never touched here.
//
// Times are the backend's clock in milliseconds; differences are unsigned,
// so a clock set back (a last time later than now) counts as long silence.
// One thread at a time.

#include <cstdint>

namespace multiplayer {
namespace data {

class Status {
public:
    static constexpr int32_t kGood = 0;
    static constexpr int32_t kWeak = 1;
    static constexpr int32_t kLost = 2;

    Status() = default;
    Status(const Status&) = default;
    Status& operator=(const Status&) = default;
    virtual ~Status();

    // Both times become now; level 0.
    void Initialise(uint64_t now);
    // An acknowledgement brings 2 down to 1; data brings any level to 0.
    // True when the level changed.
    bool OnDataReceived(bool acknowledgement, uint64_t now);
    // Ages the grade against the timeout; true when the level changed.
    bool OnTicked(uint64_t now, int32_t timeout);
    // Takes the other's level; times and ready mark stay.
    void Set(const Status& other) { m_Level = other.m_Level; }

    int32_t GetLevel() const { return m_Level; }
    uint64_t GetLastDataTime() const { return m_LastDataTime; }
    uint64_t GetLastAcknowledgementTime() const { return m_LastAcknowledgementTime; }
    bool IsReady() const { return m_Ready; }
    void SetReady(bool ready) { m_Ready = ready; }

private:
    int32_t m_Level = kGood;
    uint64_t m_LastDataTime = 0;
    uint64_t m_LastAcknowledgementTime = 0;
    bool m_Ready = false;
};

}  // namespace data
}  // namespace multiplayer
