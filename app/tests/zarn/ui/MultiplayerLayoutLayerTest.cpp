// The two-player screens (38 mode, 39 join list, 40 lobby) built by the
// screen factory from a layout database of every entity they name, on a
// layer stack with the real dialogs, over a real connection manager on the
// test backend: the three screens from any id, the link text, the OK
// button's slides, the join list's rows, the host's and the joiner's
// dialogs (each closing only itself), leaving, and the entities' slides on
// a fed clock.

#include "zarn/ui/MultiplayerLayoutLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../LayoutDataLoad.h"
#include "MultiplayerScreenLayouts.h"
#include "ScreenTestKit.h"
#include "UISoundRig.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/EventIds.h"
#include "qx/LayerStack.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "qx/layout/text/TextManager.h"
#include "support/multiplayer/ManagerRig.h"
#include "zarn/multiplayer/JoiningHelper.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogLayoutLayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/MultiplayerButton.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace mplayertest {

namespace mpe = ::multiplayer::event;
using mptest::ManagerRig;
using zarntest::LoadMultiplayerLayouts;
using zarntest::Title;
using PeerPtr = boost::shared_ptr<::multiplayer::Peer>;
typedef MultiplayerLayoutLayer M;

// Texts: the id, and " {0}" after the ids the screens fill with a name.
qx::String TextOf(const qx::String& id)
{
    // The text is the placeholder alone, so filling it with a name gives just that name. The list
    // tests expect rows such as "Ann", with no words around them.
    if (id == L"MULTI_JOIN_INFO")
        return L"{0}";
    // The lengths must equal those of the literals: 13 for MULTI_CLIENT_ and 11 for MULTI_HOST_.
    // The title id MULTI_HOST has 10 characters and no trailing underscore, so it doesn't match
    // and comes back bare. MULTI_CLINET_VERSION_MORE is spelled differently from the first prefix
    // and needs its own comparison.
    if (id.compare(0, 13, L"MULTI_CLIENT_") == 0 || id.compare(0, 11, L"MULTI_HOST_") == 0 ||
        id == L"MULTI_CLINET_VERSION_MORE")
        return id + L" {0}";
    // Other ids come back unchanged, so a test can compare a shown text with its key, such as
    // MULTI_WIFI, without a string table.
    return id;
}

// The display name passes through NetworkString, which cuts a long one, so the name a screen reads
// from this peer is already the cut form.
PeerPtr NamedPeer(const qx::String& key, bool host, const qx::String& name)
{
    PeerPtr peer = mptest::RemotePeer(key, host);
    peer->SetDisplayName(::multiplayer::data::NetworkString(name));
    return peer;
}

qx::String HostKey(int n)
{
    return qx::String((L"10.0.1." + std::to_wstring(n) + L":5001").c_str());
}

// --- The fixture ---------------------------------------------------------------

