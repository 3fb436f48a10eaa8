/*
 * Drives the main menu screen through its factory, a layer stack and a service that needs no
 * network. The fixture builds a small layout database and string table in memory, then routes
 * opened links and the reported return screen into its own members. Show creates the menu, pushes
 * it, delivers the service's answers and waits until the screen is active; tests of the entry
 * transition do these steps by hand. Much of the state is global, so TearDown has to undo what
 * SetUp installed. The tests cover the radial menu, screen changes, the friends button, the ticker
 * and the banner.
 */
#include "zarn/ui/MainMenuLayoutLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/linux/qx/URLOpener.h"
#include "qx/LayerStack.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "qx/pelio/ServiceLibrary.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/multiplayer/wifi/Interface.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/ScreenIds.h"
#include "ScreenTestKit.h"

namespace zarn {
namespace ui {
namespace mainmenutest {

using qx::NetworkReachability;
using support::LayoutDatabaseBuilder;

// Adds two opposite corners to the entity opened last, so the call has to come right after that
// Entity call.
LayoutDatabaseBuilder& Box(LayoutDatabaseBuilder& b, float x0, float y0, float x1, float y1)
{
    return b.Vertex(x0, y0).Vertex(x1, y1);
}

// The main menu as the sample content lays it out, with or without the
// radial button layout.
std::string MenuDatabase(bool withRadialButton)
{
    LayoutDatabaseBuilder b;
    b.Colour("COP_BLUE", 0xFF2F6FE0u);
    b.Layout("UI_RADIAL_MENU");
    b.Entity("MUTABLETEXT", "STRING_BTN_RADIAL").Vertex(700, 488).Vertex(900, 520);
    // The front button's centre is 300 pixels left of the axis. The next position, (852, 553), is
    // about 300 from it as well, since 248 and 169 are the sides of that triangle, so both lie on
    // one circle. A test below taps at y 215, the mirror image of 553 across y 384.
    b.Entity("HELPERPOINT", "POS_BTN_ROT_AXIS").Vertex(1100, 384);
    b.Entity("HELPERPOINT", "POS_BTN_CNTR").Vertex(800, 384);
    b.Entity("HELPERPOINT", "POS_BTN_CNTR_NEXT").Vertex(852, 553);
    if (withRadialButton) {
        b.Layout("UI_RADIAL_BUTTON");
        b.Entity("IMAGE", "BTN_RADIAL_FILL", {{"image", "radial_fill"}, {"width", 200.0f}, {"height", 200.0f}})
            .Vertex(0, 0);
        // Takes the icon names from the screen's own item list, so a new menu item gets its
        // picture here without a change to this function.
        for (const MainMenuLayoutLayer::Item& item : MainMenuLayoutLayer::kItems)
            b.Entity("IMAGE", qx::StringToStdString(item.icon),
                     {{"image", "radial_icon"}, {"width", 96.0f}, {"height", 96.0f}})
                .Vertex(52, 52);
    }
    b.Layout("UI_TICKER");
    Box(b.Entity("MUTABLETEXT", "TXT_TICKER"), 0, 0, 400, 32);
    b.Layout("UI_MAIN_MENU");
    Box(b.Entity("FILLRECT", "BTN_DUELNET", {{"isVisible", 0}}), 24, 640, 120, 736);
    Box(b.Entity("MUTABLETEXT", "STRING_DUELNET"), 24, 736, 200, 760);
    Box(b.Entity("FILLRECT", "BTN_ORVO"), 140, 640, 236, 736);
    Box(b.Entity("MUTABLETEXT", "STRING_ORVO"), 140, 736, 300, 760);
    // The box set on the next line is 400 x 32, the size of the text in UI_TICKER, so the ticker
    // is shown unscaled. Its text is reached by the path TICKER/TXT_TICKER.
    b.Entity("SUBLAYOUT", "TICKER", {{"layout", "UI_TICKER"}});
    Box(b, 24, 24, 424, 56);
    Box(b.Entity("FILLRECT", "BANNER"), 24, 480, 344, 560);
    return b.Build();
}

class MainMenuLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The later steps register creators and listeners on this factory, so it is reset before
        // anything else.
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        // The full menu is the default; a test that wants the other database calls Load again
        // before it creates the screen.
        Load(true);
        // These two texts are compared word for word below, as the offline ticker line and the
        // no-internet notice.
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                     .Pair("TICKER_OFFLINE", "No news today")
                                                     .Pair("UI_NO_INTERNET", "No internet connection")
                                                     .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
        MainMenuLayoutLayer::Register();
        // The sink keeps a pointer to this fixture, so TearDown must replace it before the fixture
        // is gone.
        MainMenuLayoutLayer::SetReturnScreenSink([this](int screen) { m_ReturnScreen = screen; });
        InitOfflineService();
        RecordLinks();
        // Fixed to online, so that the results do not hang on the network of the machine running
        // the tests.
        NetworkReachability::SetSetting(NetworkReachability::kOnline);
        m_Stack = boost::make_shared<qx::LayerStack>();
    }
    // The links the module lets through, with opening turned on.
    void RecordLinks()
    {
        qx::URLOpener::SetEnabled(true);
        qx::pelio::PELIO::SetLinkOpener([this](const std::string& address) {
            // Returning true reports the link as opened without starting a browser; the addresses
            // stay in order for the checks.
            m_Opened.push_back(address);
            return true;
        });
    }
    void TearDown() override
    {
        // The stack lets go of its screens first, while the service and the factory they use are
        // still set up.
        m_Stack.reset();
        qx::pelio::PELIO::Shutdown();
        // An empty function replaces the one that points to this fixture. The return sink, the
        // account and the screen creator below are cleared the same way.
        qx::pelio::PELIO::SetLinkOpener(qx::pelio::PELIO::LinkOpener());
        qx::URLOpener::SetEnabled(false);
        MainMenuLayoutLayer::SetReturnScreenSink(MainMenuLayoutLayer::ReturnScreenSink());
        MainMenuLayoutLayer::SetAccount(MainMenuLayoutLayer::Account());
        m_Factory->RegisterLayoutLayerCreator(kMainMenuScreen, LayoutLayerFactory::LayoutLayerCreator());
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
        NetworkReachability::SetSetting(NetworkReachability::kAuto);
        // Loading an empty table takes the test's texts out of the shared text manager, which
        // outlives the fixture.
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    }
    void Load(bool withRadialButton)
    {
        // Writes over the same path each time, so the load that follows sees just the newest
        // database.
        m_Files.Files().AddFile(L"/layouts.sb", MenuDatabase(withRadialButton));
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/layouts.sb", L"/fonts"));
    }
    // The menu as the factory makes it, on the stack and brought in.
    // The service over a library that answers at once without a host:
    // every request fails (no news, no banner).
    static void InitOfflineService()
    {
        // Shutting down first makes a second call start a new service with no usage records, which
        // the ticker test uses between its cases.
        qx::pelio::PELIO::Shutdown();
        qx::pelio::ModuleSetup setup;
        setup.library = std::make_shared<qx::pelio::OfflineServiceLibrary>();
        ASSERT_TRUE(qx::pelio::PELIO::Init(100, setup));
    }
    boost::shared_ptr<MainMenuLayoutLayer> Show()
    {
        // The cast gives null if the factory makes no menu; the null is returned so that the
        // caller's ASSERT_TRUE stops the test.
        const boost::shared_ptr<MainMenuLayoutLayer> menu =
            boost::dynamic_pointer_cast<MainMenuLayoutLayer>(m_Factory->CreateLayoutLayer(kMainMenuScreen));
        if (!menu)
            return menu;
        m_Stack->Push(menu);
        // The service's answers reach the screen with the application's
        // next frame.
        qx::pelio::PELIO::GetPELIO().DeliverAnswers();
        // EXPECT rather than ASSERT, as GoogleTest's ASSERT macros return without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(zarntest::WaitForScreenState(*menu, kScreenActive));
        return menu;
    }
    // Puts each record on one line as code, first key and first value, so "30012 16 10" is a tap
    // on the ticker line with id 10.
    std::vector<std::string> UsageRecords() const
    {
        std::vector<std::string> lines;
        for (const qx::pelio::UsageRecord& r : qx::pelio::PELIO::GetPELIO().GetUsageRecords())
            lines.push_back(std::to_string(r.code) + " " + std::to_string(r.key1) + " " +
                            qx::StringToStdString(r.value1));
        return lines;
    }
    static std::string Shown(const MainMenuLayoutLayer& menu)
    {
        // "(none)" tells a menu without a ticker text from one whose text is empty.
        return menu.GetTickerText() ? qx::StringToStdString(menu.GetTickerText()->GetString()) : "(none)";
    }

