#pragma once
// One connection manager over a recording carrier, for the session's
// tests: the backend is the test core (EndpointBackend) on a
// RecordingEndpoint, so that commands are really carried out (a quit
// reports the shutdown, a tick pings), and every command the backend is
// handed is kept. Without a host the manager's own queue is the main
// thread: Deliver flushes it into the backend. Reports go up as a backend
// posts them, into the manager's incoming queue, and are handled at the
// next Update. The clock is the rig's `now`.
//
//   ManagerRig rig;
//   rig.manager->StartAsHost();
//   rig.Deliver();                          // CommandHost reaches the backend
//   rig.Report(BackendPeerAddEvent(key, peer));
//   rig.Update();                           // PeerAdd to the game listener
//
// Header-only; one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/EventIds.h"
#include "support/multiplayer/EndpointBackend.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "multiplayer/event/PeerEvent.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "support/multiplayer/RecordingEndpoint.h"

namespace mptest {

// A game listener: every session event it hears, with the peer it names
// (session events have no copy, so the record is taken as it comes).
class GameListener : public qx::IEventListener {
public:
    struct Heard {
        int32_t id = 0;
        boost::shared_ptr<multiplayer::Peer> peer;
        bool peerRemoved = false;
        std::string text;
    };

    bool OnEvent(const qx::Event& event) override
    {
        Heard heard;
        heard.id = event.GetEventId();
        heard.peer = PeerOf(event);
        heard.peerRemoved = heard.peer && heard.peer->IsRemoved();
        heard.text = qx::StringToStdString(event.ToString());
        m_Heard.push_back(heard);
        if (m_Hook)
            m_Hook(event);
        return false;
    }

    static boost::shared_ptr<multiplayer::Peer> PeerOf(const qx::Event& event)
    {
        namespace ev = multiplayer::event;
        if (const auto* e = dynamic_cast<const ev::PeerAddEvent*>(&event))
            return e->GetPeer();
        if (const auto* e = dynamic_cast<const ev::PeerRemoveEvent*>(&event))
            return e->GetPeer();
        if (const auto* e = dynamic_cast<const ev::PeerUpdateEvent*>(&event))
            return e->GetPeer();
        if (const auto* e = dynamic_cast<const ev::PeerConnectRequestEvent*>(&event))
            return e->GetPeer();
        if (const auto* e = dynamic_cast<const ev::PeerConnectCancelEvent*>(&event))
            return e->GetPeer();
        if (const auto* e = dynamic_cast<const ev::PeerConnectDenyEvent*>(&event))
            return e->GetPeer();
        if (const auto* e = dynamic_cast<const ev::PeerConnectAcceptEvent*>(&event))
            return e->GetPeer();
        if (const auto* e = dynamic_cast<const ev::PeerStatusChangedEvent*>(&event))
            return e->GetPeer();
        if (const auto* e = dynamic_cast<const ev::PeerDataEvent*>(&event))
            return e->GetPeer();
        return boost::shared_ptr<multiplayer::Peer>();
    }

    const std::vector<Heard>& All() const { return m_Heard; }
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const Heard& h : m_Heard)
            ids.push_back(h.id);
        return ids;
    }
    size_t Count(int32_t id) const
    {
        size_t n = 0;
        for (const Heard& h : m_Heard)
            n += h.id == id ? 1 : 0;
        return n;
    }
    void Clear() { m_Heard.clear(); }
    // Called with each event after it is kept.
    void SetHook(const boost::function<void(const qx::Event&)>& hook) { m_Hook = hook; }

private:
    std::vector<Heard> m_Heard;
    boost::function<void(const qx::Event&)> m_Hook;
};

// The test core that also keeps a copy of every command it is handed.
class CommandKeepingBackend : public EndpointBackend {
public:
    CommandKeepingBackend(multiplayer::DatagramEndpoint& endpoint, const multiplayer::Settings& settings,
                          qx::IEventListener& listener, const boost::shared_ptr<multiplayer::Peer>& localPeer,
                          std::vector<boost::shared_ptr<qx::Event>>& commands)
        : EndpointBackend(endpoint, settings, listener, localPeer), m_Commands(commands)
    {
    }
    bool OnEvent(const qx::Event& event) override
    {
        if (boost::shared_ptr<qx::Event> copy = event.Clone())
            m_Commands.push_back(copy);
        if (m_OnCommand)
            m_OnCommand(event);
        return EndpointBackend::OnEvent(event);
    }
    // Called with each command before it is carried out.
    void SetOnCommand(const boost::function<void(const qx::Event&)>& hook) { m_OnCommand = hook; }

private:
    std::vector<boost::shared_ptr<qx::Event>>& m_Commands;
    boost::function<void(const qx::Event&)> m_OnCommand;
};

// The manager's main thread over a host queue (not owned).
inline multiplayer::ConnectionManager::MainThread MainThreadOf(qx::MainThreadQueue& queue)
{
    multiplayer::ConnectionManager::MainThread main;
    main.post = [&queue](const boost::function<void()>& work) { return queue.Post(work); };
    main.performAndWait = [&queue](const boost::function<void()>& work) { return queue.PerformAndWait(work); };
    main.isMainThread = [&queue] { return queue.IsMainThread(); };
    return main;
}