class MultiplayerLayoutLayerTest : public ::testing::Test {
protected:
    // The layouts must be loaded before a test makes a layer, because the layer builds its screens
    // and rows from them. Registration comes last and only hands over the services; no layer
    // exists until a test asks the factory for one.
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        // The helpers below look for a DialogLayoutLayer on the stack, so the dialog creator is
        // set to an empty one rather than left as some other test may have had it.
        m_Factory->SetDialogCreator(LayoutLayerFactory::DialogCreator());
        ASSERT_TRUE(LoadMultiplayerLayouts());
        m_Events.reset(new zarntest::RecordingUIListener());
        m_Stack = boost::make_shared<qx::LayerStack>();
        // The services hold lambdas that capture this fixture, so the creators registered with
        // them must not be used after it is gone. TearDown replaces all three with empty ones.
        M::Register(*m_Factory, Services());
    }
    void TearDown() override
    {
        // The fixture's references to the stack, the flow and the listener go before the factory
        // is cleared. The factory isn't owned here and outlives the test, so its creators,
        // listeners and screen stack have to be emptied by hand.
        m_Stack.reset();
        m_Flow.reset();
        m_Events.reset();
        for (int id : {38, 39, 40})
            m_Factory->RegisterLayoutLayerCreator(id, LayoutLayerFactory::LayoutLayerCreator());
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }

    // Connects the layer to the fixture: the flow it gets, creates and clears is m_Flow, and the
    // tips it queues land in m_Tips. Tests can therefore prepare a session by filling m_Flow
    // before the layer is made, or check m_Flow afterwards.
    M::Services Services()
    {
        M::Services s;
        s.m_Manager = m_Rig.manager;
        s.m_GetMultiplayer = [this] { return m_Flow; };
        s.m_CreateMultiplayer = [this] {
            // A flow is made only while the manager has no role. After a session has started, and
            // until BackendShutdownEvent has brought the role back to None, the caller gets null,
            // m_Flow keeps its value and the counter doesn't move. Tests that start several
            // sessions in a row depend on that event.
            if (m_Rig.manager->GetRole() != ::multiplayer::IConnectionManager::Role::None)
                return boost::shared_ptr<multiplayer::ZARNMultiplayer>();
            multiplayer::ZARNMultiplayer::Services flow;
            flow.m_Connection = m_Rig.manager;
            m_Flow = boost::make_shared<multiplayer::ZARNMultiplayer>(flow);
            ++m_FlowsMade;
            return m_Flow;
        };
        s.m_ClearMultiplayer = [this] { m_Flow.reset(); };
        s.m_GetText = &TextOf;
        // Returning true tells the screen that the tip was accepted; the key is kept so that a
        // test can check which tips came and how often.
        s.m_QueueTip = [this](const qx::String& key) {
            m_Tips.push_back(qx::StringToStdString(key));
            return true;
        };
        s.m_Joining.m_RankName = [](bool police, uint32_t) { return qx::String(police ? L"COP" : L"RACER"); };
        // The same rectangle is passed to FindEntityCentre in Tap and Select. The two must agree,
        // or the computed centres would miss the entities as the layer places them.
        s.m_GetViewRect = [] { return qx::BaseRectangle<float>(0, 0, 1024, 768); };
        return s;
    }

    // The layer the factory builds for the screen, entered from the one
    // before, on the stack and shown.
    M& Show(int screen, int previous = kMainMenuScreen)
    {
        // The previous screen has to be set after the clearing and before the layer is created,
        // since the layer is built as entered from that screen.
        m_Factory->ClearScreenStack();
        m_Factory->ChangedToScreen(previous);
        m_Layer = boost::dynamic_pointer_cast<M>(m_Factory->CreateLayoutLayer(screen));
        EXPECT_TRUE(m_Layer);
        m_Stack->Push(m_Layer);
        // Waits out the slide in, so the caller gets a screen that is active. The returned
        // reference is good only as long as m_Layer or the stack keeps the layer alive.
        EXPECT_TRUE(RunUntil([this] { return m_Layer->GetCurrentScreenState() == kScreenActive; }));
        return *m_Layer;
    }
    // Frames of the connection manager and the layer stack, as the game
    // runs them, until the condition holds (false after 20 s).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200)
    {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // it is tested once more after the last. Time here is the fixed step fed by Frame, not the
        // wall clock, so nothing sleeps.
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // The manager is updated and its events delivered before the layers run, so a screen can react
    // to a change in the same frame. Tests that change the link or the peers and then call Frame
    // once depend on this order.
    void Frame()
    {
        m_Rig.Update(zarntest::kScreenFrameMilliseconds);
        m_Rig.Deliver();
        m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    }
    // Rounds up to whole frames. With a step of 17 ms, for example, Run(100) would give six
    // frames, or 102 ms.
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += zarntest::kScreenFrameMilliseconds)
            Frame();
    }
    // The id alone isn't enough: a screen that is still sliding in already has its id but isn't
    // active, and a tap sent then could be lost.
    bool Shown(int screen) const
    {
        return m_Layer && m_Layer->GetCurrentScreen() == screen && m_Layer->GetCurrentScreenState() == kScreenActive;
    }
    // Looks at the top layer only. The result is null when the stack is empty or when the top
    // layer is a screen and not a dialog.
    boost::shared_ptr<DialogLayoutLayer> Dialog() const
    {
        return m_Stack->GetLayers().empty()
                   ? boost::shared_ptr<DialogLayoutLayer>()
                   : boost::dynamic_pointer_cast<DialogLayoutLayer>(m_Stack->GetLayers().back());
    }
    // The active dialog's screen id and message; "" without one.
    std::string DialogShown() const
    {
        const boost::shared_ptr<DialogLayoutLayer> dialog = Dialog();
        // A dialog that is still coming in or already going out counts as none, so waiting for a
        // text also waits until the dialog can be used.
        if (!dialog || dialog->GetCurrentScreenState() != kScreenActive || !dialog->GetCurrentLayout())
            return "";
        // The two kinds of dialog keep their message in differently named entities: CONFIRMATION
        // on the confirmation screen, NOTIFICATION on the others.
        const wchar_t* name = dialog->GetCurrentScreen() == kConfirmationDialogScreen ? L"CONFIRMATION"
                                                                                      : L"NOTIFICATION";
        const auto text = dialog->GetCurrentLayout()->GetTextEntity(name);
        // The form is the screen id, a space and the message, as in "51 MULTI_CLIENT_DENIED Ann".
        // A missing text entity gives "?" instead, so it can't be mistaken for the "" that means
        // no dialog.
        return std::to_string(dialog->GetCurrentScreen()) + " " +
               (text ? qx::StringToStdString(text->GetString()) : std::string("?"));
    }
    bool WaitForDialog(const std::string& shown)
    {
        return RunUntil([&] { return DialogShown() == shown; });
    }
    // A finger on the entity of the top layer's layout, through the stack.
    bool Tap(const wchar_t* path)
    {
        // Only the top layer's container is searched, so with a dialog open the path is looked up
        // in the dialog. A path may lead through a bar, as in UI_BUTTON_OK/BTN_OK.
        const boost::shared_ptr<LayoutLayer> top =
            boost::dynamic_pointer_cast<LayoutLayer>(m_Stack->GetLayers().back());
        const boost::shared_ptr<LayoutContainer> container = top ? top->GetCurrentContainer() : nullptr;
        float x = 0.0f, y = 0.0f;
        // False means that the entity wasn't found and no event was sent. True means only that the
        // finger went down and up, not that a button took it: tapping the disabled BTN_HOST also
        // gives true.
        if (!container || !FindEntityCentre(*container->GetLayout(), qx::String(path),
                                            qx::BaseRectangle<float>(0, 0, 1024, 768), x, y))
            return false;
        // Press and release go to the same point with the same pointer id, so they make one tap
        // and not a drag.
        m_Stack->OnEvent(qx::PointerPressEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
        m_Stack->OnEvent(qx::PointerReleaseEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
        return true;
    }
    // The games found, by name, in order.
    void Found(const std::vector<qx::String>& names)
    {
        // Peers are added in the order of the names, which is also the order in which the tests
        // expect the rows. Call Frame afterwards, so that the list takes them in.
        for (size_t k = 0; k < names.size(); ++k) {
            const qx::String key = HostKey(static_cast<int>(k) + 1);
            m_Rig.Handle(mpe::BackendPeerAddEvent(key, NamedPeer(key, true, names[k])));
        }
    }
    // A joiner of that key asks to join.
    void Ask(const qx::String& key, const qx::String& name = L"Joe")
    {
        // The request event carries only a key, so the peer with its name has to be known to the
        // manager first. The host's dialog shows that name.
        m_Rig.Handle(mpe::BackendPeerAddEvent(key, NamedPeer(key, false, name)));
        m_Rig.Handle(mpe::BackendPeerConnectRequestEvent(key));
    }
    // Rows without a host are included as "". With the full set of five, two hosts give {"Ann",
    // "Bob", "", "", ""}, so a test sees the empty rows as well.
    std::vector<std::string> RowTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& row : m_Layer->GetHostListButtons())
            texts.push_back(qx::StringToStdString(row->GetText()));
        return texts;
    }
    // Reads the mode screen's own layout by id, so it works whichever of the three screens is
    // current.
    std::string Notification() const
    {
        return qx::StringToStdString(m_Layer->GetLayout(38)->GetTextEntity(L"TEXT_NOTIFICATION")->GetString());
    }
    // The join list shown, browsing, with the games.
    void ShowJoinList(const std::vector<qx::String>& names)
    {
        Show(38);
        // Goes in through the mode screen's button rather than by making the layer on 39, because
        // the tap is what sets up the flow and the joining helper. A disabled button would start
        // nothing, so that is checked first. A failed assertion here returns from this helper
        // only, not from the test that called it.
        ASSERT_TRUE(m_Layer->GetJoinButton()->IsEnabled());
        ASSERT_TRUE(Tap(L"BTN_JOIN"));
        ASSERT_TRUE(RunUntil([this] { return Shown(39); }));
        // The hosts are added only once the list is active, and the single frame puts them into
        // the rows before the caller reads them.
        Found(names);
        Frame();
    }
    // A row tapped and the OK button slid in.
    void Select(int row)
    {
        // The entity to tap comes from the row itself, since the highlight numbers run against the
        // row order: with all five present, row 0 uses BTN_SELECTED_5. When this returns, the OK
        // button has only begun its slide, so a test that needs it waits for kOKShown.
        const auto& button = m_Layer->GetHostListButtons()[row];
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(FindEntityCentre(*m_Layer->GetCurrentLayout(), button->GetHighlight()->GetId(),
                                     qx::BaseRectangle<float>(0, 0, 1024, 768), x, y));
        m_Stack->OnEvent(qx::PointerPressEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
        m_Stack->OnEvent(qx::PointerReleaseEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
    }
    bool OKTakesTaps() const
    {
        // Reads the button's enabled flag, which is separate from the entity's visibility: during
        // a slide the button can be seen but takes no taps.
        const auto button = m_Layer->GetLayoutButton(m_Layer->GetCurrentLayout()->GetEntity(L"BTN_OK"));
        return button && button->enabled;
    }
    // Needs a current layout that has a BTN_OK, as the join list does. The mode screen has none.
    bool OKVisible() const { return m_Layer->GetCurrentLayout()->GetEntity(L"BTN_OK")->visible; }

    zarntest::UISoundRig m_Sounds;
    // Declared before the stack, the layer and the flow. Members are destroyed in reverse order,
    // so the manager these work with is still there when they go.
    ManagerRig m_Rig;
    LayoutLayerFactory* m_Factory = nullptr;
    std::unique_ptr<zarntest::RecordingUIListener> m_Events;
    boost::shared_ptr<qx::LayerStack> m_Stack;
    // A second reference beside the stack's. To get rid of a layer between cases, a test has to
    // remove it from the stack and reset this too.
    boost::shared_ptr<M> m_Layer;
    // Empty while there is no session. The create and clear services set and empty it, and some
    // tests fill it by hand to have a session ready before the layer is made.
    boost::shared_ptr<multiplayer::ZARNMultiplayer> m_Flow;
    // Counts the flows made through the create service, not those that a test makes by itself.
    int m_FlowsMade = 0;
    std::vector<std::string> m_Tips;
};

// --- The frame -------------------------------------------------------------------

TEST_F(MultiplayerLayoutLayerTest, AnyOfTheThreeIdsBuildsAllThreeScreens)
{
    // careerEvents is the number of kTransitionToCareerEventId events heard while the layer is
    // made: none for 38 from the main menu, one for 39 from 38 and one for 40 from 27.
    const struct {
        int screen;
        int previous;
        int careerEvents;
    } cases[] = {{38, kMainMenuScreen, 0}, {39, 38, 1}, {40, 27, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // The listener gathers events over the whole test, so it is emptied to let each case count
        // its own.
        m_Events->Clear();
        m_Factory->ClearScreenStack();
        m_Factory->ChangedToScreen(c.previous);
        const boost::shared_ptr<M> layer = boost::dynamic_pointer_cast<M>(m_Factory->CreateLayoutLayer(c.screen));
        ASSERT_TRUE(layer);
        EXPECT_EQ(c.screen, layer->GetCurrentScreen());
        for (int id : {38, 39, 40})
            EXPECT_TRUE(layer->GetLayout(id)) << id;
        EXPECT_TRUE(layer->GetHostButton());
        EXPECT_TRUE(layer->GetJoinButton());
        ASSERT_EQ(5u, layer->GetHostListButtons().size());
        EXPECT_EQ(c.careerEvents, static_cast<int>(m_Events->TextsOf(kTransitionToCareerEventId).size()));
        // The buttons' texts and the link text as built.
        for (const wchar_t* button : {L"BTN_HOST", L"BTN_JOIN"}) {
            const auto own = layer->GetLayout(38)->GetSubLayout(button)->referencedLayout();
            // Comparing with a std::wstring compares the characters. Two wide literals compared
            // directly would compare addresses.
            EXPECT_EQ(qx::String(button == std::wstring(L"BTN_HOST") ? L"UI_HOST_GAME" : L"UI_JOIN_GAME"),
                      own->GetTextEntity(L"BTN_TEXT")->GetString());
        }
        // Rows start disabled, their texts hidden.
        for (const auto& row : layer->GetHostListButtons()) {
            EXPECT_FALSE(row->IsEnabled());
            EXPECT_FALSE(row->GetTextEntity()->visible);
        }
    }
}

TEST_F(MultiplayerLayoutLayerTest, EveryBarButtonIsBound)
{
    M& layer = Show(38);
    const struct {
        int screen;
        const wchar_t* bar;
        const wchar_t* button;
    } rows[] = {
        {38, L"UI_BUTTON_BACK", L"BTN_BACK"},         {39, L"UI_BUTTON_BACK_HOME", L"BTN_BACK"},
        {39, L"UI_BUTTON_BACK_HOME", L"BTN_HOME"},    {39, L"UI_BUTTON_OK", L"BTN_OK"},
        {40, L"UI_BUTTON_BACK_HOME", L"BTN_BACK"},    {40, L"UI_BUTTON_BACK_HOME", L"BTN_HOME"},
        {40, L"UI_BUTTON_MULTIPLAYER", L"BTN_RANDOM"}, {40, L"UI_BUTTON_MULTIPLAYER", L"BTN_OK"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.screen) + " " + qx::StringToStdString(row.button));
        const auto bar = layer.GetLayout(row.screen)->GetSubLayout(row.bar);
        ASSERT_TRUE(bar);
        // Screens 39 and 40 both use UI_BUTTON_BACK_HOME. If they shared the one layout held by
        // LayoutData, BTN_BACK would have a single onTap for both, and the screen bound last would
        // take the other's taps.
        EXPECT_NE(qx::layout::LayoutData::GetInstance()->GetLayout(row.bar), bar->referencedLayout())
            << "its own copy";
        const auto entity = bar->referencedLayout()->GetEntity(row.button);
        ASSERT_TRUE(entity);
        EXPECT_TRUE(entity->onTap);
        EXPECT_TRUE(layer.GetLayoutButton(entity));
    }
    // Back on the mode screen leads to the main menu (no layer of it here:
    // the screen stays), having shut the session down.
    m_Rig.Forget();
    ASSERT_TRUE(Tap(L"UI_BUTTON_BACK/BTN_BACK"));
    Run(200);
    m_Rig.Deliver();
    // The target is checked and not the current screen, because the change is asked for but can't
    // be completed here.
    EXPECT_EQ(M::kMainMenuScreen, layer.GetTargetScreen());
}

TEST_F(MultiplayerLayoutLayerTest, ALayerMadeOnTheLobbyWithASessionReentersItBeforeItsFirstFrame)
{
    multiplayer::ZARNMultiplayer::Services flow;
    flow.m_Connection = m_Rig.manager;
    // Put straight into m_Flow, which the get service returns, so the layer finds a running
    // session when it is made on the lobby.
    m_Flow = boost::make_shared<multiplayer::ZARNMultiplayer>(flow);
    m_Flow->m_SessionData.m_IsHost = true;
    m_Flow->m_SessionData.m_LocalPlayer.m_Name = L"Ann";
    m_Factory->ClearScreenStack();
    m_Factory->ChangedToScreen(41);
    const boost::shared_ptr<M> layer = boost::dynamic_pointer_cast<M>(m_Factory->CreateLayoutLayer(40));
    ASSERT_TRUE(layer);
    EXPECT_EQ(m_Flow, layer->GetMultiplayerFlow());
    ASSERT_TRUE(layer->GetLobbyDataHelper());
    EXPECT_TRUE(layer->GetLobbyDataHelper()->m_SessionData.m_IsHost);
    EXPECT_EQ(qx::String(L"Ann"), layer->GetLobbyDataHelper()->m_SessionData.m_LocalPlayer.m_Name);
    // The contents are equal but the addresses differ, so a later change to the flow's data
    // doesn't reach the helper's by itself.
    EXPECT_NE(&m_Flow->m_SessionData, &layer->GetLobbyDataHelper()->m_SessionData) << "a copy";
    // Without a flow there is no session to enter.
    m_Flow.reset();
    const boost::shared_ptr<M> fresh = boost::dynamic_pointer_cast<M>(m_Factory->CreateLayoutLayer(40));
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->GetMultiplayerFlow());
}

