#pragma once
// The states of the friends-comparison screens' query machine: one state
// per web query it can run, plus QueryNone between chains, and the outcome
// kept for each state. Plain values, in this order (the first is the
// default).

namespace zarn {
namespace ui {

enum DuelnetQueryState : int {
    QueryNone = 0,
    QuerySilentLogin,
    QueryLogin,
    QueryListPersonas,
    QueryLoginPersona,
    QueryCreatePersona,
    QueryRefreshRecommends,
    QueryRecommends,
    QuerySubmitGameReport,
    QueryTimeboard,
    QueryListFriends,
    QueryListFriendsAfterLogin,
    QueryReceiveFriendRequests,
    QuerySearchPersona,
    QuerySendFriendRequest,
    QueryAddFriend,
    QueryRemoveFriend,
    QueryPurgeFriendRequest,
    QuerySyncFriends,
    QuerySyncProfile,
    QueryFriendList,
};

// One past the last state.
constexpr int kDuelnetQueryStateCount = QueryFriendList + 1;

enum DuelnetQueryResultState : int {
    ResultNone = 0,  // not run, or reset so that it runs again
    ResultSucceeded,
    ResultFailed,
};

// The state's name as written above ("QueryLogin"), for log lines; "?" for
// a value outside the enumeration.
const char* GetDuelnetQueryStateName(DuelnetQueryState state);

}  // namespace ui
}  // namespace zarn
