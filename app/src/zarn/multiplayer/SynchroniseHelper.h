#pragma once
// One clock synchronisation of the two-player session, in up to three
// attempts: each asks the connection manager to synchronise (the host
// proposes its race clock, the client 0 and takes the host's) within the
// allowed time of the race-sync tuning; a failed attempt is tried again a
// second later while attempts are left, and the whole series must succeed
// within ten seconds. Exactly one of the two callbacks is called per
// series. On success the race clock becomes the agreed one.
//
//   SynchroniseHelper sync(onSynchronised, onFailed, raceClock);
//   ... each frame: sync.Update(step)
//
// Listens to the connection manager as "SynchroniseHelper" from its start
// until the series ends. A series the manager cannot end itself (no
// synchronisation running there, so no SyncFailed comes back) is ended as
// failed by the helper, so that the failure callback is never missed.
// Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"

namespace multiplayer {
class IConnectionManager;
}  // namespace multiplayer

namespace qx {
class Timestep;
}  // namespace qx

namespace zarn {
namespace multiplayer {

class SynchroniseHelper : private qx::IEventListener {
public:
    typedef boost::function<void()> Callback;
    // The race layer's race clock (ms): read answers false when there is no
    // race layer; write sets it (empty: no race layer to set).
    struct RaceClock {
        boost::function<bool(int32_t&)> read;
        boost::function<void(int32_t)> write;
    };
    static const char* const kListenerName;  // "SynchroniseHelper"
    static constexpr int32_t kAttempts = 3;
    static constexpr float kRetryDelaySeconds = 1.0f;
    static constexpr float kSeriesSeconds = 10.0f;

    // Registers and makes the first attempt.
    SynchroniseHelper(const Callback& success, const Callback& failure, const RaceClock& raceClock = RaceClock(),
                      const boost::shared_ptr<::multiplayer::IConnectionManager>& connection =
                          boost::shared_ptr<::multiplayer::IConnectionManager>());
    // Unregisters if still listening; the callbacks are not called.
    ~SynchroniseHelper() override;

    SynchroniseHelper(const SynchroniseHelper&) = delete;
    SynchroniseHelper& operator=(const SynchroniseHelper&) = delete;

    void MakeAttempt();
    // While active: the series' time and the retry delay run down.
    void Update(const qx::Timestep& step);
    // While active: no attempt more, and the synchronisation failed.
    void Stop();

    bool IsActive() const { return m_Active; }
    bool IsListening() const { return m_Listening; }
    int32_t GetAttemptsLeft() const { return m_AttemptsLeft; }
    float GetRetryDelay() const { return m_RetryDelay; }
    float GetTimeLeft() const { return m_TimeLeft; }

private:
    bool OnEvent(const qx::Event& event) override;
    void OnSyncNowEvent(uint64_t target);
    void OnSyncFailedEvent();
    // The manager's FailSynchronisation; a series still active after it
    // (nothing came back) ends here as failed.
    void InternalFail();
    void InternalEnd(bool succeeded);

    boost::shared_ptr<::multiplayer::IConnectionManager> m_Connection;
    RaceClock m_RaceClock;
    Callback m_Success;
    Callback m_Failure;
    bool m_Active = false;
    bool m_Listening = false;
    int32_t m_AttemptsLeft = kAttempts;
    float m_RetryDelay = 0.0f;
    float m_TimeLeft = kSeriesSeconds;
};

}  // namespace multiplayer
}  // namespace zarn
