// The two lobbies over real sessions: two connection managers joined over
// a simulated network (clean, and with a fifth of the datagrams lost and
// 100 ms of latency), each device's lobby screen on its manager. Each
// shows the other's car and the host's race, both get ready, and after the
// host's 500 ms on the managers' clock both load the host's race with the
// local side's career: never one device alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../multiplayer/TwoDeviceSession.h"
#include "MultiplayerLobbyRig.h"
#include "zarn/multiplayer/ReadyHelper.h"

namespace lobbytest {
namespace {

// One device's screens and flow on its real manager.
struct NetDevice : public zarn::multiplayer::IMultiplayerHost {
    NetDevice(twodevice::TwoDevice& session, LobbyContent& shared) : device(session), content(shared) {}
    // The screen goes first because its services capture this device and read flow. Resetting both
    // here, before the members are destroyed, means a callback made on the way out still finds
    // careers and loads alive; by member order alone those two vectors would go before the screen.
    ~NetDevice() override
    {
        screen.reset();
        flow.reset();
    }
    void SetMultiplayer(const boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer>& session) override
    {
        flow = session;
    }
    boost::shared_ptr<zarn::event::IRaceView> GetRaceView() const override
    {
        return boost::shared_ptr<zarn::event::IRaceView>();
    }

    // Unlike the rig's LobbyDevice, which counts shutdowns and scripts the link, this wires the
    // flow to the real manager. The lambdas capture the shared pointer by value, so the flow keeps
    // the manager alive by itself and does not reach it through this device.
    zarn::multiplayer::ZARNMultiplayer::Services FlowServices()
    {
        const boost::shared_ptr<multiplayer::ConnectionManager> manager = device.manager;
        zarn::multiplayer::ZARNMultiplayer::Services s;
        s.m_Connection = manager;
        s.m_IsConnected = [manager] { return manager->GetRole() != multiplayer::ConnectionManager::Role::None; };
        s.m_SendData = [manager](const multiplayer::data::Packet& packet) { manager->SendData(packet); };
        s.m_Shutdown = [manager] { manager->Shutdown(); };
        s.m_FlushOutgoingEvents = [manager] { manager->FlushOutgoingEvents(); };
        s.m_GetText = [](const char* key) { return LobbyText(qx::StringFromCString(key)); };
        return s;
    }
    // The mode screen with the flow the menus made before the session.
    void Open()
    {
        // The flow has to be in its slot before the screen exists, since m_GetMultiplayer hands
        // out whatever the slot holds at the time of the call.
        flow = boost::make_shared<zarn::multiplayer::ZARNMultiplayer>(FlowServices());
        MultiplayerLayoutLayer::Services s;
        s.m_Manager = device.manager;
        s.m_GetMultiplayer = [this] { return flow; };
        s.m_CreateMultiplayer = [this] { return zarn::multiplayer::ZARNMultiplayer::Create(*this, FlowServices()); };
        s.m_ClearMultiplayer = [this] { flow.reset(); };
        s.m_GetText = &LobbyText;
        s.m_InfoBox.m_GetText = &LobbyText;
        // Indexing the map gives an empty list for a career without cars; the shared content fills
        // 1 (police) and 2 (racers).
        s.m_Lobby.m_GetCars = [this](int career) { return content.careers[career]; };
        s.m_Lobby.m_IsCarUnlocked = [](const qx::String& id) { return id == L"cop_car_01" || id == L"racer_car_01"; };
        s.m_Lobby.m_UpdatePlayerData = [](zarn::multiplayer::ZARNSessionData&) {};
        s.m_GetRaces = [this] { return content.races; };
        s.m_SetSelectedCareer = [this](int career) { careers.push_back(career); };
        // A null race is recorded as "null", so a load without a race shows up as a failed
        // comparison in the test and not as a crash.
        s.m_LoadEvent = [this](const zarn::multiplayer::LobbyDataHelper::RacePtr& race) {
            loads.push_back(race ? Narrow(race->GetEventID()) : "null");
        };
        s.m_GetViewRect = [] { return qx::BaseRectangle<float>(0.0f, 0.0f, 1024.0f, 768.0f); };
        screen = boost::make_shared<MultiplayerLayoutLayer>(MultiplayerLayoutLayer::kModeScreen, s);
        const auto container = [](const LayoutPtr& layout) {
            return boost::make_shared<zarn::ui::LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0,
                                                                 1024, 768, qx::Color::WHITE);
        };
        // All three layouts are added before OnConstruction, so the one layer can move from the
        // mode screen to the lobby in place.
        screen->AddLayout(MultiplayerLayoutLayer::kModeScreen, container(ModeLayout()));
        screen->AddLayout(MultiplayerLayoutLayer::kJoinListScreen, container(JoinListLayout()));
        screen->AddLayout(MultiplayerLayoutLayer::kLobbyScreen, container(LobbyLayout()));
        screen->OnConstruction();
    }
    bool InLobby() const
    {
        // The screen id alone is not enough: the state must be active too, so a lobby still in
        // transition does not count.
        return screen->GetCurrentScreen() == MultiplayerLayoutLayer::kLobbyScreen &&
               screen->GetCurrentScreenState() == zarn::ui::kScreenActive;
    }
    // Both players' cars, the race, the Ready button shown.
    bool LobbySettled() const
    {
        // Every pointer may still be null while the data is on its way. A null lobby gives a null
        // remote, so the check of remote also guards the later uses of lobby.
        const zarn::multiplayer::LobbyDataHelper* lobby = screen->GetLobbyDataHelper();
        const zarn::multiplayer::Opponent* remote = lobby ? lobby->m_SessionData.GetFirstRemotePlayer() : nullptr;
        return InLobby() && remote && remote->m_CarDescription && lobby->m_SessionData.m_Race &&
               lobby->m_SessionData.m_LocalPlayer.m_CarDescription &&
               screen->GetOKButtonState() == MultiplayerLayoutLayer::kOKShown;
    }

