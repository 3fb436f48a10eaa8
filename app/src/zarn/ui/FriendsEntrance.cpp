/*
 * Holds the installed account callbacks and return screen sink, and uses them to choose which
 * friends screen a menu opens.
 */
#include "zarn/ui/FriendsEntrance.h"

namespace zarn {
namespace ui {

namespace {

FriendsAccount& TheAccount()
{
    static FriendsAccount account;
    return account;
}

FriendsReturnScreenSink& TheReturnScreenSink()
{
    static FriendsReturnScreenSink sink;
    return sink;
}

}  // namespace

void SetFriendsAccount(const FriendsAccount& account)
{
    TheAccount() = account;
}

void SetFriendsReturnScreenSink(const FriendsReturnScreenSink& sink)
{
    TheReturnScreenSink() = sink;
}

int32_t EnterFriendsScreens(int32_t from, int32_t otherwiseScreen)
{
    if (TheReturnScreenSink())
        TheReturnScreenSink()(from);
    const FriendsAccount& account = TheAccount();
    // An unset isLoggedIn counts as logged out, and an unset friendCount as 0 friends, which sends
    // a logged-in player to the list.
    const bool loggedIn = account.isLoggedIn && account.isLoggedIn();
    const int friends = loggedIn && account.friendCount ? account.friendCount() : 0;
    return loggedIn && friends <= 0 ? kFriendsListScreen : otherwiseScreen;
}

}  // namespace ui
}  // namespace zarn
