// The two-player pause screen over recording services and a two-player
// session on the scripted connection (this device hosts, the other player
// is peer 2): pausing and what reaches the other device, the resume's ready
// exchange and clock synchronisation, the race start's barrier, refusals,
// cancelling, lost peers, errors and disconnections, quitting, options and
// help, and a screen made without a session. The dialogs are the real ones,
// over a layout database of "HUD_PAUSE" with its info panel, the radial
// menu, its icons and the dialog layouts, built in memory.

#include "zarn/ui/MultiplayerPauseLayoutLayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "../../multiplayer/TestPeers.h"
#include "ScreenTestKit.h"
#include "multiplayer/Peer.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/text/TextManager.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/multiplayer/Opponent.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/DialogLayoutLayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/OpponentInfoBox.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace mppausetest {

using multiplayer::ZARNMultiplayer;
using support::LayoutDatabaseBuilder;
namespace ZARNState = multiplayer::ZARNState;
// Recorded calls are compared as whole lists, so an expectation checks the order and the number of
// entries as well as their text.
typedef std::vector<std::string> Lines;

// Adds the two corners of a rectangle to the entity just opened. Only the second corner takes the
// anchor, on both axes: the vignette passes 1 with zero coordinates, and the other rectangles
// leave it at 0.
LayoutDatabaseBuilder& Box(LayoutDatabaseBuilder& b, float x0, float y0, float x1, float y1, float anchor = 0)
{
    return b.Vertex(x0, y0).Vertex(x1, y1, anchor, anchor);
}

// The pause layout with its info panel, the radial menu's (axis right of
// the screen, centre at (800, 384)), its button with the three icons, and
// the dialogs' layouts (messages only, no buttons).
std::string PauseDatabase()
{
    LayoutDatabaseBuilder db;
    db.Colour("COP_BLUE", 0xFF2F6FE0u).Colour("RACER_ORANGE", 0xFFF08020u);
    db.Layout("HUD_PAUSE");
    Box(db.Entity("FILLRECT", "HUD_VIGNETTE"), 0, 0, 0, 0, 1);
    Box(db.Entity("FILLRECT", "BTN_PLAY_BG"), 16, 16, 80, 80);
    Box(db.Entity("FILLRECT", "BTN_PLAY"), 24, 24, 72, 72);
    Box(db.Entity("HELPERRECT", "HLP_PAUSE"), 4, 4, 84, 84);
    // The panel starts invisible in the stored layout, so finding it visible later proves that the
    // screen turned it on.
    Box(db.Entity("SUBLAYOUT", "HUD_PAUSE_MULTIPLAYER", {{"layout", "HUD_PAUSE_MULTIPLAYER"}, {"isVisible", 0}}), 300,
        300, 700, 400);
    db.Layout("HUD_PAUSE_MULTIPLAYER");
    Box(db.Entity("MUTABLETEXT", "HOST"), 0, 0, 300, 50);
    Box(db.Entity("MUTABLETEXT", "CLIENT"), 0, 50, 300, 100);
    // Each player has a good and a bad light for status and for connection. All eight share one
    // rectangle, since the tests read which light is chosen and not where it is drawn.
    for (const char* light : {"HOST_STATUS", "HOST_STATUS_BAD", "HOST_CONNECTION", "HOST_CONNECTION_BAD",
                              "CLIENT_STATUS", "CLIENT_STATUS_BAD", "CLIENT_CONNECTION", "CLIENT_CONNECTION_BAD"})
        Box(db.Entity("FILLRECT", light), 310, 0, 340, 30);
    db.Layout("UI_RADIAL_MENU");
    // The three points must fit one circle around the axis. The centre button lies 1100 - 800 =
    // 300 to its left; the next one is offset by (-248, 169), whose length is also about 300, so
    // it is the same radius turned by roughly 34 degrees.
    db.Entity("HELPERPOINT", "POS_BTN_ROT_AXIS").Vertex(1100, 384);
    db.Entity("HELPERPOINT", "POS_BTN_CNTR").Vertex(800, 384);
    db.Entity("HELPERPOINT", "POS_BTN_CNTR_NEXT").Vertex(852, 553);
    db.Layout("UI_RADIAL_BUTTON");
    for (const char* icon : {"ICON_OPTIONS", "ICON_HELP", "ICON_QUIT"})
        db.Entity("IMAGE", icon, {{"image", "icon"}, {"width", 96.0f}, {"height", 96.0f}}).Vertex(52, 52);
    for (const char* dialog : {"UI_NOTIFICATION", "UI_CONFIRMATION", "UI_NOTIFICATION_OK", "UI_NOTIFICATION_CANCEL"}) {
        db.Layout(dialog);
        // The confirmation layout names its text differently from the three notifications.
        // Message() chooses the entity by the same distinction, so the two must change together.
        Box(db.Entity("MUTABLETEXT", std::string(dialog) == "UI_CONFIRMATION" ? "CONFIRMATION" : "NOTIFICATION"), 288,
            232, 808, 448);
        // Only the plain notification has the tap prompt, and it starts hidden because the same
        // layout also serves dialogs that just wait.
        if (std::string(dialog) == "UI_NOTIFICATION") {
            Box(db.Entity("FILLRECT", "BG_TAP_TO_CONTINUE", {{"isVisible", 0}}), 208, 472, 816, 544);
            Box(db.Entity("FILLRECT", "TAP_TO_CONTINUE", {{"isVisible", 0}}), 208, 472, 816, 544);
        }
    }
    return db.Build();
}

// What the screen asked of the race and the game, in order.
struct Record {
    // The answer to m_HasRaceLayer. When it is false the quit must leave out both telemetry calls,
    // which one of the error cases checks.
    bool raceLayer = true;
    // When this is false, resuming has to set manual control before the race is unpaused.
    bool autoAccelerate = true;
    Lines calls;
    // Sound fades are kept apart from the calls, so that the order of the race calls can be
    // compared without fades in between.
    Lines fades;
    // Stands for the application's own reference to the session. The drop service resets it, which
    // lets a test see whether anything else still holds the session.
    boost::shared_ptr<ZARNMultiplayer> application;

