// Two devices' sessions over a simulated network, each a real connection
// manager on the test core with the join handshake, driven one frame at a
// time on one thread: the host's and the joiner's helpers meet, the two
// lobbies exchange their data, and the session ends as a host that quits
// or a host that is gone ends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/event/EventIds.h"
#include "multiplayer/event/PeerEvent.h"
#include "qx/componentsold/Actor.h"
#include "support/multiplayer/ManagerRig.h"
#include "support/multiplayer/SimManager.h"
#include "support/multiplayer/SimNetwork.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/multiplayer/HostingHelper.h"
#include "zarn/multiplayer/JoiningHelper.h"
#include "zarn/multiplayer/LobbyDataHelper.h"

namespace zarn {
namespace multiplayer {
namespace {

namespace mp = ::multiplayer;
namespace mpe = ::multiplayer::event;
using Role = mp::ConnectionManager::Role;
using State = mp::ConnectionManager::State;

constexpr int32_t kTwoDeviceFrameMs = 33;
const char* const kTwoDeviceHost = "10.0.0.1:5001";
const char* const kTwoDeviceJoiner = "10.0.0.2:5002";

struct TwoDevice {
    std::unique_ptr<mp::ImpairedEndpoint> endpoint;
    boost::shared_ptr<mp::ConnectionManager> manager;
    mptest::GameListener game;
    // The heard events' ids with the network's time.
    std::vector<std::pair<int32_t, uint64_t>> heard;
    ~TwoDevice()
    {
        if (manager)
            manager->RemoveListener(&game);
        manager.reset();  // the backend before the shim it sends through
    }
};

class TwoDeviceSession {
    // Made first and gone last: the devices' backends send through it as
    // they go.
    mptest::SimNetwork m_Network;

public:
    explicit TwoDeviceSession(const std::string& impairment = std::string())
    {
        m_Network.SetDefaultLatency(20);
        mp::ImpairmentSettings settings;
        if (!impairment.empty())
            EXPECT_TRUE(mp::ImpairmentSettings::Parse(impairment, settings));
        Make(host, kTwoDeviceHost, true, settings, qx::String());
        Make(joiner, kTwoDeviceJoiner, false, settings, qx::StringFromStdString(kTwoDeviceHost));
    }

    void Frame()
    {
        m_Network.Advance(kTwoDeviceFrameMs);
        if (m_HostRunning)
            host.manager->OnUpdate(qx::Timestep(kTwoDeviceFrameMs));
        joiner.manager->OnUpdate(qx::Timestep(kTwoDeviceFrameMs));
    }
    // Frames until the condition holds; false at the limit.
    template <class Done>
    bool RunUntil(Done done, int frames = 600)
    {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // The host's device is gone: it neither sends nor hears.
    void KillHost()
    {
        m_HostRunning = false;
        m_Network.SetNodeDown(kTwoDeviceHost, true);
    }
    uint64_t Now() const { return m_Clock(); }

    TwoDevice host;
    TwoDevice joiner;

private:
    void Make(TwoDevice& device, const char* address, bool hosting, const mp::ImpairmentSettings& impairment,
              const qx::String& lookFor)
    {
        mp::ImpairmentSettings mine = impairment;
        mine.seed = impairment.seed * 2 + (hosting ? 0 : 1);
        device.endpoint.reset(new mp::ImpairedEndpoint(m_Network.AddNode(address), mine, mp::ImpairmentSettings(),
                                                       m_Network.Clock(0)));
        device.manager.reset(new mp::ConnectionManager);
        mptest::WireSimManager(*device.manager, *device.endpoint, m_Network.Clock(0), lookFor);
        device.manager->AddListener(&device.game, "TestListener");
        TwoDevice* self = &device;
        const boost::function<uint64_t()> clock = m_Network.Clock(0);
        device.game.SetHook([self, clock](const qx::Event& event) {
            self->heard.push_back(std::make_pair(event.GetEventId(), clock()));
        });
    }

    boost::function<uint64_t()> m_Clock = m_Network.Clock(0);
    bool m_HostRunning = true;
};

// The two helpers of the join: the host accepts the first request, the
// joiner asks the first host it is shown.
struct JoinedPair {
    TwoDeviceSession session;
    std::vector<boost::shared_ptr<mp::Peer>> requests;
    bool accepted = false;
    int joined = 0;
    int failed = 0;
    std::vector<qx::String> hostTexts;
    std::unique_ptr<HostingHelper> hosting;
    std::unique_ptr<JoiningHelper> joining;

