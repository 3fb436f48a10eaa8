/*
 * Turns the backend's commands into calls on one session wrapper, and the wrapper's callbacks into
 * events for the listener. Host and Browse retire the wrapper in use, make a fresh one and enter
 * their state only if the start did not tear it down. Outgoing datagrams need the stopped state,
 * which Stop sets and which ConnectionRequestAccepted enters before it reports the acceptance.
 * Incoming ones must pass Verify before ProcessPacket sees them. Commands that act on the wrapper
 * skip it when there is none, so they may arrive while idle.
 */
#include "multiplayer/bluetooth/Interface.h"

#include <sys/utsname.h>

#include "multiplayer/DatagramEndpoint.h"
#include "multiplayer/bluetooth/BluetoothLog.h"
#include "multiplayer/bluetooth/LocalPeerSession.h"
#include "multiplayer/bluetooth/SocketPeerCarrier.h"
#include "multiplayer/event/BackendEvents.h"

namespace multiplayer {
namespace bluetooth {

Interface::Interface(const Settings& settings, qx::IEventListener& listener,
                     const boost::shared_ptr<Peer>& localPeer)
    : BackendInterface(settings, listener, localPeer),
      m_SessionMaker(SocketSessionMaker()),
      m_Poster(GetMainThreadPoster())
{
    // Each tick first pumps the session (its scans and time-outs; a socket
    // session is also pumped by its receive thread) and the endpoint.
    SetPump([this](uint64_t now) {
        if (m_Wrapper && m_Wrapper->GetSession())
            m_Wrapper->GetSession()->Pump();
        // The wrapper is tested again because the session's pump may have reported an error that
        // quit the backend and left m_Wrapper null.
        if (m_Wrapper && m_EndpointPump && m_Wrapper->GetEndpoint())
            m_EndpointPump(*m_Wrapper->GetEndpoint(), now);
    });
}

Interface::~Interface()
{
    // Quits, returns to idle; the retired wrappers go with the backend.
    Quit();
    m_Retired.clear();
}

bool Interface::Test()
{
    // When uname fails the model stays unknown, which counts as offered; the folder check then
    // decides alone.
    struct utsname system;
    const qx::String model = uname(&system) == 0 ? qx::StringFromCString(system.machine) : qx::String();
    return IsModelOffered(model) && SocketPeerCarrier::IsRuntimeFolderUsable(std::string());
}

bool Interface::IsModelOffered(const qx::String& model)
{
    return model != L"iPod1,1" && model != L"iPhone1,1";
}

PeerSession::SessionMaker Interface::SocketSessionMaker(const std::string& runtimeFolder,
                                                        const MainThreadPoster& poster)
{
    return [runtimeFolder, poster] {
        return std::unique_ptr<LocalPeerSession>(
            new LocalPeerSession(std::unique_ptr<PeerCarrier>(new SocketPeerCarrier(runtimeFolder, poster))));
    };
}

bool Interface::OnEvent(const qx::Event& event)
{
    // A command is a fresh turn: nothing of an earlier wrapper is in use.
    m_Retired.clear();
    // The list is cleared before the command runs, so a wrapper that this command retires stays
    // alive until the next one.
    return BackendInterface::OnEvent(event);
}

void Interface::InternalNewWrapper()
{
    InternalRetireWrapper();
    m_Wrapper.reset(new PeerSession(*this, m_SessionMaker));
    // The endpoint maker has to be in place before StartHost or StartBrowser, as it is used at the
    // start.
    if (m_EndpointMaker)
        m_Wrapper->SetEndpointMaker(m_EndpointMaker);
}

void Interface::InternalRetireWrapper()
{
    if (!m_Wrapper)
        return;
    // Quit runs while m_Wrapper still owns the object; only then does ownership move to a shared
    // pointer, which both the posted work and m_Retired can hold.
    m_Wrapper->Quit();
    const boost::shared_ptr<PeerSession> held(m_Wrapper.release());
    // Freed at the queue's next turn; the work holds the last reference.
    if (!m_Poster || !m_Poster([held] {}))
        m_Retired.push_back(held);
}

void Interface::Host()
{
    InternalStart(true);
}

void Interface::Browse()
{
    InternalStart(false);
}

void Interface::InternalStart(bool host)
{
    InternalNewWrapper();
    // The same local peer serves both roles, so the flag is written for browsing too; otherwise a
    // former host would keep it.
    GetLocalPeer()->SetFlags(Peer::kHost, host);
    // Kept to see whether the start ran Quit from inside a callback. In that case m_Wrapper no
    // longer matches, and a transition to hosting or browsing would wrongly leave the idle state.
    PeerSession* wrapper = m_Wrapper.get();
    if (host)
        wrapper->StartHost();
    else
        wrapper->StartBrowser();
    // A session that failed to start has shut the backend down already.
    if (m_Wrapper.get() == wrapper)
        StateTransition(host ? kHosting : kBrowsing);
}

void Interface::RenewBrowse()
{
    // Works through the running session's peer list again; the session itself is not restarted.
    if (m_Wrapper)
        m_Wrapper->ProcessPeerList();
}

void Interface::Stop()
{
    if (m_Wrapper)
        m_Wrapper->Stop();
    StateTransition(kStopped);
}

void Interface::Quit()
{
    InternalRetireWrapper();
    StateTransition(kIdle);
}

void Interface::Shutdown()
{
    Quit();
    StateTransition(kIdle);
}

void Interface::UpdateSessionInfo(const boost::shared_ptr<data::SessionInfo>&)
{
    // A host advertises what it held when its session started.
}

void Interface::Connect(const qx::String& key)
{
    if (m_Wrapper)
        m_Wrapper->Connect(key);
}

void Interface::CancelConnect(const qx::String& key)
{
    if (m_Wrapper)
        m_Wrapper->CancelConnect(key);
}

void Interface::Accept(const qx::String& key)
{
    if (m_Wrapper)
        m_Wrapper->Accept(key);
}

void Interface::Reject(const qx::String& key)
{
    if (m_Wrapper)
        m_Wrapper->Reject(key);
    // The peer leaves the table without a remove event, unlike in RemovePeer, since the rejection
    // came in as a command.
    PurgePeer(key);
}

void Interface::DoSendData(const data::Packet& packet, const qx::String& key)
{
    // Datagrams flow only in the confirmed session.
    if (GetState() == kStopped && m_Wrapper)
        m_Wrapper->SendData(packet, key);
}

void Interface::InternalReport(const qx::Event& event)
{
    GetListener().OnEvent(event);
}

void Interface::AddHost(const boost::shared_ptr<Peer>& peer)
{
    InternalReport(event::BackendPeerAddEvent(peer->GetKey(), peer));
    SetPeerKnownToFrontend(peer->GetKey(), true);
}

void Interface::AddConnectionRequest(const boost::shared_ptr<Peer>& peer)
{
    // The add event comes first because the request event carries only the key, and the listener
    // needs the peer to match it to.
    InternalReport(event::BackendPeerAddEvent(peer->GetKey(), peer));
    InternalReport(event::BackendPeerConnectRequestEvent(peer->GetKey()));
    SetPeerKnownToFrontend(peer->GetKey(), true);
}

void Interface::CancelConnectionRequest(const qx::String& key)
{
    // The cancel is reported while the peer is still in the table; the purge and the remove event
    // follow.
    InternalReport(event::BackendPeerConnectCancelEvent(key));
    PurgePeer(key);
    InternalReport(event::BackendPeerRemoveEvent(key));
}

void Interface::ConnectionRequestAccepted(const qx::String& key)
{
    // Stopping first opens DoSendData, so a listener that sends in answer to the accept event is
    // not refused. The other hosts are purged before the event too, leaving the accepted one.
    Stop();
    PurgeAllExceptPeer(key);
    InternalReport(event::BackendPeerConnectAcceptEvent(key));
    SetPeerKnownToFrontend(key, true);
}

void Interface::ConnectionRequestDenied(const qx::String& key)
{
    InternalReport(event::BackendPeerConnectDenyEvent(key));
}

void Interface::RemovePeer(const qx::String& key)
{
    PurgePeer(key);
    InternalReport(event::BackendPeerRemoveEvent(key));
}

void Interface::OnPacketReceived(const data::Packet& packet, const qx::String& key)
{
    // A packet that fails verification is dropped here without an event.
    if (Verify(packet, key))
        ProcessPacket(packet, key);
}

void Interface::OnErrorOccurred(const event::ErrorEvent& error)
{
    BackendInterface::OnErrorOccurred(error);
}

}  // namespace bluetooth
}  // namespace multiplayer
