// The connection manager's ready barrier, proceed and clock
// synchronisation.

#include <algorithm>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/PeerEvent.h"
#include "multiplayer/event/SyncEvent.h"

namespace multiplayer {

// With no members connected, the local flag alone decides, since all_of is true for an empty list.
bool ConnectionManager::IsEverybodyReady() const
{
    if (!m_LocalPeer->GetStatus().IsReady())
        return false;
    // Only members count, each by its own flag: a ready peer that left, or
    // one that never joined, cannot stand in for a member that is not.
    return std::all_of(m_ConnectedPeers.begin(), m_ConnectedPeers.end(),
                       [](const boost::shared_ptr<Peer>& peer) { return peer->GetStatus().IsReady(); });
}

// Posts only when the flag changes, so repeated calls send a single report. Unready mirrors this.
void ConnectionManager::Ready()
{
    if (m_LocalPeer->GetStatus().IsReady())
        return;
    m_LocalPeer->GetStatus().SetReady(true);
    InternalPost(event::BackendPeerReadyEvent());
}

void ConnectionManager::Unready()
{
    if (!m_LocalPeer->GetStatus().IsReady())
        return;
    m_LocalPeer->GetStatus().SetReady(false);
    InternalPost(event::BackendPeerUnreadyEvent());
}

// Does nothing on a client, which proceeds when the host's report reaches InternalOnReadyEvent.
void ConnectionManager::Proceed(const data::Proceed& proceed)
{
    if (m_Role == Role::Host)
        DoProceed(proceed);
}

void ConnectionManager::SetProceedWhenReady(const data::Proceed& proceed, int32_t delayMs)
{
    if (m_Role != Role::Host)
        return;
    // Only a zero delay with everybody ready goes at once. Otherwise the proceed is stored and
    // InternalUpdateProceed fires it, so a zero delay that had to wait goes on the first update
    // after the last member is ready.
    if (delayMs == 0 && IsEverybodyReady()) {
        DoProceed(proceed);
        return;
    }
    m_ProceedArmed = true;
    m_ProceedCountdown = delayMs;
    m_Proceed = proceed;
}

void ConnectionManager::DoProceed(const data::Proceed& proceed)
{
    // Disarmed before the signal goes out, so a proceed that a listener arms in answer to it is
    // not wiped afterwards.
    m_ProceedArmed = false;
    InternalPost(event::BackendPeerProceedEvent(qx::String(), proceed));
    OnProceed(proceed);
}

// Shared by the host, through DoProceed, and the client, through the host's report. Action 1 marks
// everybody ready, action 0 leaves the flags alone, and other values clear them, so the next
// barrier starts with nobody ready.
void ConnectionManager::OnProceed(const data::Proceed& proceed)
{
    m_Proceed = proceed;
    if (proceed.action == 1) {
        m_LocalPeer->GetStatus().SetReady(true);
        m_ReadyPeers = m_ConnectedPeers;
        for (const boost::shared_ptr<Peer>& peer : m_ReadyPeers)
            peer->GetStatus().SetReady(true);
    } else if (proceed.action != 0) {
        m_LocalPeer->GetStatus().SetReady(false);
        for (const boost::shared_ptr<Peer>& peer : m_ReadyPeers)
            peer->GetStatus().SetReady(false);
        // Members whose ready report never reached the list lose theirs too.
        for (const boost::shared_ptr<Peer>& peer : m_ConnectedPeers)
            peer->GetStatus().SetReady(false);
        m_ReadyPeers.clear();
    }
    InternalDispatch(event::SignalProceedEvent());
}

void ConnectionManager::InternalUpdateProceed(int32_t stepMs)
{
    // The countdown runs only while everybody is ready and otherwise stands still. A delay of 100
    // with steps of 40 goes to 60, 20 and -20, and fires on the third step.
    if (!m_ProceedArmed || !IsEverybodyReady())
        return;
    m_ProceedCountdown -= stepMs;
    if (m_ProceedCountdown <= 0)
        DoProceed(m_Proceed);
}

// Starts a synchronisation and keeps what is needed to ask again: the target and an absolute
// deadline. At time 5000 with a delay of 2000 the deadline is 7000, and a repeated request keeps
// it rather than adding the delay anew.
void ConnectionManager::Synchronise(uint64_t target, uint64_t delayMs)
{
    if (m_State != State::Connected)
        return;
    m_Synchronising = true;
    m_Synchronised = false;
    m_SyncNowPosted = false;
    m_SyncAskedTarget = target;
    m_SyncDeadline = GetTime() + delayMs;
    m_SyncReasking = true;
    InternalPost(event::SyncEnterEvent(target, m_SyncDeadline));
}

// Calls without a running synchronisation post nothing, so the leave event goes out once for each
// Synchronise that was not restarted.
void ConnectionManager::EndSynchronised()
{
    if (!m_Synchronising)
        return;
    m_Synchronising = false;
    m_Synchronised = false;
    m_SyncNowPosted = false;
    m_SyncReasking = false;
    InternalPost(event::SyncLeaveEvent(0, 0));
}

// Gives up on the game's behalf, telling both the backend and the listeners. m_Synchronising stays
// set, so EndSynchronised still posts its leave event afterwards.
void ConnectionManager::FailSynchronisation()
{
    if (!m_Synchronising)
        return;
    const event::SyncFailedEvent failed(0, 0);
    InternalPost(failed);
    m_SyncReasking = false;
    m_Synchronised = false;
    m_SyncNowPosted = false;
    InternalDispatch(failed);
}

void ConnectionManager::InternalUpdateSyncNow()
{
    if (!m_Synchronised || m_SyncNowPosted)
        return;
    const uint64_t now = GetTime();
    // Waits until the clock has moved past the one in the success report, which also keeps the
    // unsigned difference below from wrapping.
    if (now <= m_SyncClock)
        return;
    // The target is carried forward by the time elapsed since: target 1000 at clock 5000 gives
    // 1016 when now is 5016. m_SyncNowPosted then limits this to one event for each success.
    InternalDispatch(event::SyncNowEvent(m_SyncTarget + (now - m_SyncClock), now));
    m_SyncNowPosted = true;
}

bool ConnectionManager::InternalOnReadyEvent(const qx::Event& event)
{
    switch (event.GetEventId()) {
    case event::kBackendPeerReadyEventId: {
        const auto* ready = dynamic_cast<const event::BackendPeerReadyEvent*>(&event);
        if (!ready)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(ready->GetKey());
        if (!peer || peer->GetStatus().IsReady())
            return true;
        peer->GetStatus().SetReady(true);
        AddPeerToCollection(peer, m_ReadyPeers);
        InternalDispatch(event::PeerStatusChangedEvent(peer));
        return true;
    }
    case event::kBackendPeerUnreadyEventId: {
        const auto* unready = dynamic_cast<const event::BackendPeerUnreadyEvent*>(&event);
        if (!unready)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(unready->GetKey());
        if (!peer || !peer->GetStatus().IsReady())
            return true;
        // Has to be worked out before the flag is cleared, because IsEverybodyReady counts this
        // peer. Only breaking a complete barrier cancels the proceed; if someone else was still
        // missing, it stays armed and goes on waiting.
        const bool cancels = m_ProceedArmed && IsEverybodyReady();
        peer->GetStatus().SetReady(false);
        m_ReadyPeers.erase(std::remove(m_ReadyPeers.begin(), m_ReadyPeers.end(), peer), m_ReadyPeers.end());
        InternalDispatch(event::PeerStatusChangedEvent(peer));
        if (cancels) {
            m_ProceedArmed = false;
            InternalDispatch(event::SignalProceedCancelledEvent());
        }
        return true;
    }
    case event::kBackendPeerProceedEventId: {
        const auto* proceed = dynamic_cast<const event::BackendPeerProceedEvent*>(&event);
        if (!proceed)
            return false;
        const boost::shared_ptr<Peer> peer = InternalFind(proceed->GetKey());
        // The sender must be a listed host. After a join that list holds only the host that
        // accepted.
        if (peer && ConfirmInCollection(peer, m_Hosts))
            OnProceed(proceed->GetProceed());
        return true;
    }
    case event::kSyncSuccessEventId: {
        const auto* success = dynamic_cast<const event::SyncSuccessEvent*>(&event);
        if (!success)
            return false;
        // Stops further requests, as the failure branch below asks again only while this is false,
        // and lets InternalUpdateSyncNow announce the moment.
        m_Synchronised = true;
        m_SyncNowPosted = false;
        m_SyncTarget = success->GetTarget();
        m_SyncClock = success->GetClock();
        return true;
    }
    case event::kSyncFailedEventId: {
        const auto* failed = dynamic_cast<const event::SyncFailedEvent*>(&event);
        if (!failed)
            return false;
        // A run of the transport's synchroniser failed before the moment
        // the game allowed: the same synchronisation is asked for again, to
        // the same moment, and the game hears of a failure only once that
        // moment has passed (or the game failed it itself).
        if (m_SyncReasking && m_Synchronising && !m_Synchronised && GetTime() < m_SyncDeadline) {
            ++m_SyncReasks;
            InternalPost(event::SyncEnterEvent(m_SyncAskedTarget, m_SyncDeadline));
            return true;
        }
        // From here on the failure is final: later failed reports go straight to the listeners
        // until Synchronise sets the flag again.
        m_SyncReasking = false;
        m_Synchronised = false;
        m_SyncNowPosted = false;
        InternalDispatch(*failed);
        return true;
    }
    default:
        break;
    }
    return false;
}

}  // namespace multiplayer
