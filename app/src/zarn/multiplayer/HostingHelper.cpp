/*
 * Runs the host's side of finding an opponent. Construction registers the helper as a listener,
 * publishes the session info and starts hosting; from then on the manager's events drive it. A
 * join request sets the pending flag and goes to the request callback, and the owner answers with
 * Accept or Reject. Once a peer is connected the helper closes the session to others and stops
 * listening.
 */
#include "zarn/multiplayer/HostingHelper.h"

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/PeerEvent.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/LobbyPackets.h"
#include "zarn/multiplayer/Opponent.h"

namespace zarn {
namespace multiplayer {

namespace mpe = ::multiplayer::event;

HostingHelper::HostingHelper(PeerCallback request, PeerCallback cancel, const Services& services)
    : m_RequestCallback(request),
      m_CancelCallback(cancel),
      m_Pending(false),
      m_Listening(false),
      m_Manager(services.m_Manager ? services.m_Manager : ::multiplayer::ConnectionManager::GetSharedConnectionManager())
{
    // Registered before StartAsHost, so that events raised while hosting starts already reach the
    // helper. The session info is likewise set before the start.
    m_Manager->AddListener(this, kListenerName);
    m_Listening = true;
    boost::shared_ptr<::multiplayer::data::SessionInfo> standing = Opponent::CreateSessionInfo();
    if (services.m_CareerPoints) {
        uint32_t police = 0;
        uint32_t racer = 0;
        services.m_CareerPoints(police, racer);
        // Field 0 holds the police points and field 1 the racer points. Without a points function
        // both stay as CreateSessionInfo left them.
        standing->SetNumberField(0, police);
        standing->SetNumberField(1, racer);
    }
    m_Manager->SetSessionInfo(standing);
    m_Manager->StartAsHost();
}

HostingHelper::~HostingHelper()
{
    InternalStopListening();
}

void HostingHelper::InternalStopListening()
{
    // Makes a second call harmless, as when the destructor runs after a peer has already ended the
    // listening.
    if (!m_Listening)
        return;
    m_Manager->RemoveListener(this);
    m_Listening = false;
}

void HostingHelper::Accept()
{
    // Without a pending request the call does nothing. The flag is not cleared here; a cancel
    // event or the current peer's removal does that.
    if (m_Pending)
        m_Manager->Accept(m_Manager->GetCurrentPeer());
}

void HostingHelper::Reject()
{
    if (m_Pending)
        m_Manager->Reject(m_Manager->GetCurrentPeer());
}

bool HostingHelper::OnEvent(const qx::Event& event)
{
    switch (event.GetEventId()) {
    case mpe::PeerConnectRequestEvent::kEventId: {
        const auto* request = dynamic_cast<const mpe::PeerConnectRequestEvent*>(&event);
        if (!request)
            return false;
        // Set before the callback runs, so that the callback itself may call Accept or Reject.
        m_Pending = true;
        QX_FAIL_COND_V(!m_RequestCallback, g_LobbyWarn, true, "HostingHelper: no request callback for a join request");
        m_RequestCallback(request->GetPeer());
        return true;
    }
    case mpe::PeerConnectCancelEvent::kEventId: {
        const auto* cancel = dynamic_cast<const mpe::PeerConnectCancelEvent*>(&event);
        if (!cancel)
            return false;
        m_Pending = false;
        QX_FAIL_COND_V(!m_CancelCallback, g_LobbyWarn, true, "HostingHelper: no cancel callback for a withdrawal");
        m_CancelCallback(cancel->GetPeer());
        return true;
    }
    case mpe::PeerAddEvent::kEventId:
        if (!dynamic_cast<const mpe::PeerAddEvent*>(&event))
            return false;
        if (!m_Manager->GetConnectedPeers().empty()) {
            // One opponent: the session takes no further players.
            m_Manager->ConfirmConnections();
            // From here on no event reaches the helper, so a later departure of the opponent is
            // not reported through the cancel callback.
            InternalStopListening();
        }
        return true;
    case mpe::PeerRemoveEvent::kEventId: {
        const auto* removed = dynamic_cast<const mpe::PeerRemoveEvent*>(&event);
        if (!removed)
            return false;
        // A departure counts as a withdrawal only while a request is pending and the manager
        // confirms the peer as the current one. Other removals are consumed without a callback.
        if (m_Pending && m_Manager->ConfirmCurrent(removed->GetPeer())) {
            m_Pending = false;
            QX_FAIL_COND_V(!m_CancelCallback, g_LobbyWarn, true, "HostingHelper: no cancel callback for a departure");
            m_CancelCallback(removed->GetPeer());
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace multiplayer
}  // namespace zarn
