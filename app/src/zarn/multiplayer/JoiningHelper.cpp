/*
 * Drives one join attempt at a time through the connection manager and turns its events into texts
 * and callbacks. Construction registers the listener and starts browsing; peers that come or go
 * rebuild the host texts, and JoinHostAtIndex compares versions and sends the request. The answer
 * arrives later through OnEvent as accept, deny, timeout or the asked host's removal. m_Pending
 * marks the attempt under way and decides whether a cancel or a removal concerns it.
 */
#include "zarn/multiplayer/JoiningHelper.h"

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/PeerEvent.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/LobbyPackets.h"
#include "zarn/multiplayer/Opponent.h"

namespace zarn {
namespace multiplayer {

namespace mpe = ::multiplayer::event;

// The manager is picked from the services parameter, not from m_Services: that member is declared
// last and is not yet built when m_Manager is initialised.
JoiningHelper::JoiningHelper(Callback joined, Callback failed, HostListCallback hostList, const Services& services)
    : m_JoinedCallback(joined),
      m_FailedCallback(failed),
      m_HostListCallback(hostList),
      m_Listening(false),
      m_Pending(false),
      m_Manager(services.m_Manager ? services.m_Manager : ::multiplayer::ConnectionManager::GetSharedConnectionManager()),
      m_Services(services)
{
    // Registered before browsing starts, so that an event raised by StartAsClient already finds
    // its listener.
    m_Manager->AddListener(this, kListenerName);
    m_Listening = true;
    m_Manager->StartAsClient();
}

JoiningHelper::~JoiningHelper()
{
    // The manager was given a bare this, so the registration has to end before the object does.
    if (m_Listening)
        m_Manager->RemoveListener(this);
}

qx::String JoiningHelper::InternalText(const wchar_t* key) const
{
    if (m_Services.m_GetText)
        return m_Services.m_GetText(key);
    // With no text manager the key itself is shown, so a caller gets a text to display in either
    // case.
    qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(qx::String(key)) : qx::String(key);
}

qx::String JoiningHelper::InternalText(const wchar_t* key, const qx::String& name) const
{
    return qx::internal::Fill(qx::FormatOptions::Default, InternalText(key), name);
}

bool JoiningHelper::JoinHostAtIndex(int index)
{
    // The old attempt has to be withdrawn before Connect, while the manager's current peer is
    // still the host asked earlier.
    if (m_Pending) {
        m_Manager->CancelConnect(m_Manager->GetCurrentPeer());
        m_Pending = false;
    }
    m_Pending = true;
    const ::multiplayer::ConnectionManager::PeerList& hosts = m_Manager->GetHosts();
    // An index of -1, or of 3 in a list of three, gives an empty pointer and so the same failure
    // text as a host marked removed. The pointer is a copy, which keeps the peer alive through
    // Connect whatever happens to the manager's list.
    const boost::shared_ptr<::multiplayer::Peer> host =
        index >= 0 && static_cast<size_t>(index) < hosts.size() ? hosts[static_cast<size_t>(index)]
                                                                 : boost::shared_ptr<::multiplayer::Peer>();
    if (!host || host->IsRemoved()) {
        m_StatusText = InternalText(L"MULTI_CLIENT_BUTTONFAIL");
        return false;
    }
    const qx::String name = SessionName(*host);
    // Zero means the request went out; a negative result means this device's multiplayer version
    // is the lower one, a positive result the higher.
    const int compared = m_Manager->Connect(host);
    if (compared == 0) {
        m_StatusText = InternalText(L"MULTI_CLIENT_REQUEST", name);
        return true;
    }
    m_StatusText = InternalText(compared < 0 ? L"MULTI_CLIENT_VERSION_LESS" : L"MULTI_CLINET_VERSION_MORE", name);
    return false;
}

void JoiningHelper::CancelJoin()
{
    // Leaves the status text alone and calls no callback: the caller already knows that the
    // attempt ended.
    if (!m_Pending)
        return;
    m_Manager->CancelConnect(m_Manager->GetCurrentPeer());
    m_Pending = false;
}

qx::String JoiningHelper::SessionName(const ::multiplayer::Peer& peer)
{
    return ::multiplayer::data::NetworkString::ToString(peer.GetDisplayName().GetStruct());
}

void JoiningHelper::UpdateStrings()
{
    m_HostTexts.clear();
    // Looked up once for the whole list; only the names and ranks differ from row to row.
    const qx::String format = InternalText(L"MULTI_JOIN_INFO");
    for (const boost::shared_ptr<::multiplayer::Peer>& host : m_Manager->GetHosts()) {
        if (!host || host->IsRemoved())
            continue;
        // A host whose session info has not come yet stands at zero points.
        const ::multiplayer::data::SessionInfo* info = host->GetSessionInfo().get();
        const uint32_t police = info ? info->GetNumberField(0) : 0;
        const uint32_t racer = info ? info->GetNumberField(1) : 0;
        qx::String policeRank;
        qx::String racerRank;
        if (m_Services.m_RankName) {
            policeRank = m_Services.m_RankName(true, police);
            racerRank = m_Services.m_RankName(false, racer);
        } else {
            // The temporary record works out both ranks for this host and is used for nothing
            // else.
            const Opponent record(host, m_Manager->GetLocalPeer());
            policeRank = record.m_CopRank;
            racerRank = record.m_RacerRank;
        }
        // The ranks are string ids, not display texts, so each goes through the string table
        // before it is filled in.
        m_HostTexts.push_back(qx::internal::Fill(qx::FormatOptions::Default, format, SessionName(*host),
                                                 InternalText(policeRank.c_str()), InternalText(racerRank.c_str())));
    }
    QX_FAIL_COND(!m_HostListCallback, g_LobbyWarn, "JoiningHelper: no host list callback for " << m_HostTexts.size()
                                                                                               << " hosts");
    // Called for an empty list too, so that the screen can clear its last row.
    m_HostListCallback(m_HostTexts);
}

void JoiningHelper::InternalFailed(const qx::String& status)
{
    // Pending and the status text are settled before the callback, so a screen that reads them or
    // starts a new attempt from inside it sees the finished state.
    m_Pending = false;
    m_StatusText = status;
    QX_FAIL_COND(!m_FailedCallback, g_LobbyWarn, "JoiningHelper: no failed callback");
    m_FailedCallback();
}

bool JoiningHelper::OnEvent(const qx::Event& event)
{
    switch (event.GetEventId()) {
    case mpe::PeerAddEvent::kEventId:
        if (!dynamic_cast<const mpe::PeerAddEvent*>(&event))
            return false;
        UpdateStrings();
        return true;
    case mpe::PeerRemoveEvent::kEventId: {
        const auto* removed = dynamic_cast<const mpe::PeerRemoveEvent*>(&event);
        if (!removed)
            return false;
        // Another host leaving must not end the attempt, hence the check with the manager that the
        // removed peer is the current one. The failure is reported before the list is rebuilt.
        if (m_Pending && removed->GetPeer() && m_Manager->ConfirmCurrent(removed->GetPeer()))
            InternalFailed(InternalText(L"MULTI_CLIENT_FAILED", SessionName(*removed->GetPeer())));
        UpdateStrings();
        return true;
    }
    case mpe::PeerConnectDenyEvent::kEventId: {
        const auto* denied = dynamic_cast<const mpe::PeerConnectDenyEvent*>(&event);
        if (!denied)
            return false;
        // A denial that carries no peer still ends the attempt, with an empty name in the text.
        InternalFailed(InternalText(L"MULTI_CLIENT_DENIED",
                                    denied->GetPeer() ? SessionName(*denied->GetPeer()) : qx::String()));
        return true;
    }
    case mpe::PeerConnectAcceptEvent::kEventId:
        if (!dynamic_cast<const mpe::PeerConnectAcceptEvent*>(&event))
            return false;
        m_Pending = false;
        // The event counts as handled even when no callback is set; pending has already ended by
        // then.
        QX_FAIL_COND_V(!m_JoinedCallback, g_LobbyWarn, true, "JoiningHelper: no joined callback");
        m_JoinedCallback();
        return true;
    case mpe::ErrorEvent::kEventId: {
        const auto* error = dynamic_cast<const mpe::ErrorEvent*>(&event);
        // Other error codes are returned as unhandled and leave the attempt pending.
        if (!error || error->GetCode() != kTimeoutErrorCode)
            return false;
        InternalFailed(InternalText(L"MULTI_CLIENT_TIMEOUT"));
        return true;
    }
    default:
        return false;
    }
}

}  // namespace multiplayer
}  // namespace zarn
