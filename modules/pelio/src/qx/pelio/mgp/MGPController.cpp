/*
 * Runs the more-games page from entry to exit: it picks a live, saved or bundled page, shows it in
 * a web view, logs what the player does and hands tapped game links to the browser. MGPModule owns
 * one MGPController per visit, which owns the MGPViewController that acts as the web view's
 * delegate. A finished live load is copied into the module's page cache, and its images go to the
 * module's image loader, so the page can be shown offline later. Module Update() drives web view,
 * link timer, registration and images, and frees objects set aside because they may still be on
 * the call stack.
 */
#include "qx/pelio/mgp/MGPController.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qx/QXString.h"
#include "qx/pelio/MTXEvents.h"
#include "qx/pelio/PELIO.h"
#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/mgp/HeadlessMgpWebView.h"
#include "qx/pelio/mgp/MgpPage.h"

namespace qx {
namespace pelio {

namespace {

const char* const kConfigFile = "mgpconfig.plist";
// This name and the next are appended to tempFolder with no separator, so tempFolder has to end in
// one. Paths in bundleFolder get their "/" added where they are built.
const char* const kCachedPageFile = "cachedPage";
const char* const kLoggedInFile = "loggedIn";

// stat() also succeeds for a folder, and any failure of it, not just an absent file, counts as
// "does not exist".
bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A whole decimal number (a sign allowed); false for anything else.
bool ReadInteger(const std::string& text, long& value)
{
    // At most 10 characters, sign included. Where long is 32 bits, ten digits can still exceed it,
    // and strtol then gives the nearest limit.
    if (text.empty() || text.size() > 10)
        return false;
    // Skips one sign: "+12" is checked from index 1 and gives 12, while a lone "-" has nothing
    // after its sign and is refused by the next test.
    size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at == text.size())
        return false;
    for (size_t i = at; i < text.size(); ++i) {
        // The cast matters: isdigit is undefined for a negative char, which bytes above 127 can
        // be. The same holds for tolower in Lower().
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// --- MGPController -------------------------------------------------------

MGPController::MGPController(MGPModule& module, const MgpSettings& settings) : m_Module(module), m_Settings(settings)
{
    // Both sides must exceed 512 for the large-screen client (1): 768x1024 gives 1, 320x568 gives
    // 0, and a side of exactly 512 gives 0.
    mClientType = settings.screenWidth > 512.0f && settings.screenHeight > 512.0f ? 1 : 0;
    mgpView.reset(new MGPViewController(*this));
}

MGPController::~MGPController() = default;

// Texts are loaded first because building the view already asks getString() for titles and alert
// messages. MTXMGP_UpdateIds calls this again on an open page, which rebuilds the view and logs
// another entry.
void MGPController::enterMGP()
{
    loadJSONFiles();
    mgpView->initMGPView();
    windowVisible = true;
    logServer(kMgpEventEntered, 4, mContext, 0, std::string());
}

// The controller outlives this call until the next tick. The exitedMGP flag keeps late load
// results from acting and a pending link from opening in that time.
void MGPController::exitMGP()
{
    exitedMGP = true;
    windowVisible = false;
}

// Works in two steps: the config names a strings file, and that file supplies the texts for
// mLangCode. After any failure the map is empty, so getString() returns "" for each id and the
// page still opens.
void MGPController::loadJSONFiles()
{
    strings.clear();
    std::string bytes;
    std::map<std::string, std::string> config;
    if (!ReadMgpFile(m_Settings.bundleFolder + "/" + kConfigFile, bytes) || !ReadPlistTexts(bytes, config) ||
        config.empty()) {
        QX_LOG(g_PELIOWarn) << "Error!!!!!!Default asset settings file not found: \"mgpconfig.plist\".\n";
        return;
    }
    const std::string name = config["StringsFile"];
    const std::string path = m_Settings.bundleFolder + "/" + name;
    // The name must be a plain file name: one with a "/" is refused, so the path stays directly
    // inside the bundle folder. A file without texts for the language counts as a failure too.
    if (name.empty() || name.find('/') != std::string::npos || !ReadMgpFile(path, bytes) ||
        !ReadMgpStrings(bytes, "strings", mLangCode, strings) || strings.empty()) {
        strings.clear();
        QX_LOG(g_PELIOWarn) << "Error!!!!!!Error messages file or targeted language not found: " << path << "\n";
    }
}

std::string MGPController::getString(const std::string& id) const
{
    const auto found = strings.find(id);
    return found == strings.end() ? std::string() : found->second;
}

std::string MGPController::serverAddress() const
{
    return m_Settings.serverAddress.empty() ? std::string(MgpSettings::kDefaultServerAddress) : m_Settings.serverAddress;
}

// Builds the live page's address from the ids, language and screen size, so these must be set
// before a load. Returns "" when the server's address is not https, which loadWeb() takes as a
// failed load.
std::string MGPController::PageAddress(const std::string& category) const
{
    const std::string server = serverAddress();
    if (!MgpTransfer::IsHttpsAddress(server + "/")) {
        QX_LOG(g_PELIOWarn) << "MGP: the more-games server's address is not https; the page is not loaded\n";
        return std::string();
    }
    char size[64];
    // Sizes are written without decimals: a 320 by 480 screen gives "&width=320&height=480".
    // snprintf cuts the text at the buffer's end rather than writing past it.
    std::snprintf(size, sizeof size, "&width=%.0f&height=%.0f", static_cast<double>(m_Settings.screenWidth),
                  static_cast<double>(m_Settings.screenHeight));
    std::string url = server + "/kestro-iphone-gameframe/moregames.jsp?gameid=" + std::to_string(mGameId) +
                      "&gamelocale=" + PercentEncode(mLangCode) + "&country=" + PercentEncode(m_Settings.countryCode) +
                      "&udid=" + PercentEncode(m_Settings.installId) + "&sellid=" + std::to_string(mApplicationSellID) +
                      size + "&deviceId=" + std::to_string(mHardwareID);
    // Only the phone client has categories, so the large-screen address carries no "cat".
    if (mClientType == 0)
        url += "&cat=" + PercentEncode(category);
    return url;
}

void MGPController::loadWeb(const std::string& category)
{
    const std::string url = PageAddress(category);
    if (url.empty()) {
        mgpView->showAlert(getString("ServerErrMsg"));
        mgpView->loadLocalPage();
        return;
    }
    mgpView->displayWebView(url);
}

// Without a networkType callback the answer is "W". An answer other than "W", "G" or "N" becomes
// "N", which leads to the local page instead of a live load.
std::string MGPController::getNetworkConnectionType() const
{
    const std::string type = m_Settings.networkType ? m_Settings.networkType() : std::string("W");
    if (type != "W" && type != "G" && type != "N") {
        QX_LOG(g_PELIOWarn) << "Error. Could not recover network reachability flags\n";
        return "N";
    }
    return type;
}

// A logEvent callback replaces the PELIO service entirely; the event goes to one of them, not to
// both.
void MGPController::logServer(int32_t event, int32_t key1, const std::string& value1, int32_t key2,
                              const std::string& value2)
{
    if (m_Settings.logEvent) {
        m_Settings.logEvent(event, key1, value1, key2, value2);
        return;
    }
    PELIO::GetPELIO().LogOrvoServer(event, key1, StringFromStdString(value1), key2, StringFromStdString(value2));
}

void MGPController::onPostEventsDone()
{
    mgpView->openTargetURL();
}

// --- MGPViewController ---------------------------------------------------

MGPViewController::MGPViewController(MGPController& controller) : mgpController(controller) {}

// The web view keeps a raw pointer to this object as its delegate, so the pointer is cleared
// before the view is destroyed. Retired views had theirs cleared when they were set aside.
MGPViewController::~MGPViewController()
{
    if (mWebView)
        mWebView->SetDelegate(nullptr);
}

// Builds the whole view anew. Both bars are dropped first so that calcViewFrames() does not lay
// out bars of an earlier entry; it has to run before they are made, since they need the screen
// size it sets.
void MGPViewController::initMGPView()
{
    catBar.reset();
    navBar.reset();
    const MgpSettings& settings = mgpController.Settings();
    calcViewFrames(settings.orientation);
    if (mgpController.mClientType == 0) {
        navBar.reset(new MGPNavBar());
        navBar->initNavBar(m_ScreenWidth, mgpController.mLangCode, mgpController.getString("MoreStr"),
                           mgpController.getString("GamesStr"), settings.measureTitle);
    }
    mgpController.mTargetURL.clear();
    // wifiOffHack forces the offline path without asking for the network type.
    connectionType = settings.wifiOffHack ? std::string("N") : mgpController.getNetworkConnectionType();
    if (connectionType == "N") {
        showAlert(mgpController.getString("AlertMsgStr"));
        loadLocalPage();
    } else {
        showingLocalData = false;
        if (mgpController.mClientType == 1) {
            mgpController.loadWeb(std::string());
        } else {
            catBar.reset(new MGPCatBar());
            // The bar fills the lowest 50 points: on a screen 480 high it starts at y = 430. It is
            // made only with a connection, so code that uses catBar must accept a null one.
            catBar->initCatBar(MgpRect{0.0f, m_ScreenHeight - 50.0f, m_ScreenWidth, 50.0f},
                               [this](const std::string& id) { return mgpController.getString(id); },
                               BundleBarImages(settings.bundleFolder));
            mgpController.loadWeb(catBar->CurrentCategory());
        }
    }
    showBackButton();
    mgpController.exitedMGP = false;
    webLoadingStarted = false;
}

// Sets the screen size, the web view's frame and any existing bars for an orientation.
// Orientations 3 and 4 count as landscape, and only the large-screen client swaps its sides:
// 768x1024 becomes 1024x768.
void MGPViewController::calcViewFrames(int orientation)
{
    const MgpSettings& settings = mgpController.Settings();
    landscapeMode = orientation == 3 || orientation == 4;
    if (mgpController.mClientType == 1 && landscapeMode) {
        m_ScreenWidth = settings.screenHeight;
        m_ScreenHeight = settings.screenWidth;
    } else {
        m_ScreenWidth = settings.screenWidth;
        m_ScreenHeight = settings.screenHeight;
        landscapeMode = false;
    }
    if (mgpController.mClientType == 1) {
        m_WebViewFrame = MgpRect{0.0f, 0.0f, m_ScreenWidth, m_ScreenHeight};
    } else {
        // On a phone 480 points high this gives 480 - 44 - 50 - 2 = 384, so the page covers 45 to
        // 429 and leaves one point free on each side, between the 44-point top bar and the
        // category bar at 430.
        m_WebViewFrame = MgpRect{0.0f, 45.0f, m_ScreenWidth, m_ScreenHeight - 44.0f - 50.0f - 2.0f};
        if (connectionType == "N")
            m_WebViewFrame.height += 50.0f;
    }
    if (navBar)
        navBar->initNavBar(m_ScreenWidth, mgpController.mLangCode, mgpController.getString("MoreStr"),
                           mgpController.getString("GamesStr"), settings.measureTitle);
    if (catBar) {
        // A copy, because CurrentCategory() returns a reference into the bar that is set up again
        // on the next line. The copy then restores the player's selection.
        const std::string current = catBar->CurrentCategory();
        catBar->initCatBar(MgpRect{0.0f, m_ScreenHeight - 50.0f, m_ScreenWidth, 50.0f},
                           [this](const std::string& id) { return mgpController.getString(id); },
                           BundleBarImages(settings.bundleFolder));
        catBar->unselectAll();
        catBar->setCategory(current);
    }
}

// Each load gets a new web view. The delegate is set before LoadURL() so that a result reported
// from inside the load is not lost.
void MGPViewController::displayWebView(const std::string& url)
{
    const MgpSettings& settings = mgpController.Settings();
    InternalRetireWebView();
    mWebView = settings.makeWebView ? settings.makeWebView() : MgpWebViewPtr(new HeadlessMgpWebView(settings.caFile));
    mWebView->SetDelegate(this);
    indicatorRunning = true;
    mWebView->LoadURL(url);
    showBackButton();
}

// Like displayWebView() but for text already in memory, with no running indicator. baseFolder is
// where the page's relative references are looked up.
void MGPViewController::displayWebViewFromData(const std::string& html, const std::string& baseFolder)
{
    const MgpSettings& settings = mgpController.Settings();
    InternalRetireWebView();
    mWebView = settings.makeWebView ? settings.makeWebView() : MgpWebViewPtr(new HeadlessMgpWebView(settings.caFile));
    mWebView->SetDelegate(this);
    mWebView->LoadHTML(html, baseFolder);
    showBackButton();
}

// Prefers the page saved from an earlier live load, then the bundle's static page. If neither can
// be read an empty page is shown, so a web view exists in each case.
void MGPViewController::loadLocalPage()
{
    showingLocalData = true;
    // Applies when a live load failed although there is a connection: on a 480-point phone the
    // height goes from 384 to 434 and the page then ends at 479.
    if (mgpController.mClientType == 0 && m_WebViewFrame.height > 0.0f && connectionType != "N")
        m_WebViewFrame.height += 50.0f;
    MGPModule& module = mgpController.Module();
    const MgpSettings& settings = mgpController.Settings();
    if (module.HasCachedPage()) {
        // The base is the temp folder here, where the image loader works, and the bundle folder
        // for the static page below.
        displayWebViewFromData(module.mCachedHTMLData, settings.tempFolder);
        return;
    }
    const std::string name = mgpController.getString("StaticPage");
    std::string page;
    if (name.empty() || name.find('/') != std::string::npos ||
        !ReadMgpFile(settings.bundleFolder + "/" + name, page)) {
        QX_LOG(g_PELIOWarn) << "MGP: no static page in the bundle\n";
        page.clear();
    }
    displayWebViewFromData(page, settings.bundleFolder + "/");
}

void MGPViewController::DidFinishLoad()
{
    if (mgpController.exitedMGP)
        return;
    indicatorRunning = false;
    downloadPage();
}

void MGPViewController::DidFailLoad()
{
    // A failure of the local page itself is ignored; otherwise it would call loadLocalPage() again
    // and could repeat without end.
    if (mgpController.exitedMGP || showingLocalData)
        return;
    indicatorRunning = false;
    showAlert(mgpController.getString("ServerErrMsg"));
    loadLocalPage();
}

// Copies a finished live page into the module's cache and queues its images. Offline and local
// pages are left out, so that a static page never replaces the saved live one.
void MGPViewController::downloadPage()
{
    if (connectionType == "N" || showingLocalData || !mWebView)
        return;
    std::string page = mWebView->EvaluateScript(IMgpWebView::kOuterHTMLScript);
    if (page.empty())
        return;  // nothing to read from this view
    // An error page can arrive as a successful load. It is recognised by this text and swapped for
    // the local page before it could reach the cache.
    if (page.find("HTTP ERROR") != std::string::npos) {
        showAlert(mgpController.getString("ServerErrMsg"));
        loadLocalPage();
        return;
    }
    // The scan is given the page server's host, against which image references are judged. Inline
    // backgrounds are taken from the page text, image sources from a script run in the view.
    MgpImageScan scan(MgpTransfer::HostOf(mgpController.serverAddress() + "/"));
    scan.ScanBackgrounds(page);
    scan.ScanSources(mWebView->EvaluateScript(IMgpWebView::kImageSourcesScript), page);
    m_ImagesRefused = scan.Refused();
    m_ImagesQueued = 0;
    for (const MgpImage& image : scan.Images()) {
        // Counts newly queued images only; one already on disk makes SaveImage() return false and
        // is not counted.
        if (SaveImage(image.reference, image.name))
            ++m_ImagesQueued;
    }
    mgpController.Module().SetCachedPage(page);
}

// Returns true only if the loader took the image. False covers a file that already exists, a
// refused address and a refusal by the loader, so it does not by itself mean an error.
bool MGPViewController::SaveImage(const std::string& reference, const std::string& name)
{
    MGPImageLoader& loader = mgpController.Module().EnsureImageLoader();
    if (FileExists(loader.ImagePath(name)))
        return false;
    // The address is checked again after its quotes are removed, because the stripped text is what
    // gets requested.
    const std::string address = StripQuotes(reference);
    MgpImageScan check(MgpTransfer::HostOf(mgpController.serverAddress() + "/"));
    if (!check.Accepts(address))
        return false;
    return loader.addImage(address, name);
}

void MGPViewController::showAlert(const std::string& message)
{
    const MgpSettings& settings = mgpController.Settings();
    if (settings.showAlert) {
        // The callback's result says whether an alert is now up. While it is, backAction() does
        // nothing, so AlertDismissed() must be called once the alert closes. Without a callback
        // the flag stays as it was.
        mgpController.alertPresent = settings.showAlert(message);
        return;
    }
    QX_LOG(g_PELIOWarn) << "MGP: alert: " << message << "\n";
}

void MGPViewController::AlertDismissed()
{
    mgpController.alertPresent = false;
}

void MGPViewController::showBackButton()
{
    m_HasBackButton = false;
    if (mgpController.mClientType != 1)
        return;
    m_HasBackButton = ShowBackButton(BundleBarImages(mgpController.Settings().bundleFolder), m_BackButton);
}

// Ignores case and trailing semicolons and spaces: "JavaScript:back(); " becomes
// "javascript:back()" and matches.
bool MGPViewController::IsCloseLink(const std::string& url)
{
    std::string text = Lower(url);
    while (!text.empty() && (text.back() == ';' || text.back() == ' '))
        text.pop_back();
    return text == "javascript:back()";
}

std::string MGPViewController::InternalCurrentCategory() const
{
    return mgpController.mClientType == 0 && catBar ? catBar->CurrentCategory() : std::string();
}

// Tells the web view whether to go on with a load. Tapped links never load in the view: they are
// handled here and answered with false.
bool MGPViewController::ShouldStartLoad(const std::string& url, NavigationType type)
{
    if (type == kOther) {
        const size_t hash = url.find('#');
        long fragment = 0;
        // The page reports inner navigation through a number after "#": an address ending in "#5"
        // logs "5" with the current category. Zero, negative or non-numeric fragments log nothing.
        if (hash != std::string::npos && ReadInteger(url.substr(hash + 1), fragment) && fragment > 0)
            mgpController.logServer(kMgpEventNavigation, 12, url.substr(hash + 1), 13, InternalCurrentCategory());
        return true;
    }
    if (type != kLinkClicked)
        return true;
    InternalLinkTapped(url);
    return false;
}

// Handles a tapped link: closes the page, refuses the link, or logs it and arms the delayed
// opening. ShouldStartLoad() ignores the result, since the link does not load in the view either
// way.
bool MGPViewController::InternalLinkTapped(const std::string& url)
{
    if (IsCloseLink(url)) {
        mgpController.Module().MTXMGP_ExitMoreGames();
        return true;
    }
    const std::string lower = Lower(url);
    // The scheme is compared in lower case, but the link itself is kept as tapped, because paths
    // and values can depend on case.
    const bool web = lower.compare(0, 8, "https://") == 0 || lower.compare(0, 7, "http://") == 0;
    if (!web || url.find("back()") != std::string::npos || url.size() > 2048) {
        QX_LOG(g_PELIOWarn) << "MGP: a tapped link that is not a web address refused\n";
        return false;
    }
    std::string product;
    std::string category;
    bool featured = false;
    long sidebar = 0;
    const size_t question = url.find('?');
    if (question != std::string::npos) {
        std::string query = url.substr(question + 1);
        const size_t hash = query.find('#');
        if (hash != std::string::npos)
            query.erase(hash);
        size_t start = 0;
        // Splits the query at "&". For "p=9&ft=yes&sb=3" the product is "9", featured is true and
        // sidebar is 3. The "<=" lets a query ending in "&" make one last pass over an empty part,
        // which is skipped for lack of "=".
        while (start <= query.size()) {
            const size_t amp = query.find('&', start);
            const std::string part = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            const size_t equals = part.find('=');
            // A part needs exactly one "=", so "p=a=b" is skipped. Values are used as they stand,
            // without percent-decoding, and a repeated key keeps its last value.
            if (equals != std::string::npos && part.find('=', equals + 1) == std::string::npos) {
                const std::string key = part.substr(0, equals);
                const std::string value = part.substr(equals + 1);
                if (key == "p") {
                    product = value;
                } else if (key == "ft") {
                    const std::string v = Lower(value);
                    long number = 0;
                    featured = v == "true" || v == "yes" || (ReadInteger(v, number) && number != 0);
                } else if (key == "cat") {
                    category = value;
                } else if (key == "sb") {
                    long number = 0;
                    sidebar = ReadInteger(value, number) ? number : 0;
                }
            }
            if (amp == std::string::npos)
                break;
            start = amp + 1;
        }
    }
    // On the phone the bar's selection wins over a "cat" in the link; the link's own value counts
    // only on the large-screen client.
    if (mgpController.mClientType == 0)
        category = InternalCurrentCategory();
    // Exactly one event is logged per link, and featured wins over sidebar: with ft=1 and sb=3 the
    // featured event goes out. A sidebar value below 1 means an ordinary game link.
    if (featured)
        mgpController.logServer(kMgpEventFeaturedLink, 12, product, 13, category);
    else if (sidebar < 1)
        mgpController.logServer(kMgpEventGameLink, 12, product, 13, category);
    else
        mgpController.logServer(kMgpEventSidebarLink, 12, product, 15, std::to_string(sidebar));
    const MgpSettings& settings = mgpController.Settings();
    // Events are sent before the browser takes over. If completion is reported from inside this
    // call, mTargetURL is not yet set, and the link then waits for the timer below.
    if (settings.postEvents)
        settings.postEvents();
    else
        PELIO::GetPELIO().PostEventsData();
    if (connectionType == "N") {
        showAlert(mgpController.getString("AlertMsgStr"));
        return true;
    }
    // From here the link opens on whichever comes first, the end of the event post or the timer.
    // Another tap before that replaces the target and restarts the delay.
    mgpController.mTargetURL = url;
    indicatorRunning = true;
    mgpController.openingBrowser = true;
    m_LinkTimerArmed = true;
    m_LinkTimerAt = mgpController.Now() + MGPController::kLinkDelaySeconds;
    return true;
}

// Can be reached twice for one tap, from onPostEventsDone() and from the timer. The first call
// empties mTargetURL, so the second finds nothing to open.
void MGPViewController::openTargetURL()
{
    indicatorRunning = false;
    if (mgpController.exitedMGP || mgpController.mTargetURL.empty())
        return;
    mgpController.openingBrowser = false;
    // Copied and cleared before the link is handed out, so that a call back into this method
    // during the opening does not open it again.
    const std::string target = mgpController.mTargetURL;
    mgpController.mTargetURL.clear();
    const MgpSettings& settings = mgpController.Settings();
    if (settings.openLink)
        settings.openLink(target);
    else
        PELIO::OpenURL(StringFromStdString(target));
}

// Ignored while a link waits to open or an alert is up, so the page cannot be left in the middle
// of either.
void MGPViewController::backAction()
{
    if (mgpController.openingBrowser || mgpController.alertPresent)
        return;
    indicatorRunning = false;
    if (mWebView)
        mWebView->StopLoading();
    mgpController.Module().MTXMGP_ExitMoreGames();
}

// The large-screen client accepts orientations 1 to 4, the phone only 1. Other values are refused
// for both.
bool MGPViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    if (orientation < 1 || orientation > 4)
        return false;
    return mgpController.mClientType == 1 || orientation == 1;
}

void MGPViewController::willRotateToInterfaceOrientation(int orientation)
{
    if (!shouldAutorotateToInterfaceOrientation(orientation))
        return;
    calcViewFrames(orientation);
}

void MGPViewController::TouchCategoryBar(float x, float y)
{
    if (!catBar)
        return;
    const std::string changed = catBar->receiveTouchPoint(x, y);
    // An empty answer means the touch hit no new category, so touching the current one neither
    // logs nor reloads.
    if (changed.empty())
        return;
    mgpController.logServer(kMgpEventCategory, 13, changed, 4, mgpController.mContext);
    mgpController.loadWeb(changed);
}

void MGPViewController::InternalRetireWebView()
{
    // The old view may be the caller of this change (a delegate call from
    // inside its load): it goes at the next tick.
    if (mWebView) {
        mWebView->SetDelegate(nullptr);
        m_RetiredWebViews.push_back(std::move(mWebView));
    }
}

void MGPViewController::Update()
{
    // Cleared before the current view runs: a view retired during this tick may still be on the
    // stack and has to last until the next one.
    m_RetiredWebViews.clear();
    if (mWebView)
        mWebView->Update();
    // Disarmed before the call, so it fires once per tap. If the page was closed during the view's
    // update, openTargetURL() sees exitedMGP and opens nothing.
    if (m_LinkTimerArmed && mgpController.Now() >= m_LinkTimerAt) {
        m_LinkTimerArmed = false;
        openTargetURL();
    }
}

// --- MGPModule -----------------------------------------------------------

struct MGPModule::Login {
    // One registration request. A set m_Login is what marks a request as under way.
    MgpTransfer transfer;
};

MGPModule::MGPModule(const MgpSettings& settings) : m_Settings(settings) {}

MGPModule::~MGPModule()
{
    // The controller refers back to this module for its cache and image loader, so it goes before
    // the module's own members are destroyed.
    m_Controller.reset();
}

int MGPModule::MTXMGP_RegisterHandler(const Handler& handler)
{
    m_Handler = handler;
    return 1;
}

MGPImageLoader& MGPModule::EnsureImageLoader()
{
    if (!m_ImageLoader)
        m_ImageLoader.reset(new MGPImageLoader(m_Settings.tempFolder, m_Settings.caFile, m_Settings.clock));
    return *m_ImageLoader;
}

// Starts a visit with a fresh controller. An open controller is destroyed here at once, so this
// must not be called from inside one of its calls; MTXMGP_ExitMoreGames() moves it aside first.
int MGPModule::MTXMGP_EnterMoreGames(int32_t hardwareId, int32_t productId, int32_t sellId,
                                     const std::string& langCode, const std::string& applicationVersion,
                                     int32_t pageId, const std::string& context)
{
    bShowingMoreGames = true;
    EnsureImageLoader();
    m_Controller.reset(new MGPController(*this, m_Settings));
    MGPController& controller = *m_Controller;
    controller.mHardwareID = hardwareId;
    controller.mProductID = productId;
    controller.mGameId = pageId;
    controller.mApplicationSellID = sellId;
    controller.mLangCode = langCode;
    controller.mApplicationVersion = applicationVersion;
    controller.mContext = context;
    // The ids, language and context must be set by now, because this call already loads texts and
    // builds the page's address.
    controller.enterMGP();
    // One line a visit, so that a run's log shows what the page went to.
    const char* shown = !controller.View().showingLocalData ? "loading the live page"
                        : m_HasCachedPage                   ? "the saved copy"
                                                            : "the bundle's static page";
    QX_LOG(qx::log::info) << "MGP: the more-games page is open (" << shown << ")\n";
    return 1;
}

// Returns 0 without calling the handler when no page is open, so a second exit is harmless. The
// handler runs after m_Controller has been emptied and may therefore open a new visit.
int MGPModule::MTXMGP_ExitMoreGames()
{
    bShowingMoreGames = false;
    if (!m_Controller)
        return 0;
    m_Controller->exitMGP();
    // The controller may be on the stack of this call (a tapped close
    // link): it goes at the next tick.
    m_Closing = std::move(m_Controller);
    if (m_Handler)
        m_Handler(MTX_EVENT_MORE_GAMES_EXIT, 0, nullptr);
    return 1;
}

// Takes new ids into an open page and reloads it by entering again. Language and context stay
// those of the visit; without an open page nothing is stored.
void MGPModule::MTXMGP_UpdateIds(int32_t hardwareId, int32_t productId, int32_t sellId,
                                 const std::string& applicationVersion, int32_t pageId)
{
    if (!m_Controller)
        return;
    m_Controller->mHardwareID = hardwareId;
    m_Controller->mProductID = productId;
    m_Controller->mApplicationSellID = sellId;
    m_Controller->mApplicationVersion = applicationVersion;
    m_Controller->mGameId = pageId;
    m_Controller->enterMGP();
}

// Registers the device once: a request under way or a flag file holding exactly "1" stops it. The
// request may take two minutes at most.
void MGPModule::MTXMGP_SendLogin(int32_t pageId)
{
    std::string flag;
    if (m_Login || (ReadMgpFile(m_Settings.tempFolder + kLoggedInFile, flag, 16) && flag == "1"))
        return;
    const std::string server =
        m_Settings.serverAddress.empty() ? std::string(MgpSettings::kDefaultServerAddress) : m_Settings.serverAddress;
    const std::string url = server + "/kestro-rest/auth/login";
    // The install id names the device; no hardware address goes out.
    const std::string body = "socialid=" + PercentEncode(m_Settings.installId) +
                             "&networkname=apple&screenname=guest&gameid=" + std::to_string(pageId) +
                             "&clienttype=iphone";
    QX_LOG(g_PELIOTrace) << "MGPLogin: URL: " << MgpTransfer::WithoutQuery(url) << "\n";
    m_Login.reset(new Login());
    MgpTransferLimits limits;
    limits.totalTimeoutMs = 120000;
    if (!m_Login->transfer.Start(url, &body, m_Settings.caFile, limits)) {
        QX_LOG(g_PELIOTrace) << "MGPLogin: Connection Fail -- " << MgpTransfer::WithoutQuery(url) << "\n";
        // A request that could not start is dropped without writing the flag, so a later call
        // tries again.
        MTXMGP_LoginDone();
    }
}

void MGPModule::InternalPollLogin()
{
    if (!m_Login)
        return;
    const MgpTransfer::State state = m_Login->transfer.Poll();
    if (state == MgpTransfer::State::Running)
        return;
    QX_LOG(g_PELIOTrace) << "MGPLogin: Http Response Code: " << m_Login->transfer.GetStatus() << "\n";
    // Both are needed: a transfer can succeed while the server answers with an error status.
    // Anything but 200 leaves the flag unwritten.
    if (state == MgpTransfer::State::Succeeded && m_Login->transfer.GetStatus() == 200) {
        WriteMgpFile(m_Settings.tempFolder + kLoggedInFile, "1");
        QX_LOG(g_PELIOTrace) << "MGPLogin: Done Connection\n";
    } else {
        QX_LOG(g_PELIOTrace) << "MGPLogin: Connection Fail\n";
    }
    // Destroys the transfer, so its state and status must be read before this.
    MTXMGP_LoginDone();
}

void MGPModule::MTXMGP_LoginDone()
{
    m_Login.reset();
}

void MGPModule::MTXMGP_StartUp()
{
    std::string page;
    // An empty file is treated like a missing one, so it does not hide the bundle's static page.
    if (ReadMgpFile(m_Settings.tempFolder + kCachedPageFile, page) && !page.empty())
        SetCachedPage(page);
}

void MGPModule::MTXMGP_SaveData()
{
    if (m_HasCachedPage)
        WriteMgpFile(m_Settings.tempFolder + kCachedPageFile, mCachedHTMLData);
    // A registration still under way has not succeeded: its flag is written
    // by its 200 answer only, so that one cut off is tried again.
}

void MGPModule::MTXMGP_EnterBackground()
{
    // The page is written only once its images have finished loading; no loader at all counts as
    // finished.
    if ((!m_ImageLoader || m_ImageLoader->imgLoadingFinished()) && m_HasCachedPage)
        MTXMGP_SaveData();
}

// With images still loading, the page is neither written nor cleared from memory. The test has to
// come before the loader is dropped, since a null loader would pass it.
void MGPModule::MTXMGP_CleanUp()
{
    if ((!m_ImageLoader || m_ImageLoader->imgLoadingFinished()) && m_HasCachedPage) {
        MTXMGP_SaveData();
        mCachedHTMLData.clear();
        m_HasCachedPage = false;
    }
    m_ImageLoader.reset();
}

void MGPModule::MTXMGP_ResumeMoreGames()
{
    if (m_Controller)
        m_Controller->windowVisible = true;
}

void MGPModule::MGPMTXEventHandler(int32_t event)
{
    if (!bShowingMoreGames || !m_Controller)
        return;
    // A failed post opens the waiting link as well: lost events do not hold the player back.
    if (event == MTX_EVENT_POST_EVENTS_DONE || event == MTX_EVENT_POST_EVENTS_ERROR)
        m_Controller->onPostEventsDone();
}

void MGPModule::Update()
{
    // Frees the controller closed since the last tick, when none of its calls is running. One
    // closed during the update below moves to m_Closing and lasts until the next tick.
    m_Closing.reset();
    if (m_Controller)
        m_Controller->View().Update();
    InternalPollLogin();
    if (m_ImageLoader) {
        const double now = m_Settings.clock ? m_Settings.clock() : 0.0;
        if (now >= m_NextImageTick) {
            // Counted from now, not from the missed due time, so a long pause leads to one run of
            // the loader and not a burst.
            m_NextImageTick = now + MGPImageLoader::kTickSeconds;
            m_ImageLoader->Run();
        }
    }
}

}  // namespace pelio
}  // namespace qx
