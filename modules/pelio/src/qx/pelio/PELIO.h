#pragma once
// The promotion and analytics service module as the game sees it: one
// object, reached through GetPELIO, whose every operation has a harmless
// default, so that no caller ever asks whether the service is there.
//
// PELIO itself is that default: it records nothing, answers false, 0 and
// empty lists, and shows nothing. GetPELIO answers it before Init, after a
// refused Init and after Shutdown; in between it answers the set-up module
// (PELIOImpl.h), the door to the maker's service library.
//
// Tickers and banners reach the game through its callback: a reference
// valid for the call only, which the callback copies from what it keeps.
// The set-up module calls it from DeliverAnswers on the game thread (or at
// once, inside the request, from the list it holds).
//
// Threads: Init runs once during the application's start-up (its worker
// task, before any race loads), Shutdown at its destruction while the game
// thread is parked. LogOrvoServer may be called from the game thread and
// from the event loader's worker task; Update from both too. The ticker and
// banner requests, their callbacks, DeliverAnswers and OpenURL are the game
// thread's; the library's answers and the server's Receive... calls may
// come from any thread.

#include <cstdint>

#include <string>

#include <boost/function.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2D.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {
namespace pelio {

// The type every record carries: the server's own is not kept.
constexpr const wchar_t* kRecordType = L"Type?";

// One analytics record as the game logged it: its code and up to two pairs
// of a key and a text. A record of one pair has the second key 0 and an
// empty second text.
struct UsageRecord {
    UsageRecord() = default;
    UsageRecord(int32_t code_, int32_t key1_, const String& value1_, int32_t key2_ = 0, const String& value2_ = String())
        : code(code_), key1(key1_), value1(value1_), key2(key2_), value2(value2_)
    {
    }

    int32_t code = 0;
    int32_t key1 = 0;
    String value1;
    int32_t key2 = 0;
    String value2;

    bool operator==(const UsageRecord& other) const
    {
        return code == other.code && key1 == other.key1 && value1 == other.value1 && key2 == other.key2 &&
               value2 == other.value2;
    }
};
typedef orvostl::vector<UsageRecord> UsageRecordList;

// One news line.
struct Ticker {
    int32_t id = 0;
    String title;
    // Opened when the line is tapped; may be empty.
    String url;
    String message;
    String type = kRecordType;
};
// One promotion picture; the picture may sit in a larger image (width and
// height are the picture's own, in points, 0 without a picture). A copy
// holds the image too.
struct Banner {
    int32_t id = 0;
    String title;
    // Opened when the banner is tapped; may be empty.
    String url;
    midp::ReferenceCountedPointer< ::m3g::Image2D> image;
    int32_t width = 0;
    int32_t height = 0;
    String type = kRecordType;
};
typedef orvostl::vector<Ticker> TickerList;
typedef orvostl::vector<Banner> BannerList;
typedef boost::function<void(const TickerList&)> TickersCallback;
typedef boost::function<void(const BannerList&)> BannersCallback;

// Where the set-up module asks for tickers and banners. A request answered
// true is answered later through PELIO::ReceiveTickers / ReceiveBanners (a
// failure through the same calls with ok false); false fails at once.
class PromotionServer {
public:
    virtual ~PromotionServer() {}
    virtual bool RequestTickers(const String& localeCode, int32_t type, int32_t maxCount) = 0;
    virtual bool RequestBanners(const String& localeCode, int32_t type) = 0;
};

struct ModuleSetup;

class PELIO {
public:
    // The module keeps its records on the device: with less free space than
    // this it is not set up at all.
    static constexpr uint32_t kMinimumFreeSpaceMiB = 2;

    PELIO();
    virtual ~PELIO();

    PELIO(const PELIO&) = delete;
    PELIO& operator=(const PELIO&) = delete;

    // The set-up module, or the do-nothing default; never a dangling one.
    static PELIO& GetPELIO();

    // Sets the module up once, unless the documents folder's file system has
    // less than kMinimumFreeSpaceMiB free (then GetPELIO keeps answering the
    // default). True when the module is set up after the call.
    static bool Init();
    // The same with the free space given, in MiB (the platform's count).
    static bool Init(uint32_t freeSpaceMiB);
    // The same over a given library and main thread (ServiceLibrary.h).
    static bool Init(uint32_t freeSpaceMiB, const ModuleSetup& setup);
    // GetPELIO answers the default from its start; the module records its
    // last event, asks for the upload and cleans the library up on the main
    // thread (waiting at most 2 s from another thread), then stops: nothing
    // queued for the main or the game thread runs afterwards. Nothing
    // happens before Init.
    static void Shutdown();

