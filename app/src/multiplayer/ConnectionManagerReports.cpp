// Which backend reports the connection manager takes in which session
// state. A report that does not fit (a join accepted while hosting, a
// join request while browsing, a proceed before the join) is refused with
// a log line and changes nothing: no backend sends one, so one that comes
// is a fault or a forgery.

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/log/LogBuffer.h"

namespace multiplayer {

namespace {

template <class E>
bool Is(const qx::Event& event)
{
    return dynamic_cast<const E*>(&event) != nullptr;
}

// Whether the event is the class its id names, for the reports below.
bool IsReportOfItsClass(const qx::Event& event)
{
    switch (event.GetEventId()) {
    case event::kBackendPeerAddEventId:
        return Is<event::BackendPeerAddEvent>(event);
    case event::kBackendPeerRemoveEventId:
        return Is<event::BackendPeerRemoveEvent>(event);
    case event::kBackendPeerUpdateEventId:
        return Is<event::BackendPeerUpdateEvent>(event);
    case event::kBackendPeerConnectRequestEventId:
        return Is<event::BackendPeerConnectRequestEvent>(event);
    case event::kBackendPeerConnectCancelEventId:
        return Is<event::BackendPeerConnectCancelEvent>(event);
    case event::kBackendPeerConnectDenyEventId:
        return Is<event::BackendPeerConnectDenyEvent>(event);
    case event::kBackendPeerConnectAcceptEventId:
        return Is<event::BackendPeerConnectAcceptEvent>(event);
    case event::kBackendPeerReadyEventId:
        return Is<event::BackendPeerReadyEvent>(event);
    case event::kBackendPeerUnreadyEventId:
        return Is<event::BackendPeerUnreadyEvent>(event);
    case event::kBackendPeerProceedEventId:
        return Is<event::BackendPeerProceedEvent>(event);
    case event::kBackendPeerStatusEventId:
        return Is<event::BackendPeerStatusEvent>(event);
    case event::kBackendPeerDataReceivedEventId:
        return Is<event::DataReceivedEvent>(event);
    case event::kSyncSuccessEventId:
        return Is<event::SyncSuccessEvent>(event);
    case event::kSyncFailedEventId:
        return Is<event::SyncFailedEvent>(event);
    default:
        return false;
    }
}

}  // namespace

bool ConnectionManager::IsReportFitting(int32_t id, Role role, State state)
{
    const bool session = role == Role::Host || role == Role::Client;
    const bool live = session && (state == State::Open || state == State::Joining || state == State::Connected);
    const bool hostNegotiating = role == Role::Host && (state == State::Open || state == State::Joining);
    switch (id) {
    // Errors and the shutdown report end whatever runs.
    case event::kErrorEventId:
    case event::kBackendShutdownEventId:
        return true;
    case event::kBackendPeerAddEventId:
    case event::kBackendPeerRemoveEventId:
    case event::kBackendPeerUpdateEventId:
    case event::kBackendPeerStatusEventId:
    case event::kBackendPeerDataReceivedEventId:
    case event::kBackendPeerReadyEventId:
    case event::kBackendPeerUnreadyEventId:
        return live;
    // The host's side of a join; a cancel from a joiner still queued when
    // the session closed runs the queue, which denies the others.
    case event::kBackendPeerConnectRequestEventId:
        return hostNegotiating;
    case event::kBackendPeerConnectCancelEventId:
        return hostNegotiating || (role == Role::Host && state == State::Connected);
    // The client's answer to its own join.
    case event::kBackendPeerConnectDenyEventId:
    case event::kBackendPeerConnectAcceptEventId:
        return role == Role::Client && state == State::Joining;
    // Only the joined host proceeds a client.
    case event::kBackendPeerProceedEventId:
        return role == Role::Client && state == State::Connected;
    // A synchronisation runs only in a connected session.
    case event::kSyncSuccessEventId:
    case event::kSyncFailedEventId:
        return session && state == State::Connected;
    default:
        return true;
    }
}

bool ConnectionManager::InternalRefusesReport(const qx::Event& event)
{
    if (!IsReportOfItsClass(event) || IsReportFitting(event.GetEventId(), m_Role, m_State))
        return false;
    ++m_RefusedReports;
    QX_LOG(qx::log::warn) << "ConnectionManager: " << event.ToString() << " in role " << static_cast<int>(m_Role)
                          << ", state " << static_cast<int>(m_State) << " does not fit; ignored\n";
    return true;
}

}  // namespace multiplayer
