#pragma once
// The events between the connection manager (game thread) and its
// transport backend (main thread), ids 1023 to 1043 (EventIds.h): commands
// down, reports up. Each crosses through a queue that keeps the copy made
// by Clone and delivers it on the other thread, so every copy carries its
// whole payload and never refers back to its source: peer records are
// rebuilt field by field (sharing only their session info, which nobody
// changes once published), packets and session info are copied.
//
// Peer events show their name, ":" and the peer's key (an empty key, for
// "every peer", leaves the colon last).

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/Settings.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/data/Proceed.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/data/Status.h"
#include "multiplayer/event/EventIds.h"
#include "multiplayer/event/EventNames.h"
#include "multiplayer/event/EventText.h"
#include "qx/BaseEvent.h"

namespace multiplayer {
namespace event {

// An event without a payload that can be copied.
template <int N, auto Name>
class CloneableBaseEvent : public qx::BaseEvent<N, Name> {
public:
    boost::shared_ptr<qx::Event> Clone() const override { return boost::make_shared<CloneableBaseEvent>(*this); }
};

// About one peer, named by its key (empty: every peer).
template <int N, auto Name>
class BackendPeerEvent : public CloneableBaseEvent<N, Name> {
public:
    explicit BackendPeerEvent(const qx::String& key = qx::String()) : m_Key(key) {}

    const qx::String& GetKey() const { return m_Key; }

    qx::String ToString() const override { return qx::String(*Name) + L":" + m_Key; }
    boost::shared_ptr<qx::Event> Clone() const override { return boost::make_shared<BackendPeerEvent>(*this); }

private:
    qx::String m_Key;
};

// A peer's key and its record; the copy holds a record of its own.
template <int N, auto Name>
class BackendPeerDataEvent : public BackendPeerEvent<N, Name> {
public:
    BackendPeerDataEvent(const qx::String& key, const boost::shared_ptr<Peer>& peer)
        : BackendPeerEvent<N, Name>(key), m_Peer(peer)
    {
    }

    const boost::shared_ptr<Peer>& GetPeer() const { return m_Peer; }

    boost::shared_ptr<qx::Event> Clone() const override
    {
        return boost::make_shared<BackendPeerDataEvent>(this->GetKey(),
                                                        m_Peer ? boost::make_shared<Peer>(*m_Peer) : nullptr);
    }

private:
    boost::shared_ptr<Peer> m_Peer;
};

// 1042: the peer's link status changed; carries the new status.
class BackendPeerStatusEvent : public BackendPeerEvent<kBackendPeerStatusEventId, &_BackendPeerStatusEventName> {
public:
    BackendPeerStatusEvent(const qx::String& key, const data::Status& status) : BackendPeerEvent(key), m_Status(status)
    {
    }

    const data::Status& GetStatus() const { return m_Status; }

    boost::shared_ptr<qx::Event> Clone() const override { return boost::make_shared<BackendPeerStatusEvent>(*this); }

private:
    data::Status m_Status;
};

// 1041: a proceed from the peer (up) or for every peer (down, empty key).
class BackendPeerProceedEvent : public BackendPeerEvent<kBackendPeerProceedEventId, &_BackendPeerProceedEventName> {
public:
    BackendPeerProceedEvent(const qx::String& key, const data::Proceed& proceed)
        : BackendPeerEvent(key), m_Proceed(proceed)
    {
    }

    const data::Proceed& GetProceed() const { return m_Proceed; }

    boost::shared_ptr<qx::Event> Clone() const override { return boost::make_shared<BackendPeerProceedEvent>(*this); }

private:
    data::Proceed m_Proceed;
};

// 1043: a game packet from the peer (up) or to send (down; empty key: to
// every peer). The copy owns a packet of its own, whose header the backend
// stamps.
class DataReceivedEvent
    : public BackendPeerEvent<kBackendPeerDataReceivedEventId, &_BackendPeerDataReceivedEventName> {
public:
    DataReceivedEvent(const qx::String& key, const boost::shared_ptr<data::Packet>& packet)
        : BackendPeerEvent(key), m_Packet(packet)
    {
    }

    const boost::shared_ptr<data::Packet>& GetPacket() const { return m_Packet; }

    boost::shared_ptr<qx::Event> Clone() const override
    {
        return boost::make_shared<DataReceivedEvent>(GetKey(),
                                                     m_Packet ? boost::make_shared<data::Packet>(*m_Packet) : nullptr);
    }

private:
    boost::shared_ptr<data::Packet> m_Packet;
};

// 1023: a backend failed; a type other than 0 means it has shut itself down.
class ErrorEvent : public CloneableBaseEvent<kErrorEventId, &_ErrorEventName> {
public:
    ErrorEvent(int32_t code, int32_t type) : m_Code(code), m_Type(type) {}

