/*
 * Turns the proceed values of the session into ready states and reports each to the callback.
 * Construction marks the local player ready and reports WaitingForPeer; after that the state moves
 * when a proceed event arrives or Unready is called. The host drives the exchange by requesting
 * AllReady and, once that has come back as an event, Go; the client only follows.
 */
#include "zarn/multiplayer/ReadyHelper.h"

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/event/PeerEvent.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/Connection.h"
#include "zarn/multiplayer/MultiplayerLog.h"

namespace zarn {
namespace multiplayer {

const char* const ReadyHelper::kListenerName = "ReadyHelper";

namespace {

using ::multiplayer::IConnectionManager;
using ::multiplayer::data::Proceed;

}  // namespace

ReadyHelper::ReadyHelper(const Callback& callback, int32_t proceedDelayMs,
                         const boost::shared_ptr<IConnectionManager>& connection)
    : m_Connection(ConnectionOrSlot(connection)),
      m_ProceedDelay(proceedDelayMs),
      m_Callback(callback),
      m_Alive(new bool(true))
{
    m_Connection->AddListener(this, kListenerName);
    m_Connection->Ready();
    const boost::shared_ptr<bool> alive = m_Alive;
    // Must precede the host's request below: with the client already ready the proceed can arrive
    // during that request, and OnEvent declines events while the state is still NotReady.
    ChangeReadyState(ReadyState::WaitingForPeer);
    if (*alive && IsHost())
        m_Connection->SetProceedWhenReady(Proceed{0, ReadyState::AllReady}, 0);
}

ReadyHelper::~ReadyHelper()
{
    *m_Alive = false;
    // Unregistered first, so that nothing Unready raises reaches a helper that is being destroyed.
    m_Connection->RemoveListener(this);
    m_Connection->Unready();
}

bool ReadyHelper::IsHost() const
{
    return m_Connection->GetRole() == IConnectionManager::Role::Host;
}

void ReadyHelper::ChangeReadyState(ReadyState::ReadyState state)
{
    m_ReadyState = state;
    if (m_Callback) {
        // A copy: the callback may drop the helper and with it the member.
        const Callback callback = m_Callback;
        callback(state);
    }
}

bool ReadyHelper::OnEvent(const qx::Event& event)
{
    // In NotReady and Go no event moves the state, so the WaitingForPeer that the host sends from
    // Unready cannot pull its own helper back.
    if (m_ReadyState != ReadyState::WaitingForPeer && m_ReadyState != ReadyState::AllReady)
        return false;
    namespace ev = ::multiplayer::event;
    switch (event.GetEventId()) {
    case ev::kSignalProceedEventId:
        if (!dynamic_cast<const ev::SignalProceedEvent*>(&event))
            return false;
        OnProceedEvent();
        return true;
    case ev::kSignalProceedCancelledEventId:
        if (!dynamic_cast<const ev::SignalProceedCancelledEvent*>(&event))
            return false;
        OnProceedCancelledEvent();
        return true;
    default:
        break;
    }
    return false;
}

void ReadyHelper::OnProceedEvent()
{
    const int32_t value = m_Connection->GetProceed().value;
    // Values 0 to 3 pass; -1 or 4 would be cast to a state that does not exist.
    QX_FAIL_COND(value < 0 || value >= ReadyState::kCount, g_FlowWarn,
                 "ready: the proceed's value " << value << " is no ready state; ignored");
    const ReadyState::ReadyState state = static_cast<ReadyState::ReadyState>(value);
    // This copy keeps the flag itself in existence if the callback destroys the helper. The
    // destructor sets it to false, and the test below reads it before IsHost touches a member.
    const boost::shared_ptr<bool> alive = m_Alive;
    ChangeReadyState(state);
    if (*alive && IsHost() && state == ReadyState::AllReady)
        m_Connection->SetProceedWhenReady(Proceed{0, ReadyState::Go}, m_ProceedDelay);
}

void ReadyHelper::OnProceedCancelledEvent()
{
    // A cancelled start is only announced here; the state changes when the proceed comes back
    // through OnProceedEvent.
    if (IsHost() && m_ReadyState == ReadyState::AllReady)
        m_Connection->Proceed(Proceed{0, ReadyState::WaitingForPeer});
}

void ReadyHelper::Unready()
{
    if (m_ReadyState != ReadyState::WaitingForPeer && m_ReadyState != ReadyState::AllReady)
        return;
    m_Connection->Unready();
    const boost::shared_ptr<bool> alive = m_Alive;
    ChangeReadyState(ReadyState::NotReady);
    if (*alive && IsHost())
        m_Connection->Proceed(Proceed{0, ReadyState::WaitingForPeer});
}

}  // namespace multiplayer
}  // namespace zarn
