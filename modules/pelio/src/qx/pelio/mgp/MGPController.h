#pragma once
// The more-games page: the maker's catalogue of its other games, a web page
// of the more-games server shown over the game, with an offline copy of the
// last visit (its images downloaded) or a static page of the bundle.
//
// MGPModule holds what lives between visits (the host's handler, the cached
// page, the image loader, the registration) and opens and closes visits;
// MGPController is one visit (texts, address, analytics); MGPViewController
// its view (web view, bars, link handling, caching). Main thread only; the
// host's ticks (Update) move loads, downloads and the link timer on, with
// time from the settings' clock.
//
// Safer than the page once asked: its address carries the install id
// (never a hardware address) and goes out over https only; a tapped link
// opens only as an http or https address, and only the page's own close
// link ("javascript:back()") closes it; the offline copy takes images from
// the more-games host over https only, at most 200 a page.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qx/pelio/mgp/IMgpWebView.h"
#include "qx/pelio/mgp/MGPBars.h"
#include "qx/pelio/mgp/MGPImageLoader.h"
#include "qx/pelio/mgp/MgpBundle.h"
#include "qx/pelio/mgp/MgpTransfer.h"

namespace qx {
namespace pelio {

// The analytics events the page records.
enum MgpEvent : int32_t {
    kMgpEventEntered = 30001,
    kMgpEventGameLink = 30002,
    kMgpEventNavigation = 30004,
    kMgpEventCategory = 30005,
    kMgpEventFeaturedLink = 30017,
    kMgpEventSidebarLink = 30018,
};

struct MgpSettings {
    // The built-in server, when "MGServerAddr" gives none.
    static constexpr const char* kDefaultServerAddress = "https://moregames.zarn.invalid";

    std::string bundleFolder;  // "mgpconfig.plist", the strings, the static page, the bar images
    std::string tempFolder;    // ends with "/": "cachedPage", "loggedIn", "images/"
    std::string serverAddress; // "MGServerAddr"; "" for the built-in one
    bool wifiOffHack = false;  // "WiFiOffHack"
    std::string caFile;
    std::string installId;     // qx::Platform::GetDeviceID
    std::string countryCode = "US";
    float screenWidth = 320.0f;
    float screenHeight = 480.0f;
    int orientation = 1;  // 1 portrait, 2 upside down, 3 and 4 landscape
    std::function<double()> clock;
    // "W", "G" or "N"; "W" when not given.
    std::function<std::string()> networkType;
    // The web view of a visit; a headless one when not given.
    std::function<MgpWebViewPtr()> makeWebView;
    // Analytics (event, key, value, key, value); the service module's
    // LogOrvoServer when not given. A forced upload; PostEventsData.
    std::function<void(int32_t, int32_t, const std::string&, int32_t, const std::string&)> logEvent;
    std::function<void()> postEvents;
    // Opens a link outside the game; PELIO::OpenURL when not given.
    std::function<void(const std::string&)> openLink;
    // Shows an alert with its message; true while it stays on screen
    // (until MGPViewController::AlertDismissed). Logged and gone at once
    // when not given.
    std::function<bool(const std::string&)> showAlert;
    TitleMeasure measureTitle;
};

class MGPModule;
class MGPViewController;

class MGPController {
public:
    static constexpr double kLinkDelaySeconds = 3.0;

    MGPController(MGPModule& module, const MgpSettings& settings);
    ~MGPController();

    void enterMGP();
    void exitMGP();
    void loadJSONFiles();
    // The text of an id, "" when none.
    std::string getString(const std::string& id) const;
    void loadWeb(const std::string& category);
    std::string getNetworkConnectionType() const;
    void logServer(int32_t event, int32_t key1, const std::string& value1, int32_t key2, const std::string& value2);
    void onPostEventsDone();
    std::string serverAddress() const;
    // The page's address for a category, or "" when the server's address
    // is not https.
    std::string PageAddress(const std::string& category) const;

    MGPViewController& View() { return *mgpView; }
    const MgpSettings& Settings() const { return m_Settings; }
    MGPModule& Module() { return m_Module; }
    double Now() const { return m_Settings.clock ? m_Settings.clock() : 0.0; }

    MgpStrings strings;
    int32_t mHardwareID = 0;
    int32_t mProductID = 0;
    int32_t mApplicationSellID = 0;
    std::string mLangCode;
    std::string mApplicationVersion;
    std::string mContext;
    std::string mTargetURL;
    bool exitedMGP = false;
    int mClientType = 0;
    int32_t mGameId = 0;
    bool openingBrowser = false;
    bool alertPresent = false;
    bool windowVisible = false;

private:
    MGPModule& m_Module;
    MgpSettings m_Settings;
    std::unique_ptr<MGPViewController> mgpView;
};

class MGPViewController : public IMgpWebViewDelegate {
public:
    explicit MGPViewController(MGPController& controller);
    ~MGPViewController() override;

