/*
 * Runs a series of synchronisation attempts and reports its end through one of two callbacks. The
 * constructor starts the first attempt; the manager's events then either end the series or arm a
 * retry delay, which Update counts down to the next attempt. Update also enforces the limit for
 * the whole series, and Stop ends it early. All endings meet in InternalEnd.
 */
#include "zarn/multiplayer/SynchroniseHelper.h"

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/Timestep.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/Connection.h"
#include "zarn/multiplayer/MultiplayerLog.h"
#include "zarn/multiplayer/records/Settings.h"

namespace zarn {
namespace multiplayer {

const char* const SynchroniseHelper::kListenerName = "SynchroniseHelper";

namespace {

using ::multiplayer::IConnectionManager;

}  // namespace

SynchroniseHelper::SynchroniseHelper(const Callback& success, const Callback& failure, const RaceClock& raceClock,
                                     const boost::shared_ptr<IConnectionManager>& connection)
    : m_Connection(ConnectionOrSlot(connection)), m_RaceClock(raceClock), m_Success(success), m_Failure(failure)
{
    m_Connection->AddListener(this, kListenerName);
    m_Listening = true;
    MakeAttempt();
}

SynchroniseHelper::~SynchroniseHelper()
{
    if (m_Listening)
        m_Connection->RemoveListener(this);
}

void SynchroniseHelper::MakeAttempt()
{
    // Stays 0 on the client, and on a host whose clock reader is empty or answers false.
    int64_t target = 0;
    if (m_Connection->GetRole() == IConnectionManager::Role::Host) {
        int32_t clock = 0;
        if (m_RaceClock.read && m_RaceClock.read(clock))
            target = clock;
    }
    const int64_t delay = static_cast<int32_t>(Settings::GetInstance().allowedSyncTime);
    // Set and counted before the request, so that an answer arriving during the call is accepted
    // by OnEvent and sees the right number of attempts left.
    m_Active = true;
    --m_AttemptsLeft;
    // Signed values widened: the manager takes them as 64-bit words.
    m_Connection->Synchronise(static_cast<uint64_t>(target), static_cast<uint64_t>(delay));
}

void SynchroniseHelper::Update(const qx::Timestep& step)
{
    if (!m_Active)
        return;
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    m_TimeLeft -= seconds;
    if (m_TimeLeft <= 0.0f) {
        QX_LOG(g_FlowWarn) << "synchronise: no agreement within " << kSeriesSeconds << " s; failed\n";
        // With attempts left, the SyncFailed that follows would arm a retry instead of ending the
        // series.
        m_AttemptsLeft = 0;
        InternalFail();
        return;
    }
    // The delay is above zero only between a failed attempt and the next, so a running attempt is
    // not repeated. With steps of 16 ms the second is used up at the 63rd update.
    if (m_AttemptsLeft > 0 && m_RetryDelay > 0.0f) {
        m_RetryDelay -= seconds;
        if (m_RetryDelay <= 0.0f)
            MakeAttempt();
    }
}

void SynchroniseHelper::Stop()
{
    if (!m_Active)
        return;
    m_AttemptsLeft = 0;
    InternalFail();
}

void SynchroniseHelper::InternalFail()
{
    m_Connection->FailSynchronisation();
    // The manager answers with SyncFailed only while it synchronises; when
    // it did not, the series ends here.
    if (m_Active) {
        QX_LOG(g_FlowWarn) << "synchronise: the session had no synchronisation to fail; the series ends failed\n";
        InternalEnd(false);
    }
}

bool SynchroniseHelper::OnEvent(const qx::Event& event)
{
    if (!m_Active)
        return false;
    namespace ev = ::multiplayer::event;
    switch (event.GetEventId()) {
    case ev::kSyncNowEventId:
        if (const auto* now = dynamic_cast<const ev::SyncNowEvent*>(&event)) {
            OnSyncNowEvent(now->GetTarget());
            return true;
        }
        break;
    case ev::kSyncFailedEventId:
        if (dynamic_cast<const ev::SyncFailedEvent*>(&event)) {
            OnSyncFailedEvent();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void SynchroniseHelper::OnSyncNowEvent(uint64_t target)
{
    // Undoes the widening in MakeAttempt: a clock of -5 travels as 0xFFFFFFFFFFFFFFFB, and its low
    // 32 bits give -5 again. Written before the end is reported, so the success callback already
    // finds the agreed clock.
    if (m_RaceClock.write)
        m_RaceClock.write(static_cast<int32_t>(static_cast<uint32_t>(target)));
    InternalEnd(true);
}

void SynchroniseHelper::OnSyncFailedEvent()
{
    // The count was lowered when the attempt began: failures of the first and second attempts find
    // 2 and 1 left and retry, the third finds 0 and ends the series.
    if (m_AttemptsLeft > 0) {
        m_RetryDelay = kRetryDelaySeconds;
        return;
    }
    InternalEnd(false);
}

void SynchroniseHelper::InternalEnd(bool succeeded)
{
    // Unregistered and marked inactive before the callback, so that a destructor run from it does
    // not remove the listener twice.
    m_Connection->RemoveListener(this);
    m_Listening = false;
    m_Active = false;
    // Last: the callback may drop the helper.
    const Callback callback = succeeded ? m_Success : m_Failure;
    if (callback)
        callback();
}

}  // namespace multiplayer
}  // namespace zarn
