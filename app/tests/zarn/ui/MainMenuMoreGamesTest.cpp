// The main menu's more-games button over the service library the game
// links, as the game sets it up (the module's own library, the settings
// the library was given), against the promotion services' stand-in on the
// loopback: the page opens behind the menu's cover and closing it brings
// the menu back; without page settings the menu answers that none is shown.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "fake-services/MoreGamesRoutes.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/LayerStack.h"
#include "qx/NetworkReachability.h"
#include "qx/ThreadLock.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/MTXServiceLibrary.h"
#include "qx/pelio/OrvoMTX_Controller.h"
#include "qx/pelio/OrvoMTX_UserInfo.h"
#include "qx/pelio/PELIO.h"
#include "qx/pelio/ServiceLibrary.h"
#include "qx/pelio/mgp/HeadlessMgpWebView.h"
#include "qx/pelio/mgp/MGPController.h"
#include "qx/pelio/mgp/MgpMachine.h"
#include "support/Captured.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/ui/MainMenuLayoutLayer.h"
#include "zarn/ui/ScreenIds.h"
#include "ScreenTestKit.h"

namespace zarn {
namespace ui {
namespace mainmenumoregamestest {

using qx::pelio::PELIO;

const char* const kInstallId = "install-5c1d";
constexpr int32_t kHardwareId = 4242;

// The main menu's entities as the sample content lays them out.
std::string MoreGamesMenuDatabase()
{
    support::LayoutDatabaseBuilder b;
    b.Colour("COP_BLUE", 0xFF2F6FE0u);
    b.Layout("UI_RADIAL_MENU");
    b.Entity("MUTABLETEXT", "STRING_BTN_RADIAL").Vertex(700, 488).Vertex(900, 520);
    b.Layout("UI_TICKER");
    b.Entity("MUTABLETEXT", "TXT_TICKER").Vertex(0, 0).Vertex(400, 32);
    b.Layout("UI_MAIN_MENU");
    b.Entity("FILLRECT", "BTN_DUELNET", {{"isVisible", 0}}).Vertex(24, 640).Vertex(120, 736);
    b.Entity("MUTABLETEXT", "STRING_DUELNET").Vertex(24, 736).Vertex(200, 760);
    b.Entity("FILLRECT", "BTN_ORVO").Vertex(140, 640).Vertex(236, 736);
    b.Entity("MUTABLETEXT", "STRING_ORVO").Vertex(140, 736).Vertex(300, 760);
    b.Entity("SUBLAYOUT", "TICKER", {{"layout", "UI_TICKER"}}).Vertex(24, 24).Vertex(424, 56);
    b.Entity("FILLRECT", "BANNER").Vertex(24, 480).Vertex(344, 560);
    return b.Build();
}

// Every request the stand-in saw on a path.
std::vector<support::LoggedRequest> RequestsTo(const support::FakeServices& services, const std::string& path)
{
    std::vector<support::LoggedRequest> found;
    for (const support::LoggedRequest& request : services.Requests()) {
        if (request.path == path)
            found.push_back(request);
    }
    return found;
}

std::string ParameterOf(const support::LoggedRequest& request, const std::string& name)
{
    for (const auto& entry : request.parameters) {
        if (entry.first == name)
            return entry.second;
    }
    return std::string();
}

// The library's settings for a test that is over: nothing to reach, no
// page, nothing of the test's kept.
qx::pelio::LibrarySettings QuietLibrary()
{
    qx::pelio::LibrarySettings settings;
    settings.addressesGiven = true;
    settings.reachable = [] { return false; };
    return settings;
}

class MainMenuMoreGamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Files.Files().AddFile(L"/layouts.sb", MoreGamesMenuDatabase());
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/layouts.sb", L"/fonts"));
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                     .Pair("TICKER_OFFLINE", "No news today")
                                                     .Pair("UI_MOREGAMES", "More games")
                                                     .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
        MainMenuLayoutLayer::Register();
        qx::NetworkReachability::SetSetting(qx::NetworkReachability::kOnline);
        ASSERT_TRUE(m_Dir.MakeDirectory("bundle"));
        ASSERT_TRUE(m_Dir.MakeDirectory("private"));
        ASSERT_TRUE(m_Dir.MakeDirectory("record"));
        // The user record keeps to a folder of this user alone.
        ASSERT_EQ(0, chmod(m_Dir.Path("record").c_str(), 0700));
        ASSERT_TRUE(support::TestCertificates::Get().WriteCaFile(m_Dir.Path("ca.pem")));
        m_Routes.SetPage("<html><body><a href=\"javascript:back()\">Back</a>"
                         "<img src=\"" + m_Services.Address("/mgp") + "/img/racer.png\"></body></html>");
        m_Stack = boost::make_shared<qx::LayerStack>();
    }
    void TearDown() override
    {
        m_Stack.reset();
        PELIO::Shutdown();
        qx::pelio::MTX_CleanUp();
        qx::pelio::MTX_Configure(QuietLibrary());
        m_Factory->RegisterLayoutLayerCreator(kMainMenuScreen, LayoutLayerFactory::LayoutLayerCreator());
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
        qx::NetworkReachability::SetSetting(qx::NetworkReachability::kAuto);
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    }

