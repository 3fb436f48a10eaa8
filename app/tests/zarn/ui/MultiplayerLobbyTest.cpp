// The two-player lobby on two devices over scripted sessions whose lobby
// packets reach the other device: what each lobby shows on entering, the
// joiner's race box, a side change by the host seen on both devices, the
// random button, the panels and the Ready button against the other
// player's link, and the lobby's slides in and out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MultiplayerLobbyRig.h"
#include "qx/layout/MutableText.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/multiplayer/ReadyHelper.h"
#include "zarn/ui/OpponentInfoBox.h"

namespace lobbytest {
namespace {

using zarn::multiplayer::ReadyState::NotReady;
using zarn::multiplayer::ReadyState::WaitingForPeer;

// What the box shows.
std::string BoxText(const boost::shared_ptr<zarn::ui::ArrowBox>& box)
{
    const boost::shared_ptr<qx::layout::Layout> layout = box ? box->GetLayout() : LayoutPtr();
    const boost::shared_ptr<qx::layout::MutableText> text =
        layout ? boost::dynamic_pointer_cast<qx::layout::MutableText>(layout->GetEntity(zarn::ui::ArrowBox::kText))
               : boost::shared_ptr<qx::layout::MutableText>();
    return text ? Narrow(text->GetString()) : "-";
}

// The ids the box holds, in order.
std::vector<std::string> BoxIds(const boost::shared_ptr<zarn::ui::ArrowBox>& box,
                                const std::vector<std::string>& candidates)
{
    std::vector<std::string> ids(box ? static_cast<size_t>(box->GetItemCount()) : 0u, "?");
    for (const std::string& id : candidates) {
        const int at = box ? box->FindItem(qx::StringFromStdString(id)) : -1;
        if (at >= 0)
            ids[at] = id;
    }
    return ids;
}

const std::vector<std::string> kAllCars = {"cop_car_01", "cop_car_02", "car_r05_racer_description", "racer_car_01"};
const std::vector<std::string> kRaceNames = {"EVENT_RACER_05", "EVENT_RACER_01"};

std::string PanelText(const boost::shared_ptr<zarn::ui::OpponentInfoBox>& panel)
{
    const auto* text =
        panel ? dynamic_cast<const qx::layout::MutableText*>(panel->GetTextEntity().get()) : nullptr;
    return text ? Narrow(text->GetString()) : "-";
}

zarn::multiplayer::ReadyState::ReadyState ReadyOf(const LobbyDevice& device)
{
    const zarn::multiplayer::ReadyHelper* ready = device.flow ? device.flow->GetReadyHelper().get() : nullptr;
    return ready ? ready->GetReadyState() : NotReady;
}

TEST(MultiplayerLobby, EnteringChoosesTheHostsFirstRaceAndEachSidesFirstCar)
{
    LobbyPair pair;
    pair.Connect();
    pair.OpenLobbies();
    const struct {
        const char* name;
        LobbyDevice& device;
        std::string side;
        std::vector<std::string> cars;
        std::string carText;
        bool chooses;
        std::string remoteCar;
        std::string otherPanel;
    } cases[] = {
        // The locked cop_car_02 is not offered; the locked racer car is,
        // under its always-offered id.
        {"host", pair.host, "TEXT_COP", {"cop_car_01"}, "Arrowood Warden", true, "car_r05_racer_description",
         "Bob: TEXT_RACER, Halvard Nocturne"},
        {"joiner", pair.joiner, "TEXT_RACER", {"car_r05_racer_description", "racer_car_01"}, "Halvard Nocturne",
         false, "cop_car_01", "Alice: TEXT_COP, Arrowood Warden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MultiplayerLayoutLayer& screen = *c.device.screen;
        EXPECT_EQ(c.side, c.device.Item(screen.GetSideArrowBox()));
        EXPECT_EQ(c.cars, BoxIds(screen.GetCarArrowBox(), kAllCars));
        EXPECT_EQ(c.cars[0], c.device.Item(screen.GetCarArrowBox()));
        EXPECT_EQ(c.carText, BoxText(screen.GetCarArrowBox()));
        EXPECT_EQ(c.cars[0], c.device.LocalCar());
        // Both hold the host's first race; only the host may change it.
        EXPECT_EQ("racer_05_interceptor", c.device.ChosenRace());
        EXPECT_EQ("EVENT_RACER_05", c.device.Item(screen.GetTrackArrowBox()));
        EXPECT_EQ(c.chooses, screen.GetSideArrowBox()->IsEnabled());
        EXPECT_EQ(c.chooses, screen.GetTrackArrowBox()->IsEnabled());
        EXPECT_TRUE(screen.GetCarArrowBox()->IsEnabled());
        // The other device's car has arrived and shows in its panel.
        EXPECT_EQ(c.remoteCar, c.device.RemoteCar());
        EXPECT_EQ(c.otherPanel, PanelText(c.chooses ? screen.GetClientInfoBox() : screen.GetHostInfoBox()));
        EXPECT_EQ(MultiplayerLayoutLayer::kOKShown, screen.GetOKButtonState());
    }
    EXPECT_EQ(std::vector<std::string>({"EVENT_RACER_05", "EVENT_RACER_01"}),
              BoxIds(pair.host.screen->GetTrackArrowBox(), kRaceNames));
}

TEST(MultiplayerLobby, TheJoinersRaceBoxIsEmptyUntilTheHostsRaceArrivesThenHoldsExactlyThatRace)
{
    LobbyPair pair;
    pair.Connect();
    // The joiner enters before the host has chosen anything.
    ASSERT_TRUE(LobbyPair::EnterLobby(pair.joiner));
    const boost::shared_ptr<zarn::ui::ArrowBox> joinerRaces = pair.joiner.screen->GetTrackArrowBox();
    EXPECT_EQ(0, joinerRaces->GetItemCount());
    EXPECT_EQ("none", pair.joiner.ChosenRace());
    // Without the host's race the joiner may not get ready: the start
    // would load no race on this device.
    EXPECT_NE(MultiplayerLayoutLayer::kOKShown, pair.joiner.screen->GetOKButtonState());
    EXPECT_FALSE(pair.joiner.screen->OnReadyPressed());

    ASSERT_TRUE(LobbyPair::EnterLobby(pair.host));
    EXPECT_EQ(std::vector<std::string>{"EVENT_RACER_05"}, BoxIds(joinerRaces, kRaceNames));
    pair.host.screen->GetTrackArrowBox()->SetCurrentItem(1);
    EXPECT_EQ(std::vector<std::string>{"EVENT_RACER_01"}, BoxIds(joinerRaces, kRaceNames));
    EXPECT_EQ("racer_01_roadrace", pair.joiner.ChosenRace());
    ASSERT_TRUE(pair.joiner.Step(60));
    EXPECT_EQ(MultiplayerLayoutLayer::kOKShown, pair.joiner.screen->GetOKButtonState());
}

TEST(MultiplayerLobby, TheHostSwitchingToRacerMakesTheJoinerCopOnBothDevicesAndWithdrawsBothReadies)
{
    LobbyPair pair;
    pair.Connect();
    pair.OpenLobbies();
    const qx::Color copColour = pair.host.screen->GetCurrentLayoutEntityColour();
    const qx::Color racerColour = pair.joiner.screen->GetCurrentLayoutEntityColour();
    ASSERT_NE(copColour.GetARGB(), racerColour.GetARGB());
    // The joiner waits for the host.
    ASSERT_TRUE(pair.joiner.screen->OnReadyPressed());
    ASSERT_EQ(WaitingForPeer, ReadyOf(pair.joiner));
    ASSERT_TRUE(pair.AwaitDialog(pair.joiner));

    // A tap on the side box's right arrow, as a finger gives it.
    ASSERT_TRUE(zarntest::TapEntity(*pair.host.screen, L"UI_BUTTON_LEFT_RIGHT_1/BTN_RIGHT"));

    EXPECT_EQ("TEXT_RACER", pair.host.Item(pair.host.screen->GetSideArrowBox()));
    EXPECT_EQ("TEXT_COP", pair.joiner.Item(pair.joiner.screen->GetSideArrowBox()));
    EXPECT_EQ(std::vector<std::string>({"car_r05_racer_description", "racer_car_01"}),
              BoxIds(pair.host.screen->GetCarArrowBox(), kAllCars));
    EXPECT_EQ(std::vector<std::string>{"cop_car_01"},
              BoxIds(pair.joiner.screen->GetCarArrowBox(), kAllCars));
    EXPECT_EQ("car_r05_racer_description", pair.host.LocalCar());
    EXPECT_EQ("cop_car_01", pair.joiner.LocalCar());
    // Each device holds the other's new car: the side's packet (with the
    // cleared car) went out before the new car's, never after it.
    EXPECT_EQ("cop_car_01", pair.host.RemoteCar());
    EXPECT_EQ("car_r05_racer_description", pair.joiner.RemoteCar());
    EXPECT_TRUE(pair.host.Lobby().m_SessionData.IsValid());
    EXPECT_TRUE(pair.joiner.Lobby().m_SessionData.IsValid());
    // The colour schemes swap.
    EXPECT_EQ(racerColour.GetARGB(), pair.host.screen->GetCurrentLayoutEntityColour().GetARGB());
    EXPECT_EQ(copColour.GetARGB(), pair.joiner.screen->GetCurrentLayoutEntityColour().GetARGB());
    // The joiner's pending ready is withdrawn and its waiting dialog closes.
    EXPECT_EQ(NotReady, ReadyOf(pair.joiner));
    ASSERT_EQ(1u, pair.dialogs.size());
    EXPECT_TRUE(pair.dialogs[0]->Update(qx::Timestep(zarntest::kScreenFrameMilliseconds)));
}

TEST(MultiplayerLobby, TheJoinersSideAndRaceBoxesChangeNothingEvenWhenTheyReportAChange)
{
    LobbyPair pair;
    pair.Connect();
    pair.OpenLobbies();
    const int hostSent = pair.host.link.sent;
    // Disabled on the joiner; a change the boxes report anyway is refused by
    // the lobby's data.
    pair.joiner.screen->GetSideArrowBox()->SetCurrentItem(0);
    pair.joiner.screen->GetTrackArrowBox()->SetCurrentItem(0);
    EXPECT_FALSE(pair.joiner.Lobby().m_SessionData.m_LocalPlayer.m_IsCop);
    EXPECT_TRUE(pair.host.Lobby().m_SessionData.m_LocalPlayer.m_IsCop);
    EXPECT_EQ("racer_05_interceptor", pair.joiner.ChosenRace());
    EXPECT_EQ("car_r05_racer_description", pair.joiner.LocalCar());
    EXPECT_EQ(hostSent, pair.host.link.sent);
}

TEST(MultiplayerLobby, RandomDrawsWithinEachEnabledBoxAndSkipsEmptyOnes)
{
    const struct {
        const char* name;
        bool host;
        bool noRaces;
        std::vector<int> draws;
        std::vector<int> counts;
        std::string side;
        std::string race;
        std::string car;
    } cases[] = {
        // The side's draw rebuilds the car box before the car is drawn.
        {"host", true, false, {1, 1, 1}, {2, 2, 2}, "TEXT_RACER", "racer_01_roadrace", "racer_car_01"},
        {"host stays cop", true, false, {0, 0, 0}, {2, 2}, "TEXT_COP", "racer_05_interceptor", "cop_car_01"},
        // The joiner's side and race boxes are disabled: only the car.
        {"joiner", false, false, {1}, {2}, "TEXT_RACER", "racer_05_interceptor", "racer_car_01"},
        // No race to draw from: the empty race box is skipped.
        {"host without races", true, true, {1, 1}, {2, 2}, "TEXT_RACER", "none", "racer_car_01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyPair pair;
        if (c.noRaces)
            pair.content.races.clear();
        pair.Connect();
        pair.OpenLobbies();
        LobbyDevice& device = c.host ? pair.host : pair.joiner;
        device.draws.assign(c.draws.begin(), c.draws.end());
        // Tapped as a finger would: the button shares its bar with Ready.
        ASSERT_TRUE(zarntest::TapEntity(*device.screen, L"UI_BUTTON_MULTIPLAYER/BTN_RANDOM"));
        EXPECT_EQ(c.counts, device.drawCounts);
        EXPECT_EQ(c.side, device.Item(device.screen->GetSideArrowBox()));
        EXPECT_EQ(c.race, device.ChosenRace());
        EXPECT_EQ(c.car, device.LocalCar());
        LobbyDevice& other = c.host ? pair.joiner : pair.host;
        EXPECT_EQ(c.car, other.RemoteCar());
    }
}

TEST(MultiplayerLobby, RandomOnAnEmptyCarListDrawsNothing)
{
    LobbyPair pair;
    pair.content.careers[2].clear();
    pair.Connect();
    pair.OpenLobbies();
    EXPECT_EQ(0, pair.joiner.screen->GetCarArrowBox()->GetItemCount());
    pair.joiner.drawCounts.clear();
    EXPECT_TRUE(pair.joiner.screen->OnRandomPressed());
    EXPECT_TRUE(pair.joiner.drawCounts.empty());
    EXPECT_EQ("none", pair.joiner.LocalCar());
}

TEST(MultiplayerLobby, TheOtherPlayersWeakLinkWithdrawsTheReadyAndHidesReadyUntilTheLinkIsSound)
{
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        LobbyPair pair;
        pair.Connect();
        pair.OpenLobbies();
        MultiplayerLayoutLayer& screen = *pair.host.screen;
        ASSERT_EQ(MultiplayerLayoutLayer::kOKShown, screen.GetOKButtonState());
        ASSERT_TRUE(screen.OnReadyPressed());
        ASSERT_TRUE(pair.AwaitDialog(pair.host));

        pair.host.link.PostPeerStatus(pair.joiner.link.localPeer, level);
        EXPECT_EQ(NotReady, ReadyOf(pair.host));
        EXPECT_TRUE(pair.dialogs.back()->Update(qx::Timestep(zarntest::kScreenFrameMilliseconds)));
        ASSERT_TRUE(LobbyPair::CloseDialog(pair.host));
        // The lobby comes back without its Ready button, and a tap where it
        // was, or a change of car, brings neither a dialog nor the button.
        EXPECT_EQ(MultiplayerLayoutLayer::kOKHidden, screen.GetOKButtonState());
        const size_t dialogs = pair.dialogs.size();
        EXPECT_FALSE(screen.OnReadyPressed());
        screen.GetCarArrowBox()->SetCurrentItem(0);
        ASSERT_TRUE(pair.host.Step(60));
        EXPECT_EQ(MultiplayerLayoutLayer::kOKHidden, screen.GetOKButtonState());
        EXPECT_FALSE(pair.AwaitDialog(pair.host));
        EXPECT_EQ(dialogs, pair.dialogs.size());

        pair.host.link.PostPeerStatus(pair.joiner.link.localPeer, 0);
        ASSERT_TRUE(pair.host.Step(60));
        EXPECT_EQ(MultiplayerLayoutLayer::kOKShown, screen.GetOKButtonState());
        EXPECT_TRUE(screen.OnReadyPressed());
    }
}

TEST(MultiplayerLobby, AWeakLinkWhileReadyIsShownHidesIt)
{
    LobbyPair pair;
    pair.Connect();
    pair.OpenLobbies();
    MultiplayerLayoutLayer& screen = *pair.host.screen;
    pair.host.link.PostPeerStatus(pair.joiner.link.localPeer, 1);
    ASSERT_TRUE(pair.host.Step(60));
    EXPECT_EQ(MultiplayerLayoutLayer::kOKHidden, screen.GetOKButtonState());
    // The panel of the player whose link wavers shows it.
    EXPECT_EQ(zarn::ui::OpponentInfoBox::IconSet::kBad, screen.GetClientInfoBox()->GetConnectionIcons().m_State);
    EXPECT_EQ(zarn::ui::OpponentInfoBox::IconSet::kGood, screen.GetHostInfoBox()->GetConnectionIcons().m_State);
}

TEST(MultiplayerLobby, TheOtherPlayerChangingHisCarWithdrawsThisPlayersReadyAndClosesHisWaitingDialog)
{
    LobbyPair pair;
    pair.Connect();
    pair.OpenLobbies();
    ASSERT_TRUE(pair.host.screen->OnReadyPressed());
    ASSERT_TRUE(pair.AwaitDialog(pair.host));
    EXPECT_EQ("Waiting for Bob", Narrow(pair.dialogs[0]->message));
    EXPECT_FALSE(pair.dialogs[0]->Update(qx::Timestep(zarntest::kScreenFrameMilliseconds)));

    pair.joiner.screen->GetCarArrowBox()->SetCurrentItem(1);
    EXPECT_EQ("racer_car_01", pair.host.RemoteCar());
    EXPECT_EQ(NotReady, ReadyOf(pair.host));
    EXPECT_FALSE(pair.host.screen->IsWaitingForReady());
    EXPECT_TRUE(pair.dialogs[0]->Update(qx::Timestep(zarntest::kScreenFrameMilliseconds)));
}

TEST(MultiplayerLobby, TheLobbysEntitiesSlideInAndOutInTheirRowsOrder)
{
    using namespace zarn::ui;
    // Offsets after the base delay (seconds); the texts wait 0.1 s of their
    // own coming in and none going out.
    const struct {
        const wchar_t* name;
        TransitionType in;
        TransitionType out;
        float delayIn;
        float delayOut;
        bool fromBase;
    } cases[] = {
        {L"TXT_STATUS", kNoSlide, kNoSlide, 0.1f, 0.0f, false},
        {L"TXT_CONNECTION", kNoSlide, kNoSlide, 0.1f, 0.0f, false},
        {L"UI_MULTIPLAYER_HOST_PLAYER1", kSlideInFromLeft, kSlideOutToLeft, 0.2f, 0.0f, true},
        {L"UI_MULTIPLAYER_HOST_PLAYER2", kSlideInFromRight, kSlideOutToRight, 0.2f, 0.0f, true},
        {L"BG_BTN_1", kSlideInFromLeft, kSlideOutToLeft, 0.0f, 0.0f, true},
        {L"UI_BUTTON_LEFT_RIGHT_1", kSlideInFromLeft, kSlideOutToLeft, 0.0f, 0.0f, true},
        {L"BG_BTN_2", kSlideInFromLeft, kSlideOutToLeft, 0.05f, 0.05f, true},
        {L"UI_BUTTON_LEFT_RIGHT_3", kSlideInFromLeft, kSlideOutToLeft, 0.1f, 0.1f, true},
    };
    LobbyPair pair;
    pair.Connect();
    MultiplayerLayoutLayer& screen = *pair.host.screen;
    screen.OnSessionConnected();
    screen.TransitionToScreen(MultiplayerLayoutLayer::kLobbyScreen);
    for (bool in : {true, false}) {
        SCOPED_TRACE(in ? "in" : "out");
        if (!in) {
            ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, MultiplayerLayoutLayer::kLobbyScreen));
            screen.TransitionToScreen(MultiplayerLayoutLayer::kModeScreen);
        }
        ASSERT_TRUE(zarntest::WaitForScreenState(screen, in ? kScreenTransitioningIn : kScreenTransitioningOut,
                                                 MultiplayerLayoutLayer::kLobbyScreen));
        const boost::shared_ptr<LayoutContainer> container = screen.GetContainer(MultiplayerLayoutLayer::kLobbyScreen);
        const float base = screen.GetCommonDelay();
        for (const auto& c : cases) {
            SCOPED_TRACE(Narrow(c.name));
            const boost::shared_ptr<AnimatedEntity> animated =
                container->GetAnimatedEntity(container->GetLayout()->GetEntity(c.name));
            ASSERT_TRUE(animated);
            EXPECT_EQ(in ? c.in : c.out, animated->GetTransitionType());
            EXPECT_EQ(in ? kTransitionFadeIn : kTransitionFadeOut, animated->GetTransitionFlags());
            const float delay = (c.fromBase ? base : 0.0f) + (in ? c.delayIn : c.delayOut);
            EXPECT_NEAR(delay * 500.0f, static_cast<float>(animated->GetDelay().duration), 1.0f);
        }
    }
}

}  // namespace
}  // namespace lobbytest