    LayoutLayerFactory* m_Factory = nullptr;
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    boost::shared_ptr<qx::LayerStack> m_Stack;
    // 0 means that no return screen has been reported; the friends test sets it back before each
    // case.
    int m_ReturnScreen = 0;
    std::vector<std::string> m_Opened;
};

TEST_F(MainMenuLayoutLayerTest, TheScreenLeftPutsItsItemInFront)
{
    // Several screens can share an item: 17, 31 and 34 bring item 0 to the front, 21, 22 and 24
    // item 2, 28 and 29 item 3. The numbers are those of the item order in the test of the
    // handlers below, where 17 is the career screen and 38 the multiplayer screen.
    const struct {
        int previous;
        int front;
    } cases[] = {{29, 3}, {31, 0}, {22, 2}, {38, 5}, {17, 0}, {35, 1}, {21, 2}, {24, 2}, {28, 3}, {30, 4}, {34, 0}};
    for (const auto& e : cases) {
        // Cleared for each case so that the screen before the menu is the one from the table, not
        // one left by the last case.
        m_Factory->ClearScreenStack();
        m_Factory->ChangedToScreen(kMainMenuScreen);
        // The menu is on the stack with the left screen on top of it, the state a player is in
        // when going back. After the creation the menu must be the current entry again.
        m_Factory->ChangedToScreen(e.previous);
        const boost::shared_ptr<MainMenuLayoutLayer> menu =
            boost::dynamic_pointer_cast<MainMenuLayoutLayer>(m_Factory->CreateLayoutLayer(kMainMenuScreen));
        ASSERT_TRUE(menu && menu->GetRadialMenu());
        EXPECT_EQ(menu->GetRadialMenu()->GetCurrentIndex(), e.front) << e.previous;
        EXPECT_EQ(m_Factory->GetCurrentScreenOnStack(), kMainMenuScreen);
    }
}

TEST_F(MainMenuLayoutLayerTest, WithoutTheRadialButtonLayoutThereIsNoMenuAndNothingBreaks)
{
    // Has to come before Show, because the menu looks up its layouts while it is being built.
    Load(false);
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->GetRadialMenu());
    // Ticker button, more-games and friends buttons only.
    EXPECT_EQ(menu->GetButtons().size(), 3u);
    // The point is POS_BTN_CNTR, where the front item would be, so a press there would reach a
    // radial menu if one existed.
    m_Stack->OnEvent(qx::PointerPressEvent(800, 384, 0));
    m_Stack->OnEvent(qx::PointerReleaseEvent(800, 384, 0));
    // About one second of frames; had the press started a transition, the state would no longer be
    // active.
    for (int k = 0; k < 60; ++k)
        m_Stack->OnUpdate(qx::Timestep(17));
    EXPECT_EQ(menu->GetCurrentScreenState(), kScreenActive);
}