    // The lambdas keep a pointer to this record, so it must stay where it is for as long as a
    // screen holds the services. Assigning a fresh Record between cases is fine, because the
    // object keeps its address and only its contents change.
    MultiplayerPauseLayoutLayer::Services Services()
    {
        MultiplayerPauseLayoutLayer::Services s;
        const auto log = [this](const std::string& call) { calls.push_back(call); };
        // Read at each call and not copied here, so the screen sees a session replaced or dropped
        // after the services were made.
        s.m_GetMultiplayer = [this] { return application; };
        // Logged before the reset, so the entry stands in the list ahead of anything the session's
        // destruction might set off.
        s.m_DropMultiplayer = [this, log] {
            log("drop session");
            application.reset();
        };
        s.m_HasRaceLayer = [this] { return raceLayer; };
        s.m_SetRacePaused = [log](bool paused) { log(paused ? "pause" : "unpause"); };
        s.m_ResetDrivingInput = [log] { log("reset input"); };
        s.m_ManualControlSet = [log] { log("manual control"); };
        s.m_PostQuitTelemetry = [log] { log("quit telemetry"); };
        s.m_PostDisconnectTelemetry = [log] { log("disconnect telemetry"); };
        s.m_FadeSoundCategory = [this](const qx::String& category, float volume) {
            char text[64];
            // Two fixed decimals make the text exact to compare: a volume of 0.5 is recorded as
            // "sounds/vo_cinematic 0.50".
            std::snprintf(text, sizeof text, " %.2f", volume);
            fades.push_back(qx::StringToStdString(category) + text);
        };
        s.m_IsAutoAccelerate = [this] { return autoAccelerate; };
        s.m_ClearSpecialObjects = [log] { log("clear road objects"); };
        s.m_ResetAchievements = [log] { log("reset achievements"); };
        s.m_LoadMenus = [log](int target) { log("menus " + std::to_string(target)); };
        return s;
    }
};