    void initMGPView();
    void calcViewFrames(int orientation);
    void displayWebView(const std::string& url);
    void displayWebViewFromData(const std::string& html, const std::string& baseFolder);
    void loadLocalPage();
    void downloadPage();
    // Queues one image of the page; false when it is refused or on disk.
    bool SaveImage(const std::string& reference, const std::string& name);
    void showAlert(const std::string& message);
    void AlertDismissed();
    void showBackButton();
    void openTargetURL();
    void backAction();
    // Rotation: whether the client turns to an orientation (the large
    // screen to any, the phone only to portrait), and the frames made for
    // the new one. The page is not told: its scripts do not run here.
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    void willRotateToInterfaceOrientation(int orientation);
    // A touch that ends on the category bar, in the bar's points.
    void TouchCategoryBar(float x, float y);
    // The host's tick: the web view and the link timer.
    void Update();

    bool ShouldStartLoad(const std::string& url, NavigationType type) override;
    void DidStartLoad() override { webLoadingStarted = true; }
    void DidFinishLoad() override;
    void DidFailLoad() override;

    IMgpWebView* WebView() { return mWebView.get(); }
    MGPCatBar* CategoryBar() { return catBar.get(); }
    MGPNavBar* NavigationBar() { return navBar.get(); }
    const MgpRect& WebViewFrame() const { return m_WebViewFrame; }
    bool HasBackButton() const { return m_HasBackButton; }
    const MgpRect& BackButtonFrame() const { return m_BackButton; }
    size_t ImagesQueued() const { return m_ImagesQueued; }
    size_t ImagesRefused() const { return m_ImagesRefused; }

    std::string connectionType;
    bool showingLocalData = false;
    bool webLoadingStarted = false;
    bool landscapeMode = false;
    bool indicatorRunning = false;

    // True for the page's own close link.
    static bool IsCloseLink(const std::string& url);

private:
    bool InternalLinkTapped(const std::string& url);
    std::string InternalCurrentCategory() const;
    void InternalRetireWebView();

    MGPController& mgpController;
    MgpWebViewPtr mWebView;
    std::vector<MgpWebViewPtr> m_RetiredWebViews;
    std::unique_ptr<MGPCatBar> catBar;
    std::unique_ptr<MGPNavBar> navBar;
    MgpRect m_WebViewFrame;
    MgpRect m_BackButton;
    bool m_HasBackButton = false;
    float m_ScreenWidth = 0.0f;
    float m_ScreenHeight = 0.0f;
    bool m_LinkTimerArmed = false;
    double m_LinkTimerAt = 0.0;
    size_t m_ImagesQueued = 0;
    size_t m_ImagesRefused = 0;
};

// What lives between visits, and the entry functions of the page.
class MGPModule {
public:
    // The host handler hears MTX_EVENT_MORE_GAMES_EXIT (33), request id 0,
    // no payload.
    typedef std::function<void(int32_t event, int32_t requestId, void* payload)> Handler;

    explicit MGPModule(const MgpSettings& settings);
    ~MGPModule();

    int MTXMGP_RegisterHandler(const Handler& handler);
    int MTXMGP_EnterMoreGames(int32_t hardwareId, int32_t productId, int32_t sellId, const std::string& langCode,
                              const std::string& applicationVersion, int32_t pageId, const std::string& context);
    int MTXMGP_ExitMoreGames();
    void MTXMGP_UpdateIds(int32_t hardwareId, int32_t productId, int32_t sellId, const std::string& applicationVersion,
                          int32_t pageId);
    void MTXMGP_SendLogin(int32_t pageId);
    void MTXMGP_LoginDone();
    void MTXMGP_StartUp();
    void MTXMGP_SaveData();
    void MTXMGP_EnterBackground();
    void MTXMGP_CleanUp();
    void MTXMGP_ResumeMoreGames();
    // The library's upload events 1 and 2 while the page is open.
    void MGPMTXEventHandler(int32_t event);
    // The host's tick (every frame; the image queue steps each 0.05 s).
    void Update();

    bool bShowingMoreGames = false;
    std::string mCachedHTMLData;
    bool HasCachedPage() const { return m_HasCachedPage; }
    void SetCachedPage(const std::string& page)
    {
        mCachedHTMLData = page;
        m_HasCachedPage = true;
    }

    MGPController* Controller() { return m_Controller.get(); }
    MGPImageLoader* ImageLoader() { return m_ImageLoader.get(); }
    MGPImageLoader& EnsureImageLoader();
    const MgpSettings& Settings() const { return m_Settings; }
    bool LoginRunning() const { return m_Login != nullptr; }

private:
    struct Login;
    void InternalPollLogin();

    MgpSettings m_Settings;
    Handler m_Handler;
    std::unique_ptr<MGPController> m_Controller;
    std::unique_ptr<MGPController> m_Closing;
    std::unique_ptr<MGPImageLoader> m_ImageLoader;
    std::unique_ptr<Login> m_Login;
    bool m_HasCachedPage = false;
    double m_NextImageTick = 0.0;
};

}  // namespace pelio
}  // namespace qx
