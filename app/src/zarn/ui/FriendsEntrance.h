#pragma once
// The friends screens' entrances on the main menu and the event maps: the
// one account state they read (installed by the application over the
// account service) and where the friends screens' return screen goes.
// Until an account is set the player counts as logged out. Game thread.

#include <cstdint>

#include <boost/function.hpp>

namespace zarn {
namespace ui {

// The friends service's account state.
struct FriendsAccount {
    boost::function<bool()> isLoggedIn;
    boost::function<int()> friendCount;
};
// Where the friends screens' return screen is stored.
typedef boost::function<void(int)> FriendsReturnScreenSink;

constexpr int32_t kFriendsFeedScreen = 64;
constexpr int32_t kFriendsWallScreen = 65;
constexpr int32_t kFriendsListScreen = 66;

void SetFriendsAccount(const FriendsAccount& account);
void SetFriendsReturnScreenSink(const FriendsReturnScreenSink& sink);

// Stores from as the return screen and picks the screen to enter: the
// friends list for a logged-in player without friends, otherwise
// otherwiseScreen.
int32_t EnterFriendsScreens(int32_t from, int32_t otherwiseScreen);

}  // namespace ui
}  // namespace zarn