// The fixture joins three parts that a test moves by hand: MakeSession builds the flow on m_Link,
// Show pushes a screen that reads it through m_Record, and Run or RunUntil pass frames to the
// stack. The link has its own time and events, moved by Advance and the Post calls, so a test
// decides whether a network event falls before, between or after frames.
class MultiplayerPauseLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        // The file has to be in the memory file system before Load opens it by the same path; the
        // string table below follows the same order.
        m_Files.Files().AddFile(L"/mp_pause_layouts.sb", PauseDatabase());
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/mp_pause_layouts.sb", L"/fonts"));
        // The placeholders are filled from the session, so MULTI_WAITING becomes "Waiting for
        // Bob". The bar in MULTI_INFO separates its two arguments, the name and the role, which
        // lets a test tell them apart in "Ann|cop".
        m_Files.Files().AddFile(L"/mp_pause_strings.bin",
                                support::StringTableBuilder()
                                    .Pair("MULTI_WAITING", "Waiting for {0}")
                                    .Pair("MULTI_SYNCHRONISING", "Synchronising")
                                    .Pair("MULTI_ERROR", "Network error")
                                    .Pair("MULTI_DISCONNECTED", "{0} disconnected")
                                    .Pair("MULTI_YOU_DISCONNECTED", "You lost {0}")
                                    .Pair("UI_QUIT_RACE_PROMPT_ALT2", "Quit the race?")
                                    .Pair("MULTI_INFO", "{0}|{1}")
                                    .Pair("TEXT_COP", "cop")
                                    .Pair("TEXT_RACER", "racer")
                                    .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/mp_pause_strings.bin");
        m_Stack = boost::make_shared<qx::LayerStack>();

        m_Link = boost::make_shared<mptest::LoopbackConnection>(mptest::PeerOf(2));
        m_Link->role = mptest::LoopbackConnection::Role::Host;
        m_Link->connectedPeers.push_back(mptest::PeerOf(2));
        // Tests post other link levels for this peer, so it starts at 0 here, the level at which a
        // resume is allowed.
        mptest::PeerOf(2)->GetStatus().Initialise(0);
    }
    void TearDown() override
    {
        // The stack and m_Pause are released while m_Record still holds the session, since a
        // screen on its way out may still reach it through its services. The factory's listeners
        // and screen history go last, so that nothing carries over to the next test.
        m_Stack->Clear();
        m_Stack.reset();
        m_Pause.reset();
        m_Record.application.reset();
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }

    // The session as the lobby leaves it: this device hosts as the cop (or
    // the racer), the other player is "Bob"; the flow in the state.
    boost::shared_ptr<ZARNMultiplayer> MakeSession(ZARNState::ZARNState state, bool cop = true)
    {
        ZARNMultiplayer::Services services;
        // The services share ownership of this connection and do not follow m_Link. A test that
        // replaces m_Link must do so before making the session, or the flow would stay on the old
        // one.
        const boost::shared_ptr<mptest::LoopbackConnection> link = m_Link;
        services.m_Connection = link;
        services.m_IsConnected = [link] { return link->role != mptest::LoopbackConnection::Role::None; };
        services.m_FailSynchronisation = [link] { link->FailSynchronisation(); };
        services.m_FlushOutgoingEvents = [this] { ++m_Flushes; };
        // Counts the flow's requests for a pause screen. Without m_OnPush the request is only
        // counted and no screen appears, which is what most tests want.
        services.m_PushPauseScreen = [this] {
            ++m_Pushes;
            if (m_OnPush)
                m_OnPush();
        };
        // The race clock stands still at 4000, while times written to it are collected in
        // m_SetClocks, so a test can tell that a resume set the clock.
        services.m_GetRaceClock = [] { return 4000; };
        services.m_SetRaceClock = [this](int32_t ms) { m_SetClocks.push_back(ms); };
        const boost::shared_ptr<ZARNMultiplayer> flow = boost::make_shared<ZARNMultiplayer>(services);
        flow->m_SessionData.m_IsHost = true;
        flow->m_SessionData.m_LocalPlayer.m_Name = L"Ann";
        flow->m_SessionData.m_LocalPlayer.m_IsCop = cop;
        multiplayer::Opponent remote;
        remote.peer = mptest::PeerOf(2);
        remote.m_Name = L"Bob";
        // The two players take opposite roles: with cop false, Ann is the racer and Bob the cop.
        remote.m_IsCop = !cop;
        flow->m_SessionData.m_RemotePlayers.push_back(remote);
        flow->m_SessionHelper = boost::make_shared<multiplayer::SessionHelper>(link);
        // The flow is walked through its states one by one instead of being put into the last
        // directly, so that each step's own work is done. For Loading the loop sets Lobby and
        // Loading and breaks at the third step; for Racing it takes all four.
        const ZARNState::ZARNState path[] = {ZARNState::Lobby, ZARNState::Loading, ZARNState::Starting,
                                             ZARNState::Racing};
        for (const ZARNState::ZARNState step : path) {
            if (flow->GetState() == state)
                break;
            EXPECT_TRUE(flow->SetState(step));
        }
        // Entering Starting asks for a pause screen, so a walk to Racing has already counted one.
        // Zeroing here leaves only the requests a test causes itself.
        m_Pushes = 0;
        m_Record.application = flow;
        return flow;
    }

    // The screen as the factory builds it, pushed and (unless told) shown.
    MultiplayerPauseLayoutLayer& Show(bool active = true)
    {
        // A new screen replaces the one held in m_Pause. The former one lives on if the stack
        // still has it, which is why tests clear the stack before showing another.
        m_Pause = boost::make_shared<MultiplayerPauseLayoutLayer>(kMultiplayerPauseScreen, m_Record.Services());
        m_Pause->AddLayout(kMultiplayerPauseScreen,
                           boost::make_shared<LayoutContainer>(
                               boost::shared_ptr<qx::TexturePack>(),
                               qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_PAUSE"), 0, 0, 1024, 768,
                               qx::Color::WHITE));
        // The layout must be attached before the construction step and both must be done before
        // the push, because the insertion already works with the panel and may open a dialog.
        m_Pause->OnConstruction();
        m_Stack->Push(m_Pause);
        // With active false no frame has passed on return, so the caller sees the screen exactly
        // as its insertion left it.
        if (active)
            EXPECT_TRUE(RunUntil([this] { return m_Pause->GetCurrentScreenState() == kScreenActive; }));
        return *m_Pause;
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 900)
    {
        // The condition is tested before each frame and once more after the last. One that already
        // holds therefore costs no frame, and one that never comes true ends in false after
        // maxFrames instead of hanging the test.
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done())
                return true;
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        }
        return done();
    }
    void Run(int frames)
    {
        // Passes frames without a condition, for checks that something does not happen or for
        // letting a retry interval go by.
        for (int frame = 0; frame < frames; ++frame)
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    }
    bool OnStack() const
    {
        // Compares pointers, so it finds this very screen at any depth, also underneath a dialog.
        for (const auto& layer : m_Stack->GetLayers())
            if (layer == m_Pause)
                return true;
        return false;
    }
    // The dialog on top of the stack once it is active (another than the
    // one given), or null.
    boost::shared_ptr<DialogLayoutLayer> AwaitDialog(const boost::shared_ptr<DialogLayoutLayer>& not_ = nullptr)
    {
        // Looks at the top afresh on each call. The excluded dialog counts as none, so while a
        // closing dialog is still on top the wait goes on until its successor has taken its place.
        const auto top = [this, not_] {
            const boost::shared_ptr<DialogLayoutLayer> dialog =
                m_Stack->GetLayers().empty()
                    ? boost::shared_ptr<DialogLayoutLayer>()
                    : boost::dynamic_pointer_cast<DialogLayoutLayer>(m_Stack->GetLayers().back());
            return dialog != not_ ? dialog : nullptr;
        };
        RunUntil([&] { return top() && top()->GetCurrentScreenState() == kScreenActive; });
        const boost::shared_ptr<DialogLayoutLayer> dialog = top();
        // RunUntil's result is not used above, so the state is tested again here: a dialog that is
        // still coming in when the frames run out is reported as null.
        return dialog && dialog->GetCurrentScreenState() == kScreenActive ? dialog : nullptr;
    }
    static std::string Message(const DialogLayoutLayer& dialog)
    {
        const boost::shared_ptr<qx::layout::Layout> layout = dialog.GetCurrentLayout();
        const boost::shared_ptr<qx::layout::AbstractText> text =
            layout ? layout->GetTextEntity(dialog.GetCurrentScreen() == kConfirmationDialogScreen ? L"CONFIRMATION"
                                                                                                   : L"NOTIFICATION")
                   : nullptr;
        // A missing layout or text gives an empty string, which then fails the comparison with the
        // expected message instead of crashing.
        return text ? qx::StringToStdString(text->GetString()) : std::string();
    }
    size_t DialogCount() const
    {
        // Counts dialogs at any depth and in any state, closing ones included, so a count of 1
        // rules out a second one hidden beneath the first.
        size_t count = 0;
        for (const auto& layer : m_Stack->GetLayers())
            count += boost::dynamic_pointer_cast<DialogLayoutLayer>(layer) ? 1 : 0;
        return count;
    }
    // Both players ready: the host's proceeds, the second after the delay.
    void BothReady()
    {
        // The local player must already be ready, so callers press resume first or use the race
        // start. Advance(0) settles the agreement without moving time, and only the second Advance
        // lets the host proceed and ask for the synchronisation.
        m_Link->SetPeerReady(true);
        m_Link->Advance(0);
        m_Link->Advance(MultiplayerPauseLayoutLayer::kProceedDelayMs);
    }
    // The synchronisation asked for succeeds.
    void Synchronised()
    {
        // The guard matters because back() on an empty vector is undefined. A failing ASSERT
        // leaves only this helper, and the calling test goes on.
        ASSERT_FALSE(m_Link->syncRequests.empty());
        // Answers the latest request with its own target, so after retries it is the current
        // attempt that succeeds.
        m_Link->PostSyncNow(m_Link->syncRequests.back().target);
    }
    Lines CallsSince(size_t from) const
    {
        // The argument is an earlier size of the same list. The record must not be replaced
        // between taking that size and calling this, or the iterator would lie past the end.
        return Lines(m_Record.calls.begin() + static_cast<std::ptrdiff_t>(from), m_Record.calls.end());
    }

    // Declared first and so destroyed last: the memory file system stays mounted until the other
    // members are gone.
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    LayoutLayerFactory* m_Factory = nullptr;
    Record m_Record;
    boost::shared_ptr<qx::LayerStack> m_Stack;
    // Held here besides the stack's own reference, so that a test can still inspect the screen
    // after it has left the stack.
    boost::shared_ptr<MultiplayerPauseLayoutLayer> m_Pause;
    boost::shared_ptr<mptest::LoopbackConnection> m_Link;
    int m_Flushes = 0;
    int m_Pushes = 0;
    // Run inside the flow's request, which lets a test show the screen in the middle of a state
    // change.
    std::function<void()> m_OnPush;
    std::vector<int32_t> m_SetClocks;
};