TEST_F(MultiplayerLayoutLayerTest, RowsPairHighlightsAndTextsInTheTablesOrderWithoutGaps)
{
    // The table pairs highlight 6 - n with HOST_n: 5/1, 4/2, 3/3, 2/4, 1/5. With only the
    // highlights 2 and 4 in the layout, the other pairs are passed over, and 4/2 and 2/4 become
    // rows 0 and 1.
    const struct {
        std::vector<int> highlights;
        std::vector<std::string> pairs;  // highlight / text of each row
        std::vector<bool> firstColour;
    } cases[] = {
        {{1, 2, 3, 4, 5},
         {"BTN_SELECTED_5/HOST_1", "BTN_SELECTED_4/HOST_2", "BTN_SELECTED_3/HOST_3", "BTN_SELECTED_2/HOST_4",
          "BTN_SELECTED_1/HOST_5"},
         {true, false, true, false, true}},
        {{2, 4}, {"BTN_SELECTED_4/HOST_2", "BTN_SELECTED_2/HOST_4"}, {false, false}},
    };
    for (const auto& c : cases) {
        // Loaded anew before the layer is made, since the rows are built from the entities that
        // the layout has at that time.
        ASSERT_TRUE(LoadMultiplayerLayouts(c.highlights));
        M& layer = Show(39, 38);
        ASSERT_EQ(c.pairs.size(), layer.GetHostListButtons().size());
        for (size_t k = 0; k < c.pairs.size(); ++k) {
            const auto& row = layer.GetHostListButtons()[k];
            EXPECT_EQ(c.pairs[k], qx::StringToStdString(row->GetHighlight()->GetId()) + "/" +
                                      qx::StringToStdString(row->GetTextEntity()->GetId()));
            unsigned char a = 0, r = 0, g = 0, b = 0;
            row->GetUpColour().GetARGB(a, r, g, b);
            // The colour follows the pair's place in the table, not the row's number. Pairs 4/2
            // and 2/4 stand second and fourth, so both have the second colour even when they are
            // rows 0 and 1. Comparing green, 168 against 108, is enough to tell the two apart.
            EXPECT_EQ(c.firstColour[k] ? 168 : 108, g) << k;
        }
        m_Stack->Remove(*m_Layer);
        m_Layer.reset();
    }
}