    // Both are references: the session and the content must outlive the device, which is why the
    // test declares them first.
    twodevice::TwoDevice& device;
    LobbyContent& content;
    boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer> flow;
    boost::shared_ptr<MultiplayerLayoutLayer> screen;
    std::vector<int> careers;
    std::vector<std::string> loads;
};

TEST(MultiplayerLobbyOverNetwork, BothLobbiesAgreeAndBothReadyLoadTheHostsRaceOnBothDevices)
{
    for (const char* impairment : {"", "loss:20,latency:100,seed:7"}) {
        SCOPED_TRACE(impairment);
        zarn::ui::LayoutLayerFactory* factory = zarntest::ResetScreenFactory();
        ASSERT_TRUE(factory && zarntest::LoadScreenTestLayouts());
        LobbyContent content;
        twodevice::JoinedPair pair(impairment);
        NetDevice host(pair.session.host, content);
        NetDevice joiner(pair.session.joiner, content);
        host.Open();
        joiner.Open();
        ASSERT_TRUE(pair.Join());
        pair.hosting.reset();
        pair.joining.reset();
        const auto frame = [&] {
            pair.session.Frame();
            for (NetDevice* device : {&host, &joiner})
                device->screen->OnUpdate(qx::Timestep(twodevice::kTwoDeviceFrameMs));
        };
        // The condition is tested before each frame and once more after the last, so one that
        // already holds costs no frame, and one met on frame 900 of 900 still counts. The limit
        // turns a stuck session into a failure instead of a hang.
        const auto runUntil = [&](const std::function<bool()>& done, int frames) {
            for (int k = 0; k < frames && !done(); ++k)
                frame();
            return done();
        };
        for (NetDevice* device : {&host, &joiner}) {
            device->screen->OnSessionConnected();
            device->screen->TransitionToScreen(MultiplayerLayoutLayer::kLobbyScreen);
        }
        // Each lobby asks for the other's data as it opens and answers the
        // other's request: nothing is resent.
        ASSERT_TRUE(runUntil([&] { return host.LobbySettled() && joiner.LobbySettled(); }, 900));
        EXPECT_EQ(qx::String(L"racer_05_interceptor"),
                  joiner.screen->GetLobbyDataHelper()->m_SessionData.m_Race->GetEventID());
        // No frame is run between the two presses, so the session is not stepped until both
        // players have pressed.
        ASSERT_TRUE(joiner.screen->OnReadyPressed());
        ASSERT_TRUE(host.screen->OnReadyPressed());
        ASSERT_TRUE(runUntil([&] { return !host.loads.empty() && !joiner.loads.empty(); }, 900));
        for (NetDevice* device : {&host, &joiner}) {
            // Comparing the whole list also catches a second load: two entries would fail as
            // surely as none.
            EXPECT_EQ(std::vector<std::string>{"racer_05_interceptor"}, device->loads);
            EXPECT_EQ(zarn::multiplayer::ZARNState::Loading, device->flow->GetState());
            EXPECT_TRUE(device->flow->m_SessionData.IsValid());
        }
        // One entry each: the host selected career 1 and the joiner career 2, though both loaded
        // the same race.
        EXPECT_EQ(std::vector<int>{1}, host.careers);
        EXPECT_EQ(std::vector<int>{2}, joiner.careers);
        factory->ClearEventListeners();
    }
}

}  // namespace
}  // namespace lobbytest