    explicit JoinedPair(const std::string& impairment = std::string()) : session(impairment)
    {
        HostingHelper::Services hostServices;
        hostServices.m_Manager = session.host.manager;
        hosting.reset(new HostingHelper([this](const boost::shared_ptr<mp::Peer>& peer) { requests.push_back(peer); },
                                        [](const boost::shared_ptr<mp::Peer>&) {}, hostServices));
        JoiningHelper::Services joinServices;
        joinServices.m_Manager = session.joiner.manager;
        joinServices.m_GetText = [](const qx::String& key) { return key + L"[{0}]"; };
        joining.reset(new JoiningHelper([this] { ++joined; }, [this] { ++failed; },
                                        [this](const orvostl::vector<qx::String>& texts) {
                                            hostTexts.assign(texts.begin(), texts.end());
                                        },
                                        joinServices));
    }
    bool Join()
    {
        bool asked = false;
        return session.RunUntil([&] {
            if (!asked && !hostTexts.empty()) {
                asked = true;
                EXPECT_TRUE(joining->JoinHostAtIndex(0));
                EXPECT_EQ(0u, joining->GetStatusText().find(L"MULTI_CLIENT_REQUEST["));
            }
            if (!requests.empty() && !accepted) {
                accepted = true;
                hosting->Accept();
            }
            return joined > 0 && session.host.manager->GetState() == State::Connected &&
                   session.joiner.manager->GetState() == State::Connected;
        });
    }
};

TEST(TwoDeviceSessionTest, TheJoinerFindsJoinsAndTheHostClosesTheSession)
{
    for (const char* impairment : {"", "loss:20,latency:100,seed:7"}) {
        SCOPED_TRACE(impairment);
        JoinedPair pair(impairment);
        ASSERT_TRUE(pair.Join());
        EXPECT_EQ(1u, pair.requests.size());
        EXPECT_EQ(0, pair.failed);
        EXPECT_FALSE(pair.hosting->IsListening()) << "one opponent closes the session";
        EXPECT_FALSE(pair.joining->IsPending());
        ASSERT_EQ(1u, pair.hostTexts.size());
    }
}

// Two lobbies on the joined devices, each over its own manager.
struct TwoLobbies {
    std::vector<boost::shared_ptr<qx::componentsold::Actor>> actors;
    LobbyDataHelper::RaceList races;
    std::unique_ptr<LobbyDataHelper> hostLobby;
    std::unique_ptr<LobbyDataHelper> joinerLobby;

