#pragma once
// Two devices' two-player screens in one process, each over a scripted
// session (mptest::LoopbackConnection) whose lobby packets reach the other
// device as real datagrams from this device's peer: the host ("Alice", the
// hosting role) and the joiner ("Bob"). Each device has its own flow made
// through ZARNMultiplayer::Create, its own connection manager for the link
// test and the shutdown, and records what the screens ask of the game (the
// selected career, the race loaded, Random's draws). The ready barrier
// and the host's proceeds are carried between the two sessions by Mirror,
// the host's proceed delay counted down on a fed clock (Advance).
//
//     LobbyPair pair;
//     pair.Connect();                    // both sessions, both flows in the lobby
//     pair.OpenLobbies();                // both lobby screens active
//     pair.host.screen->GetSideArrowBox()->SetCurrentItem(1);
//
// The dialogs the screens open are recorded, not shown (the factory's
// dialog creator). Header only; game thread (the test's own).

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "ScreenTestKit.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/data/Packet.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "qx/layout/Layout.h"
#include "support/LayoutBuilder.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/multiplayer/IMultiplayerHost.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/MultiplayerLayoutLayer.h"

namespace lobbytest {

namespace cs = qx::componentsold;
using support::At;
using support::LayoutBuilder;
using zarn::ui::MultiplayerLayoutLayer;
typedef boost::shared_ptr<qx::layout::Layout> LayoutPtr;

inline std::string Narrow(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// A scripted session whose packets go to the partner device, sent from
// this device's own peer.
class PairedLoopback : public mptest::LoopbackConnection {
public:
    void Send(const boost::shared_ptr<multiplayer::Peer>&, int32_t type, const uint8_t* payload, size_t size,
              bool) override
    {
        ++sent;
        if (!partner)
            return;
        const multiplayer::data::Packet framed(0x02, type, ++m_Sequence, 0, payload, size);
        partner->Deliver(localPeer, framed.Pack());
    }
    PairedLoopback* partner = nullptr;
    int sent = 0;

private:
    uint32_t m_Sequence = 0;
};

// One left/right box: arrows and the text line.
inline LayoutPtr LobbyRowLayout()
{
    const auto arrow = LayoutBuilder(L"LOBBY_TEST_ARROW").Fill(L"FACE", At(0, 0), At(0, 0, 1, 1)).Build();
    return LayoutBuilder(L"LOBBY_TEST_ROW")
        .Sub(zarn::ui::ArrowBox::kLeftButton, arrow, At(0, 0), At(40, 0, 0, 1))
        .Sub(zarn::ui::ArrowBox::kRightButton, arrow, At(-40, 0, 1, 0), At(0, 0, 1, 1))
        .Text(zarn::ui::ArrowBox::kText, At(40, 0), At(-40, 0, 1, 1), L"")
        .Build();
}

// A player's panel: the line and the two pairs of lights.
inline LayoutPtr LobbyPanelLayout(const std::wstring& prefix)
{
    const std::wstring names[] = {prefix + L"_STATUS", prefix + L"_STATUS_BAD", prefix + L"_CONNECTION",
                                  prefix + L"_CONNECTION_BAD"};
    LayoutBuilder panel((L"LOBBY_TEST_" + prefix).c_str());
    panel.Text(prefix.c_str(), At(0, 0), At(300, 40), L"");
    float x = 310.0f;
    for (const std::wstring& name : names) {
        panel.Fill(name.c_str(), At(x, 0), At(x + 20, 20));
        x += 30.0f;
    }
    return panel.Build();
}

// Screen 40 with every entity the lobby names; 38 and 39 with their
// buttons, so that the layer moves between them in place.
inline LayoutPtr LobbyLayout()
{
    LayoutBuilder screen(L"UI_MULTIPLAYER_HOST");
    const wchar_t* const rows[] = {L"UI_BUTTON_LEFT_RIGHT_1", L"UI_BUTTON_LEFT_RIGHT_2", L"UI_BUTTON_LEFT_RIGHT_3"};
    const wchar_t* const backgrounds[] = {L"BG_BTN_1", L"BG_BTN_2", L"BG_BTN_3"};
    for (int k = 0; k < 3; ++k) {
        const float y = 300.0f + 70.0f * static_cast<float>(k);
        screen.Sub(backgrounds[k], LayoutBuilder(L"LOBBY_TEST_BG").Build(), At(100, y), At(700, y + 60));
        screen.Sub(rows[k], LobbyRowLayout(), At(100, y), At(700, y + 60));
    }
    screen.Text(L"TXT_STATUS", At(100, 100), At(200, 120), L"")
        .Text(L"TXT_PLAYERS", At(220, 100), At(320, 120), L"")
        .Text(L"TXT_CONNECTION", At(340, 100), At(440, 120), L"")
        .Sub(L"UI_MULTIPLAYER_HOST_PLAYER1", LobbyPanelLayout(L"HOST"), At(100, 140), At(500, 180))
        .Sub(L"UI_MULTIPLAYER_HOST_PLAYER2", LobbyPanelLayout(L"CLIENT"), At(100, 200), At(500, 240))
        .Sub(L"UI_BUTTON_BACK_HOME",
             LayoutBuilder(L"LOBBY_TEST_BACK_HOME")
                 .Fill(L"BTN_BACK", At(0, 0), At(100, 60))
                 .Fill(L"BTN_HOME", At(120, 0), At(220, 60))
                 .Build(),
             At(0, 700), At(220, 760))
        .Sub(L"UI_BUTTON_MULTIPLAYER",
             LayoutBuilder(L"LOBBY_TEST_BUTTONS")
                 .Fill(L"BTN_RANDOM", At(0, 0), At(100, 60))
                 .Fill(L"BTN_OK", At(120, 0), At(220, 60))
                 .Build(),
             At(700, 700), At(920, 760));
    return screen.Build();
}

inline LayoutPtr ModeLayout()
{
    const auto button = [](const wchar_t* id) {
        return LayoutBuilder(id)
            .Fill(L"FACE", At(0, 0), At(0, 0, 1, 1))
            .Text(L"BTN_TEXT", At(0, 0), At(0, 0, 1, 1), L"")
            .Build();
    };
    return LayoutBuilder(L"UI_MULTIPLAYER")
        .Sub(L"BTN_HOST", button(L"LOBBY_TEST_HOST"), At(100, 100), At(400, 160))
        .Sub(L"BTN_JOIN", button(L"LOBBY_TEST_JOIN"), At(100, 200), At(400, 260))
        .Text(L"TEXT_NOTIFICATION", At(100, 300), At(400, 320), L"")
        .Sub(L"UI_BUTTON_BACK", LayoutBuilder(L"LOBBY_TEST_BACK").Fill(L"BTN_BACK", At(0, 0), At(100, 60)).Build(),
             At(0, 700), At(100, 760))
        .Build();
}

inline LayoutPtr JoinListLayout()
{
    return LayoutBuilder(L"UI_MULTIPLAYER_JOIN")
        .Sub(L"UI_BUTTON_BACK_HOME",
             LayoutBuilder(L"LOBBY_TEST_JOIN_BACK_HOME")
                 .Fill(L"BTN_BACK", At(0, 0), At(100, 60))
                 .Fill(L"BTN_HOME", At(120, 0), At(220, 60))
                 .Build(),
             At(0, 700), At(220, 760))
        .Sub(L"UI_BUTTON_OK",
             LayoutBuilder(L"LOBBY_TEST_OK")
                 .Fill(L"BTN_OK", At(0, 0), At(100, 60))
                 .Fill(L"LINE", At(0, 60), At(100, 62))
                 .Build(),
             At(800, 700), At(900, 762))
        .Build();
}

class NoLookup : public cs::ISceneLookup {
public:
    cs::AssetCollection& GetAssetCollection() override { throw std::logic_error("no assets in the lobby's races"); }
    cs::component_ptr<cs::Component> FindComponent(const qx::String&, const cs::ComponentType*) override
    {
        return cs::component_ptr<cs::Component>();
    }
};

// The content both devices share: two police cars (cop_car_02 locked), two
// racer cars (car_r05_racer_description locked but always offered, and
// before racer_car_01 in the career's order), and the two two-player races.
struct LobbyContent {
    std::vector<boost::shared_ptr<cs::Actor>> actors;
    std::map<int, zarn::multiplayer::LobbyDataHelper::CarList> careers;
    zarn::multiplayer::LobbyDataHelper::RaceList races;

    zarn::multiplayer::LobbyDataHelper::CarPtr Car(const wchar_t* id, bool cop, const wchar_t* maker,
                                                   const wchar_t* model)
    {
        actors.push_back(boost::make_shared<cs::Actor>(id));
        zarn::car::CarDescriptionComponent* car = new zarn::car::CarDescriptionComponent();
        actors.back()->AddComponent(cs::component_ptr<cs::Component>(car));
        car->m_ID = id;
        car->m_IsCop = cop;
        car->m_Manufacturer = maker;
        car->m_Model = model;
        return zarn::multiplayer::LobbyDataHelper::CarPtr(car, actors.back());
    }
    zarn::multiplayer::LobbyDataHelper::RacePtr Race(const wchar_t* id, const wchar_t* name)
    {
        actors.push_back(boost::make_shared<cs::Actor>(id));
        auto* race = new zarn::event::description::RaceDescriptionComponent();
        actors.back()->AddComponent(cs::component_ptr<cs::Component>(race));
        race->SetEventID(id);
        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        record.Set(qx::String(L"RaceName"), qx::String(name));
        NoLookup lookup;
        race->LoadData(lookup, record);
        return zarn::multiplayer::LobbyDataHelper::RacePtr(race, actors.back());
    }
    LobbyContent()
    {
        careers[1] = {Car(L"cop_car_01", true, L"CAR_MAKER_ARROWOOD", L"CAR_MODEL_WARDEN"),
                      Car(L"cop_car_02", true, L"CAR_MAKER_KESTREL", L"CAR_MODEL_MARSHAL")};
        careers[2] = {Car(L"car_r05_racer_description", false, L"CAR_MAKER_HALVARD", L"CAR_MODEL_NOCTURNE"),
                      Car(L"racer_car_01", false, L"CAR_MAKER_SOLANO", L"CAR_MODEL_VESPER")};
        races = {Race(L"racer_05_interceptor", L"EVENT_RACER_05"), Race(L"racer_01_roadrace", L"EVENT_RACER_01")};
    }
};

// The texts the screens look up; an id without one reads as itself.
inline qx::String LobbyText(const qx::String& id)
{
    static const std::map<std::wstring, std::wstring> texts = {
        {L"MULTI_WAITING", L"Waiting for {0}"},
        {L"MULTI_DISCONNECTED", L"{0} left"},
        {L"MULTI_YOU_DISCONNECTED", L"You lost {0}"},
        {L"MULTI_ERROR", L"Session error"},
        {L"MULTI_ERROR_UNAVAILABLE", L"No link"},
        {L"MULTI_PLAYER", L"Player 2"},
        {L"MULTI_INFO", L"{0}: {1}, {3}"},
        {L"CAR_MAKER_ARROWOOD", L"Arrowood"},
        {L"CAR_MODEL_WARDEN", L"Warden"},
        {L"CAR_MAKER_HALVARD", L"Halvard"},
        {L"CAR_MODEL_NOCTURNE", L"Nocturne"},
        {L"CAR_MAKER_SOLANO", L"Solano"},
        {L"CAR_MODEL_VESPER", L"Vesper"},
    };
    const auto found = texts.find(std::wstring(id.c_str()));
    return found == texts.end() ? id : qx::String(found->second.c_str());
}

// One device: its session, its flow slot and its screen.
struct LobbyDevice : public zarn::multiplayer::IMultiplayerHost {
    LobbyDevice(const wchar_t* key, const wchar_t* name, LobbyContent& shared) : content(shared)
    {
        link.localPeer = boost::make_shared<multiplayer::Peer>(qx::String(key), multiplayer::Peer::kLocal);
        link.localPeer->SetDisplayName(multiplayer::data::NetworkString(qx::String(name)));
        connection = boost::shared_ptr<multiplayer::IConnectionManager>(&link, [](multiplayer::IConnectionManager*) {});
        multiplayer::ConnectionManager::Links links;
        links.test = [this](multiplayer::ConnectionManager::ConnectionType) { return linkUsable; };
        manager = boost::make_shared<multiplayer::ConnectionManager>();
        manager->SetLinks(links);
        manager->SetConnectionType(multiplayer::ConnectionManager::ConnectionType::WiFi);
    }
    ~LobbyDevice() override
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

    zarn::multiplayer::ZARNMultiplayer::Services FlowServices()
    {
        zarn::multiplayer::ZARNMultiplayer::Services s;
        s.m_Connection = connection;
        s.m_IsConnected = [this] { return link.role != multiplayer::IConnectionManager::Role::None; };
        s.m_Shutdown = [this] { ++shutdowns; };
        s.m_GetText = [](const char* key) { return LobbyText(qx::StringFromCString(key)); };
        return s;
    }
    MultiplayerLayoutLayer::Services ScreenServices()
    {
        MultiplayerLayoutLayer::Services s;
        s.m_Manager = manager;
        s.m_GetMultiplayer = [this] { return flow; };
        s.m_CreateMultiplayer = [this] { return zarn::multiplayer::ZARNMultiplayer::Create(*this, FlowServices()); };
        s.m_ClearMultiplayer = [this] { flow.reset(); };
        s.m_GetText = [this](const qx::String& id) {
            const auto found = texts.find(std::wstring(id.c_str()));
            return found == texts.end() ? LobbyText(id) : qx::String(found->second.c_str());
        };
        s.m_InfoBox.m_GetText = &LobbyText;
        s.m_Lobby.m_Connection = connection;
        s.m_Lobby.m_GetCars = [this](int career) { return content.careers[career]; };
        s.m_Lobby.m_IsCarUnlocked = [](const qx::String& id) { return id == L"cop_car_01" || id == L"racer_car_01"; };
        s.m_Lobby.m_UpdatePlayerData = [](zarn::multiplayer::ZARNSessionData&) {};
        s.m_GetRaces = [this] { return content.races; };
        s.m_SetSelectedCareer = [this](int career) { careers.push_back(career); };
        s.m_LoadEvent = [this](const zarn::multiplayer::LobbyDataHelper::RacePtr& race) {
            loads.push_back(race ? Narrow(race->GetEventID()) : "null");
        };
        s.m_GetViewRect = [] { return qx::BaseRectangle<float>(0.0f, 0.0f, 1024.0f, 768.0f); };
        return s;
    }

    // The layer as the factory builds it for the screen id.
    MultiplayerLayoutLayer& Build(int screenId)
    {
        screen = boost::make_shared<MultiplayerLayoutLayer>(screenId, ScreenServices());
        screen->SetRandomBelow([this](int count) {
            drawCounts.push_back(count);
            int drawn = count - 1;
            if (!draws.empty()) {
                drawn = draws.front();
                draws.pop_front();
            }
            return drawn;
        });
        const auto container = [](const LayoutPtr& layout) {
            return boost::make_shared<zarn::ui::LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0,
                                                                 1024, 768, qx::Color::WHITE);
        };
        screen->AddLayout(MultiplayerLayoutLayer::kModeScreen, container(ModeLayout()));
        screen->AddLayout(MultiplayerLayoutLayer::kJoinListScreen, container(JoinListLayout()));
        screen->AddLayout(MultiplayerLayoutLayer::kLobbyScreen, container(LobbyLayout()));
        screen->OnConstruction();
        return *screen;
    }
    bool Step(int frames = 1)
    {
        for (int k = 0; k < frames && screen; ++k)
            screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        return static_cast<bool>(screen);
    }

    std::string Item(const boost::shared_ptr<zarn::ui::ArrowBox>& box) const
    {
        return box ? Narrow(box->GetCurrentItem()) : "-";
    }
    zarn::multiplayer::LobbyDataHelper& Lobby() const { return *screen->GetLobbyDataHelper(); }
    std::string LocalCar() const
    {
        const auto& car = Lobby().m_SessionData.m_LocalPlayer.m_CarDescription;
        return car ? Narrow(car->m_ID) : "none";
    }
    std::string RemoteCar() const
    {
        const zarn::multiplayer::Opponent* remote = Lobby().m_SessionData.GetFirstRemotePlayer();
        return remote && remote->m_CarDescription ? Narrow(remote->m_CarDescription->m_ID) : "none";
    }
    std::string ChosenRace() const
    {
        const auto& race = Lobby().m_SessionData.m_Race;
        return race ? Narrow(race->GetEventID()) : "none";
    }

    LobbyContent& content;
    PairedLoopback link;
    boost::shared_ptr<multiplayer::IConnectionManager> connection;
    boost::shared_ptr<multiplayer::ConnectionManager> manager;
    bool linkUsable = true;
    boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer> flow;
    boost::shared_ptr<MultiplayerLayoutLayer> screen;
    int shutdowns = 0;
    // Texts of this device's screens in place of the rig's.
    std::map<std::wstring, std::wstring> texts;
    std::vector<int> careers;
    std::vector<std::string> loads;
    std::deque<int> draws;
    std::vector<int> drawCounts;
};

// The host and the joiner, with the dialogs the two screens open.
struct LobbyPair {
    LobbyContent content;
    LobbyDevice host{L"alice", L"Alice", content};
    LobbyDevice joiner{L"bob", L"Bob", content};
    std::vector<boost::shared_ptr<zarn::ui::DialogOptions>> dialogs;