// Runs once as the cop and once as the racer. Everything checked first is the result of the
// insertion and the way in alone, as no button has been pressed.
TEST_F(MultiplayerPauseLayoutLayerTest, PausingTheRaceHaltsItTellsTheOtherDeviceAndShowsBothPlayers)
{
    const struct {
        bool cop;
        const char* colour;
    } cases[] = {{true, "COP_BLUE"}, {false, "RACER_ORANGE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        m_Record = Record();
        // Both cases use the same link, so its counter is cleared before the session and screen of
        // this case can add to it.
        m_Link->failures = 0;
        m_Flushes = 0;
        MakeSession(ZARNState::Racing, c.cop);
        Show();
        EXPECT_EQ((Lines{"pause", "reset input"}), m_Record.calls);
        EXPECT_EQ((Lines{"sounds/in_game 0.00", "sounds/vo_cinematic 0.00"}), m_Record.fades);
        // The clock synchronisation fails on insertion (and again as the
        // screen is in), which the other device hears; the events go out.
        EXPECT_GE(m_Link->failures, 1);
        EXPECT_GE(m_Flushes, 1);
        EXPECT_TRUE(m_Pause->OnLayoutUpdate(qx::Timestep(17))) << "nothing beneath updates";

        const boost::shared_ptr<RadialMenu>& menu = m_Pause->GetRadialMenu();
        ASSERT_TRUE(menu);
        Lines items;
        for (const RadialMenuItem& item : menu->GetItems())
            items.push_back(qx::StringToStdString(item.label) + "/" +
                            (item.icon ? qx::StringToStdString(item.icon->GetId()) : std::string("-")) + "/" +
                            qx::StringToStdString(item.sound));
        // The position in this list is the index the menu reports: options is 0, quit 1 and help
        // 2.
        EXPECT_EQ((Lines{"UI_OPTIONS/ICON_OPTIONS/ui/generic/select", "UI_QUIT/ICON_QUIT/ui/generic/select",
                         "UI_HELP/ICON_HELP/ui/generic/select"}),
                  items);
        // No options or help screen has been left before, so the menu opens on its first item.
        EXPECT_EQ(0, menu->GetCurrentIndex());

        // The info panel is shown, each line from its player.
        const boost::shared_ptr<qx::layout::Layout> pause = m_Pause->GetLayout(kMultiplayerPauseScreen);
        ASSERT_TRUE(pause && pause->GetEntity(L"HUD_PAUSE_MULTIPLAYER"));
        EXPECT_TRUE(pause->GetEntity(L"HUD_PAUSE_MULTIPLAYER")->visible);
        const MultiplayerPauseLayoutLayer::InfoPanel* panel = m_Pause->GetInfoPanel();
        ASSERT_TRUE(panel && panel->hostInfoBox && panel->clientInfoBox);
        // This device hosts, so Ann's line is the host's and Bob's the client's. For the racer
        // case MULTI_INFO turns the name Ann and the text of TEXT_RACER into "Ann|racer", and
        // Bob's line shows the opposite role.
        EXPECT_EQ(c.cop ? "Ann|cop" : "Ann|racer",
                  qx::StringToStdString(panel->hostInfoBox->GetTextEntity()->GetString()));
        EXPECT_EQ(c.cop ? "Bob|racer" : "Bob|cop",
                  qx::StringToStdString(panel->clientInfoBox->GetTextEntity()->GetString()));
        // The panel's lights are its own copy's, not the stored layout's.
        EXPECT_NE(qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_PAUSE_MULTIPLAYER"), panel->panelLayout);
        m_Stack->Clear();
    }
}

// Follows one resume through its three stages: the ready exchange under the first dialog, the
// clock synchronisation under the second, and the removal of the screen, which unpauses the race.
// The cases vary the driving mode and the number of failed synchronisations.
TEST_F(MultiplayerPauseLayoutLayerTest, ResumeWaitsForBothPlayersSynchronisesAndResumesTheRaceTogether)
{
    const struct {
        bool autoAccelerate;
        // Attempts that fail before the one that succeeds.
        int failedAttempts;
        Lines resumeCalls;
    } cases[] = {{true, 0, {"unpause"}}, {false, 0, {"manual control", "unpause"}}, {true, 2, {"unpause"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.autoAccelerate ? "automatic" : "manual") + ", failed attempts " +
                     std::to_string(c.failedAttempts));
        m_Record = Record();
        m_Record.autoAccelerate = c.autoAccelerate;
        // A new connection for each case starts the ready and synchronisation counters at zero. It
        // must exist before MakeSession, which hands it to the flow.
        m_Link = boost::make_shared<mptest::LoopbackConnection>(mptest::PeerOf(2));
        m_Link->role = mptest::LoopbackConnection::Role::Host;
        m_Link->connectedPeers.push_back(mptest::PeerOf(2));
        const boost::shared_ptr<ZARNMultiplayer> flow = MakeSession(ZARNState::Racing);
        Show();

        // This player is ready and waits, with a cancel button.
        ASSERT_TRUE(m_Pause->OnResumePressed());
        EXPECT_EQ(1, m_Link->readyCalls);
        boost::shared_ptr<DialogLayoutLayer> waiting = AwaitDialog();
        ASSERT_TRUE(waiting);
        EXPECT_EQ(kCancelNotificationScreen, waiting->GetCurrentScreen());
        EXPECT_EQ("Waiting for Bob", Message(*waiting));
        EXPECT_TRUE(m_Pause->IsReadyCancellable());
        // A second tap starts no second exchange and opens no second dialog.
        m_Pause->OnResumePressed();
        // Leaves enough frames for a wrongly opened second dialog to appear before the counts are
        // checked.
        Run(40);
        EXPECT_EQ(1, m_Link->readyCalls);
        EXPECT_EQ(1u, DialogCount());

        // Both ready: after the delay the waiting closes and the clocks are
        // synchronised under a dialog that lets this screen update.
        BothReady();
        EXPECT_FALSE(m_Pause->IsReadyCancellable());
        ASSERT_EQ(1u, m_Link->syncRequests.size());
        EXPECT_FALSE(flow->GetReadyHelper()) << "the exchange is over";
        const boost::shared_ptr<DialogLayoutLayer> syncing = AwaitDialog(waiting);
        ASSERT_TRUE(syncing);
        EXPECT_EQ(kWaitingNotificationScreen, syncing->GetCurrentScreen());
        EXPECT_EQ("Synchronising", Message(*syncing));
        EXPECT_EQ(1u, DialogCount());

        // Synchronised (after retries, a second apart, within the series'
        // time): the dialog and the screen close, the race resumes with its
        // sounds.
        for (int attempt = 0; attempt < c.failedAttempts; ++attempt) {
            m_Link->PostSyncFailed();
            Run(70);
        }
        ASSERT_EQ(static_cast<size_t>(1 + c.failedAttempts), m_Link->syncRequests.size());
        EXPECT_EQ(syncing, AwaitDialog()) << "still synchronising";
        // The list already holds the entries from pausing, so only what is logged after this point
        // is compared with the resume calls.
        const size_t before = m_Record.calls.size();
        m_Record.fades.clear();
        Synchronised();
        ASSERT_TRUE(RunUntil([this] { return !OnStack(); }));
        EXPECT_EQ(0u, DialogCount());
        EXPECT_EQ(c.resumeCalls, CallsSince(before));
        // The two categories return to different levels: the game sounds to full volume, the
        // cinematic voices to half.
        EXPECT_EQ((Lines{"sounds/in_game 1.00", "sounds/vo_cinematic 0.50"}), m_Record.fades);
        EXPECT_FALSE(m_SetClocks.empty()) << "the race clock takes the agreed time";

        // Back in pause mode: a failure of the session pauses again.
        EXPECT_EQ(0, m_Pushes);
        m_Link->PostSyncFailed();
        EXPECT_EQ(1, m_Pushes);
        m_Stack->Clear();
        // Emptied for the next case, since the check on the clock asks only whether any time was
        // set and would be met by this case's entries.
        m_SetClocks.clear();
    }
}

// A resume needs a connected session and link level 0; levels 1 and 2 are both refused. Once the
// result has been exchanged there is nothing left to agree on, so the press just closes the
// screen.
TEST_F(MultiplayerPauseLayoutLayerTest, ResumeIsRefusedWithoutASoundLinkAndAfterTheResultJustCloses)
{
    const struct {
        const char* name;
        bool connected;
        int32_t linkLevel;
        bool resultSent;
        // The value OnResumePressed returns. It is true both when the exchange starts and when the
        // screen simply closes, so the next field is needed to tell those two apart.
        bool handled;
        bool closes;
    } cases[] = {
        {"sound link", true, 0, false, true, false},
        {"not connected", false, 0, false, false, false},
        {"quiet link", true, 1, false, false, false},
        {"lost link", true, 2, false, false, false},
        {"race decided", true, 0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        m_Link->readyCalls = 0;
        const boost::shared_ptr<ZARNMultiplayer> flow = MakeSession(ZARNState::Racing);
        flow->m_ResultExchanged = c.resultSent;
        Show();
        m_Link->PostPeerStatus(mptest::PeerOf(2), c.linkLevel);
        Run(2);
        // The connection is taken away only after the screen is up, so that the refusal comes from
        // the press and not from the insertion.
        m_Link->role =
            c.connected ? mptest::LoopbackConnection::Role::Host : mptest::LoopbackConnection::Role::None;
        EXPECT_EQ(c.handled, m_Pause->OnResumePressed());
        // Only the case with a sound link expects an exchange. The decided race is handled too,
        // but it closes and so expects 0 ready calls.
        EXPECT_EQ(c.handled && !c.closes ? 1 : 0, m_Link->readyCalls);
        if (c.closes)
            EXPECT_TRUE(RunUntil([this] { return !OnStack(); })) << "no barrier, no synchronisation";
        else
            EXPECT_TRUE(OnStack());
        EXPECT_TRUE(m_Link->syncRequests.empty());
        // The link and the peer are shared by all cases, so the role and the level are put back
        // before the next one.
        m_Link->role = mptest::LoopbackConnection::Role::Host;
        mptest::PeerOf(2)->GetStatus().Initialise(0);
        m_Stack->Clear();
    }
}

// The ready state can be withdrawn until both players are ready. After that the other device may
// already be starting, so an ordinary cancel has no effect and only a forced one withdraws it.
TEST_F(MultiplayerPauseLayoutLayerTest, ACancelWithdrawsTheReadyStateOnlyUntilTheStartIsAgreed)
{
    const boost::shared_ptr<ZARNMultiplayer> flow = MakeSession(ZARNState::Racing);
    Show();
    ASSERT_TRUE(m_Pause->OnResumePressed());
    const boost::shared_ptr<DialogLayoutLayer> waiting = AwaitDialog();
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(waiting->OnDeclinePressed());
    EXPECT_EQ(1, m_Link->unreadyCalls - 0) << "withdrawn";
    EXPECT_FALSE(m_Link->localReady);
    ASSERT_TRUE(RunUntil([this] { return m_Pause->GetCurrentScreenState() == kScreenActive; }));
    EXPECT_EQ(0u, DialogCount());
    EXPECT_FALSE(m_Pause->IsCloseDialogRequested()) << "the return from the dialog clears the request";

    // Again, now with the start agreed: a cancel withdraws nothing.
    ASSERT_TRUE(m_Pause->OnResumePressed());
    ASSERT_TRUE(AwaitDialog());
    // Stops short of BothReady: the start is agreed but the delay has not passed, which is the
    // span in which an ordinary cancel must be ignored.
    m_Link->SetPeerReady(true);
    m_Link->Advance(0);
    EXPECT_FALSE(m_Pause->IsReadyCancellable());
    const int unready = m_Link->unreadyCalls;
    m_Pause->OnReadyCancelled(false);
    EXPECT_EQ(unready, m_Link->unreadyCalls);
    EXPECT_TRUE(m_Link->localReady);
    // A forced one does.
    m_Pause->OnReadyCancelled(true);
    EXPECT_FALSE(m_Link->localReady);
}

TEST_F(MultiplayerPauseLayoutLayerTest, AtTheRaceStartTheScreenIsTheBarrierAndItsRemovalStartsTheRace)
{
    const boost::shared_ptr<ZARNMultiplayer> flow = MakeSession(ZARNState::Loading);
    // Set after MakeSession, which stops at Loading, so only the change to Starting below runs it.
    // Show must not wait for the active state, because at the barrier the screen goes straight to
    // its dialog.
    m_OnPush = [this] { Show(false); };
    ASSERT_TRUE(flow->SetState(ZARNState::Starting));
    ASSERT_EQ(1, m_Pushes);
    ASSERT_TRUE(m_Pause);
    // No menu: straight to the waiting dialog, which has no cancel button.
    EXPECT_EQ(1, m_Link->readyCalls);
    EXPECT_TRUE(flow->m_StartReadyBegun);
    EXPECT_NE(kScreenActive, m_Pause->GetCurrentScreenState());
    const boost::shared_ptr<DialogLayoutLayer> waiting = AwaitDialog();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(kWaitingNotificationScreen, waiting->GetCurrentScreen());
    EXPECT_FALSE(m_Pause->IsReadyCancellable());

    // A first synchronisation that fails brings the menu; the next waiting
    // can be cancelled.
    BothReady();
    ASSERT_EQ(1u, m_Link->syncRequests.size());
    ASSERT_TRUE(AwaitDialog(waiting));
    // The first request came from BothReady. Failures one and two each bring a retry and the third
    // ends the series, which leaves three requests and returns the player to the menu.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_Link->PostSyncFailed();
        Run(70);
    }
    ASSERT_TRUE(RunUntil([this] { return m_Pause->GetCurrentScreenState() == kScreenActive; }));
    EXPECT_EQ(3u, m_Link->syncRequests.size()) << "three attempts";
    EXPECT_EQ(0u, DialogCount());
    EXPECT_EQ(ZARNState::Starting, flow->GetState());
    // The peer is still marked ready from the first exchange. Without clearing this the second
    // exchange would be agreed at once and its waiting dialog could not be seen with a cancel
    // button.
    m_Link->peerReady = false;
    ASSERT_TRUE(m_Pause->OnResumePressed());
    const boost::shared_ptr<DialogLayoutLayer> again = AwaitDialog();
    ASSERT_TRUE(again);
    EXPECT_EQ(kCancelNotificationScreen, again->GetCurrentScreen());

    // Both ready and synchronised: the screen leaves and the race starts.
    BothReady();
    // The fourth request in all is the first of a new series, so the attempts are counted afresh
    // after the player resumes again.
    ASSERT_TRUE(RunUntil([&] { return m_Link->syncRequests.size() == 4u; }));
    // At once, before the waiting dialog has closed.
    Synchronised();
    ASSERT_TRUE(RunUntil([this] { return !OnStack(); }))
        << "the failures of the first series are over, not a reason to stay";
    EXPECT_EQ(ZARNState::Racing, flow->GetState());
}

// The link is lost at the latest possible moment, when the synchronisation has succeeded and the
// screen is already set to leave. The removal must be called off, since otherwise one device would
// race on alone.
TEST_F(MultiplayerPauseLayoutLayerTest, ALostPeerWithdrawsTheResumeKeepsAClosingScreenAndShowsTheBadLink)
{
    const boost::shared_ptr<ZARNMultiplayer> flow = MakeSession(ZARNState::Racing);
    Show();
    ASSERT_TRUE(m_Pause->OnResumePressed());
    const boost::shared_ptr<DialogLayoutLayer> waiting = AwaitDialog();
    ASSERT_TRUE(waiting);
    BothReady();
    ASSERT_EQ(1u, m_Link->syncRequests.size());
    ASSERT_TRUE(AwaitDialog(waiting));
    // Synchronised, the screen is on its way out when the link is lost.
    Synchronised();
    // Makes sure that the removal is really pending before the link is lost; otherwise the test
    // would pass without covering that moment.
    ASSERT_EQ(kTransitionAndRemove, m_Pause->GetPendingTransition());
    m_Link->PostPeerStatus(mptest::PeerOf(2), 2);
    ASSERT_TRUE(RunUntil([this] { return m_Pause->GetCurrentScreenState() == kScreenActive; }));
    EXPECT_TRUE(OnStack());
    EXPECT_EQ((Lines{"pause", "reset input"}), m_Record.calls) << "the race stays halted";
    const MultiplayerPauseLayoutLayer::InfoPanel* panel = m_Pause->GetInfoPanel();
    ASSERT_TRUE(panel && panel->clientInfoBox);
    EXPECT_EQ(OpponentInfoBox::IconSet::kBad, panel->clientInfoBox->GetConnectionIcons().m_State);
    EXPECT_FALSE(m_Pause->OnResumePressed()) << "no resume while the link is lost";
    // The link recovers: the lights follow.
    m_Link->PostPeerStatus(mptest::PeerOf(2), 0);
    EXPECT_EQ(OpponentInfoBox::IconSet::kGood, panel->clientInfoBox->GetConnectionIcons().m_State);
}

// Coming in and going out, the play button, its backing and the vignette
// fade in place; the info panel slides in from the right and out to it.
TEST_F(MultiplayerPauseLayoutLayerTest, ThePanelSlidesAndThePlayButtonFadesInAndOut)
{
    MakeSession(ZARNState::Racing);
    // Inspected before any frame has passed, while the entities still carry the transitions of the
    // way in.
    Show(false);
    const boost::shared_ptr<LayoutContainer> container = m_Pause->GetContainer(kMultiplayerPauseScreen);
    const boost::shared_ptr<qx::layout::Layout> layout = m_Pause->GetLayout(kMultiplayerPauseScreen);
    ASSERT_TRUE(container && layout);
    const auto expect = [&](const char* when, TransitionType slide, TransitionFlags flags) {
        SCOPED_TRACE(when);
        for (const wchar_t* name : {L"BTN_PLAY", L"BTN_PLAY_BG", L"HUD_VIGNETTE", L"HUD_PAUSE_MULTIPLAYER"}) {
            const boost::shared_ptr<AnimatedEntity> animated = container->GetAnimatedEntity(layout->GetEntity(name));
            ASSERT_TRUE(animated) << qx::StringToStdString(name);
            // Only the panel slides. The other three report no slide, but all four share the same
            // fade flags.
            const bool panel = std::wstring(name) == L"HUD_PAUSE_MULTIPLAYER";
            EXPECT_EQ(panel ? slide : kNoSlide, animated->GetTransitionType()) << qx::StringToStdString(name);
            EXPECT_EQ(flags, animated->GetTransitionFlags()) << qx::StringToStdString(name);
        }
    };
    expect("in", kSlideInFromRight, kTransitionFadeIn);
    ASSERT_TRUE(RunUntil([this] { return m_Pause->GetCurrentScreenState() == kScreenActive; }));
    ASSERT_TRUE(m_Pause->OnOptionsPressed());
    expect("out", kSlideOutToRight, kTransitionFadeOut);
}

// The link drops in the frame both became ready: the synchronising dialog,
// asked for but not up yet, still closes once it is, and the player is back
// on the pause screen.
TEST_F(MultiplayerPauseLayoutLayerTest, ALinkLostBeforeTheSynchronisingDialogIsUpStillClosesIt)
{
    MakeSession(ZARNState::Racing);
    Show();
    ASSERT_TRUE(m_Pause->OnResumePressed());
    ASSERT_TRUE(AwaitDialog());
    BothReady();
    ASSERT_EQ(1u, m_Link->syncRequests.size());
    // No frame has run since the synchronising dialog was asked for, so it cannot be active yet
    // when the link drops.
    m_Link->PostPeerStatus(mptest::PeerOf(2), 2);
    ASSERT_TRUE(RunUntil([this] { return m_Pause->GetCurrentScreenState() == kScreenActive && DialogCount() == 0; }));
    EXPECT_TRUE(OnStack());
    // Further frames show that the state is settled and that no late dialog comes up afterwards.
    Run(30);
    EXPECT_EQ(kScreenActive, m_Pause->GetCurrentScreenState());
    EXPECT_EQ(0u, DialogCount());
}

// Each case fails in the middle of a resume, so the ready state must be withdrawn and the waiting
// dialog must give way to the final one. Its tap then takes down road objects, achievements and
// the session, in that order, before the menus load.
TEST_F(MultiplayerPauseLayoutLayerTest, AnErrorOrADisconnectionEndsInADialogWhoseTapQuitsToTheMenus)
{
    const struct {
        const char* name;
        bool error;
        bool suspended;
        bool raceLayer;
        const char* message;
        Lines quitCalls;
    } cases[] = {
        {"error", true, false, true, "Network error",
         {"disconnect telemetry", "clear road objects", "reset achievements", "drop session", "menus 6",
          "quit telemetry"}},
        {"disconnected", false, false, true, "Bob disconnected",
         {"clear road objects", "reset achievements", "drop session", "menus 6", "quit telemetry"}},
        {"this device suspended", false, true, true, "You lost Bob",
         {"clear road objects", "reset achievements", "drop session", "menus 6", "quit telemetry"}},
        // The race layer gone: no telemetry through it.
        {"error, no race", true, false, false, "Network error",
         {"clear road objects", "reset achievements", "drop session", "menus 6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        m_Record.raceLayer = c.raceLayer;
        // A weak reference, so the test does not keep the session alive itself. The pointer
        // MakeSession returns is gone after this statement, which makes the later check for expiry
        // meaningful.
        boost::weak_ptr<ZARNMultiplayer> session = MakeSession(ZARNState::Racing);
        Show();
        // Mid-resume, so that the failure must withdraw it.
        ASSERT_TRUE(m_Pause->OnResumePressed());
        const boost::shared_ptr<DialogLayoutLayer> waiting = AwaitDialog();
        ASSERT_TRUE(waiting);
        const size_t before = m_Record.calls.size();
        // The message depends on a key in the session: left alone it names the other player as the
        // one who disconnected, and this key turns it into "You lost Bob".
        if (c.suspended)
            session.lock()->m_DisconnectMessageKey = ZARNMultiplayer::kYouDisconnectedKey;
        if (c.error)
            m_Link->PostError(3, 1);
        else
            session.lock()->m_SessionHelper->SetDisconnected();
        EXPECT_FALSE(m_Link->localReady) << "ready withdrawn";
        const boost::shared_ptr<DialogLayoutLayer> ended = AwaitDialog(waiting);
        ASSERT_TRUE(ended);
        EXPECT_EQ(kTapNotificationScreen, ended->GetCurrentScreen());
        EXPECT_EQ(c.message, Message(*ended));
        // Drops the fades made while pausing, so that only those of the quit are compared.
        m_Record.fades.clear();
        // The whole quit happens within this call; the checks up to the session's end are made
        // without running another frame.
        ASSERT_TRUE(ended->OnConfirmPressed());
        EXPECT_EQ(c.quitCalls, CallsSince(before));
        EXPECT_EQ((Lines{"sounds/vo_cinematic 0.50"}), m_Record.fades);
        EXPECT_EQ(kScreenClosed, m_Pause->GetCurrentScreenState());
        EXPECT_FALSE(m_Pause->GetMultiplayerFlow());
        EXPECT_TRUE(session.expired()) << "the session ended with its last holder";
        // The stack keeps updating after the session is gone, which shows that nothing left on it
        // still depends on the session.
        Run(60);
        m_Stack->Clear();
    }
}

// Both answers are tried on the same screen: No returns to the active menu with the session kept
// and no further calls made, and a second prompt answered with Yes closes the screen and drops the
// session.
TEST_F(MultiplayerPauseLayoutLayerTest, QuitAsksFirstAndNoLeavesThePlayerPaused)
{
    MakeSession(ZARNState::Racing);
    Show();
    ASSERT_TRUE(m_Pause->OnQuitPressed());
    boost::shared_ptr<DialogLayoutLayer> prompt = AwaitDialog();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(kConfirmationDialogScreen, prompt->GetCurrentScreen());
    EXPECT_EQ("Quit the race?", Message(*prompt));
    ASSERT_TRUE(prompt->OnDeclinePressed());
    ASSERT_TRUE(RunUntil([this] { return m_Pause->GetCurrentScreenState() == kScreenActive; }));
    EXPECT_TRUE(m_Pause->GetMultiplayerFlow());
    EXPECT_EQ((Lines{"pause", "reset input"}), m_Record.calls);

    ASSERT_TRUE(m_Pause->OnQuitPressed());
    prompt = AwaitDialog();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->OnConfirmPressed());
    EXPECT_EQ(kScreenClosed, m_Pause->GetCurrentScreenState());
    EXPECT_FALSE(m_Record.application);
}

// While the player is on another screen no pause screen can react, so the session remembers the
// failure instead of asking for a new one. The next pause screen takes it over at its insertion
// and clears the memory.
TEST_F(MultiplayerPauseLayoutLayerTest, FailuresWhileOnOptionsOrHelpAreHandledByTheNextPauseScreen)
{
    const struct {
        const char* name;
        bool help;
        int menuItem;
    } cases[] = {{"options", false, MultiplayerPauseLayoutLayer::kOptionsItem},
                 {"help", true, MultiplayerPauseLayoutLayer::kHelpItem}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<ZARNMultiplayer> flow = MakeSession(ZARNState::Racing);
        Show();
        ASSERT_TRUE(c.help ? m_Pause->OnHelpPressed() : m_Pause->OnOptionsPressed());
        EXPECT_EQ(c.help ? kPauseAboutScreen : kPauseOptionsScreen, m_Pause->GetTargetScreen());
        // Away, the link drops: only remembered.
        m_Link->PostPeerStatus(mptest::PeerOf(2), 2);
        EXPECT_TRUE(flow->m_SessionHelper->IsPeerLostRemembered());
        EXPECT_EQ(0, m_Pushes);
        m_Stack->Clear();

        // Coming back builds a new pause screen: the menu opens on the item
        // left, and the lost link is handled at its insertion.
        m_Factory->ChangedToScreen(c.help ? kPauseAboutScreen : kPauseOptionsScreen);
        const int unready = m_Link->unreadyCalls;
        Show();
        ASSERT_TRUE(m_Pause->GetRadialMenu());
        // A different item is expected in each case, so a menu that simply opened on its first
        // entry would fail one of them.
        EXPECT_EQ(c.menuItem, m_Pause->GetRadialMenu()->GetCurrentIndex());
        EXPECT_FALSE(flow->m_SessionHelper->IsPeerLostRemembered());
        EXPECT_EQ(OpponentInfoBox::IconSet::kBad,
                  m_Pause->GetInfoPanel()->clientInfoBox->GetConnectionIcons().m_State);
        EXPECT_GE(m_Link->unreadyCalls, unready);
        EXPECT_FALSE(m_Pause->OnResumePressed());
        m_Stack->Clear();
        // The lost level belongs to the shared peer and would otherwise have the next case begin
        // with a bad link.
        mptest::PeerOf(2)->GetStatus().Initialise(0);
    }
}

// An error the session remembered while no screen listened opens its
// dialog as the next pause screen is inserted, at once, without the
// screen's menu coming in first.
TEST_F(MultiplayerPauseLayoutLayerTest, AnErrorRememberedMeanwhileOpensItsDialogAtTheInsertion)
{
    const boost::shared_ptr<ZARNMultiplayer> flow = MakeSession(ZARNState::Racing);
    // Puts the flow into the state it has while another screen is open: events of the session are
    // remembered and not acted on.
    flow->SetSessionHelperToRecord();
    m_Link->PostError(3, 1);
    ASSERT_TRUE(flow->m_SessionHelper->IsErrorRemembered());
    Show(false);
    // The screen itself has not begun to come in, yet its dialog is on the stack already, before
    // any frame has run.
    EXPECT_EQ(kScreenOff, m_Pause->GetCurrentScreenState());
    ASSERT_EQ(1u, DialogCount()) << "pushed during the insertion";
    const boost::shared_ptr<DialogLayoutLayer> error = AwaitDialog();
    ASSERT_TRUE(error);
    EXPECT_EQ("Network error", Message(*error));
    EXPECT_NE(kScreenActive, m_Pause->GetCurrentScreenState());
}

// Covers both ways the session can be incomplete: no flow at all, or a flow whose helper is gone.
// In either case the race must still halt and the quit must still reach the menus.
TEST_F(MultiplayerPauseLayoutLayerTest, WithoutASessionTheScreenOnlyPausesAndNothingFails)
{
    const struct {
        const char* name;
        bool session;
    } cases[] = {{"no session", false}, {"a session without its helper", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record holds no session, so this line alone sets up the first case.
        m_Record = Record();
        if (c.session)
            MakeSession(ZARNState::Racing)->m_SessionHelper.reset();
        Show();
        EXPECT_EQ((Lines{"pause", "reset input"}), m_Record.calls);
        // The menu depends on the flow and not on its helper, so the second case still has one.
        EXPECT_EQ(c.session, static_cast<bool>(m_Pause->GetRadialMenu()));
        if (!c.session) {
            EXPECT_FALSE(m_Pause->OnResumePressed()) << "no one to resume with";
            EXPECT_TRUE(OnStack());
        }
        // Called directly, because with no helper there is nothing that would deliver these
        // events. Neither call has an exchange to withdraw, and both must simply return.
        m_Pause->OnPeerLost();
        m_Pause->OnReadyCancelled(true);
        EXPECT_TRUE(m_Pause->OnQuitPressed());
        const boost::shared_ptr<DialogLayoutLayer> prompt = AwaitDialog();
        ASSERT_TRUE(prompt);
        ASSERT_TRUE(prompt->OnConfirmPressed());
        EXPECT_EQ(kScreenClosed, m_Pause->GetCurrentScreenState());
        m_Stack->Clear();
    }
}

}  // namespace mppausetest
}  // namespace ui
}  // namespace zarn