TEST_F(MainMenuLayoutLayerTest, EveryItemLeadsToItsScreen)
{
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    // One radial item button for each item besides the three others.
    EXPECT_EQ(menu->GetButtons().size(), 9u);
    const struct {
        bool (MainMenuLayoutLayer::*handler)();
        int screen;
    } cases[] = {
        {&MainMenuLayoutLayer::OnCareerPressed, 17},  {&MainMenuLayoutLayer::OnQuickRacePressed, 35},
        {&MainMenuLayoutLayer::OnStatsPressed, 21},   {&MainMenuLayoutLayer::OnOptionsPressed, 28},
        {&MainMenuLayoutLayer::OnHelpPressed, 30},    {&MainMenuLayoutLayer::OnMultiplayerPressed, 38},
    };
    for (const auto& e : cases) {
        // A new listener for each case starts with no events, so exactly one transition is
        // expected.
        zarntest::RecordingUIListener events;
        ASSERT_TRUE(zarntest::WaitForScreenState(*menu, kScreenActive));
        // The parentheses are needed because a call binds tighter than the member pointer
        // operator.
        EXPECT_TRUE(((*menu).*e.handler)());
        EXPECT_EQ(events.TextsOf(1095), std::vector<std::string>{"1095 _ScreenTransitionEvent 16 " +
                                                                 std::to_string(e.screen)});
        // No screen class for the target yet: the menu comes back.
        EXPECT_TRUE(zarntest::WaitForScreenState(*menu, kScreenActive, kMainMenuScreen)) << e.screen;
        // The menu has to be on its stack again, or the next case would press a button on a
        // removed screen.
        EXPECT_EQ(menu->GetLayerStack(), m_Stack.get());
    }
}