    // The library against the stand-in, with the page's settings as the
    // machine gives them (its server from the information key) or none;
    // then the service module over the library the game links.
    void SetUpService(bool withPage)
    {
        qx::pelio::LibrarySettings settings;
        settings.controller.caFile = m_Dir.Path("ca.pem");
        settings.controller.documentPath = m_Dir.Path();
        settings.controller.recordFolder = m_Dir.Path("record");
        settings.addressesGiven = true;
        settings.given.server = m_Services.Address("/main");
        settings.given.tracking = m_Services.Address("/tracking");
        settings.given.content = m_Services.Address("/content");
        settings.given.social = m_Services.Address("/social");
        const std::string pageServer = m_Services.Address("/mgp");
        settings.info = [pageServer](const std::string& key) {
            if (key == "MGServerAddr")
                return pageServer;
            return key == "CFBundleVersion" ? std::string("1.0.2") : std::string();
        };
        settings.reachable = [] { return true; };
        settings.deviceId = kInstallId;
        if (withPage) {
            qx::pelio::MgpMachine machine;
            machine.resourceFolder = m_Dir.Path("bundle");
            machine.privateFolder = m_Dir.Path("private");
            machine.caFile = m_Dir.Path("ca.pem");
            machine.installId = kInstallId;
            machine.screenWidth = 1024.0f;
            machine.screenHeight = 768.0f;
            machine.angle = 90;
            machine.info = settings.info;
            settings.moreGames = qx::pelio::MakeMgpSettings(machine);
            ASSERT_TRUE(settings.moreGames);
        }
        // The device registration gives the device its id, once: without
        // one, every later request asks for it again, and an answer that
        // comes while the page is up reloads the page with the new ids.
        m_Services.Answer("/main/director/api/iphone/getIdByBundle", 0,
                          "\"hwId\": " + std::to_string(kHardwareId));
        ASSERT_TRUE(qx::pelio::MTX_Configure(settings));
        qx::pelio::ModuleSetup setup;
        setup.library = std::make_shared<qx::pelio::MTXServiceLibrary>();
        setup.mainThread = &m_MainThread;
        setup.version = L"1.0.2";
        ASSERT_TRUE(PELIO::Init(100, setup));
    }

    boost::shared_ptr<MainMenuLayoutLayer> Show()
    {
        const boost::shared_ptr<MainMenuLayoutLayer> menu =
            boost::dynamic_pointer_cast<MainMenuLayoutLayer>(m_Factory->CreateLayoutLayer(kMainMenuScreen));
        if (!menu)
            return menu;
        m_Stack->Push(menu);
        EXPECT_TRUE(Frames([&] { return menu->GetCurrentScreenState() == kScreenActive; }));
        return menu;
    }