    int32_t GetCode() const { return m_Code; }
    int32_t GetType() const { return m_Type; }

    qx::String ToString() const override
    {
        qx::String text = qx::String(_ErrorEventName) + L"(code=";
        AppendSigned(text, m_Code);
        text += L", type=";
        AppendSigned(text, m_Type);
        text += L")";
        return text;
    }
    boost::shared_ptr<qx::Event> Clone() const override { return boost::make_shared<ErrorEvent>(*this); }

private:
    int32_t m_Code;
    int32_t m_Type;
};

// 1024: the manager's transport settings for the backend, by value.
class SettingsEvent : public qx::BaseEvent<kSettingsEventId, &_SettingsEventName> {
public:
    explicit SettingsEvent(const Settings& settings) : m_Settings(settings) {}

    const Settings& GetSettings() const { return m_Settings; }

    boost::shared_ptr<qx::Event> Clone() const override { return boost::make_shared<SettingsEvent>(*this); }

private:
    Settings m_Settings;
};

// 1030: the host's session info changed. The event shares the record; its
// copy carries a deep copy (none when the event has none).
class SessionInfoUpdateEvent : public CloneableBaseEvent<kSessionInfoUpdateEventId, &_SessionInfoUpdateEventName> {
public:
    explicit SessionInfoUpdateEvent(const boost::shared_ptr<data::SessionInfo>& info) : m_SessionInfo(info) {}

    const boost::shared_ptr<data::SessionInfo>& GetSessionInfo() const { return m_SessionInfo; }

    boost::shared_ptr<qx::Event> Clone() const override
    {
        return boost::make_shared<SessionInfoUpdateEvent>(m_SessionInfo ? m_SessionInfo->Clone() : nullptr);
    }

private:
    boost::shared_ptr<data::SessionInfo> m_SessionInfo;
};

typedef CloneableBaseEvent<kCommandHostEventId, &_CommandHostEventName> CommandHostEvent;
typedef CloneableBaseEvent<kCommandBrowseEventId, &_CommandBrowseEventName> CommandBrowseEvent;
typedef CloneableBaseEvent<kCommandStopEventId, &_CommandStopEventName> CommandStopEvent;
typedef CloneableBaseEvent<kCommandQuitEventId, &_CommandQuitEventName> CommandQuitEvent;
typedef CloneableBaseEvent<kCommandTickEventId, &_CommandTickEventName> CommandTickEvent;
typedef CloneableBaseEvent<kBackendShutdownEventId, &_BackendShutdownEventName> BackendShutdownEvent;
typedef BackendPeerDataEvent<kBackendPeerAddEventId, &_BackendPeerAddEventName> BackendPeerAddEvent;
typedef BackendPeerEvent<kBackendPeerRemoveEventId, &_BackendPeerRemoveEventName> BackendPeerRemoveEvent;
typedef BackendPeerDataEvent<kBackendPeerUpdateEventId, &_BackendPeerUpdateEventName> BackendPeerUpdateEvent;
typedef BackendPeerEvent<kBackendPeerConnectRequestEventId, &_BackendPeerConnectRequestEventName>
    BackendPeerConnectRequestEvent;
typedef BackendPeerEvent<kBackendPeerConnectCancelEventId, &_BackendPeerConnectCancelEventName>
    BackendPeerConnectCancelEvent;
typedef BackendPeerEvent<kBackendPeerConnectDenyEventId, &_BackendPeerConnectDenyEventName>
    BackendPeerConnectDenyEvent;
typedef BackendPeerEvent<kBackendPeerConnectAcceptEventId, &_BackendPeerConnectAcceptEventName>
    BackendPeerConnectAcceptEvent;
typedef BackendPeerEvent<kBackendPeerReadyEventId, &_BackendPeerReadyEventName> BackendPeerReadyEvent;
typedef BackendPeerEvent<kBackendPeerUnreadyEventId, &_BackendPeerUnreadyEventName> BackendPeerUnreadyEvent;

}  // namespace event
}  // namespace multiplayer