TEST_F(MultiplayerLayoutLayerTest, TheModeScreenFollowsTheLinkEveryFrame)
{
    M& layer = Show(38);
    EXPECT_EQ("MULTI_TITLE", Title(layer, 38));
    EXPECT_EQ("MULTI_WIFI", Notification());
    EXPECT_TRUE(layer.GetHostButton()->IsEnabled());
    EXPECT_TRUE(layer.GetJoinButton()->IsEnabled());
    EXPECT_EQ(M::kOKHidden, layer.GetOKButtonState()) << "no OK button on the mode screen";
    EXPECT_EQ(M::kMainMenuScreen, layer.GetBackScreen());
    // Exactly one entry after all the frames of the slide in, so the tip is queued once and not on
    // every frame.
    EXPECT_EQ(std::vector<std::string>{"TUTORIAL_MULTIPLAYER_01"}, m_Tips);

    // The link goes: on the next frame none is offered.
    m_Rig.linkUsable = false;
    Frame();
    EXPECT_EQ("MULTI_NONE", Notification());
    EXPECT_FALSE(layer.GetHostButton()->IsEnabled());
    EXPECT_FALSE(layer.GetJoinButton()->IsEnabled());
    EXPECT_EQ(0, layer.GetShownConnectionType());
    // A tap on a disabled button starts nothing.
    ASSERT_TRUE(Tap(L"BTN_HOST"));
    Run(100);
    EXPECT_EQ(0, m_FlowsMade);
    // Neither a flow nor a hosting helper exists, so the tap was stopped at the button and did not
    // get as far as starting a session.
    EXPECT_FALSE(layer.GetHostingHelper());

    m_Rig.linkUsable = true;
    Frame();
    EXPECT_EQ("MULTI_WIFI", Notification());
    EXPECT_TRUE(layer.GetJoinButton()->IsEnabled());

    // A session still closing: no text, no buttons.
    m_Rig.manager->StartAsHost();
    Frame();
    EXPECT_EQ("", Notification());
    // -1 stands apart from 0: 0 means that no link is usable and shows MULTI_NONE, while -1 means
    // that the manager still has a role, so the link isn't offered at all and the text is empty.
    EXPECT_EQ(-1, layer.GetShownConnectionType());
    EXPECT_FALSE(layer.GetHostButton()->IsEnabled());
}

