// The flow's post-race choice over the scripted session: the helper made on
// entering Finished and dropped on leaving it, a rematch that both devices
// choose through the flow's ready barrier, and a session failure on the
// flow's session listener turned into the helper's dialog.

#include "zarn/multiplayer/ZARNMultiplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "qx/Timestep.h"
#include "zarn/multiplayer/PostRaceHelper.h"
#include "zarn/ui/DialogOptions.h"

namespace zarn {
namespace multiplayer {
namespace {

using Role = ::multiplayer::IConnectionManager::Role;

// Holds a host's flow that has already walked from None to Finished, with one remote player named
// Bo, so a test starts at the post-race choice. The constructor uses EXPECT_TRUE because gtest's
// ASSERT macros return from the function, which a constructor does not allow.
struct PostRaceFlowRig {
    boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();
    std::unique_ptr<ZARNMultiplayer> flow;

    PostRaceFlowRig()
    {
        link->role = Role::Host;
        ZARNMultiplayer::Services services;
        services.m_Connection = link;
        services.m_SendData = [](const ::multiplayer::data::Packet&) {};
        // The {0} is where the opponent's name goes: the key MULTI_REMATCH gives
        // "MULTI_REMATCH:{0}", which the dialog shows as "MULTI_REMATCH:Bo". A message therefore
        // proves both the key chosen and the name filled in.
        services.m_GetText = [](const char* key) { return qx::StringFromStdString(key) + L":{0}"; };
        flow.reset(new ZARNMultiplayer(services));
        flow->m_SessionData.m_IsHost = true;
        Opponent remote(mptest::PeerOf(2));
        remote.m_Name = L"Bo";
        flow->m_SessionData.m_RemotePlayers.push_back(remote);
        for (ZARNState::ZARNState state :
             {ZARNState::Lobby, ZARNState::Loading, ZARNState::Starting, ZARNState::Racing, ZARNState::Finished})
            EXPECT_TRUE(flow->SetState(state)) << state;
    }
};

TEST(ZARNMultiplayerPostRaceTest, FinishedHoldsTheChoiceAndARematchRunsThroughTheBarrier)
{
    PostRaceFlowRig rig;
    const boost::shared_ptr<PostRaceHelper> helper = rig.flow->GetPostRaceHelper();
    ASSERT_TRUE(helper);
    int rematches = 0;
    helper->SetCallbacks([&] { ++rematches; }, [] {});
    boost::shared_ptr<ui::DialogOptions> prompt = helper->GetDialogOptions();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(qx::String(L"MULTI_REMATCH:Bo"), prompt->message);

    prompt->Confirm();
    ASSERT_TRUE(rig.flow->GetReadyHelper());
    EXPECT_TRUE(rig.link->localReady);
    EXPECT_EQ(qx::String(L"MULTI_WAITING:Bo"), helper->GetDialogOptions()->message);
    rig.link->SetPeerReady(true);
    // Advancing by zero lets the exchange see that both sides are ready while the whole proceed
    // delay is still to run. The dialog fetched next is thus the one shown between agreement and
    // rematch.
    rig.link->Advance(0);
    boost::shared_ptr<ui::DialogOptions> starting = helper->GetDialogOptions();
    ASSERT_TRUE(starting);
    EXPECT_FALSE(starting->declineCallback) << "no cancel once both are ready";
    rig.link->Advance(PostRaceHelper::kProceedDelayMs);
    EXPECT_EQ(1, rematches);
    EXPECT_FALSE(rig.flow->GetReadyHelper()) << "the barrier dropped";
    // The dialog's own update returning true is how it asks to be closed, here because the rematch
    // has gone ahead.
    EXPECT_TRUE(starting->Update(qx::Timestep(16)));

    ASSERT_TRUE(rig.flow->SetState(ZARNState::Restarting));
    EXPECT_FALSE(rig.flow->GetPostRaceHelper());
    EXPECT_TRUE(starting->Update(qx::Timestep(16))) << "a dialog left behind closes";
}

TEST(ZARNMultiplayerPostRaceTest, ASessionErrorBecomesTheErrorDialogOnce)
{
    PostRaceFlowRig rig;
    const boost::shared_ptr<PostRaceHelper> helper = rig.flow->GetPostRaceHelper();
    ASSERT_TRUE(helper);
    // Takes the rematch prompt first, so the dialog fetched after the errors can only be there
    // because of them.
    helper->GetDialogOptions();
    rig.link->PostError(3, 1);
    // The same error is posted twice on purpose. One dialog comes out, and the second fetch below
    // is empty, so a repeated failure does not queue a second message.
    rig.link->PostError(3, 1);
    boost::shared_ptr<ui::DialogOptions> error = helper->GetDialogOptions();
    ASSERT_TRUE(error);
    EXPECT_EQ(qx::String(L"MULTI_ERROR:Bo"), error->message);
    EXPECT_FALSE(error->holdsUpdates);
    EXPECT_FALSE(helper->GetDialogOptions());
    ASSERT_TRUE(rig.flow->SetState(ZARNState::ReturningToLobby));
    EXPECT_FALSE(rig.flow->GetPostRaceHelper());
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