TEST_F(MainMenuLayoutLayerTest, TheFriendsButtonFollowsTheNetworkAndTheAccount)
{
    // The network is looked at first: offline gives the notice whatever the account says. Online,
    // only a logged-in player with no friends goes to 66; a count of -1 is treated like 0, and a
    // player who is not logged in goes to 64.
    const struct {
        NetworkReachability::Setting network;
        bool loggedIn;
        int friends;
        int screen;  // 0: the no-internet notice
    } cases[] = {
        {NetworkReachability::kOffline, false, 0, 0}, {NetworkReachability::kOffline, true, 3, 0},
        {NetworkReachability::kOnline, false, 0, 64}, {NetworkReachability::kOnline, true, 0, 66},
        {NetworkReachability::kOnline, true, 2, 64},  {NetworkReachability::kOnline, true, -1, 66},
    };
    for (const auto& e : cases) {
        NetworkReachability::SetSetting(e.network);
        MainMenuLayoutLayer::Account account;
        // The functions refer to the table row, so the account is set anew for each case.
        account.isLoggedIn = [&e] { return e.loggedIn; };
        account.friendCount = [&e] { return e.friends; };
        MainMenuLayoutLayer::SetAccount(account);
        m_ReturnScreen = 0;
        const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
        ASSERT_TRUE(menu);
        zarntest::RecordingUIListener events;
        EXPECT_TRUE(menu->OnDuelnetPressed());
        // The notice is a dialog on the same screen: no transition is posted and no return screen
        // is reported.
        if (e.screen == 0) {
            ASSERT_TRUE(menu->GetDialogOptions());
            EXPECT_EQ(menu->GetDialogOptions()->GetLayoutScreen(), kTapNotificationScreen);
            EXPECT_EQ(qx::StringToStdString(menu->GetDialogOptions()->message), "No internet connection");
            EXPECT_TRUE(events.TextsOf(1095).empty());
            EXPECT_EQ(m_ReturnScreen, 0);
        } else {
            EXPECT_EQ(events.TextsOf(1095), std::vector<std::string>{"1095 _ScreenTransitionEvent 16 " +
                                                                     std::to_string(e.screen)});
            EXPECT_EQ(m_ReturnScreen, kMainMenuScreen);
        }
        // Taken off so that the next case's menu does not share the stack, and its events, with
        // this one.
        m_Stack->Remove(menu);
    }
}

TEST_F(MainMenuLayoutLayerTest, TheCameraEventIsPostedOnlyWhileActive)
{
    zarntest::RecordingUIListener events;
    // Built by hand because Show returns only once the screen is active, and the check needs the
    // time before that.
    const boost::shared_ptr<MainMenuLayoutLayer> menu =
        boost::dynamic_pointer_cast<MainMenuLayoutLayer>(m_Factory->CreateLayoutLayer(kMainMenuScreen));
    ASSERT_TRUE(menu);
    m_Stack->Push(menu);
    m_Stack->OnUpdate(qx::Timestep(17));
    ASSERT_EQ(menu->GetCurrentScreenState(), kScreenTransitioningIn);
    EXPECT_TRUE(events.TextsOf(1093).empty());
    ASSERT_TRUE(zarntest::WaitForScreenState(*menu, kScreenActive));
    // Waiting for the active state may already have posted camera events; they are dropped so that
    // two updates can be matched to exactly two events.
    events.Clear();
    m_Stack->OnUpdate(qx::Timestep(17));
    m_Stack->OnUpdate(qx::Timestep(17));
    EXPECT_EQ(events.TextsOf(1093),
              (std::vector<std::string>{"1093 _TransitionToMainMenuEvent", "1093 _TransitionToMainMenuEvent"}));
}

// The ticker ------------------------------------------------------------------

// Takes every request; the test answers.
class TickerServer : public qx::pelio::PromotionServer {
public:
    // True means that the request was accepted, so the service goes on waiting until the test
    // hands over an answer with ReceiveTickers.
    bool RequestTickers(const qx::String&, int32_t, int32_t) override
    {
        ++tickerRequests;
        return true;
    }
    // Accepted and never answered, which keeps banners out of the ticker test.
    bool RequestBanners(const qx::String&, int32_t) override { return true; }
    int tickerRequests = 0;
};