TEST_F(MultiplayerLayoutLayerTest, WifiWinsAndTheOtherLinkIsOfferedOnlyWhenItsTestPasses)
{
    bool wifi = true;
    bool other = true;
    // The rig's backends, tested by type.
    ::multiplayer::ConnectionManager::Links links;
    // The flags are captured by reference, so setting them in the loop below changes what the
    // manager finds on its next test without setting the links again.
    links.test = [&wifi, &other](::multiplayer::ConnectionManager::ConnectionType type) {
        return type == ::multiplayer::ConnectionManager::ConnectionType::WiFi ? wifi : other;
    };
    m_Rig.manager->SetLinks(links);
    M& layer = Show(38);
    const struct {
        bool wifi, other;
        const char* text;
        int32_t type;
    } cases[] = {
        {true, true, "MULTI_WIFI", 1},
        {false, true, "MULTI_BLUETOOTH", 2},
        {false, false, "MULTI_NONE", 0},
        {true, false, "MULTI_WIFI", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wifi = c.wifi;
        other = c.other;
        Frame();
        EXPECT_EQ(c.text, Notification());
        EXPECT_EQ(c.type, layer.GetShownConnectionType());
        // The manager's own type must match the one shown, since the session started by a button
        // runs over the manager's link and not over the text.
        EXPECT_EQ(c.type, static_cast<int32_t>(m_Rig.manager->GetConnectionType()));
        EXPECT_EQ(c.type != 0, layer.GetHostButton()->IsEnabled());
        EXPECT_EQ(c.type != 0, layer.GetJoinButton()->IsEnabled());
    }
}

TEST_F(MultiplayerLayoutLayerTest, TheOKButtonSlidesAndKeepsAWishForTheEndOfASlide)
{
    M& layer = Show(39, 38);
    ASSERT_EQ(M::kOKHidden, layer.GetOKButtonState()) << "the join list comes in without it";
    EXPECT_FALSE(OKVisible());
    EXPECT_FALSE(OKTakesTaps());

    // Each step: the call, then the states seen at once and after the
    // slide has ended.
    enum Call { kShow, kHide, kWait };
    // The steps build on each other on one layer, so their order matters. A hide during the slide
    // in leaves the state at kOKShowing and is kept as pending; when the slide ends it is carried
    // out, ending at kOKHidden with nothing pending. A show while shown is kept as pending too,
    // and the hide after it must clear that wish, or the button would come back after sliding out.
    const struct {
        const char* what;
        Call call;
        int32_t state;
        int32_t pending;
    } steps[] = {
        {"show", kShow, M::kOKShowing, M::kOKNoChange},
        {"show while showing", kShow, M::kOKShowing, M::kOKNoChange},
        {"hide while showing", kHide, M::kOKShowing, M::kOKHiding},
        {"slide in ends, the hide follows", kWait, M::kOKHidden, M::kOKNoChange},
        {"show", kShow, M::kOKShowing, M::kOKNoChange},
        {"slid in", kWait, M::kOKShown, M::kOKNoChange},
        {"show while shown", kShow, M::kOKShown, M::kOKShowing},
        {"hide", kHide, M::kOKHiding, M::kOKNoChange},
        {"show while hiding", kShow, M::kOKHiding, M::kOKShowing},
        {"slide out ends, the show follows", kWait, M::kOKShown, M::kOKNoChange},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.call == kShow)
            layer.ShowOKButton();
        else if (step.call == kHide)
            layer.HideOKButton();
        else
            ASSERT_TRUE(RunUntil([&] {
                // The state and the end of all animation are both awaited, so a slide started by a
                // kept wish has also finished before the checks.
                return layer.GetOKButtonState() == step.state && !layer.IsAnimating();
            }));
        EXPECT_EQ(step.state, layer.GetOKButtonState());
        EXPECT_EQ(step.pending, layer.GetOKButtonPending());
        // Taps are taken in kOKShown alone, while the button stays visible through both slides.
        // Only kOKHidden makes it and the bar's LINE invisible.
        EXPECT_EQ(step.state == M::kOKShown, OKTakesTaps());
        EXPECT_EQ(step.state != M::kOKHidden, OKVisible());
        EXPECT_EQ(step.state != M::kOKHidden, layer.GetCurrentLayout()
                                                  ->GetSubLayout(L"UI_BUTTON_OK")
                                                  ->referencedLayout()
                                                  ->GetEntity(L"LINE")
                                                  ->visible);
    }
}

TEST_F(MultiplayerLayoutLayerTest, AClosingRequestReachesOnlyTheDialogOpenedBeforeIt)
{
    M& layer = Show(39, 38);
    // The test plays the framework's part: it asks the options for an update, and true means that
    // the dialog is to close.
    const boost::shared_ptr<DialogOptions> waiting = layer.MakeDialog(L"waiting");
    const qx::Timestep step(17);
    EXPECT_FALSE(waiting->Update(step));
    layer.RequestDialogClose();
    // The follow-up, opened by the same event: whichever the framework
    // asks first, only the old dialog closes.
    const boost::shared_ptr<DialogOptions> followUp = layer.MakeDialog(L"follow-up");
    // The newer dialog is asked first on purpose. If the request were used up by whichever dialog
    // asked first, this one would close and the waiting one would stay.
    EXPECT_FALSE(followUp->Update(step));
    EXPECT_TRUE(waiting->Update(step));
    EXPECT_TRUE(layer.OnUpdateDialog() == false) << "the last dialog is the follow-up";
    // The return from the old dialog clears the request.
    layer.ReturnFromDialog();
    // The request has to be gone after the return, or it would still be standing when later
    // dialogs are asked.
    EXPECT_FALSE(layer.IsCloseDialogRequested());
    EXPECT_FALSE(waiting->Update(step));

    // A request with no dialog open yet reaches none opened after it.
    layer.RequestDialogClose();
    const boost::shared_ptr<DialogOptions> later = layer.MakeDialog(L"later");
    EXPECT_FALSE(later->Update(step));
    // A dialog that outlives its screen asks no more.
    m_Stack->Remove(*m_Layer);
    // With the last reference gone the layer is destroyed, and the reference named layer above
    // must not be used any more. The options are still held here, so their update has to manage
    // without the layer.
    m_Layer.reset();
    EXPECT_FALSE(later->Update(step));
}

// --- Join list --------------------------------------------------------------------

TEST_F(MultiplayerLayoutLayerTest, SixHostsGiveFiveRowsAndTheSixthShowsWhenOneLeaves)
{
    // Five rows show the first five of six hosts. When Bob leaves, the later ones move up one row
    // and Fay takes the fifth.
    ShowJoinList({L"Ann", L"Bob", L"Cy", L"Dee", L"Eve", L"Fay"});
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bob", "Cy", "Dee", "Eve"}), RowTexts());
    for (const auto& row : m_Layer->GetHostListButtons())
        EXPECT_TRUE(row->GetTextEntity()->visible);
    m_Rig.Handle(mpe::BackendPeerRemoveEvent(HostKey(2)));
    Frame();
    EXPECT_EQ((std::vector<std::string>{"Ann", "Cy", "Dee", "Eve", "Fay"}), RowTexts());
    // Two leave: the last row goes.
    m_Rig.Handle(mpe::BackendPeerRemoveEvent(HostKey(1)));
    m_Rig.Handle(mpe::BackendPeerRemoveEvent(HostKey(6)));
    Frame();
    // Ann and Fay have left, so three hosts remain: the rows close up without gaps and the last
    // two become empty.
    EXPECT_EQ((std::vector<std::string>{"Cy", "Dee", "Eve", "", ""}), RowTexts());
    EXPECT_FALSE(m_Layer->GetHostListButtons()[4]->IsEnabled());
}

TEST_F(MultiplayerLayoutLayerTest, NamesInTheListAreTheSessionsCutAndCheckedNames)
{
    const qx::String longName(80, L'x');
    ShowJoinList({longName, L"{1}{2}"});
    const std::vector<std::string> rows = RowTexts();
    ASSERT_EQ(5u, rows.size());
    // The expected text comes from the same conversion instead of a fixed length, so the test
    // still holds if the limit changes.
    const qx::String cut = ::multiplayer::data::NetworkString::ToString(
        ::multiplayer::data::NetworkString(longName).GetStruct());
    EXPECT_EQ(qx::StringToStdString(cut), rows[0]);
    // Without this, the comparison above would also pass if nothing had been cut.
    EXPECT_LT(rows[0].size(), longName.size());
    // The name is put into the row's text once and not formatted again, so placeholders that a
    // player has in a name stay as typed.
    EXPECT_EQ("{1}{2}", rows[1]);
}

