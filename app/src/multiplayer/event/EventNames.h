/*
 * Supplies the text that events print. Each wide-character array is passed by address as the
 * second template argument of an event type, beside an id from EventIds.h, and the ToString
 * overrides in BackendEvents.h and SyncEvent.h read it back through that pointer. A string literal
 * cannot be a template argument, so each text needs a named object. Being inline, an array has one
 * address in the whole program, so an event type used in two source files is the same type in
 * both.
 */
#pragma once
// The name texts of the two-player session's events, one per id: each is
// "multiplayer::" followed by the event's name and "Event", but for 1051,
// whose text names the connect status. Only the address of a constant is
// an event's name argument (qx/BaseEvent.h).

namespace multiplayer {
namespace event {

// ErrorEvent::ToString also reads this one by name and appends its numbers: code 5 with type 0
// gives "multiplayer::ErrorEvent(code=5, type=0)".
inline constexpr wchar_t _ErrorEventName[] = L"multiplayer::ErrorEvent";
inline constexpr wchar_t _SettingsEventName[] = L"multiplayer::SettingsEvent";
inline constexpr wchar_t _CommandHostEventName[] = L"multiplayer::CommandHostEvent";
inline constexpr wchar_t _CommandBrowseEventName[] = L"multiplayer::CommandBrowseEvent";
inline constexpr wchar_t _CommandStopEventName[] = L"multiplayer::CommandStopEvent";
inline constexpr wchar_t _CommandQuitEventName[] = L"multiplayer::CommandQuitEvent";
inline constexpr wchar_t _CommandTickEventName[] = L"multiplayer::CommandTickEvent";
inline constexpr wchar_t _SessionInfoUpdateEventName[] = L"multiplayer::SessionInfoUpdateEvent";
inline constexpr wchar_t _BackendShutdownEventName[] = L"multiplayer::BackendShutdownEvent";
// The backend's peer events append ":" and the key to their text, so this one with key "ab" prints
// "multiplayer::BackendPeerAddEvent:ab".
inline constexpr wchar_t _BackendPeerAddEventName[] = L"multiplayer::BackendPeerAddEvent";
inline constexpr wchar_t _BackendPeerRemoveEventName[] = L"multiplayer::BackendPeerRemoveEvent";
// No backend posts 1034; its text follows the others.
inline constexpr wchar_t _BackendPeerUpdateEventName[] = L"multiplayer::BackendPeerUpdateEvent";
inline constexpr wchar_t _BackendPeerConnectRequestEventName[] = L"multiplayer::BackendPeerConnectRequestEvent";
inline constexpr wchar_t _BackendPeerConnectCancelEventName[] = L"multiplayer::BackendPeerConnectCancelEvent";
inline constexpr wchar_t _BackendPeerConnectDenyEventName[] = L"multiplayer::BackendPeerConnectDenyEvent";
inline constexpr wchar_t _BackendPeerConnectAcceptEventName[] = L"multiplayer::BackendPeerConnectAcceptEvent";
inline constexpr wchar_t _BackendPeerReadyEventName[] = L"multiplayer::BackendPeerReadyEvent";
inline constexpr wchar_t _BackendPeerUnreadyEventName[] = L"multiplayer::BackendPeerUnreadyEvent";
inline constexpr wchar_t _BackendPeerProceedEventName[] = L"multiplayer::BackendPeerProceedEvent";
inline constexpr wchar_t _BackendPeerStatusEventName[] = L"multiplayer::BackendPeerStatusEvent";
// Belongs to the class DataReceivedEvent (1043), so the printed name is not the class name.
inline constexpr wchar_t _BackendPeerDataReceivedEventName[] = L"multiplayer::BackendPeerDataReceivedEvent";
inline constexpr wchar_t _PeerAddEventName[] = L"multiplayer::PeerAddEvent";
inline constexpr wchar_t _PeerRemoveEventName[] = L"multiplayer::PeerRemoveEvent";
inline constexpr wchar_t _PeerUpdateEventName[] = L"multiplayer::PeerUpdateEvent";
inline constexpr wchar_t _PeerConnectRequestEventName[] = L"multiplayer::PeerConnectRequestEvent";
inline constexpr wchar_t _PeerConnectCancelEventName[] = L"multiplayer::PeerConnectCancelEvent";
inline constexpr wchar_t _PeerConnectDenyEventName[] = L"multiplayer::PeerConnectDenyEvent";
inline constexpr wchar_t _PeerConnectAcceptEventName[] = L"multiplayer::PeerConnectAcceptEvent";
inline constexpr wchar_t _PeerStatusChangedEventName[] = L"multiplayer::PeerConnectStatusChangedEvent";
// Belongs to the class PeerDataEvent and kPeerDataEventId (1055); neither has the "Received" of
// the text.
inline constexpr wchar_t _PeerDataReceivedEventName[] = L"multiplayer::PeerDataReceivedEvent";
inline constexpr wchar_t _SignalProceedEventName[] = L"multiplayer::SignalProceedEvent";
inline constexpr wchar_t _SignalProceedCancelledEventName[] = L"multiplayer::SignalProceedCancelledEvent";
// SyncEvent appends both of its values: target 1000 and clock 250 print as
// "multiplayer::SyncEnterEvent:target=1000,clock=250".
inline constexpr wchar_t _SyncEnterEventName[] = L"multiplayer::SyncEnterEvent";
inline constexpr wchar_t _SyncSuccessEventName[] = L"multiplayer::SyncSuccessEvent";
inline constexpr wchar_t _SyncLeaveEventName[] = L"multiplayer::SyncLeaveEvent";
inline constexpr wchar_t _SyncNowEventName[] = L"multiplayer::SyncNowEvent";
inline constexpr wchar_t _SyncFailedEventName[] = L"multiplayer::SyncFailedEvent";

}  // namespace event
}  // namespace multiplayer
