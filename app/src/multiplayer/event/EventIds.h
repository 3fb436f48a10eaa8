#pragma once
// The event ids of the two-player session: 1023 to 1043 pass between the
// connection manager and its transport backend (commands down, reports
// up), 1044 to 1062 go from the manager to the game (1052 to 1054 unused),
// and the clock synchronisation's 1058 to 1062 also cross between the two.
// zarn/GameEventIds.cpp checks every area's ids against each other at
// compile time; a new id goes into kMultiplayerEventIds below as well.

#include <cstdint>

namespace multiplayer {
namespace event {

constexpr int32_t kErrorEventId = 1023;
constexpr int32_t kSettingsEventId = 1024;
constexpr int32_t kCommandHostEventId = 1025;
constexpr int32_t kCommandBrowseEventId = 1026;
constexpr int32_t kCommandStopEventId = 1027;
constexpr int32_t kCommandQuitEventId = 1028;
constexpr int32_t kCommandTickEventId = 1029;
constexpr int32_t kSessionInfoUpdateEventId = 1030;
constexpr int32_t kBackendShutdownEventId = 1031;
constexpr int32_t kBackendPeerAddEventId = 1032;
constexpr int32_t kBackendPeerRemoveEventId = 1033;
constexpr int32_t kBackendPeerUpdateEventId = 1034;
constexpr int32_t kBackendPeerConnectRequestEventId = 1035;
constexpr int32_t kBackendPeerConnectCancelEventId = 1036;
constexpr int32_t kBackendPeerConnectDenyEventId = 1037;
constexpr int32_t kBackendPeerConnectAcceptEventId = 1038;
constexpr int32_t kBackendPeerReadyEventId = 1039;
constexpr int32_t kBackendPeerUnreadyEventId = 1040;
constexpr int32_t kBackendPeerProceedEventId = 1041;
constexpr int32_t kBackendPeerStatusEventId = 1042;
constexpr int32_t kBackendPeerDataReceivedEventId = 1043;
constexpr int32_t kPeerAddEventId = 1044;
constexpr int32_t kPeerRemoveEventId = 1045;
constexpr int32_t kPeerUpdateEventId = 1046;
constexpr int32_t kPeerConnectRequestEventId = 1047;
constexpr int32_t kPeerConnectCancelEventId = 1048;
constexpr int32_t kPeerConnectDenyEventId = 1049;
constexpr int32_t kPeerConnectAcceptEventId = 1050;
constexpr int32_t kPeerStatusChangedEventId = 1051;
constexpr int32_t kPeerDataEventId = 1055;
constexpr int32_t kSignalProceedEventId = 1056;
constexpr int32_t kSignalProceedCancelledEventId = 1057;
constexpr int32_t kSyncEnterEventId = 1058;
constexpr int32_t kSyncSuccessEventId = 1059;
constexpr int32_t kSyncLeaveEventId = 1060;
constexpr int32_t kSyncNowEventId = 1061;
constexpr int32_t kSyncFailedEventId = 1062;

// First and last id of each range of the area.
inline constexpr int32_t kMultiplayerEventIdRanges[][2] = {{1023, 1062}};
inline constexpr int32_t kMultiplayerEventIds[] = {
    kErrorEventId,
    kSettingsEventId,
    kCommandHostEventId,
    kCommandBrowseEventId,
    kCommandStopEventId,
    kCommandQuitEventId,
    kCommandTickEventId,
    kSessionInfoUpdateEventId,
    kBackendShutdownEventId,
    kBackendPeerAddEventId,
    kBackendPeerRemoveEventId,
    kBackendPeerUpdateEventId,
    kBackendPeerConnectRequestEventId,
    kBackendPeerConnectCancelEventId,
    kBackendPeerConnectDenyEventId,
    kBackendPeerConnectAcceptEventId,
    kBackendPeerReadyEventId,
    kBackendPeerUnreadyEventId,
    kBackendPeerProceedEventId,
    kBackendPeerStatusEventId,
    kBackendPeerDataReceivedEventId,
    kPeerAddEventId,
    kPeerRemoveEventId,
    kPeerUpdateEventId,
    kPeerConnectRequestEventId,
    kPeerConnectCancelEventId,
    kPeerConnectDenyEventId,
    kPeerConnectAcceptEventId,
    kPeerStatusChangedEventId,
    kPeerDataEventId,
    kSignalProceedEventId,
    kSignalProceedCancelledEventId,
    kSyncEnterEventId,
    kSyncSuccessEventId,
    kSyncLeaveEventId,
    kSyncNowEventId,
    kSyncFailedEventId,
};

}  // namespace event
}  // namespace multiplayer
