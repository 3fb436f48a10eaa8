// The two-player screens when the session goes wrong and when a player
// leaves, on two devices over scripted sessions: the error notices by the
// link's state, the waiting dialog closed first, a disconnection named by
// the other player, the suspension's own text before and after connecting,
// a lost link during the start, and back and home ending the session once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "MultiplayerLobbyRig.h"
#include "zarn/multiplayer/ReadyHelper.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/ui/ScreenIds.h"

namespace lobbytest {
namespace {

const qx::Timestep kDialogFrame(zarntest::kScreenFrameMilliseconds);

// The session ended: no helper and no flow on the screen or in the
// application, the flow gone (a flow that reached the lobby shuts the
// session as it goes, once), nobody listening to the session.
void ExpectSessionEnded(const LobbyDevice& device, const boost::weak_ptr<zarn::multiplayer::ZARNMultiplayer>& flow,
                        int shutdowns = 1)
{
    EXPECT_FALSE(device.screen->GetLobbyDataHelper());
    EXPECT_FALSE(device.screen->GetHostingHelper());
    EXPECT_FALSE(device.screen->GetJoiningHelper());
    EXPECT_FALSE(device.screen->GetMultiplayerFlow());
    EXPECT_FALSE(device.flow);
    EXPECT_TRUE(flow.expired());
    EXPECT_EQ(shutdowns, device.shutdowns);
    EXPECT_TRUE(device.link.Listeners().empty());
}

TEST(MultiplayerLobbyFailures, AnErrorShowsItsNoticeByTheLinksStateAndItsTapEndsTheSessionOnTheModeScreen)
{
    const struct {
        const char* name;
        int screen;
        bool usable;
        std::string text;
    } cases[] = {
        {"lobby", MultiplayerLayoutLayer::kLobbyScreen, true, "Session error"},
        {"lobby, the link gone", MultiplayerLayoutLayer::kLobbyScreen, false, "No link"},
        {"join list", MultiplayerLayoutLayer::kJoinListScreen, true, "Session error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyPair pair;
        pair.Connect();
        LobbyDevice& device = pair.joiner;
        if (c.screen == MultiplayerLayoutLayer::kLobbyScreen) {
            ASSERT_TRUE(LobbyPair::EnterLobby(device));
        } else {
            device.screen->TransitionToScreen(c.screen);
            ASSERT_TRUE(zarntest::WaitForScreenState(*device.screen, zarn::ui::kScreenActive, c.screen));
        }
        device.linkUsable = c.usable;
        const boost::weak_ptr<zarn::multiplayer::ZARNMultiplayer> flow = device.flow;
        device.link.PostError(5, 1);
        // No dialog was open: nothing is asked to close.
        EXPECT_FALSE(device.screen->IsCloseDialogRequested());
        EXPECT_EQ(MultiplayerLayoutLayer::kModeScreen, device.screen->GetBackScreen());
        ASSERT_TRUE(pair.AwaitDialog(device));
        const boost::shared_ptr<zarn::ui::DialogOptions> notice = pair.dialogs.back();
        EXPECT_EQ(c.text, Narrow(notice->message));
        // One button, and no update callback: it stays until tapped.
        EXPECT_EQ(zarn::ui::kTapNotificationScreen, notice->GetLayoutScreen());
        EXPECT_FALSE(notice->updateCallback);
        EXPECT_FALSE(notice->holdsUpdates);

        notice->Confirm();
        // A flow that never reached the lobby has no session of its own
        // to shut; the manager's shutdown ends the joining.
        ExpectSessionEnded(device, flow, c.screen == MultiplayerLayoutLayer::kLobbyScreen ? 1 : 0);
        EXPECT_EQ(MultiplayerLayoutLayer::kModeScreen, device.screen->GetTargetScreen());
    }
}

TEST(MultiplayerLobbyFailures, AnErrorWhileWaitingClosesTheWaitingDialogAndThenShowsTheError)
{
    LobbyPair pair;
    pair.Connect();
    pair.OpenLobbies();
    ASSERT_TRUE(pair.host.screen->OnReadyPressed());
    ASSERT_TRUE(pair.AwaitDialog(pair.host));
    const boost::shared_ptr<zarn::ui::DialogOptions> waiting = pair.dialogs.back();
    ASSERT_FALSE(waiting->Update(kDialogFrame));

    pair.host.link.PostError(5, 1);
    EXPECT_TRUE(waiting->Update(kDialogFrame));
    EXPECT_FALSE(pair.host.link.localReady) << "the ready is withdrawn";
    // The waiting dialog closes; the screen comes back and goes on to the
    // error, which no close request reaches.
    ASSERT_TRUE(pair.host.screen->IsCloseDialogRequested());
    const size_t dialogs = pair.dialogs.size();
    pair.host.screen->ReturnFromDialog();
    EXPECT_FALSE(pair.host.screen->IsCloseDialogRequested());
    ASSERT_EQ(dialogs + 1, pair.dialogs.size());
    EXPECT_EQ("Session error", Narrow(pair.dialogs.back()->message));
    EXPECT_FALSE(pair.dialogs.back()->Update(kDialogFrame));
}

TEST(MultiplayerLobbyFailures, TheOtherPlayerLeavingShowsHisNameAndLeadsBackToTheModeScreen)
{
    const struct {
        const char* name;
        bool suspended;
        std::string text;
        int shutdowns;
    } cases[] = {
        {"the other player left", false, "Bob left", 1},
        // The suspension shut the session itself, and the flow again as it
        // goes (the manager's second shutdown does nothing).
        {"this device was suspended", true, "You lost Bob", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyPair pair;
        pair.Connect();
        pair.OpenLobbies();
        LobbyDevice& device = pair.host;
        const boost::weak_ptr<zarn::multiplayer::ZARNMultiplayer> flow = device.flow;
        if (c.suspended) {
            device.flow->ShutdownOnApplicationSuspended();
        } else {
            device.link.connectedPeers.clear();
            device.link.PostPeerRemove(pair.joiner.link.localPeer);
        }
        EXPECT_TRUE(device.screen->IsCloseDialogRequested());
        ASSERT_TRUE(pair.AwaitDialog(device));
        const boost::shared_ptr<zarn::ui::DialogOptions> notice = pair.dialogs.back();
        EXPECT_EQ(c.text, Narrow(notice->message));
        EXPECT_EQ(zarn::ui::kTapNotificationScreen, notice->GetLayoutScreen());
        notice->Confirm();
        ExpectSessionEnded(device, flow, c.shutdowns);
        EXPECT_EQ(MultiplayerLayoutLayer::kModeScreen, device.screen->GetTargetScreen());
    }
}

TEST(MultiplayerLobbyFailures, BeforeConnectingOnlyTheSuspensionShowsADisconnection)
{
    for (bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended" : "the host went");
        LobbyPair pair;
        LobbyDevice& device = pair.host;
        device.Build(MultiplayerLayoutLayer::kModeScreen);
        ASSERT_TRUE(zarntest::WaitForScreenState(*device.screen, zarn::ui::kScreenActive));
        ASSERT_TRUE(device.screen->StartMultiplayer());
        if (suspended)
            device.flow->ShutdownOnApplicationSuspended();
        else
            device.link.PostPeerRemove(pair.joiner.link.localPeer);
        EXPECT_EQ(suspended, pair.AwaitDialog(device));
        if (suspended) {
            EXPECT_EQ("You lost Player 2", Narrow(pair.dialogs.back()->message));
        }
    }
}

TEST(MultiplayerLobbyFailures, ALostLinkWhileEverybodyIsReadyStopsTheStart)
{
    LobbyPair pair;
    pair.Connect();
    pair.OpenLobbies();
    ASSERT_TRUE(pair.joiner.screen->OnReadyPressed());
    pair.Mirror();
    ASSERT_TRUE(pair.host.screen->OnReadyPressed());
    pair.Mirror();
    ASSERT_EQ(zarn::multiplayer::ReadyState::AllReady, pair.host.flow->GetReadyHelper()->GetReadyState());

    pair.host.link.PostPeerStatus(pair.joiner.link.localPeer, 2);
    EXPECT_EQ(zarn::multiplayer::ReadyState::NotReady, pair.host.flow->GetReadyHelper()->GetReadyState());
    pair.Advance(1000);
    EXPECT_TRUE(pair.host.loads.empty());
    EXPECT_TRUE(pair.joiner.loads.empty());
    EXPECT_TRUE(pair.host.careers.empty());
}

TEST(MultiplayerLobbyFailures, BackAndHomeEndTheSessionOnceAndLeadWhereTheyShould)
{
    const struct {
        const char* name;
        bool home;
        int target;
    } cases[] = {
        {"back", false, MultiplayerLayoutLayer::kModeScreen},
        {"home", true, MultiplayerLayoutLayer::kMainMenuScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyPair pair;
        pair.Connect();
        pair.OpenLobbies();
        const boost::weak_ptr<zarn::multiplayer::ZARNMultiplayer> flow = pair.joiner.flow;
        ASSERT_TRUE(zarntest::TapEntity(*pair.joiner.screen, c.home ? L"UI_BUTTON_BACK_HOME/BTN_HOME"
                                                                    : L"UI_BUTTON_BACK_HOME/BTN_BACK"));
        ExpectSessionEnded(pair.joiner, flow);
        EXPECT_EQ(c.target, pair.joiner.screen->GetTargetScreen());
    }
    {
        SCOPED_TRACE("no session started");
        LobbyContent content;
        LobbyDevice device(L"alice", L"Alice", content);
        MultiplayerLayoutLayer& screen = device.Build(MultiplayerLayoutLayer::kModeScreen);
        ASSERT_TRUE(zarntest::WaitForScreenState(screen, zarn::ui::kScreenActive));
        EXPECT_TRUE(screen.OnBackPressed());
        EXPECT_EQ(MultiplayerLayoutLayer::kMainMenuScreen, screen.GetTargetScreen());
        EXPECT_EQ(0, device.shutdowns);
        EXPECT_FALSE(device.flow);
    }
}

}  // namespace
}  // namespace lobbytest
