#pragma once
// The numbered events with which the service library calls its host's
// handlers, each with a request id and a payload. A payload is valid for
// the call only and is one of: none (null); a text (`const std::string*`:
// a result code in decimal, a user id, a link); a banner
// (`const OrvoMTX_Banner*`, MTX_EVENT_BANNER_DONE); a ticker list
// (`const std::vector<OrvoMTX_Ticker>*`, MTX_EVENT_TICKERS_DONE); a
// message (`const OrvoMTX_Message*`, MTX_EVENT_MESSAGE_DONE, or none when
// the answer held no message); a dictionary (`const Dictionary*`, the
// social events' error dictionaries).

#include <cstdint>

namespace qx {
namespace pelio {

enum MTX_EventID : int32_t {
    MTX_EVENT_POST_EVENTS_DONE = 1,
    MTX_EVENT_POST_EVENTS_ERROR = 2,
    MTX_EVENT_DEVICE_TOKEN_DONE = 4,
    MTX_EVENT_DEVICE_TOKEN_ERROR = 5,
    MTX_EVENT_BANNER_DONE = 21,
    MTX_EVENT_BANNER_ERROR = 22,
    MTX_EVENT_TICKERS_DONE = 25,
    MTX_EVENT_TICKERS_ERROR = 26,
    MTX_EVENT_MESSAGE_DONE = 27,
    MTX_EVENT_MESSAGE_ERROR = 28,
    MTX_EVENT_MORE_GAMES_EXIT = 33,
    MTX_EVENT_SERVER_ERROR = 36,
    MTX_EVENT_UNKNOWN_ERROR = 37,
    MTX_EVENT_UID_DONE = 38,
    MTX_EVENT_UID_ERROR = 39,
    MTX_EVENT_OPEN_APP_URL = 53,
    MTX_EVENT_NO_FREE_SPACE = 54,
    MTX_EVENT_SOCIAL_REQUEST_ERROR = 55,
    MTX_EVENT_SOCIAL_LOGIN_DONE = 56,
    MTX_EVENT_SOCIAL_LOGIN_ERROR = 57,
    MTX_EVENT_SOCIAL_LOGGED_OUT = 58,
    MTX_EVENT_SOCIAL_TOKEN_ERROR = 59,
    MTX_EVENT_SOCIAL_DIALOG_CANCELLED = 62,
    MTX_EVENT_SOCIAL_DIALOG_FAILED = 63,
    MTX_EVENT_SOCIAL_DIALOG_WILL_APPEAR = 64,
    MTX_EVENT_SOCIAL_DIALOG_WILL_DISAPPEAR = 65,
    MTX_EVENT_SOCIAL_FRIENDS_DONE = 66,
    MTX_EVENT_SOCIAL_FRIENDS_ERROR = 67,
    MTX_EVENT_SOCIAL_TOKEN_EXPIRED = 90,
};

// A host handler: every registered one is called with each event.
typedef void (*MTX_EventHandler)(MTX_EventID id, int32_t requestId, void* payload);

// The payload of an event reporting a cancelled request.
constexpr const char* kCancelledPayload = "-1111";
// The payload of MTX_EVENT_NO_FREE_SPACE.
constexpr const char* kNoFreeSpacePayload = "-8888";
// The error code of a social backend answer without a user.
constexpr const char* kNoBackendUserCode = "-1001";
// The error code of the social module's own error dictionaries.
constexpr const char* kSocialErrorCode = "-1003";
// What the service module reads for a server error without a payload.
constexpr const char* kServerErrorPayload = "-2222";

}  // namespace pelio
}  // namespace qx
