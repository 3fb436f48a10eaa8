#pragma once
// The library events of the social-network module and what they carry: an
// error dictionary, a text, or lists of social users.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qx/pelio/social/SocialUser.h"

namespace qx {
namespace pelio {
namespace socialnet {

enum SocialEventID : int32_t {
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
    MTX_EVENT_SOCIAL_LEADERBOARD_DONE = 68,
    MTX_EVENT_SOCIAL_LEADERBOARD_ERROR = 69,
    MTX_EVENT_SOCIAL_CHALLENGES_DONE = 80,
    MTX_EVENT_SOCIAL_CHALLENGES_ERROR = 81,
    MTX_EVENT_SOCIAL_POST_DONE = 82,
    MTX_EVENT_SOCIAL_POST_ERROR = 83,
    MTX_EVENT_SOCIAL_POST_CANCELLED = 84,
    MTX_EVENT_SOCIAL_PERMISSION_DONE = 87,
    MTX_EVENT_SOCIAL_PERMISSION_ERROR = 88,
    MTX_EVENT_SOCIAL_PERMISSION_CANCELLED = 89,
    MTX_EVENT_SOCIAL_TOKEN_EXPIRED = 90,
    MTX_EVENT_SOCIAL_LIKE_DONE = 91,
    MTX_EVENT_SOCIAL_LIKE_ERROR = 92,
};

// The backend request types the module queues.
enum SocialRequestType : int32_t {
    kSocialUserLookup = 32,
    kSocialUserCreate = 33,
    kSocialFriends = 34,
    kSocialToken = 35,
    kSocialClearFeeds = 52,
};

typedef std::map<std::string, std::string> ErrorDictionary;

// The module's own error: "errorType" "Socialnet Connection Error",
// "errorCode" "-1003", the other fields empty.
ErrorDictionary ConnectionError();
// An error with only its code (the other fields empty).
ErrorDictionary ErrorWithCode(const std::string& code);

struct SocialPayload {
    enum class Kind { Error, Text, Users, Challenges, UserInfo, Friends };
    Kind kind = Kind::Text;
    ErrorDictionary error;
    std::string text;
    std::vector<SocialUser> users;      // "leaderkey", "friendsList", "pendingChallengeskey"
    std::vector<SocialUser> completed;  // "completedChallengeskey"
    SocialUser user;                    // "userInfo"
};

// The library's dispatch (MTX_Events_Send): event, request id, payload or
// null.
typedef std::function<void(int32_t event, int32_t requestId, const SocialPayload* payload)> SocialEventSink;
// The controller's queue (addState::): a backend request type with the
// request id it answers.
typedef std::function<void(int32_t type, int32_t requestId)> SocialRequestQueue;

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