// A remote peer as a backend reports it: a host (flag 2) of a version, or
// a joiner (flags 0).
inline boost::shared_ptr<multiplayer::Peer> RemotePeer(const qx::String& key, bool host, int32_t version = 1)
{
    boost::shared_ptr<multiplayer::Peer> peer =
        boost::make_shared<multiplayer::Peer>(key, host ? multiplayer::Peer::kHost : 0);
    peer->SetMultiplayerVersion(version);
    return peer;
}

struct ManagerRig {
    // The remote device's key on either side of a session.
    static constexpr const wchar_t* kHostKey = L"10.0.0.1:5001";
    static constexpr const wchar_t* kClientKey = L"10.0.0.2:5002";

    RecordingEndpoint endpoint;
    std::vector<boost::shared_ptr<qx::Event>> commands;
    CommandKeepingBackend* backend = nullptr;
    int backendsMade = 0;
    GameListener game;
    uint64_t now = 5000000;
    bool linkUsable = true;
    boost::shared_ptr<multiplayer::ConnectionManager> manager;

    explicit ManagerRig(int32_t version = 1) : manager(new multiplayer::ConnectionManager)
    {
        multiplayer::ConnectionManager::Links links;
        links.make = [this](multiplayer::ConnectionManager::ConnectionType, const multiplayer::Settings& settings,
                            qx::IEventListener& incoming, const boost::shared_ptr<multiplayer::Peer>& local) {
            std::unique_ptr<CommandKeepingBackend> made(
                new CommandKeepingBackend(endpoint, settings, incoming, local, commands));
            backend = made.get();
            ++backendsMade;
            return std::unique_ptr<multiplayer::BackendInterface>(std::move(made));
        };
        links.test = [this](multiplayer::ConnectionManager::ConnectionType) { return linkUsable; };
        manager->SetLinks(links);
        manager->SetTimeSource([this] { return now; });
        manager->SetConnectionType(multiplayer::ConnectionManager::ConnectionType::WiFi);
        manager->GetLocalPeer()->SetMultiplayerVersion(version);
        manager->AddListener(&game, "TestListener");
    }

    // Flushes the outgoing queue into the backend now.
    void Deliver()
    {
        manager->FlushOutgoingEvents();
        manager->RunOwnQueue();
    }
    // A report from the backend, handled at the next Update.
    void Report(const qx::Event& event)
    {
        if (backend && manager->GetBackend() == backend)
            backend->GetListener().OnEvent(event);
    }
    void Update(int32_t stepMs = 0) { manager->OnUpdate(qx::Timestep(stepMs)); }
    // Report, then the update that handles it.
    void Handle(const qx::Event& event)
    {
        Report(event);
        Update();
    }

    // The ids of the commands handed to the backend, ticks left out.
    std::vector<int32_t> CommandIds() const
    {
        std::vector<int32_t> ids;
        for (const auto& command : commands) {
            if (command->GetEventId() != multiplayer::event::kCommandTickEventId)
                ids.push_back(command->GetEventId());
        }
        return ids;
    }
    // What the outgoing queue holds now and what it has delivered, ticks
    // left out: Deliver first.
    std::vector<int32_t> SentIds()
    {
        Deliver();
        return CommandIds();
    }
    // The commands of a class, in order.
    template <class E>
    std::vector<const E*> Commands() const
    {
        std::vector<const E*> out;
        for (const auto& command : commands) {
            if (const E* e = dynamic_cast<const E*>(command.get()))
                out.push_back(e);
        }
        return out;
    }

    // Host with the one client accepted, closed to new joins; every
    // command delivered.
    void ConnectAsHost()
    {
        manager->StartAsHost();
        Handle(multiplayer::event::BackendPeerAddEvent(kClientKey, RemotePeer(kClientKey, false)));
        Handle(multiplayer::event::BackendPeerConnectRequestEvent(kClientKey));
        manager->Accept(Known(kClientKey));
        manager->ConfirmConnections();
        Deliver();
    }
    // Client joined to the one host; every command delivered.
    void ConnectAsClient()
    {
        manager->StartAsClient();
        Handle(multiplayer::event::BackendPeerAddEvent(kHostKey, RemotePeer(kHostKey, true)));
        manager->Connect(Known(kHostKey));
        Handle(multiplayer::event::BackendPeerConnectAcceptEvent(kHostKey));
        Deliver();
    }
    // Forgets the commands and the game's events so far.
    void Forget()
    {
        commands.clear();
        game.Clear();
    }

    // The manager's own record of the peer.
    boost::shared_ptr<multiplayer::Peer> Known(const qx::String& key) const
    {
        auto it = manager->GetPeers().find(key);
        return it == manager->GetPeers().end() ? boost::shared_ptr<multiplayer::Peer>() : it->second;
    }
};

}  // namespace mptest
