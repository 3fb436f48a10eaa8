#pragma once
// The numbered events with which the service library calls its host's
// handlers, each with a request id and a payload (here a text or none).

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
};

// The payload of an event reporting a cancelled request.
constexpr const char* kCancelledPayload = "-1111";
// The payload of MTX_EVENT_NO_FREE_SPACE.
constexpr const char* kNoFreeSpacePayload = "-8888";

}  // namespace pelio
}  // namespace qx