// Without a link the address stays empty, and a tap on such a line is logged but opens nothing.
qx::pelio::Ticker MakeTicker(int32_t id, const char* message, const char* link = "")
{
    qx::pelio::Ticker t;
    t.id = id;
    t.message = qx::StringFromStdString(message);
    t.url = qx::StringFromStdString(link);
    return t;
}

TEST_F(MainMenuLayoutLayerTest, WithoutNewsTheTickerShowsTheOfflineLineAndItsTapOnlyLogs)
{
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    // The offline line counts as a shown ticker with index 0, unlike the -1 of a menu still
    // waiting for its answer.
    EXPECT_EQ(menu->GetTickerIndex(), 0);
    EXPECT_EQ(Shown(*menu), "No news today");
    EXPECT_FALSE(menu->HasBanner());
    // A finger on the line reaches its button through the ticker's copy of
    // its layout.
    ASSERT_TRUE(zarntest::TapEntity(*menu, L"TICKER/TXT_TICKER"));
    // The offline line has no news id, so the record carries 0.
    EXPECT_EQ(UsageRecords(), std::vector<std::string>{"30012 16 0"});
    EXPECT_TRUE(m_Opened.empty());
    const struct {
        NetworkReachability::Setting network;
        std::vector<std::string> logged;
    } cases[] = {
        {NetworkReachability::kOffline, {}},
        {NetworkReachability::kOnline, {"30012 16 0"}},
    };
    for (const auto& e : cases) {
        // Starts the service anew, so each case sees only the records of its own tap.
        InitOfflineService();
        NetworkReachability::SetSetting(e.network);
        // False in both cases, since there is no link to open; the network decides only whether
        // the tap is logged.
        EXPECT_FALSE(menu->OnTickerTapped());
        EXPECT_EQ(UsageRecords(), e.logged);
    }
}

TEST_F(MainMenuLayoutLayerTest, TheTickerShowsOneLineAPassInTurn)
{
    TickerServer server;
    qx::pelio::PELIO& service = qx::pelio::PELIO::GetPELIO();
    // Set before the menu is made, as the menu asks for its news while Show brings it in.
    service.SetServer(&server);
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    // The server took the request but has not answered, so there is no line to show yet.
    EXPECT_EQ(menu->GetTickerIndex(), -1);
    EXPECT_EQ(menu->GetCurrentTicker(), nullptr);
    service.ReceiveTickers(L"undefined", true,
                           {MakeTicker(10, "t0"), MakeTicker(11, "t1", "https://example.invalid/t1"),
                            MakeTicker(12, "t2")});
    // Received answers are held until this call; only then does the first line appear.
    service.DeliverAnswers();
    std::vector<std::string> shown{Shown(*menu)};
    for (int pass = 0; pass < 3; ++pass) {
        // Pretends that the line has finished its way across, so the next update moves on to the
        // following one without playing out the scroll.
        menu->GetTickerText()->SetScrollMode(qx::layout::AbstractText::kScrollAcrossDone);
        m_Stack->OnUpdate(qx::Timestep(17));
        shown.push_back(Shown(*menu));
        EXPECT_FALSE(menu->IsTickerRequestPending());
    }
    // Three passes over three lines: after t2 the index wraps around to t0.
    EXPECT_EQ(shown, (std::vector<std::string>{"t0", "t1", "t2", "t0"}));
    // A tap logs the shown line's id and opens its link when it has one.
    EXPECT_FALSE(menu->OnTickerTapped());
    menu->GetTickerText()->SetScrollMode(qx::layout::AbstractText::kScrollAcrossDone);
    m_Stack->OnUpdate(qx::Timestep(17));
    ASSERT_EQ(Shown(*menu), "t1");
    EXPECT_TRUE(menu->OnTickerTapped());
    EXPECT_EQ(UsageRecords(), (std::vector<std::string>{"30012 16 10", "30012 16 11"}));
    EXPECT_EQ(m_Opened, std::vector<std::string>{"https://example.invalid/t1"});
    // The held list answered the rotation: one request to the server.
    EXPECT_EQ(server.tickerRequests, 1);
    // The server is a local object, so the service must forget it before the test returns.
    service.SetServer(nullptr);
}