TEST_F(MultiplayerLayoutLayerTest, SelectingARowSlidesOKInAndLosingItSlidesItOut)
{
    ShowJoinList({L"Ann", L"Bob", L"Cy"});
    M& layer = *m_Layer;
    Select(1);
    EXPECT_EQ(1, layer.GetSelectedHostIndex());
    EXPECT_TRUE(layer.GetHostListButtons()[1]->IsSelected());
    // The slide has only begun. The press is refused until the button is fully shown, which is why
    // the tests that go on to join wait for kOKShown.
    EXPECT_EQ(M::kOKShowing, layer.GetOKButtonState());
    // OK while it slides in does nothing.
    EXPECT_FALSE(layer.OnOKPressed());
    ASSERT_TRUE(RunUntil([&] { return layer.GetOKButtonState() == M::kOKShown; }));
    EXPECT_TRUE(OKTakesTaps());

    // A row that is not there is refused with a log line.
    for (int row : {-1, 5}) {
        // With five rows the valid numbers are 0 to 4, so -1 and 5 are the nearest ones outside.
        // The earlier selection, row 1, must survive both calls.
        const std::string log = qx::testsupport::CapturedStderr([&] { layer.OnGameSelected(row); });
        EXPECT_NE(std::string::npos, log.find("no row")) << log;
        EXPECT_EQ(1, layer.GetSelectedHostIndex());
    }

    // Another row: the first loses its mark; the same row again keeps it.
    Select(2);
    EXPECT_FALSE(layer.GetHostListButtons()[1]->IsSelected());
    EXPECT_TRUE(layer.GetHostListButtons()[2]->IsSelected());
    Select(2);
    EXPECT_TRUE(layer.GetHostListButtons()[2]->IsSelected());
    EXPECT_EQ(2, layer.GetSelectedHostIndex());
    // Going from one selected row to another leaves the button where it is; it doesn't slide out
    // and in again.
    EXPECT_EQ(M::kOKShown, layer.GetOKButtonState());

    // The selected host leaves: its row is disabled, nothing is selected,
    // OK slides out.
    m_Rig.Handle(mpe::BackendPeerRemoveEvent(HostKey(3)));
    Frame();
    // HostKey(3) is Cy, the third name, so it is row 2 that empties. Row and button react in the
    // same frame, and the button stops taking taps as soon as it starts to slide out.
    EXPECT_FALSE(layer.GetHostListButtons()[2]->IsEnabled());
    EXPECT_EQ(-1, layer.GetSelectedHostIndex());
    EXPECT_EQ(M::kOKHiding, layer.GetOKButtonState());
    EXPECT_FALSE(OKTakesTaps());
    ASSERT_TRUE(RunUntil([&] { return layer.GetOKButtonState() == M::kOKHidden; }));
    EXPECT_FALSE(OKVisible());

    // The selected host's entry changes: re-enabled without its selection.
    Select(0);
    ASSERT_TRUE(RunUntil([&] { return layer.GetOKButtonState() == M::kOKShown; }));
    // Called directly with a changed first entry and the second as before. The selection is
    // dropped even though the row still has a host, so the player has to choose again with the new
    // entry in view.
    layer.OnClientsListChanged({L"Ann (rank up)", L"Bob"});
    EXPECT_TRUE(layer.GetHostListButtons()[0]->IsEnabled());
    EXPECT_FALSE(layer.GetHostListButtons()[0]->IsSelected());
    EXPECT_EQ(-1, layer.GetSelectedHostIndex());
    EXPECT_EQ(M::kOKHiding, layer.GetOKButtonState());
}

