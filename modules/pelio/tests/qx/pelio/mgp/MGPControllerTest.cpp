/*
 * Runs the More Games page through MGPModule, its controller and its view, with MgpRig supplying
 * the settings, a test server, a clock and records of logged events, opened links and host events.
 * A test first arranges the served page, the network state or the settings, then opens the page
 * and pumps the module until a condition holds. Results are read from the server's request log,
 * the rig's records and the files in the temporary folder. Several tests use two modules on the
 * same folder, since what the first leaves on disk decides what the second does.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "MgpRig.h"
#include "qx/pelio/MTXEvents.h"
#include "qx/pelio/mgp/HeadlessMgpWebView.h"
#include "qx/pelio/mgp/MGPController.h"
#include "qx/pelio/mgp/MgpBundle.h"
#include "qx/pelio/mgp/MgpPage.h"

namespace qx {
namespace pelio {
namespace {

using mgptesting::MgpRig;

// Names starting with a dot are skipped, which leaves out "." and "..". A folder that cannot be
// opened counts as 0, so a comparison fails normally instead of crashing.
size_t FilesIn(const std::string& folder)
{
    size_t count = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    while (dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(dir);
    return count;
}

class MGPControllerTest : public ::testing::Test {
protected:
    // Written before any test body runs, so that a test can still change or remove bundle files
    // before it builds a module.
    MGPControllerTest() { rig.WriteBundle(); }

    // The module is attached to the rig before it enters the page. Later tests look for these
    // numbers in the request: 5 as deviceId, 12 as sellid, 77 as gameid, with "menu" as the
    // context in logged events. A failed assertion here leaves only this helper, not the calling
    // test.
    void Open(MGPModule& module, const std::string& lang = "en")
    {
        rig.Attach(module);
        ASSERT_EQ(1, module.MTXMGP_EnterMoreGames(5, 6, 12, lang, "1.0", 77, "menu"));
    }

    // Needs an open page, since Controller() is null once the page has closed. The cast is
    // unchecked and relies on the rig's modules using the headless view.
    HeadlessMgpWebView& View(MGPModule& module)
    {
        return static_cast<HeadlessMgpWebView&>(*module.Controller()->View().WebView());
    }

    // A cached page is the sign of a load from the server; falling back to the local page does not
    // set it, so waiting here for such a load would time out.
    bool PageLoaded(MGPModule& module)
    {
        return rig.Pump(module, [&] { return module.HasCachedPage(); }, 30.0);
    }

    MgpRig rig;
};

TEST_F(MGPControllerTest, APageOfTenThousandImagesSavesTwoHundred)
{
    rig.routes.SetPageOfImages(10000);
    MGPModule module(rig.settings);
    Open(module);
    ASSERT_TRUE(PageLoaded(module));
    // The cap applies when the page is scanned, so the surplus images never enter the queue.
    EXPECT_EQ(MgpImageScan::kMaxImages, module.Controller()->View().ImagesQueued());
    ASSERT_TRUE(rig.Pump(module, [&] { return module.ImageLoader()->imgLoadingFinished(); }, 240.0));
    EXPECT_EQ(MgpImageScan::kMaxImages, FilesIn(rig.dir.Path("tmp/images")));
    EXPECT_EQ(MgpImageScan::kMaxImages, module.ImageLoader()->Saved());
    // The copy points at the saved files; the images past the cap keep
    // their addresses.
    const std::string first = "images/" + Md5Name(rig.services.Address("/mgp/img/") + "i0.png");
    // A saved image is named by Md5Name of its full address, which is how the rewritten page can
    // point at the file.
    EXPECT_NE(std::string::npos, module.mCachedHTMLData.find(first));
    EXPECT_NE(std::string::npos, module.mCachedHTMLData.find("/mgp/img/i9999.png"));
    // Saved once the queue is empty.
    module.MTXMGP_EnterBackground();
    std::string saved;
    ASSERT_TRUE(ReadMgpFile(rig.dir.Path("tmp/cachedPage"), saved));
    EXPECT_EQ(module.mCachedHTMLData, saved);
}

TEST_F(MGPControllerTest, FileAddressesOtherHostsAndUnclosedUrlsAreNotFetched)
{
    const std::string good = rig.services.Address("/mgp/img/good.png");
    // Of four addresses only good.png may be fetched. The file address has "http" in its query,
    // which a plain search for that word would accept; the second is on another host; the last
    // url( is closed by a quote instead of a bracket.
    rig.routes.SetPage("<html><body><img src=\"file:///etc/hostname?http\"><img src=\"https://other.example/x.png\">"
                       "<img src=\"" + good + "\"><div style=\"background-image:url(" + good +
                       "?bg\"></div></body></html>");
    MGPModule module(rig.settings);
    Open(module);
    ASSERT_TRUE(PageLoaded(module));
    ASSERT_TRUE(rig.Pump(module, [&] { return module.ImageLoader()->imgLoadingFinished(); }, 30.0));
    EXPECT_EQ(1u, module.ImageLoader()->Saved());
    EXPECT_EQ(3u, module.Controller()->View().ImagesRefused());
    // The unclosed address has the same path as the good one, so a request for it would raise this
    // count to 2.
    size_t imageRequests = 0;
    for (const support::LoggedRequest& request : rig.services.Requests())
        imageRequests += request.path.compare(0, 9, "/mgp/img/") == 0 ? 1 : 0;
    EXPECT_EQ(1u, imageRequests);
}

TEST_F(MGPControllerTest, ThePageAddressCarriesTheInstallIdOnly)
{
    MGPModule module(rig.settings);
    Open(module);
    ASSERT_TRUE(PageLoaded(module));
    const std::vector<support::LoggedRequest> requests = rig.services.Requests();
    ASSERT_FALSE(requests.empty());
    const support::LoggedRequest& page = requests.front();
    EXPECT_EQ(support::MoreGamesRoutes::kPagePath, page.path);
    // Looking up an absent parameter in the map yields an empty string, so a parameter that was
    // not sent fails its comparison below.
    std::map<std::string, std::string> query(page.parameters.begin(), page.parameters.end());
    EXPECT_EQ("install-7f3a", query["udid"]);
    EXPECT_EQ("77", query["gameid"]);
    EXPECT_EQ("en", query["gamelocale"]);
    EXPECT_EQ("12", query["sellid"]);
    EXPECT_EQ("320", query["width"]);
    EXPECT_EQ("480", query["height"]);
    EXPECT_EQ("5", query["deviceId"]);
    EXPECT_EQ("you", query["cat"]);
    // Entering records its event with the context.
    ASSERT_FALSE(rig.logged.empty());
    EXPECT_EQ(kMgpEventEntered, rig.logged[0].event);
    EXPECT_EQ(4, rig.logged[0].key1);
    EXPECT_EQ("menu", rig.logged[0].value1);

    // An http server address is never asked: the static page is shown.
    MgpSettings plain = rig.settings;
    plain.serverAddress = "http://127.0.0.1:1";
    MGPModule refused(plain);
    rig.Attach(refused);
    ASSERT_EQ(1, refused.MTXMGP_EnterMoreGames(5, 6, 12, "en", "1.0", 77, ""));
    // Checked without pumping: the static page has to be chosen inside the enter call itself.
    EXPECT_TRUE(refused.Controller()->View().showingLocalData);
}

TEST_F(MGPControllerTest, TheRegistrationSendsTheInstallIdAndNoHardwareAddress)
{
    MGPModule module(rig.settings);
    // The first registration is answered with an error, to show that only a successful answer is
    // remembered.
    rig.routes.SetLoginStatus(500);
    module.MTXMGP_SendLogin(77);
    // Saving while it runs does not count it as done.
    ASSERT_TRUE(module.LoginRunning());
    module.MTXMGP_SaveData();
    EXPECT_FALSE(rig.dir.Exists("tmp/loggedIn"));
    ASSERT_TRUE(rig.Pump(module, [&] { return !module.LoginRunning(); }, 30.0));
    std::string flag;
    EXPECT_FALSE(ReadMgpFile(rig.dir.Path("tmp/loggedIn"), flag));  // not after a 500
    rig.routes.SetLoginStatus(200);
    module.MTXMGP_SendLogin(77);
    ASSERT_TRUE(rig.Pump(module, [&] { return !module.LoginRunning(); }, 30.0));
    ASSERT_TRUE(ReadMgpFile(rig.dir.Path("tmp/loggedIn"), flag));
    EXPECT_EQ("1", flag);
    const std::vector<support::LoggedRequest> requests = rig.services.Requests();
    // One request for each of the two attempts: neither SaveData nor the 500 may cause another.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST", requests[1].method);
    EXPECT_EQ("socialid=install-7f3a&networkname=apple&screenname=guest&gameid=77&clienttype=iphone",
              requests[1].body);
    EXPECT_EQ(std::string::npos, requests[1].body.find("password"));
    // Registered: no further request.
    module.MTXMGP_SendLogin(77);
    EXPECT_FALSE(module.LoginRunning());
}

TEST_F(MGPControllerTest, TappedLinksRecordTheirEventsAndOpenAfterTheUploadOrTheTimer)
{
    MGPModule module(rig.settings);
    Open(module);
    ASSERT_TRUE(PageLoaded(module));
    const std::string base = rig.services.Address("/mgp/game");
    struct Case {
        std::string link;
        int32_t event;
        int32_t key2;
        std::string value2;
    };
    // A sidebar link records 15 with its sb value; the other two record 13 with the category
    // selected in the bar, which is still "you" although the first link says hot.
    const Case cases[] = {
        {base + "?p=42&ft=true&cat=hot", kMgpEventFeaturedLink, 13, "you"},  // the bar's category, not "cat"
        {base + "?p=7&sb&x=1", kMgpEventGameLink, 13, "you"},                // "sb" without "=" ignored
        {base + "?p=7&sb=2", kMgpEventSidebarLink, 15, "2"},
    };
    for (const Case& c : cases) {
        rig.logged.clear();
        rig.opened.clear();
        MGPController& controller = *module.Controller();
        // False means that the web view does not follow the link itself; the controller holds it
        // until the upload is done or the timer runs out.
        EXPECT_FALSE(View(module).Tap(c.link));
        ASSERT_EQ(1u, rig.logged.size()) << c.link;
        EXPECT_EQ(c.event, rig.logged[0].event);
        EXPECT_EQ(12, rig.logged[0].key1);
        EXPECT_EQ(c.key2, rig.logged[0].key2);
        EXPECT_EQ(c.value2, rig.logged[0].value2);
        EXPECT_TRUE(controller.openingBrowser);
        // The back button is ignored while the link waits.
        controller.View().backAction();
        EXPECT_TRUE(rig.hostEvents.empty());
        EXPECT_TRUE(rig.opened.empty());
        if (c.event == kMgpEventSidebarLink) {
            // No upload answer: the 3 s timer opens it.
            const double start = rig.clock;
            ASSERT_TRUE(rig.Pump(module, [&] { return !rig.opened.empty(); }, 10.0));
            // Measured on the rig's clock, with a small margin below 3 s for rounding.
            EXPECT_GE(rig.clock - start, 2.99);
        } else {
            module.MGPMTXEventHandler(MTX_EVENT_POST_EVENTS_DONE);
            ASSERT_EQ(1u, rig.opened.size());
            // Moves past the 3 s limit after the link has already opened. If the timer were still
            // armed, the link would open twice and the count below would be 2.
            rig.clock += 3.1;
            module.Update();  // the timer finds nothing to open
        }
        ASSERT_EQ(1u, rig.opened.size());
        EXPECT_EQ(c.link, rig.opened[0]);
        EXPECT_FALSE(controller.openingBrowser);
    }
    // Each of the three taps asks for one upload of the recorded events.
    EXPECT_EQ(3, rig.posts);
}

TEST_F(MGPControllerTest, OnlyThePagesCloseLinkClosesAndOtherSchemesAreRefused)
{
    MGPModule module(rig.settings);
    Open(module);
    ASSERT_TRUE(PageLoaded(module));
    // Two of these contain back() inside another address, so a search for that text alone would
    // wrongly close the page.
    const char* const refused[] = {
        "https://127.0.0.1/x?back()", "file:///etc/hostname", "javascript:alert(1)", "mailto:a@b.c",
        "itms-apps://x", "data:text/html,back()",
    };
    for (const char* link : refused) {
        EXPECT_FALSE(View(module).Tap(link)) << link;
        EXPECT_TRUE(rig.hostEvents.empty()) << link;
    }
    EXPECT_EQ(0, rig.posts);
    // The condition is never true, so this pumps for the whole 0.2 s and gives a delayed opening
    // the time to show up.
    rig.Pump(module, [] { return false; }, 0.2);
    EXPECT_TRUE(rig.opened.empty());
    EXPECT_EQ(0u, rig.CountLogged(kMgpEventGameLink));
    // The close link during a waiting link: the page closes and the link
    // is never opened.
    View(module).Tap(rig.services.Address("/mgp/game?p=1"));
    EXPECT_FALSE(View(module).Tap("javascript:back()"));
    ASSERT_EQ(1u, rig.hostEvents.size());
    EXPECT_EQ(MTX_EVENT_MORE_GAMES_EXIT, rig.hostEvents[0]);
    EXPECT_FALSE(module.bShowingMoreGames);
    // The close link removes the controller during the tap, so a reference into it or its view
    // must not be used afterwards.
    EXPECT_EQ(nullptr, module.Controller());
    rig.Pump(module, [] { return false; }, 0.5);
    // Goes beyond the 3 s timer of the link that was waiting when the page closed; that link must
    // have been dropped with the page.
    rig.clock += 4.0;
    module.Update();
    EXPECT_TRUE(rig.opened.empty());
    // With no page open, leaving reports 0.
    EXPECT_EQ(0, module.MTXMGP_ExitMoreGames());
}

TEST_F(MGPControllerTest, LeavingByTheBackButtonTellsTheHost)
{
    MGPModule module(rig.settings);
    Open(module);
    // Nothing has been pumped yet, so the back button must work without waiting for the page to
    // load, and the host is told before backAction returns.
    module.Controller()->View().backAction();
    ASSERT_EQ(1u, rig.hostEvents.size());
    EXPECT_EQ(MTX_EVENT_MORE_GAMES_EXIT, rig.hostEvents[0]);
}

TEST_F(MGPControllerTest, OfflineTheStaticPageOrTheCachedCopyIsShown)
{
    rig.network = "N";
    std::vector<std::string> alerts;
    // Set before the module is built from these settings. Returning true reports the alert as
    // showing, which blocks the back button until AlertDismissed is called.
    rig.settings.showAlert = [&alerts](const std::string& message) {
        alerts.push_back(message);
        return true;
    };
    MGPModule module(rig.settings);
    Open(module);
    MGPViewController& view = module.Controller()->View();
    EXPECT_TRUE(view.showingLocalData);
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ("No network", alerts[0]);
    EXPECT_EQ("file://" + rig.dir.Path("bundle") + "/", "file://" + View(module).GetBaseFolder());
    EXPECT_NE(std::string::npos, View(module).EvaluateScript(IMgpWebView::kOuterHTMLScript).find("static games"));
    // While the alert is up the back button is ignored.
    view.backAction();
    EXPECT_TRUE(rig.hostEvents.empty());
    view.AlertDismissed();
    // A tapped link only records its event.
    View(module).Tap("https://127.0.0.1/game?p=3");
    EXPECT_EQ(1u, rig.CountLogged(kMgpEventGameLink));
    EXPECT_FALSE(module.Controller()->openingBrowser);
    // Dismissed again after the tap, because an alert still showing would make backAction do
    // nothing.
    view.AlertDismissed();
    view.backAction();
    EXPECT_EQ(1u, rig.hostEvents.size());
    EXPECT_TRUE(rig.services.Requests().empty());

    // With a cached copy it is shown from the temporary folder.
    rig.dir.WriteFile("tmp/cachedPage", "<html><body>cached copy</body></html>");
    MGPModule again(rig.settings);
    // StartUp runs before the page is opened, with the copy already on disk. The base folder then
    // has to be the temporary one, because a copy refers to its images by relative names under
    // images/.
    again.MTXMGP_StartUp();
    Open(again);
    EXPECT_EQ(rig.settings.tempFolder, View(again).GetBaseFolder());
    EXPECT_NE(std::string::npos, View(again).EvaluateScript(IMgpWebView::kOuterHTMLScript).find("cached copy"));
}

TEST_F(MGPControllerTest, TextsComeFromTheStringsFileAndAMissingConfigurationLeavesThemEmpty)
{
    {
        MGPModule module(rig.settings);
        Open(module, "fr");
        EXPECT_EQ("Plus de", module.Controller()->getString("MoreStr"));
        // The fallback to English works for a whole table, not for single texts: "fr" has a table,
        // so a text it lacks stays empty, while "de" has none and gets the English one.
        EXPECT_EQ("", module.Controller()->getString("GamesStr"));  // only the French table is read
        ASSERT_NE(nullptr, module.Controller()->View().NavigationBar());
        MGPModule english(rig.settings);
        Open(english, "de");  // no German table: English
        EXPECT_EQ("Games", english.Controller()->getString("GamesStr"));
    }
    // Without the configuration the texts are empty, yet the bars must still be built and the page
    // must still load.
    ASSERT_EQ(0, std::remove(rig.dir.Path("bundle/mgpconfig.plist").c_str()));
    MGPModule module(rig.settings);
    Open(module);
    EXPECT_TRUE(module.Controller()->strings.empty());
    ASSERT_NE(nullptr, module.Controller()->View().CategoryBar());
    EXPECT_EQ("", module.Controller()->View().CategoryBar()->Button(0).displayText);
    EXPECT_TRUE(PageLoaded(module));
}

TEST_F(MGPControllerTest, AFailedLoadOrAnHttpErrorPageFallsBackToTheLocalPage)
{
    // The server does answer here, so the error has to be recognised from the page's own text.
    // Such a page must not become the cached copy, or it would be shown again when offline.
    rig.routes.SetPage("<html><body>HTTP ERROR 500</body></html>");
    MGPModule module(rig.settings);
    Open(module);
    ASSERT_TRUE(rig.Pump(module, [&] { return module.Controller()->View().showingLocalData; }, 30.0));
    EXPECT_FALSE(module.HasCachedPage());
    EXPECT_NE(std::string::npos, View(module).EvaluateScript(IMgpWebView::kOuterHTMLScript).find("static games"));

    MgpSettings closed = rig.settings;
    // Port 1 on the local machine is expected to have no listener, so the connection itself fails.
    closed.serverAddress = "https://127.0.0.1:1";
    MGPModule unreachable(closed);
    rig.Attach(unreachable);
    unreachable.MTXMGP_EnterMoreGames(5, 6, 12, "en", "1.0", 77, "");
    ASSERT_TRUE(rig.Pump(unreachable, [&] { return unreachable.Controller()->View().showingLocalData; }, 30.0));
}

}  // namespace
}  // namespace pelio
}  // namespace qx

#ifdef QX_SAMPLE_CONTENT_TREE
#include "support/BesideExecutable.h"

namespace qx {
namespace pelio {
namespace {

// The content tool's bundle: every text, the static page and the bar images
// are read by the page.
TEST_F(MGPControllerTest, TheContentToolsBundleIsReadWhole)
{
    rig.settings.bundleFolder = qx::testsupport::BesideExecutable(QX_SAMPLE_CONTENT_TREE);
    // Offline, so that the bundle's own static page is shown and its text can be examined.
    rig.network = "N";
    for (const char* lang : {"en", "fr", "de"}) {
        MGPModule module(rig.settings);
        Open(module, lang);
        MGPController& controller = *module.Controller();
        SCOPED_TRACE(lang);
        // CatHotstr is spelled with a small s, unlike its neighbours, and the bundle must hold a
        // text under exactly that id.
        for (const char* id : {"AlertButStr", "AlertMsgStr", "ServerErrMsg", "StaticPage", "MoreStr", "GamesStr",
                               "CatYouStr", "CatNewStr", "CatHotstr", "CatAllStr", "CatSoonStr"})
            EXPECT_FALSE(controller.getString(id).empty()) << id;
        // The static page needs this link, as it is the one address that closes the page when
        // tapped.
        EXPECT_NE(std::string::npos,
                  View(module).EvaluateScript(IMgpWebView::kOuterHTMLScript).find("javascript:back()"));
    }
    const BarImages images = BundleBarImages(rig.settings.bundleFolder);
    float width = 0.0f;
    float height = 0.0f;
    for (const char* name : {"topbar.png", "bottombar_mgp.png", "back_lo.png", "back_hi.png", "orvologo_mgp.png",
                             "defaultPic.png", "you_lo.png", "mgp_new_hi.png", "hot_lo.png", "all_hi.png",
                             "soon_lo.png"})
        EXPECT_TRUE(images(name, width, height)) << name;
    MGPCatBar bar;
    bar.initCatBar(MgpRect{0.0f, 430.0f, 320.0f, 50.0f}, nullptr, images);
    EXPECT_TRUE(bar.Button(0).hasImage);
    // This frame comes out only if the bundle's image for "you" is 40 x 30: (64 - 40) / 2 = 12.
    EXPECT_EQ((MgpRect{12.0f, 10.5f, 40.0f, 30.0f}), bar.Button(0).imageFrame);
}

}  // namespace
}  // namespace pelio
}  // namespace qx
#endif

namespace qx {
namespace pelio {
namespace {

TEST_F(MGPControllerTest, ACategoryTouchRecordsItsEventAndLoadsThatCategory)
{
    MGPModule module(rig.settings);
    Open(module);
    ASSERT_TRUE(PageLoaded(module));
    MGPViewController& view = module.Controller()->View();
    rig.logged.clear();
    view.TouchCategoryBar(130.0f, 20.0f);  // "hot"
    // The event carries the newly chosen category as its first value and the context given on
    // entering as its second.
    ASSERT_EQ(1u, rig.logged.size());
    EXPECT_EQ(kMgpEventCategory, rig.logged[0].event);
    EXPECT_EQ(13, rig.logged[0].key1);
    EXPECT_EQ("hot", rig.logged[0].value1);
    EXPECT_EQ(4, rig.logged[0].key2);
    EXPECT_EQ("menu", rig.logged[0].value2);
    view.TouchCategoryBar(140.0f, 20.0f);  // the same one: nothing
    view.TouchCategoryBar(320.0f, 20.0f);  // the right edge: nothing
    EXPECT_EQ(1u, rig.logged.size());
    ASSERT_TRUE(rig.Pump(module, [&] { return rig.services.Requests().size() >= 2; }, 30.0));
    // Index 0 is the page loaded on opening, so index 1 is the reload for the new category. The
    // local copy lets both iterators below come from one object.
    const support::LoggedRequest second = rig.services.Requests()[1];
    std::map<std::string, std::string> query(second.parameters.begin(), second.parameters.end());
    EXPECT_EQ("hot", query["cat"]);
}

TEST_F(MGPControllerTest, FramesForEachClientAndOrientation)
{
    struct Case {
        float width;
        float height;
        int orientation;
        bool turns;
        MgpRect webView;
    };
    // The narrow client keeps one frame whatever the orientation: 45 points above the web view and
    // 480 - 45 - 384 = 51 below it for the bars. The wide client fills the screen, with the sides
    // swapped for orientation 4.
    const Case cases[] = {
        {320.0f, 480.0f, 1, true, {0.0f, 45.0f, 320.0f, 384.0f}},
        {320.0f, 480.0f, 3, false, {0.0f, 45.0f, 320.0f, 384.0f}},
        {768.0f, 1024.0f, 1, true, {0.0f, 0.0f, 768.0f, 1024.0f}},
        {768.0f, 1024.0f, 4, true, {0.0f, 0.0f, 1024.0f, 768.0f}},
        {768.0f, 1024.0f, 9, false, {0.0f, 0.0f, 768.0f, 1024.0f}},
    };
    for (const Case& c : cases) {
        MgpSettings settings = rig.settings;
        settings.screenWidth = c.width;
        settings.screenHeight = c.height;
        MGPModule module(settings);
        rig.Attach(module);
        module.MTXMGP_EnterMoreGames(5, 6, 12, "en", "1.0", 77, "");
        MGPViewController& view = module.Controller()->View();
        EXPECT_EQ(c.turns, view.shouldAutorotateToInterfaceOrientation(c.orientation));
        // Called even for an orientation that was just refused, and the frame must then stay
        // upright.
        view.willRotateToInterfaceOrientation(c.orientation);
        EXPECT_EQ(c.webView, view.WebViewFrame()) << c.width << " " << c.orientation;
        // Any limit between 320 and 768 would do here; the wide client has no category bar.
        EXPECT_EQ(c.width > 512.0f, view.CategoryBar() == nullptr);
    }
}

}  // namespace
}  // namespace pelio
}  // namespace qx

namespace qx {
namespace pelio {
namespace {

TEST_F(MGPControllerTest, ImagesOnDiskAreNotFetchedAgainAndTheCopyIsSavedWhenTheQueueIsEmpty)
{
    rig.routes.SetPageOfImages(3);
    {
        MGPModule module(rig.settings);
        Open(module);
        ASSERT_TRUE(PageLoaded(module));
        EXPECT_EQ(3u, module.Controller()->View().ImagesQueued());
        // Not saved while images wait.
        module.MTXMGP_EnterBackground();
        EXPECT_FALSE(rig.dir.Exists("tmp/cachedPage"));
        ASSERT_TRUE(rig.Pump(module, [&] { return module.ImageLoader()->imgLoadingFinished(); }, 30.0));
        // Saves the copy first, then drops the loader and the cached page, so anything needed from
        // them has to be read before this call.
        module.MTXMGP_CleanUp();
        EXPECT_TRUE(rig.dir.Exists("tmp/cachedPage"));
        EXPECT_EQ(nullptr, module.ImageLoader());
        EXPECT_FALSE(module.HasCachedPage());
    }
    // Only the page copy is removed. The three images stay in the folder, so the second module
    // finds them and queues none.
    ASSERT_EQ(0, std::remove(rig.dir.Path("tmp/cachedPage").c_str()));
    MGPModule module(rig.settings);
    Open(module);
    ASSERT_TRUE(PageLoaded(module));
    EXPECT_EQ(0u, module.Controller()->View().ImagesQueued());
    // With an empty queue the copy can be written at once, without pumping.
    module.MTXMGP_EnterBackground();
    EXPECT_TRUE(rig.dir.Exists("tmp/cachedPage"));
    size_t imageRequests = 0;
    for (const support::LoggedRequest& request : rig.services.Requests())
        imageRequests += request.path.compare(0, 9, "/mgp/img/") == 0 ? 1 : 0;
    // The total over both modules: all three requests came from the first.
    EXPECT_EQ(3u, imageRequests);
}

TEST_F(MGPControllerTest, NewIdsReloadAnOpenPage)
{
    MGPModule module(rig.settings);
    module.MTXMGP_UpdateIds(1, 2, 3, "2.0", 4);  // no page open: nothing
    EXPECT_TRUE(rig.services.Requests().empty());
    Open(module);
    ASSERT_TRUE(PageLoaded(module));
    // All the ids differ from those used by Open except the second, so the values below can come
    // only from this call.
    module.MTXMGP_UpdateIds(50, 6, 13, "2.0", 88);
    ASSERT_TRUE(rig.Pump(module, [&] { return rig.services.Requests().size() >= 2; }, 30.0));
    const support::LoggedRequest again = rig.services.Requests()[1];
    std::map<std::string, std::string> query(again.parameters.begin(), again.parameters.end());
    EXPECT_EQ("88", query["gameid"]);
    EXPECT_EQ("13", query["sellid"]);
    EXPECT_EQ("50", query["deviceId"]);
    // One entry from opening and one from the reload; the call made before the page was open
    // recorded none.
    EXPECT_EQ(2u, rig.CountLogged(kMgpEventEntered));
}

}  // namespace
}  // namespace pelio
}  // namespace qx