    LobbyPair()
    {
        zarn::ui::LayoutLayerFactory* factory = zarntest::ResetScreenFactory();
        EXPECT_TRUE(factory && zarntest::LoadScreenTestLayouts());
        if (factory)
            factory->SetDialogCreator([this](const boost::shared_ptr<zarn::ui::DialogOptions>& options) {
                dialogs.push_back(options);
                return boost::shared_ptr<zarn::ui::LayoutLayer>();
            });
        host.link.partner = &joiner.link;
        joiner.link.partner = &host.link;
    }
    ~LobbyPair()
    {
        host.screen.reset();
        joiner.screen.reset();
        if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance()) {
            factory->SetDialogCreator(zarn::ui::LayoutLayerFactory::DialogCreator());
            factory->ClearEventListeners();
        }
    }

    // As the players tap host and join: each mode screen makes its flow
    // while no session runs; then the session: the host hosting with Bob
    // connected, the joiner joined to Alice.
    void Connect()
    {
        for (LobbyDevice* device : {&host, &joiner}) {
            device->Build(MultiplayerLayoutLayer::kModeScreen);
            EXPECT_TRUE(zarntest::WaitForScreenState(*device->screen, zarn::ui::kScreenActive));
            EXPECT_TRUE(device->screen->StartMultiplayer());
            EXPECT_TRUE(device->flow);
        }
        host.link.role = multiplayer::IConnectionManager::Role::Host;
        joiner.link.role = multiplayer::IConnectionManager::Role::Client;
        host.link.connectedPeers = {joiner.link.localPeer};
        joiner.link.connectedPeers = {host.link.localPeer};
    }
    // The session connected on the device, which moves to its lobby and
    // settles there.
    static bool EnterLobby(LobbyDevice& device)
    {
        device.screen->OnSessionConnected();
        device.screen->TransitionToScreen(MultiplayerLayoutLayer::kLobbyScreen);
        return zarntest::WaitForScreenState(*device.screen, zarn::ui::kScreenActive,
                                            MultiplayerLayoutLayer::kLobbyScreen) &&
               device.Step(60);
    }
    // The host's lobby first (it chooses and sends the first race), then
    // the joiner's.
    void OpenLobbies()
    {
        EXPECT_TRUE(EnterLobby(host));
        EXPECT_TRUE(EnterLobby(joiner));
    }
    // The ready marks and the host's proceeds carried to the other side.
    void Mirror()
    {
        joiner.link.peerReady = host.link.localReady;
        host.link.SetPeerReady(joiner.link.localReady);
        while (m_Proceeds < host.link.proceeds.size())
            joiner.link.ApplyProceed(host.link.proceeds[m_Proceeds++]);
    }
    // The host's clock by the milliseconds, then Mirror.
    void Advance(int32_t ms)
    {
        host.link.Advance(ms);
        Mirror();
    }
    // Frames of the device until the dialog it asked for is built (its
    // screen has transitioned out); false when none comes.
    bool AwaitDialog(LobbyDevice& device)
    {
        const size_t before = dialogs.size();
        for (int frame = 0; frame < 120 && dialogs.size() == before; ++frame)
            device.Step();
        return dialogs.size() > before;
    }
    // The dialog gone: the device's screen back and settled.
    static bool CloseDialog(LobbyDevice& device)
    {
        device.screen->ReturnFromDialog();
        return zarntest::WaitForScreenState(*device.screen, zarn::ui::kScreenActive) && device.Step(60);
    }
    std::vector<std::string> DialogTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& options : dialogs)
            texts.push_back(Narrow(options->message));
        return texts;
    }

private:
    size_t m_Proceeds = 0;
};

}  // namespace lobbytest
