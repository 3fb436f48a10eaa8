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
#include "TwoDeviceSession.h"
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

using twodevice::JoinedPair;
using twodevice::TwoDevice;
using twodevice::TwoDeviceSession;

// Join drives both helpers frame by frame until each manager is connected, for at most 600 frames
// of 33 ms, about 19.8 simulated seconds.
TEST(TwoDeviceSessionTest, TheJoinerFindsJoinsAndTheHostClosesTheSession)
{
    // The session derives a seed for each device, so their losses differ: from seed 7 the host
    // gets 14 and the joiner 15.
    for (const char* impairment : {"", "loss:20,latency:100,seed:7"}) {
        SCOPED_TRACE(impairment);
        JoinedPair pair(impairment);
        ASSERT_TRUE(pair.Join());
        // Under loss too, the hosting callback must report the joiner once, however often its
        // packets had to be sent.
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

    // The raw pointer is still used after the component is handed to the actor, so the actor has
    // to stay alive; keeping it in actors ensures that for as long as the lobbies exist.
    LobbyDataHelper::RacePtr Race(const wchar_t* id)
    {
        actors.push_back(boost::make_shared<qx::componentsold::Actor>(id));
        auto* race = new event::description::RaceDescriptionComponent();
        actors.back()->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
        race->SetEventID(id);
        return LobbyDataHelper::RacePtr(race, actors.back());
    }
    // Call it only after the join and once races is filled: the remote players come from the
    // manager's connected peers, and without a peer the list stays empty. The host's side is the
    // cop and its opponent is not, so the two lobbies agree on the roles.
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
        // The bounties are captured by value because the lobby keeps this function after Make has
        // returned and its parameters are gone.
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
    // Both lobbies get the same two races. The host picks the second, so a joiner that merely took
    // the first in the list would fail the check of the event ID.
    lobbies.races = {lobbies.Race(L"racer_05_interceptor"), lobbies.Race(L"racer_01_roadrace")};
    lobbies.hostLobby = lobbies.Make(pair.session.host, true, 1200, 5000);
    // The race is chosen before the joiner's lobby exists, so that lobby cannot have heard the
    // choice as it was made and has to obtain it afterwards.
    ASSERT_TRUE(lobbies.hostLobby->SetRaceDescription(lobbies.races[1]));
    lobbies.joinerLobby = lobbies.Make(pair.session.joiner, false, 300, 40);
    // The joiner's request brings the host's race; both hear the bounties.
    ASSERT_TRUE(pair.session.RunUntil([&] {
        // The pointers may be null, so the condition tests them before reading a bounty. Each side
        // waits for the other's number, and the four bounties all differ, so a swapped field or a
        // lobby reading its own value would not match.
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
    // Drops the events of the join, so a peer removal found later must come from the host's
    // shutdown.
    pair.session.joiner.game.Clear();
    pair.session.host.manager->Shutdown();
    TwoDevice& joiner = pair.session.joiner;
    // The host's manager goes on being updated after its shutdown, unlike after KillHost. The
    // joiner has 200 frames, 6.6 simulated seconds, to leave the client role.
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
    // Clears what was heard during the join, so that a status change from then cannot satisfy the
    // check at the end.
    joiner.heard.clear();
    pair.session.KillHost();
    bool lost = false;
    uint64_t lostAt = 0;
    ASSERT_TRUE(pair.session.RunUntil(
        [&] {
            for (const boost::shared_ptr<mp::Peer>& peer : joiner.manager->GetConnectedPeers()) {
                // Only the first sight of the lost level sets the time. The peer is looked up
                // among the connected ones, so it must still be listed when its status changes.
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
    // Time moves in frames of 33 ms, so a loss due at 2000 ms is seen at 2013, the 61st frame. The
    // bounds therefore let through 1518 to 2970 ms.
    EXPECT_GE(lostAt - killed, 1500u);
    EXPECT_LE(lostAt - killed, 3000u);
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
