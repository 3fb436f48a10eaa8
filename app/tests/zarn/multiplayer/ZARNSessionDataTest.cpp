/*
 * Checks which record of a multiplayer session counts as the local, first remote, host or client
 * player, how race results add up on a player, and what a copied session shares with its source.
 * The sessions are filled by hand, with remote players pushed straight into the list, and the host
 * flag is flipped to see the lookups change sides. The connection manager's singleton serves only
 * to compare the local player's name.
 */
#include "zarn/multiplayer/ZARNSessionData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/TestPeers.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/data/NetworkString.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"

namespace zarn {
namespace multiplayer {
namespace {

TEST(ZARNSessionDataTest, TheRaceTakesTheFirstRemotePlayerAndNoneWithoutOne)
{
    ZARNSessionData session;
    EXPECT_EQ(nullptr, session.GetFirstRemotePlayer());
    EXPECT_FALSE(session.m_LocalPlayer.m_IsCop);
    // The local record is the device's: named as the session's local peer.
    EXPECT_EQ(::multiplayer::ConnectionManager::GetConnectionManager().GetLocalPeer()->GetDisplayName().GetText(),
              session.m_LocalPlayer.m_Name);

    Opponent first;
    first.m_Name = L"north";
    first.m_IsCop = true;
    Opponent second;
    second.m_Name = L"south";
    // The list stores copies, so each record has to be filled in before it is pushed.
    session.m_RemotePlayers.push_back(first);
    session.m_RemotePlayers.push_back(second);
    ASSERT_NE(nullptr, session.GetFirstRemotePlayer());
    EXPECT_EQ(qx::String(L"north"), session.GetFirstRemotePlayer()->m_Name);
    EXPECT_TRUE(session.GetFirstRemotePlayer()->m_IsCop);
}

TEST(ZARNSessionDataTest, TheHostsAndTheClientsRecordsFollowWhoHosts)
{
    ZARNSessionData session;
    session.m_LocalPlayer.m_Name = L"local";
    // Without a remote record only the local one can be named.
    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "host, alone" : "client, alone");
        session.m_IsHost = host;
        // Exactly one of the two lookups is null while no remote record exists, so a caller has to
        // test the pointer before it reads a name.
        EXPECT_EQ(host ? &session.m_LocalPlayer : nullptr, session.GetHostOpponentData());
        EXPECT_EQ(host ? nullptr : &session.m_LocalPlayer, session.GetClientOpponentData());
    }
    Opponent remote(mptest::PeerOf(5));
    remote.m_Name = L"remote";
    session.m_RemotePlayers.push_back(remote);
    // A second remote record, with no name set here, would show up in the name checks below if the
    // lookups took the last entry instead of the first.
    session.m_RemotePlayers.push_back(Opponent(mptest::PeerOf(6)));
    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "client");
        session.m_IsHost = host;
        ASSERT_NE(nullptr, session.GetHostOpponentData());
        ASSERT_NE(nullptr, session.GetClientOpponentData());
        EXPECT_EQ(qx::String(host ? L"local" : L"remote"), session.GetHostOpponentData()->m_Name);
        EXPECT_EQ(qx::String(host ? L"remote" : L"local"), session.GetClientOpponentData()->m_Name);
    }
}

TEST(ZARNSessionDataTest, ResultsCountAsWinsAndLossesAndAnyOtherTypeOnlyAsTheLatest)
{
    // A result of 0 adds a win and 1 adds a loss; the other values here change neither count. The
    // latest result reads 3 until one is added, so {0, 0, 1} ends with 2 wins, 1 loss and 1 as the
    // latest.
    const struct {
        const char* name;
        std::vector<int32_t> results;
        int32_t wins, losses, last;
    } cases[] = {
        {"none yet", {}, 0, 0, 3},
        {"won twice, lost once", {0, 0, 1}, 2, 1, 1},
        {"another type", {0, 2}, 1, 0, 2},
        {"out of range", {-1, 99}, 0, 0, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opponent player;
        for (int32_t type : c.results)
            player.AddResult(type);
        EXPECT_EQ(c.wins, player.m_Wins);
        EXPECT_EQ(c.losses, player.m_Losses);
        EXPECT_EQ(c.last, player.m_LastResult);
    }
}

TEST(ZARNSessionDataTest, ACopySharesTheMonitorAndCopiesTheRecords)
{
    ZARNSessionData session;
    session.m_IsHost = true;
    // The monitor wraps an empty driver pointer, as only the identity of the shared pointer is
    // compared.
    session.m_DriverMonitor =
        boost::make_shared<car::RaycastDriverMonitor>(boost::shared_ptr<car::RaycastDriver>());
    session.m_RemotePlayers.push_back(Opponent(mptest::PeerOf(3)));
    ZARNSessionData copy = session;
    EXPECT_TRUE(copy.m_IsHost);
    EXPECT_EQ(session.m_DriverMonitor, copy.m_DriverMonitor);
    copy.m_RemotePlayers[0].AddResult(0);
    EXPECT_EQ(0, session.m_RemotePlayers[0].m_Wins) << "the records are the copy's own";
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