    // Opens the link of a ticker or banner in the desktop's browser
    // (qx::URLOpener): nothing unless the machine setting open_urls=1 allows
    // it, and then only http and https addresses, handed over as the
    // opener's one argument. Everything refused gets a log line.
    static void OpenURL(const String& url);
    // What starts the links OpenURL lets through: qx::URLOpener unless
    // replaced (a test's recorder); an empty function restores it.
    typedef boost::function<bool(const std::string& address)> LinkOpener;
    static void SetLinkOpener(const LinkOpener& opener);

    // Once a frame from the menus and once a loading step from the event
    // loader's worker task.
    virtual void Update();
    // The application's life cycle: deactivated, activated, suspended,
    // resumed.
    virtual void Pause();
    virtual void Resume();
    virtual void EnterBackground();
    virtual void EnterForeground();

    // Analytics logging, which the player sees as usage sharing: while it
    // is disabled LogOrvoServer records nothing. The default answers
    // disabled and cannot be switched.
    virtual void SetLoggingDisabled(bool disabled);
    virtual bool GetLoggingDisabled() const;

    // One record of a type (the callers' event codes) with no, one or two
    // pairs of a key and a text. The default ignores records.
    virtual void LogOrvoServer(int32_t type);
    virtual void LogOrvoServer(int32_t type, int32_t key1, const String& value1);
    virtual void LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2, const String& value2);
    // Asks for the records kept to be uploaded.
    virtual void PostEventsData();
    // Race loading pauses the records; the menus' loaders resume them.
    virtual void PauseLogging();
    virtual void ResumeLogging();

    // Opens the maker's more-games page in the language of the game code
    // ("en", "fr", ...); onExit is called on the game thread when the page
    // closes. True when the page is being opened (on the main thread, not
    // waited for); false, with a log line, when the library has no page to
    // show (the default has none), and then nothing calls back.
    virtual bool ShowMoreGames(const String& localeCode, const boost::function<void()>& onExit);
    virtual void MoreGamesExit();

    // News tickers of a type, at most maxCount. The default answers its
    // empty list at once, inside the call; an empty callback is ignored.
    virtual void GetTickers(const String& localeCode, int32_t type, int32_t maxCount,
                            const TickersCallback& callback);
    // The service's answer or failure for a request (its id and payload).
    virtual void GetTickersDone(int32_t requestId, void* payload);
    virtual void GetTickersError(int32_t requestId, void* payload);
    // No answer reaches the callback stored last.
    virtual void ClearTickersCallback();
    // Promotion banners of a type, as the tickers.
    virtual void GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback);
    virtual void GetBannersDone(int32_t requestId, void* payload);
    virtual void GetBannersError(int32_t requestId, void* payload);
    virtual void ClearBannersCallback();

    // Asks for the server's message in a language, which the library shows
    // itself; true when the request was handed to the main thread (not
    // waited for).
    virtual bool GetMessage(const String& localeCode);
    virtual void CancelRequest();
    virtual void UnknownError(int32_t requestId, void* payload);
    virtual void ServerError(int32_t requestId, void* payload);
    // The platform's push-notification token (not owned).
    virtual void RegisterDeviceToken(void* deviceToken, const String& localeCode);
    virtual void RegisterDeviceTokenError(int32_t requestId, void* payload);
    virtual bool ConnectedToNetwork();
    // Compares the running version with the last one that ran.
    virtual void CheckVersion();
    virtual void CleanUp();
    // A service event the module has no handler for; 0 when nothing was
    // done with it.
    virtual int32_t EventError(const char* eventName, void* payload);

    // Beyond the service's own operations: what the game and its tests need
    // of the set-up module. The default has no server and keeps nothing.

    // True for the set-up module, false for the default.
    virtual bool IsSetUp() const;
    // The records in the service library's cache (not yet moved to its
    // tracking store), oldest first.
    virtual UsageRecordList GetUsageRecords() const;
    // Not owned; null is no server: every request fails.
    virtual void SetServer(PromotionServer* server);
    // The server's answers, from any thread: kept until DeliverAnswers. A
    // failed answer (ok false) empties the held list.
    virtual void ReceiveTickers(const String& localeCode, bool ok, const TickerList& tickers);
    virtual void ReceiveBanners(const String& localeCode, bool ok, const BannerList& banners);
    // Game thread: hands the answers received to the stored callbacks.
    virtual void DeliverAnswers();

private:
    // Never filled: what the default answers.
    TickerList m_Tickers;
    BannerList m_Banners;
};

}  // namespace pelio
}  // namespace qx