TEST_F(MainMenuLayoutLayerTest, AnAnswerWhileLeavingIsDroppedButTheRotationGoesOn)
{
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    menu->TransitionAndRemove();
    ASSERT_EQ(menu->GetCurrentScreenState(), kScreenTransitioningOut);
    // The finished line and the late answer come together here, the case in which a leaving screen
    // could change its text.
    menu->GetTickerText()->SetScrollMode(qx::layout::AbstractText::kScrollAcrossDone);
    menu->OnGetTickers({MakeTicker(5, "late")});
    EXPECT_EQ(Shown(*menu), "No news today");
    // The pending mark is cleared even though the lines are dropped; left set, it would hold up
    // later requests.
    EXPECT_FALSE(menu->IsTickerRequestPending());
}

// The banner ------------------------------------------------------------------

qx::pelio::Banner MakeBanner(int32_t id, int imageSize, int width, int height, const char* link)
{
    // A size of 0 leaves the picture null. Otherwise the image is square, and width and height
    // give the part of it that the banner uses.
    qx::pelio::Banner b;
    b.id = id;
    b.url = qx::StringFromStdString(link);
    if (imageSize > 0)
        b.image.reset(new m3g::Image2D(m3g::Image2D::RGBA, imageSize, imageSize));
    b.width = width;
    b.height = height;
    return b;
}

TEST_F(MainMenuLayoutLayerTest, ABannerWithoutAPictureIsIgnoredAndItsTexelsStayInTheImage)
{
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    menu->OnGetBanner({MakeBanner(1, 0, 320, 80, "")});
    EXPECT_FALSE(menu->HasBanner());
    // An empty list is a valid answer and must not be read for a first banner.
    menu->OnGetBanner({});
    EXPECT_FALSE(menu->HasBanner());
    // The end coordinates are the used size divided by the image size, held between 0 and 1: 256 /
    // 512 = 0.5 and 128 / 512 = 0.25, while 512 / 256 = 2 is cut to 1 and -8 is raised to 0.
    const struct {
        int imageSize, width, height;
        float s1, t1;
    } cases[] = {{512, 256, 128, 0.5f, 0.25f}, {256, 512, 256, 1.0f, 1.0f}, {256, -8, 0, 0.0f, 0.0f}};
    for (const auto& e : cases) {
        menu->OnGetBanner({MakeBanner(2, e.imageSize, e.width, e.height, "")});
        ASSERT_TRUE(menu->HasBanner());
        // Starting at -1, a value that cannot come from the clamp, shows up a coordinate that was
        // never written.
        float s1 = -1.0f, t1 = -1.0f;
        menu->GetBannerTexCoords(s1, t1);
        EXPECT_FLOAT_EQ(s1, e.s1) << e.width;
        EXPECT_FLOAT_EQ(t1, e.t1) << e.height;
        ASSERT_TRUE(menu->GetBannerTexture());
        // With linear filtering, a repeating texture would blend in texels from the opposite edge
        // at coordinate 1; clamping prevents that.
        EXPECT_EQ(menu->GetBannerTexture()->GetWrappingS(), m3g::Texture2D::WRAP_CLAMP);
        EXPECT_EQ(menu->GetBannerTexture()->GetImageFilter(), m3g::Texture2D::FILTER_LINEAR);
    }
}

TEST_F(MainMenuLayoutLayerTest, ABannerTapOnceItRestsLogsItsId)
{
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    menu->OnGetBanner({MakeBanner(42, 512, 320, 80, "https://example.invalid/b")});
    ASSERT_TRUE(menu->HasBanner());
    const qx::BaseRectangle<float> rect = menu->GetBannerRect();
    // The BANNER box runs from x 24 to 344, which makes 320, and the slide starts that same
    // distance away.
    EXPECT_FLOAT_EQ(rect.width, 320.0f);
    EXPECT_FLOAT_EQ(menu->GetBannerSlide().from, 320.0f);
    EXPECT_EQ(menu->GetBannerSlide().duration, 500);
    const int32_t x = static_cast<int32_t>(rect.x + 10.0f);
    const int32_t y = static_cast<int32_t>(rect.y + 10.0f);
    // While it slides in, a release does nothing.
    m_Stack->OnEvent(qx::PointerReleaseEvent(x, y, 0));
    EXPECT_TRUE(UsageRecords().empty());
    // 40 frames of 17 ms are 680 ms, longer than the slide's 500.
    for (int k = 0; k < 40; ++k)
        m_Stack->OnUpdate(qx::Timestep(17));
    // x is 10 inside the left edge, so x - 20 lies 10 outside it.
    m_Stack->OnEvent(qx::PointerReleaseEvent(x - 20, y, 0));
    EXPECT_TRUE(UsageRecords().empty());
    m_Stack->OnEvent(qx::PointerReleaseEvent(x, y, 0));
    EXPECT_EQ(UsageRecords(), std::vector<std::string>{"30011 17 42"});
    EXPECT_EQ(m_Opened, std::vector<std::string>{"https://example.invalid/b"});
    NetworkReachability::SetSetting(NetworkReachability::kOffline);
    m_Stack->OnEvent(qx::PointerReleaseEvent(x, y, 0));
    // Still one record: offline, a tap on the banner is neither logged nor opened.
    EXPECT_EQ(UsageRecords().size(), 1u);
    // A link that is no web address is logged but never opened.
    NetworkReachability::SetSetting(NetworkReachability::kOnline);
    menu->OnGetBanner({MakeBanner(43, 512, 320, 80, "file:///etc/passwd")});
    menu->OnBannerTapped();
    EXPECT_EQ(UsageRecords().back(), "30011 17 43");
    EXPECT_EQ(m_Opened.size(), 1u);
}