    // One frame of the game thread and one turn of the main thread (this
    // thread is both), 60 a second, until `done` holds: at most `frames`
    // frames and 20 s, the page's transfers running on real time.
    template <class Done>
    bool Frames(Done done, int frames = 1200)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int frame = 0; frame < frames && std::chrono::steady_clock::now() < end; ++frame) {
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
            PELIO::GetPELIO().Update();
            m_MainThread.RunPending();
            PELIO::GetPELIO().DeliverAnswers();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // The device has its id from the registration's answer.
    static bool Registered()
    {
        qx::ThreadLockGuard guard(qx::pelio::MTX_GetLibraryLock());
        qx::pelio::OrvoMTX_Controller* controller = qx::pelio::MTX_GetController();
        return controller && controller->GetUserInfo().m_iHWID == kHardwareId;
    }

    // The page as the library holds it (this thread is the main thread).
    static bool PageShowing()
    {
        qx::ThreadLockGuard guard(qx::pelio::MTX_GetLibraryLock());
        const qx::pelio::MGPModule* page = qx::pelio::MTX_GetMoreGames();
        return page && page->bShowingMoreGames;
    }
    static bool PageCached()
    {
        qx::ThreadLockGuard guard(qx::pelio::MTX_GetLibraryLock());
        const qx::pelio::MGPModule* page = qx::pelio::MTX_GetMoreGames();
        return page && page->HasCachedPage();
    }

    LayoutLayerFactory* m_Factory = nullptr;
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    qx::testsupport::TempDir m_Dir;
    support::FakeServices m_Services;
    support::MoreGamesRoutes m_Routes{m_Services};
    qx::MainThreadQueue m_MainThread;
    boost::shared_ptr<qx::LayerStack> m_Stack;
};

TEST_F(MainMenuMoreGamesTest, TheButtonOpensThePageBehindTheCoverAndClosingItBringsTheMenuBack)
{
    SetUpService(true);
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    // Registered before the tap, so that no new ids reload the page below.
    ASSERT_TRUE(Frames(Registered));
    ASSERT_TRUE(zarntest::TapEntity(*menu, MainMenuLayoutLayer::kMoreGamesButton));

    // Covered, the page is asked for and read: the game's install id goes
    // with it, and its copy is kept.
    ASSERT_TRUE(Frames([] { return PageShowing() && PageCached(); }));
    const std::vector<support::LoggedRequest> pages = RequestsTo(m_Services, support::MoreGamesRoutes::kPagePath);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ(kInstallId, ParameterOf(pages[0], "udid"));
    EXPECT_EQ("768", ParameterOf(pages[0], "width"));
    EXPECT_EQ("1024", ParameterOf(pages[0], "height"));
    // The large-screen client asks for no category.
    EXPECT_EQ("", ParameterOf(pages[0], "cat"));
    EXPECT_TRUE(menu->GetFadeLayer());
    EXPECT_NE(kScreenActive, menu->GetCurrentScreenState());
    // The cover stays while the page is up (four seconds on).
    EXPECT_FALSE(Frames([&] { return !menu->GetFadeLayer(); }, 240));
    EXPECT_TRUE(PageShowing());

    // The page's own close link: the menu fades back in and takes taps.
    {
        qx::ThreadLockGuard guard(qx::pelio::MTX_GetLibraryLock());
        qx::pelio::MGPModule* page = qx::pelio::MTX_GetMoreGames();
        ASSERT_TRUE(page && page->Controller());
        auto* view = dynamic_cast<qx::pelio::HeadlessMgpWebView*>(page->Controller()->View().WebView());
        ASSERT_NE(nullptr, view);
        EXPECT_FALSE(view->Tap("javascript:back()"));
    }
    EXPECT_FALSE(PageShowing());
    ASSERT_TRUE(Frames([&] { return !menu->GetFadeLayer() && menu->GetCurrentScreenState() == kScreenActive; }));
    EXPECT_EQ(menu->GetLayerStack(), m_Stack.get());
}

TEST_F(MainMenuMoreGamesTest, WithoutPageSettingsTheMenuSaysNoneIsShownAndComesBack)
{
    SetUpService(false);
    const boost::shared_ptr<MainMenuLayoutLayer> menu = Show();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(zarntest::TapEntity(*menu, MainMenuLayoutLayer::kMoreGamesButton));
    bool back = false;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        back = Frames([&] {
            return !menu->IsFading() && !menu->GetFadeLayer() && menu->GetCurrentScreenState() == kScreenActive;
        });
    });
    EXPECT_TRUE(back);
    EXPECT_NE(std::string::npos, log.find("no more-games page to show")) << log;
    EXPECT_NE(std::string::npos, log.find("the more-games page did not open")) << log;
    EXPECT_TRUE(RequestsTo(m_Services, support::MoreGamesRoutes::kPagePath).empty());
    qx::ThreadLockGuard guard(qx::pelio::MTX_GetLibraryLock());
    EXPECT_EQ(nullptr, qx::pelio::MTX_GetMoreGames());
}

}  // namespace mainmenumoregamestest
}  // namespace ui
}  // namespace zarn
