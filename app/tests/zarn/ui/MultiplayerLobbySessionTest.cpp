// The two-player screens' session wiring and the ready handshake on two
// devices over scripted sessions: a session made only while none runs, the
// listener's callbacks once it connects (a failure remembered meanwhile
// told at once), both players ready after 500 ms of the host's fed clock
// starting the host's race on both with the local side's career, and the
// waiting dialog's cancel before and after everybody is ready.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "MultiplayerLobbyRig.h"
#include "zarn/multiplayer/ReadyHelper.h"
#include "zarn/multiplayer/SessionHelper.h"

namespace lobbytest {
namespace {

namespace rs = zarn::multiplayer::ReadyState;
using zarn::multiplayer::ZARNState::Lobby;
using zarn::multiplayer::ZARNState::Loading;

rs::ReadyState ReadyStateOf(const LobbyDevice& device)
{
    const zarn::multiplayer::ReadyHelper* ready = device.flow ? device.flow->GetReadyHelper().get() : nullptr;
    return ready ? ready->GetReadyState() : rs::NotReady;
}

bool TapReady(LobbyDevice& device)
{
    return zarntest::TapEntity(*device.screen, L"UI_BUTTON_MULTIPLAYER/BTN_OK");
}

TEST(MultiplayerLobbySession, ASessionIsMadeOnlyWhileNoneRunsAndALiveOneIsKept)
{
    LobbyContent content;
    {
        // No session: a new flow, in the application's slot and the
        // screen's, listening for a disconnection and an error.
        LobbyDevice device(L"alice", L"Alice", content);
        MultiplayerLayoutLayer& screen = device.Build(MultiplayerLayoutLayer::kModeScreen);
        ASSERT_TRUE(screen.StartMultiplayer());
        ASSERT_TRUE(device.flow);
        EXPECT_EQ(device.flow, screen.GetMultiplayerFlow());
        const boost::shared_ptr<zarn::multiplayer::SessionHelper>& session = device.flow->m_SessionHelper;
        ASSERT_TRUE(session);
        EXPECT_TRUE(session->m_DisconnectedCallback);
        EXPECT_TRUE(session->m_ErrorCallback);
        EXPECT_FALSE(session->m_PeerLostCallback);
        EXPECT_EQ("SessionHelper", device.link.Listeners().back().second);
    }
    {
        // A session runs: no flow is made, and the live one the screen and
        // the application hold stays theirs.
        LobbyDevice device(L"alice", L"Alice", content);
        device.flow = zarn::multiplayer::ZARNMultiplayer::Create(device, device.FlowServices());
        ASSERT_TRUE(device.flow);
        const boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer> live = device.flow;
        device.link.role = multiplayer::IConnectionManager::Role::Host;
        MultiplayerLayoutLayer& screen = device.Build(MultiplayerLayoutLayer::kModeScreen);
        EXPECT_FALSE(screen.StartMultiplayer());
        EXPECT_EQ(live, screen.GetMultiplayerFlow());
        EXPECT_EQ(live, device.flow);
    }
}

TEST(MultiplayerLobbySession, TheConnectedSessionIsWiredToTheLobbyAndARememberedDisconnectionIsToldAtOnce)
{
    LobbyPair pair;
    pair.Connect();
    ASSERT_TRUE(LobbyPair::EnterLobby(pair.host));
    MultiplayerLayoutLayer& screen = *pair.host.screen;
    EXPECT_EQ(Lobby, pair.host.flow->GetState());
    EXPECT_FALSE(screen.GetHostingHelper());
    EXPECT_FALSE(screen.GetJoiningHelper());
    const boost::shared_ptr<zarn::multiplayer::SessionHelper> session = pair.host.flow->m_SessionHelper;
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->m_PeerLostCallback);
    EXPECT_TRUE(session->m_PeerStatusCallback);