TEST_F(MultiplayerLayoutLayerTest, RefusedTheWaitingDialogClosesAndTheRefusalStaysUntilConfirmed)
{
    const struct {
        const char* what;
        std::function<void(ManagerRig&)> refuse;
        // Written as DialogShown returns it. The timeout message is shown with its placeholder
        // unfilled, so it ends in {0} where the other two end in the host's name.
        const char* refusal;
    } cases[] = {
        {"denied", [](ManagerRig& rig) { rig.Handle(mpe::BackendPeerConnectDenyEvent(HostKey(1))); },
         "51 MULTI_CLIENT_DENIED Ann"},
        {"the host left", [](ManagerRig& rig) { rig.Handle(mpe::BackendPeerRemoveEvent(HostKey(1))); },
         "51 MULTI_CLIENT_FAILED Ann"},
        {"timed out",
         [](ManagerRig& rig) { rig.Handle(mpe::ErrorEvent(multiplayer::JoiningHelper::kTimeoutErrorCode, 0)); },
         "51 MULTI_CLIENT_TIMEOUT {0}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowJoinList({L"Ann"});
        Select(0);
        ASSERT_TRUE(RunUntil([&] { return m_Layer->GetOKButtonState() == M::kOKShown; }));
        ASSERT_TRUE(Tap(L"UI_BUTTON_OK/BTN_OK"));
        ASSERT_TRUE(WaitForDialog("55 MULTI_CLIENT_REQUEST Ann"));
        EXPECT_TRUE(m_Layer->GetJoiningHelper()->IsPending());

        c.refuse(m_Rig);
        ASSERT_TRUE(WaitForDialog(c.refusal));
        // It stays: only its own button closes it.
        Run(3000);
        EXPECT_EQ(c.refusal, DialogShown());
        // The screen and one dialog: the waiting dialog has gone and isn't lying under the
        // refusal.
        EXPECT_EQ(2u, m_Stack->GetLayers().size());
        ASSERT_TRUE(Tap(L"BG_TEXT"));
        ASSERT_TRUE(RunUntil([this] { return Shown(39); }));
        EXPECT_EQ(1u, m_Stack->GetLayers().size());
        // A request left standing could close the next dialog that is opened, so coming back to
        // the list has to clear it.
        EXPECT_FALSE(m_Layer->IsCloseDialogRequested());
        EXPECT_FALSE(m_Layer->GetJoiningHelper()->IsPending());

        // The next case from a fresh session.
        m_Layer->QuitMultiplayer();
        m_Stack->Remove(*m_Layer);
        m_Layer.reset();
        // Brings the manager's role back to None. Without it the create service would return null
        // and the next case would have no session to browse with.
        m_Rig.Handle(mpe::BackendShutdownEvent());
        m_Rig.Deliver();
    }
}

TEST_F(MultiplayerLayoutLayerTest, ADisconnectionBeforeConnectingForAnotherReasonChangesNothing)
{
    ShowJoinList({L"Ann"});
    ASSERT_TRUE(m_Flow);
    // The message key is still the general one for a disconnection. In that case the call opens no
    // dialog and keeps the joining helper, so browsing goes on.
    ASSERT_EQ(qx::String(multiplayer::ZARNMultiplayer::kDisconnectedKey), m_Flow->m_DisconnectMessageKey);
    m_Layer->OnDisconnectedBeforeConnected();
    Run(1000);
    EXPECT_TRUE(Shown(39));
    EXPECT_EQ(1u, m_Stack->GetLayers().size());
    EXPECT_TRUE(m_Layer->GetJoiningHelper());
}

TEST_F(MultiplayerLayoutLayerTest, TheJoinersCancelWithdrawsTheRequest)
{
    ShowJoinList({L"Ann"});
    Select(0);
    ASSERT_TRUE(RunUntil([&] { return m_Layer->GetOKButtonState() == M::kOKShown; }));
    // Empties the record of commands, so that the count at the end covers only what the press and
    // the cancel cause.
    m_Rig.Forget();
    ASSERT_TRUE(m_Layer->OnOKPressed());
    ASSERT_TRUE(WaitForDialog("55 MULTI_CLIENT_REQUEST Ann"));
    ASSERT_TRUE(Tap(L"BTN_CANCEL"));
    ASSERT_TRUE(RunUntil([this] { return Shown(39); }));
    EXPECT_FALSE(m_Layer->GetJoiningHelper()->IsPending());
    // Exactly one: the host must be told that the request is withdrawn, and closing the dialog
    // must not send it a second time.
    EXPECT_EQ(1u, m_Rig.Commands<mpe::BackendPeerConnectCancelEvent>().size());
}

TEST_F(MultiplayerLayoutLayerTest, AcceptedTheJoinerEntersTheLobby)
{
    ShowJoinList({L"Ann"});
    Select(0);
    ASSERT_TRUE(RunUntil([&] { return m_Layer->GetOKButtonState() == M::kOKShown; }));
    ASSERT_TRUE(m_Layer->OnOKPressed());
    ASSERT_TRUE(WaitForDialog("55 MULTI_CLIENT_REQUEST Ann"));
    m_Rig.Handle(mpe::BackendPeerConnectAcceptEvent(HostKey(1)));
    ASSERT_TRUE(RunUntil([this] { return Shown(40); }));
    EXPECT_EQ(1u, m_Stack->GetLayers().size()) << "the waiting dialog closed itself";
    // The helper is done once the session is connected; the lobby works without it.
    EXPECT_FALSE(m_Layer->GetJoiningHelper());
    EXPECT_EQ("MULTI_LOBBY", Title(*m_Layer, 40));
    // Back from the lobby goes to the mode screen and skips the join list the player came from.
    EXPECT_EQ(38, m_Layer->GetBackScreen());
}

TEST_F(MultiplayerLayoutLayerTest, ARefusedConnectIsOneMessageAndTheListStays)
{
    ShowJoinList({L"Ann"});
    Select(0);
    ASSERT_TRUE(RunUntil([&] { return m_Layer->GetOKButtonState() == M::kOKShown; }));
    // The host has gone from the manager's list meanwhile.
    m_Rig.Handle(mpe::BackendPeerRemoveEvent(HostKey(1)));
    // No frame runs between the removal and this call, so the list is told that Ann is still there
    // while the manager no longer knows her key. That makes the stale row whose connect fails.
    m_Layer->OnClientsListChanged({L"Ann"});
    m_Layer->OnGameSelected(0);
    ASSERT_TRUE(RunUntil([&] { return m_Layer->GetOKButtonState() == M::kOKShown; }));
    ASSERT_TRUE(m_Layer->OnOKPressed());
    // The message follows the press directly, with no request pending and no waiting dialog before
    // it. Its text has no name filled in, hence the {0}.
    ASSERT_TRUE(WaitForDialog("51 MULTI_CLIENT_BUTTONFAIL {0}"));
    ASSERT_TRUE(Tap(L"BG_TEXT"));
    ASSERT_TRUE(RunUntil([this] { return Shown(39); }));
}

TEST_F(MultiplayerLayoutLayerTest, EnteringTheListAgainClearsTheSelection)
{
    ShowJoinList({L"Ann", L"Bob"});
    Select(1);
    ASSERT_TRUE(RunUntil([&] { return m_Layer->GetOKButtonState() == M::kOKShown; }));
    m_Layer->TransitionToScreen(39);
    // The old state is still active right after the call, and RunUntil tests before its first
    // frame, so waiting for Shown(39) alone would return at once. Seeing the slide in first proves
    // that the screen was really entered again.
    ASSERT_TRUE(RunUntil([this] { return m_Layer->GetCurrentScreenState() == kScreenTransitioningIn; }));
    ASSERT_TRUE(RunUntil([this] { return Shown(39); }));
    EXPECT_EQ(-1, m_Layer->GetSelectedHostIndex());
    EXPECT_FALSE(m_Layer->GetHostListButtons()[1]->IsSelected());
    EXPECT_EQ(M::kOKHidden, m_Layer->GetOKButtonState());
    // Only the selection is cleared. The hosts found earlier stay listed, without being announced
    // again.
    EXPECT_EQ((std::vector<std::string>{"Ann", "Bob", "", "", ""}), RowTexts());
}

// --- Host ------------------------------------------------------------------------

TEST_F(MultiplayerLayoutLayerTest, TheHostAnswersEachRequestInADialog)
{
    Show(38);
    ASSERT_TRUE(Tap(L"BTN_HOST"));
    ASSERT_TRUE(RunUntil([this] { return Shown(40); }));
    ASSERT_TRUE(m_Layer->GetHostingHelper());
    EXPECT_EQ("MULTI_HOST", Title(*m_Layer, 40));
    EXPECT_EQ(::multiplayer::IConnectionManager::Role::Host, m_Rig.manager->GetRole());
    EXPECT_EQ(1, m_FlowsMade);
    // The same back screen as for a joiner in the lobby, so leaving takes both sides to the mode
    // screen.
    EXPECT_EQ(38, m_Layer->GetBackScreen());

    // Asked and withdrawn: the request closes itself, the notice follows.
    Ask(L"10.0.0.2:5002");
    ASSERT_TRUE(WaitForDialog("53 MULTI_HOST_REQUEST Joe"));
    m_Rig.Handle(mpe::BackendPeerConnectCancelEvent(L"10.0.0.2:5002"));
    ASSERT_TRUE(WaitForDialog("51 MULTI_HOST_CANCELLED Joe"));
    Run(2000);
    // Still up after two seconds of frames, so the request that closed the first dialog has not
    // reached the notice opened after it.
    EXPECT_EQ("51 MULTI_HOST_CANCELLED Joe", DialogShown());
    ASSERT_TRUE(Tap(L"BG_TEXT"));
    ASSERT_TRUE(RunUntil([this] { return Shown(40); }));

    // Asked again and rejected: the host goes on hosting.
    m_Rig.Forget();
    Ask(L"10.0.0.3:5003");
    ASSERT_TRUE(WaitForDialog("53 MULTI_HOST_REQUEST Joe"));
    ASSERT_TRUE(Tap(L"BTN_CANCEL"));
    ASSERT_TRUE(RunUntil([this] { return Shown(40); }));
    EXPECT_EQ(1u, m_Rig.Commands<mpe::BackendPeerConnectDenyEvent>().size());
    // Rejecting one joiner keeps the helper, without which the next request below would have
    // nobody to answer it.
    EXPECT_TRUE(m_Layer->GetHostingHelper());

    // Asked again and accepted: the session connects.
    Ask(L"10.0.0.4:5004");
    ASSERT_TRUE(WaitForDialog("53 MULTI_HOST_REQUEST Joe"));
    ASSERT_TRUE(Tap(L"BTN_OK_GREEN"));
    ASSERT_TRUE(RunUntil([this] { return Shown(40); }));
    EXPECT_EQ(1u, m_Rig.Commands<mpe::BackendPeerConnectAcceptEvent>().size());
    // Accepting ends the hosting phase: the helper is dropped and the lobby stays for the session
    // that is now connecting.
    EXPECT_FALSE(m_Layer->GetHostingHelper());
}

TEST_F(MultiplayerLayoutLayerTest, ANameHoldingPlaceholdersShowsLiterallyInTheHostsDialog)
{
    Show(38);
    ASSERT_TRUE(Tap(L"BTN_HOST"));
    ASSERT_TRUE(RunUntil([this] { return Shown(40); }));
    Ask(ManagerRig::kClientKey, L"{0}{1}");
    // The name goes in where MULTI_HOST_REQUEST has its {0} and the result isn't filled a second
    // time, so the braces in the name appear as they are.
    ASSERT_TRUE(WaitForDialog("53 MULTI_HOST_REQUEST {0}{1}"));
}

// --- Leaving ----------------------------------------------------------------------

TEST_F(MultiplayerLayoutLayerTest, BackEndsHostingAndBrowsing)
{
    const struct {
        const char* what;
        const wchar_t* start;
        int screen;
    } cases[] = {{"hosting", L"BTN_HOST", 40}, {"browsing", L"BTN_JOIN", 39}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show(38);
        ASSERT_TRUE(Tap(c.start));
        ASSERT_TRUE(RunUntil([&] { return Shown(c.screen); }));
        m_Rig.Forget();
        ASSERT_TRUE(Tap(L"UI_BUTTON_BACK_HOME/BTN_BACK"));
        ASSERT_TRUE(RunUntil([this] { return Shown(38); }));
        // Both helpers and the flow are checked in each case, though only one helper was in use,
        // so going back must leave nothing of either kind.
        EXPECT_FALSE(m_Layer->GetHostingHelper());
        EXPECT_FALSE(m_Layer->GetJoiningHelper());
        EXPECT_FALSE(m_Flow);
        // Passes on what is still queued, so that the quit command is on record before it is
        // counted.
        m_Rig.Deliver();
        EXPECT_EQ(1u, m_Rig.Commands<mpe::CommandQuitEvent>().size());
        // The role isn't compared with None, because the manager is still closing until the
        // backend reports its shutdown. What matters here is that it acts neither as host nor as
        // client.
        EXPECT_NE(::multiplayer::IConnectionManager::Role::Host, m_Rig.manager->GetRole());
        EXPECT_NE(::multiplayer::IConnectionManager::Role::Client, m_Rig.manager->GetRole());
        m_Stack->Remove(*m_Layer);
        m_Layer.reset();
        // The next run starts from a manager back to no role.
        m_Rig.Handle(mpe::BackendShutdownEvent());
        // Checked as an assertion because the next case can't create its flow while the manager
        // has a role.
        ASSERT_EQ(::multiplayer::IConnectionManager::Role::None, m_Rig.manager->GetRole());
    }
}

TEST_F(MultiplayerLayoutLayerTest, BackWithdrawsAPendingRequest)
{
    ShowJoinList({L"Ann"});
    Select(0);
    ASSERT_TRUE(RunUntil([&] { return m_Layer->GetOKButtonState() == M::kOKShown; }));
    ASSERT_TRUE(m_Layer->OnOKPressed());
    ASSERT_TRUE(WaitForDialog("55 MULTI_CLIENT_REQUEST Ann"));
    m_Rig.Forget();
    // Leaving from under the waiting dialog (as its screen's back would).
    m_Layer->OnBackPressed();
    m_Rig.Deliver();
    const std::vector<int32_t> ids = m_Rig.CommandIds();
    // Only the presence of the quit command is checked, as other commands may stand beside it when
    // a pending request is given up.
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), mpe::kCommandQuitEventId));
    EXPECT_FALSE(m_Layer->GetJoiningHelper());
}

