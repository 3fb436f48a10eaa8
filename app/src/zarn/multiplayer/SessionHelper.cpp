/*
 * Sorts the session's events into four kinds of failure and passes each to its own callback. Each
 * failure has a slot and a mark: with the slot empty the mark is set, and the next callback put
 * into the slot is called at once and clears it. The peer-status callback stands outside this
 * scheme and is called only for a link that is good again. SetDisconnected ends the listening and
 * reports a disconnection without any event.
 */
#include "zarn/multiplayer/SessionHelper.h"

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/PeerEvent.h"
#include "multiplayer/event/SyncEvent.h"
#include "zarn/multiplayer/Connection.h"

namespace zarn {
namespace multiplayer {

const char* const SessionHelper::kListenerName = "SessionHelper";

namespace {

using ::multiplayer::IConnectionManager;

}  // namespace

SessionHelper::SessionHelper(const boost::shared_ptr<IConnectionManager>& connection)
    : m_Connection(ConnectionOrSlot(connection))
{
    m_Connection->AddListener(this, kListenerName);
    m_Listening = true;
}

SessionHelper::~SessionHelper()
{
    if (m_Listening)
        m_Connection->RemoveListener(this);
}

void SessionHelper::CallOrRemember(const Callback& callback, bool& mark)
{
    if (!callback) {
        mark = true;
        return;
    }
    // A copy: the callback may replace itself.
    const Callback call = callback;
    call();
}

// The slot is filled before the call, so a callback that sets another one in its place is not
// overwritten afterwards. The mark is cleared before the call too, because it is a member of a
// helper the callback may drop, and so that a failure remembered during the call is kept.
void SessionHelper::SetAndReplay(Callback& slot, const Callback& callback, bool& mark)
{
    slot = callback;
    if (!callback || !mark)
        return;
    mark = false;
    const Callback call = callback;
    call();
}

void SessionHelper::SetDisconnectedCallback(const Callback& callback)
{
    SetAndReplay(m_DisconnectedCallback, callback, m_RememberDisconnected);
}

void SessionHelper::SetSyncFailedCallback(const Callback& callback)
{
    SetAndReplay(m_SyncFailedCallback, callback, m_RememberSyncFailed);
}

void SessionHelper::SetPeerLostCallback(const Callback& callback)
{
    SetAndReplay(m_PeerLostCallback, callback, m_RememberPeerLost);
}

void SessionHelper::SetErrorCallback(const Callback& callback)
{
    SetAndReplay(m_ErrorCallback, callback, m_RememberError);
}

void SessionHelper::ClearCallbacks()
{
    m_DisconnectedCallback.clear();
    m_SyncFailedCallback.clear();
    m_PeerLostCallback.clear();
    m_ErrorCallback.clear();
    m_PeerStatusCallback.clear();
}

void SessionHelper::ClearRemembered()
{
    m_RememberDisconnected = false;
    m_RememberSyncFailed = false;
    m_RememberPeerLost = false;
    m_RememberError = false;
}

void SessionHelper::SetDisconnected()
{
    // A second call finds m_Listening false and skips the removal, but still reports. The flag
    // also keeps the destructor from unregistering again.
    if (m_Listening) {
        m_Connection->RemoveListener(this);
        m_Listening = false;
    }
    CallOrRemember(m_DisconnectedCallback, m_RememberDisconnected);
}

bool SessionHelper::OnEvent(const qx::Event& event)
{
    namespace ev = ::multiplayer::event;
    switch (event.GetEventId()) {
    case ev::kPeerRemoveEventId: {
        // An event with this id but of another class gives null and is declined.
        const auto* removed = dynamic_cast<const ev::PeerRemoveEvent*>(&event);
        if (!removed)
            return false;
        const IConnectionManager::PeerList& connected = m_Connection->GetConnectedPeers();
        // Works whether or not the list still holds the removed peer. When A is removed, an empty
        // list or one of just A means the last peer went; a list of just B, or of A and B, means
        // somebody is still connected.
        const bool last = connected.empty() || (connected.size() == 1 && connected[0] == removed->GetPeer());
        if (!last)
            return false;
        CallOrRemember(m_DisconnectedCallback, m_RememberDisconnected);
        return true;
    }
    case ev::kPeerStatusChangedEventId: {
        const auto* changed = dynamic_cast<const ev::PeerStatusChangedEvent*>(&event);
        if (!changed || !changed->GetPeer())
            return false;
        // Level 0 is the good link; any other level counts as lost.
        if (changed->GetPeer()->GetStatus().GetLevel() != 0) {
            CallOrRemember(m_PeerLostCallback, m_RememberPeerLost);
            return true;
        }
        // The link has recovered, so a loss still remembered must not be told to a callback set
        // later.
        m_RememberPeerLost = false;
        if (m_PeerStatusCallback) {
            const Callback call = m_PeerStatusCallback;
            call();
        }
        return false;
    }
    case ev::kSyncFailedEventId:
        if (!dynamic_cast<const ev::SyncFailedEvent*>(&event))
            return false;
        CallOrRemember(m_SyncFailedCallback, m_RememberSyncFailed);
        return true;
    case ev::kErrorEventId: {
        const auto* error = dynamic_cast<const ev::ErrorEvent*>(&event);
        // An error of type 0 is no failure for this helper and is declined.
        if (!error || error->GetType() == 0)
            return false;
        CallOrRemember(m_ErrorCallback, m_RememberError);
        return true;
    }
    default:
        break;
    }
    return false;
}

}  // namespace multiplayer
}  // namespace zarn