    // Back from a race (whose start gave the flow the lobby's data): the
    // flow's listener heard the joiner leave while nobody listened; a lobby
    // made on 40 for the live session tells it.
    pair.host.flow->m_SessionData = pair.host.Lobby().m_SessionData;
    session->ClearCallbacks();
    pair.host.link.connectedPeers.clear();
    pair.host.link.PostPeerRemove(pair.joiner.link.localPeer);
    ASSERT_TRUE(session->IsDisconnectedRemembered());
    pair.host.screen.reset();
    pair.host.Build(MultiplayerLayoutLayer::kLobbyScreen);
    ASSERT_TRUE(pair.host.screen->GetLobbyDataHelper());
    EXPECT_TRUE(pair.host.screen->GetLobbyDataHelper()->m_SessionData.m_IsHost);
    EXPECT_FALSE(session->IsDisconnectedRemembered());
    ASSERT_TRUE(pair.AwaitDialog(pair.host));
    EXPECT_EQ("Bob left", Narrow(pair.dialogs.back()->message));
}

TEST(MultiplayerLobbySession, BothReadyStartTheHostsRaceOnBothDevicesWithTheLocalSidesCareer)
{
    const struct {
        const char* name;
        bool hostRacer;
        int hostCareer;
        int joinerCareer;
    } cases[] = {
        {"host cop", false, 1, 2},
        // The side, not the role: the host drives the racer.
        {"host racer", true, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyPair pair;
        pair.Connect();
        pair.OpenLobbies();
        if (c.hostRacer) {
            pair.host.screen->GetSideArrowBox()->SetCurrentItem(1);
            ASSERT_TRUE(pair.host.Step(60));
            ASSERT_TRUE(pair.joiner.Step(60));
        }
        ASSERT_TRUE(TapReady(pair.joiner));
        EXPECT_EQ(rs::WaitingForPeer, ReadyStateOf(pair.joiner));
        EXPECT_TRUE(pair.joiner.screen->IsWaitingForReady());
        ASSERT_TRUE(pair.AwaitDialog(pair.joiner));
        EXPECT_EQ("Waiting for Alice", Narrow(pair.dialogs.back()->message));
        // A cancel-only notice that closes itself when asked.
        EXPECT_EQ(zarn::ui::kCancelNotificationScreen, pair.dialogs.back()->GetLayoutScreen());
        pair.Mirror();

        ASSERT_TRUE(TapReady(pair.host));
        // Everybody is ready at once: the host schedules the start 500 ms on.
        EXPECT_EQ(rs::AllReady, ReadyStateOf(pair.host));
        EXPECT_FALSE(pair.host.screen->IsWaitingForReady());
        ASSERT_FALSE(pair.host.link.armedLog.empty());
        EXPECT_EQ(rs::Go, pair.host.link.armedLog.back().first.value);
        EXPECT_EQ(500, pair.host.link.armedLog.back().second);
        pair.Mirror();
        EXPECT_EQ(rs::AllReady, ReadyStateOf(pair.joiner));
        EXPECT_FALSE(pair.joiner.screen->IsWaitingForReady());

        pair.Advance(499);
        EXPECT_TRUE(pair.host.loads.empty());
        EXPECT_TRUE(pair.joiner.loads.empty());
        pair.Advance(1);
        for (LobbyDevice* device : {&pair.host, &pair.joiner}) {
            EXPECT_EQ(std::vector<std::string>{"racer_05_interceptor"}, device->loads);
            EXPECT_EQ(Loading, device->flow->GetState());
            EXPECT_FALSE(device->flow->GetReadyHelper()) << "the ready exchange is over";
        }
        EXPECT_EQ(std::vector<int>{c.hostCareer}, pair.host.careers);
        EXPECT_EQ(std::vector<int>{c.joinerCareer}, pair.joiner.careers);

        // Each flow holds a copy of its lobby's session data.
        const zarn::multiplayer::ZARNSessionData& hostRace = pair.host.flow->m_SessionData;
        const zarn::multiplayer::ZARNSessionData& joinerRace = pair.joiner.flow->m_SessionData;
        EXPECT_TRUE(hostRace.m_IsHost);
        EXPECT_FALSE(joinerRace.m_IsHost);
        EXPECT_EQ(c.hostRacer, !hostRace.m_LocalPlayer.m_IsCop);
        EXPECT_EQ(c.hostRacer, joinerRace.m_LocalPlayer.m_IsCop);
        EXPECT_TRUE(hostRace.IsValid());
        EXPECT_TRUE(joinerRace.IsValid());
        EXPECT_EQ(pair.host.LocalCar(), Narrow(hostRace.m_LocalPlayer.m_CarDescription->m_ID));
        EXPECT_EQ(pair.joiner.LocalCar(), Narrow(hostRace.m_RemotePlayers[0].m_CarDescription->m_ID));
        pair.host.Lobby().m_SessionData.m_LocalPlayer.m_CarDescription.reset();
        pair.host.Lobby().m_SessionData.m_Race.reset();
        EXPECT_TRUE(hostRace.m_LocalPlayer.m_CarDescription);
        EXPECT_TRUE(hostRace.m_Race);
    }
}

TEST(MultiplayerLobbySession, TheWaitingDialogsCancelWithdrawsOnlyWhileThisPlayerStillWaits)
{
    {
        SCOPED_TRACE("waiting");
        LobbyPair pair;
        pair.Connect();
        pair.OpenLobbies();
        ASSERT_TRUE(TapReady(pair.host));
        ASSERT_TRUE(pair.AwaitDialog(pair.host));
        const boost::shared_ptr<zarn::ui::DialogOptions> waiting = pair.dialogs.back();
        EXPECT_FALSE(waiting->Update(qx::Timestep(zarntest::kScreenFrameMilliseconds)));
        waiting->Decline();
        EXPECT_EQ(rs::NotReady, ReadyStateOf(pair.host));
        EXPECT_FALSE(pair.host.link.localReady);
        EXPECT_TRUE(waiting->Update(qx::Timestep(zarntest::kScreenFrameMilliseconds)));
    }
    {
        SCOPED_TRACE("all ready");
        LobbyPair pair;
        pair.Connect();
        pair.OpenLobbies();
        ASSERT_TRUE(TapReady(pair.joiner));
        pair.Mirror();
        ASSERT_TRUE(TapReady(pair.host));
        pair.Mirror();
        ASSERT_TRUE(pair.AwaitDialog(pair.host));
        pair.dialogs.back()->Decline();
        EXPECT_EQ(rs::AllReady, ReadyStateOf(pair.host));
        // The dialog closes and the lobby comes back, refreshed but not
        // changed: the start goes ahead.
        ASSERT_TRUE(LobbyPair::CloseDialog(pair.host));
        EXPECT_EQ(rs::AllReady, ReadyStateOf(pair.host));
        EXPECT_TRUE(pair.joiner.link.peerReady);
        pair.Advance(500);
        EXPECT_EQ(std::vector<std::string>{"racer_05_interceptor"}, pair.host.loads);
        EXPECT_EQ(std::vector<std::string>{"racer_05_interceptor"}, pair.joiner.loads);
    }
}

TEST(MultiplayerLobbySession, AWaitingTextWithoutAPlaceholderShowsAsItIs)
{
    LobbyPair pair;
    pair.host.texts[L"MULTI_WAITING"] = L"Waiting for the other player";
    pair.Connect();
    pair.OpenLobbies();
    ASSERT_TRUE(TapReady(pair.host));
    ASSERT_TRUE(pair.AwaitDialog(pair.host));
    EXPECT_EQ("Waiting for the other player", Narrow(pair.dialogs.back()->message));
}

TEST(MultiplayerLobbySession, ReadyIsIgnoredUntilTheButtonHasSlidIn)
{
    LobbyPair pair;
    pair.Connect();
    // The joiner waits for the host's race without a Ready button.
    ASSERT_TRUE(LobbyPair::EnterLobby(pair.joiner));
    MultiplayerLayoutLayer& screen = *pair.joiner.screen;
    ASSERT_EQ(MultiplayerLayoutLayer::kOKHidden, screen.GetOKButtonState());
    ASSERT_TRUE(LobbyPair::EnterLobby(pair.host));
    // The race is in: the button slides in, and takes no tap meanwhile.
    ASSERT_EQ(MultiplayerLayoutLayer::kOKShowing, screen.GetOKButtonState());
    EXPECT_FALSE(screen.OnReadyPressed());
    EXPECT_EQ(0, pair.joiner.link.readyCalls);
    ASSERT_TRUE(pair.joiner.Step(60));
    EXPECT_EQ(MultiplayerLayoutLayer::kOKShown, screen.GetOKButtonState());
    EXPECT_TRUE(screen.OnReadyPressed());
    EXPECT_EQ(1, pair.joiner.link.readyCalls);
}

}  // namespace
}  // namespace lobbytest
