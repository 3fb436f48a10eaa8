#include "zarn/multiplayer/ZARNSessionData.h"

#include <gtest/gtest.h>

namespace zarn {
namespace multiplayer {
namespace {

TEST(ZARNSessionDataTest, TheRaceTakesTheFirstRemotePlayerAndNoneWithoutOne)
{
    ZARNSessionData session;
    EXPECT_EQ(nullptr, session.GetFirstRemotePlayer());
    EXPECT_FALSE(session.m_LocalPlayer.m_IsCop);
    EXPECT_TRUE(session.m_LocalPlayer.m_Name.empty());

    Opponent first;
    first.m_Name = L"north";
    first.m_IsCop = true;
    Opponent second;
    second.m_Name = L"south";
    session.m_RemotePlayers.push_back(first);
    session.m_RemotePlayers.push_back(second);
    ASSERT_NE(nullptr, session.GetFirstRemotePlayer());
    EXPECT_EQ(qx::String(L"north"), session.GetFirstRemotePlayer()->m_Name);
    EXPECT_TRUE(session.GetFirstRemotePlayer()->m_IsCop);
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