// --- Animations --------------------------------------------------------------------

TEST_F(MultiplayerLayoutLayerTest, TheScreensEntitiesEndInTheirPlacesAfterTheirSlides)
{
    const struct {
        int screen;
        std::vector<const wchar_t*> entities;
    } cases[] = {
        {38, {L"BTN_HOST", L"BTN_JOIN", L"BG_BTN_1", L"BG_BTN_2", L"TEXT_NOTIFICATION"}},
        {39, {L"TXT_SELECT_OPPONENT", L"BG_BTN_1", L"BG_BTN_5", L"BTN_SELECTED_1", L"BTN_SELECTED_5", L"HOST_1",
              L"HOST_5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // Made without Show, so that the layer is still at the start of its slide and the animated
        // entities can be taken before the first update.
        const boost::shared_ptr<M> layer =
            boost::dynamic_pointer_cast<M>(m_Factory->CreateLayoutLayer(c.screen));
        ASSERT_TRUE(layer);
        const boost::shared_ptr<LayoutContainer> container = layer->GetContainer(c.screen);
        ASSERT_EQ(kScreenTransitioningIn, layer->GetCurrentScreenState());
        // The rows come in one after another, the row of HOST_1 last.
        std::vector<boost::shared_ptr<AnimatedEntity>> animated;
        for (const wchar_t* name : c.entities) {
            const boost::shared_ptr<AnimatedEntity> entity =
                container->GetAnimatedEntity(layer->GetLayout(c.screen)->GetEntity(name));
            ASSERT_TRUE(entity) << qx::StringToStdString(name);
            animated.push_back(entity);
        }
        m_Stack->Push(layer);
        // Only the stack is fed, in steps of 17 ms and for at most 177 of them, or about three
        // seconds. A slide that never ended would fail the assertion below instead of hanging the
        // test.
        for (int t = 0; t < 3000 && layer->GetCurrentScreenState() != kScreenActive; t += 17)
            m_Stack->OnUpdate(qx::Timestep(17));
        ASSERT_EQ(kScreenActive, layer->GetCurrentScreenState());
        for (size_t k = 0; k < animated.size(); ++k) {
            SCOPED_TRACE(qx::StringToStdString(c.entities[k]));
            EXPECT_TRUE(animated[k]->IsDone());
            // An offset of zero is the entity's own place in the layout, and alpha 1 is fully
            // opaque. An entity left a little off, or not quite faded in, would fail here even
            // though it reports being done.
            EXPECT_FLOAT_EQ(0.0f, animated[k]->GetOffsetX().GetValue());
            EXPECT_FLOAT_EQ(1.0f, animated[k]->GetAlpha().GetValue());
        }
        m_Stack->Remove(*layer);
    }
}

}  // namespace mplayertest
}  // namespace ui
}  // namespace zarn