    LobbyDataHelper::RacePtr Race(const wchar_t* id)
    {
        actors.push_back(boost::make_shared<qx::componentsold::Actor>(id));
        auto* race = new event::description::RaceDescriptionComponent();
        actors.back()->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
        race->SetEventID(id);
        return LobbyDataHelper::RacePtr(race, actors.back());
    }
    std::unique_ptr<LobbyDataHelper> Make(TwoDevice& device, bool hosting, int32_t cop, int32_t racer)
    {
        ZARNSessionData session;
        session.m_IsHost = hosting;
        session.m_LocalPlayer.m_IsCop = hosting;
        for (const boost::shared_ptr<mp::Peer>& peer : device.manager->GetConnectedPeers()) {
            session.m_RemotePlayers.push_back(Opponent(peer));
            session.m_RemotePlayers.back().m_IsCop = !hosting;
        }
        LobbyDataHelper::Services services;
        services.m_Connection = device.manager;
        services.m_GetCars = [](int) { return LobbyDataHelper::CarList(); };
        services.m_Races = races;
        services.m_UpdatePlayerData = [cop, racer](ZARNSessionData& data) {
            data.m_LocalPlayer.SetCopBounty(cop);
            data.m_LocalPlayer.SetRacerBounty(racer);
        };
        return std::unique_ptr<LobbyDataHelper>(new LobbyDataHelper(session, services));
    }
};

TEST(TwoDeviceSessionTest, TheLobbiesExchangeRaceAndBountiesOverTheLink)
{
    JoinedPair pair("loss:20,latency:100,seed:7");
    ASSERT_TRUE(pair.Join());
    TwoLobbies lobbies;
    lobbies.races = {lobbies.Race(L"racer_05_interceptor"), lobbies.Race(L"racer_01_roadrace")};
    lobbies.hostLobby = lobbies.Make(pair.session.host, true, 1200, 5000);
    ASSERT_TRUE(lobbies.hostLobby->SetRaceDescription(lobbies.races[1]));
    lobbies.joinerLobby = lobbies.Make(pair.session.joiner, false, 300, 40);
    // The joiner's request brings the host's race; both hear the bounties.
    ASSERT_TRUE(pair.session.RunUntil([&] {
        const Opponent* hostSide = lobbies.hostLobby->m_SessionData.GetFirstRemotePlayer();
        const Opponent* joinerSide = lobbies.joinerLobby->m_SessionData.GetFirstRemotePlayer();
        return lobbies.joinerLobby->m_SessionData.m_Race && hostSide && hostSide->m_CopBounty == 300 && joinerSide &&
               joinerSide->m_RacerBounty == 5000;
    }));
    EXPECT_EQ(qx::String(L"racer_01_roadrace"), lobbies.joinerLobby->m_SessionData.m_Race->GetEventID());
    EXPECT_TRUE(lobbies.joinerLobby->m_SessionData.m_RemotePlayers[0].m_IsCop);
    EXPECT_FALSE(lobbies.joinerLobby->m_SessionData.m_LocalPlayer.m_IsCop);
}

TEST(TwoDeviceSessionTest, AHostThatQuitsEndsTheJoinersSession)
{
    JoinedPair pair;
    ASSERT_TRUE(pair.Join());
    pair.session.joiner.game.Clear();
    pair.session.host.manager->Shutdown();
    TwoDevice& joiner = pair.session.joiner;
    ASSERT_TRUE(pair.session.RunUntil([&] { return joiner.manager->GetRole() != Role::Client; }, 200));
    const std::vector<int32_t> ids = joiner.game.Ids();
    const auto removed = std::find(ids.begin(), ids.end(), mpe::kPeerRemoveEventId);
    ASSERT_NE(ids.end(), removed) << "the host is removed before the session ends";
    EXPECT_TRUE(joiner.manager->GetConnectedPeers().empty());
}

TEST(TwoDeviceSessionTest, AHostThatIsGoneIsLostAfterAboutTwoSeconds)
{
    JoinedPair pair;
    ASSERT_TRUE(pair.Join());
    TwoDevice& joiner = pair.session.joiner;
    const uint64_t killed = pair.session.Now();
    joiner.heard.clear();
    pair.session.KillHost();
    bool lost = false;
    uint64_t lostAt = 0;
    ASSERT_TRUE(pair.session.RunUntil(
        [&] {
            for (const boost::shared_ptr<mp::Peer>& peer : joiner.manager->GetConnectedPeers()) {
                if (!lost && peer->GetStatus().GetLevel() == mp::data::Status::kLost) {
                    lost = true;
                    lostAt = pair.session.Now();
                }
            }
            return lost;
        },
        300));
    bool statusHeard = false;
    for (const auto& heard : joiner.heard)
        statusHeard = statusHeard || heard.first == mpe::kPeerStatusChangedEventId;
    EXPECT_TRUE(statusHeard);
    EXPECT_GE(lostAt - killed, 1500u);
    EXPECT_LE(lostAt - killed, 3000u);
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