TEST_F(MainMenuLayoutLayerTest, TheBannerSlidesByItsRectangleInAndByItsPictureOut)
{
    // The picture width of 300 differs from the rectangle's 320, so the check can tell which of
    // the two the way out uses. With a width of 0 there is no distance to cover and the duration
    // is 0 as well.
    const struct {
        int pictureWidth;
        bool slidesOut;
    } cases[] = {{300, true}, {0, false}};
    for (const auto& e : cases) {
        const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
        ASSERT_TRUE(menu);
        menu->OnGetBanner({MakeBanner(7, 512, e.pictureWidth, 80, "")});
        ASSERT_TRUE(menu->HasBanner());
        EXPECT_FLOAT_EQ(menu->GetBannerSlide().to, 0.0f);
        menu->TransitionAndRemove();
        EXPECT_FLOAT_EQ(menu->GetBannerSlide().from, 0.0f);
        EXPECT_FLOAT_EQ(menu->GetBannerSlide().to, static_cast<float>(e.pictureWidth));
        EXPECT_EQ(menu->GetBannerSlide().duration, e.slidesOut ? 500 : 0);
        // No answer reaches a screen on its way out.
        menu->OnGetBanner({MakeBanner(8, 512, 100, 80, "")});
        // Banner 8 came after the exit began, so 7 stays in place for the rest of the slide.
        EXPECT_EQ(menu->GetBanner().id, 7);
        m_Stack->Remove(menu);
    }
}

TEST_F(MainMenuLayoutLayerTest, TheRadialMenuTakesInputOnlyWhileTheScreenIsActive)
{
    // Made without Show, so that the first tap falls into the transition in.
    const boost::shared_ptr<MainMenuLayoutLayer> menu =
        boost::dynamic_pointer_cast<MainMenuLayoutLayer>(m_Factory->CreateLayoutLayer(kMainMenuScreen));
    ASSERT_TRUE(menu && menu->GetRadialMenu());
    m_Stack->Push(menu);
    ASSERT_EQ(menu->GetCurrentScreenState(), kScreenTransitioningIn);
    // The upper spin arrow of the sample geometry.
    const auto tapArrow = [this] {
        // (852, 215) mirrors POS_BTN_CNTR_NEXT at (852, 553) across the centre line at y 384: both
        // are 169 away from it.
        m_Stack->OnEvent(qx::PointerPressEvent(852, 215, 0));
        m_Stack->OnEvent(qx::PointerReleaseEvent(852, 215, 0));
        // About half a second of frames, so that a spin started by the tap can change the index
        // before it is read.
        for (int k = 0; k < 30; ++k)
            m_Stack->OnUpdate(qx::Timestep(17));
    };
    tapArrow();
    EXPECT_EQ(menu->GetRadialMenu()->GetCurrentIndex(), 0);
    ASSERT_TRUE(zarntest::WaitForScreenState(*menu, kScreenActive));
    tapArrow();
    // Only a change is asked for, so the check does not depend on the direction in which the items
    // are numbered.
    EXPECT_NE(menu->GetRadialMenu()->GetCurrentIndex(), 0);
}

}  // namespace mainmenutest
}  // namespace ui
}  // namespace zarn
