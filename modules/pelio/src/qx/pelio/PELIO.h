#pragma once
// The promotion and analytics service module as the game sees it: one
// object, reached through GetPELIO, that takes the game's usage and
// analytics records and keeps them in its local usage store until they are
// uploaded to the maker's analytics service.
//
// Before Init, and after Shutdown, GetPELIO answers a do-nothing default
// that ignores every record, so callers never test for the module.
//
// It also hands out the maker's news tickers and promotion banners. The
// lists it answered with stay its own: a callback gets a reference valid
// for the call only and copies what it keeps. A request for a language
// whose list the module holds is answered at once, inside the call; else
// the module asks its server (SetServer), and without one, or when the
// server reports a failure, it empties its list and answers the empty list
// at once. A server's answer may arrive on any thread: it waits in the
// module until the game thread's DeliverAnswers hands it to the callback.
// One callback of each kind is stored, the last request's; an answer
// empties it.
//
// Threads: Init runs once during the application's start-up (its worker
// task, before any race loads), Shutdown at its destruction while the game
// thread is parked. LogOrvoServer may be called from the game thread and
// from the event loader's worker task; the store takes its own lock. The
// ticker and banner requests, their callbacks and DeliverAnswers are the
// game thread's; the server's Receive... calls may come from any thread.

#include <cstdint>

#include <vector>

#include <boost/function.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2D.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"
#include "qx/pelio/UsageStore.h"

namespace qx {
namespace pelio {

// One news line.
struct Ticker {
    int32_t id = 0;
    String title;
    String link;
    String message;
    String type;
};
// One promotion picture; the picture may sit in a larger image (width and
// height are the picture's own, in pixels).
struct Banner {
    int32_t id = 0;
    String title;
    String link;
    midp::ReferenceCountedPointer< ::m3g::Image2D> picture;
    int32_t width = 0;
    int32_t height = 0;
    String type;
};
typedef std::vector<Ticker> TickerList;
typedef std::vector<Banner> BannerList;
typedef boost::function<void(const TickerList&)> TickersCallback;
typedef boost::function<void(const BannerList&)> BannersCallback;

// Where the module asks for tickers and banners. A request answered true
// is answered later through PELIO::ReceiveTickers / ReceiveBanners (a
// failure through the same calls with ok false); false fails at once.
class PromotionServer {
public:
    virtual ~PromotionServer() {}
    virtual bool RequestTickers(const String& localeCode, int32_t type, int32_t maxCount) = 0;
    virtual bool RequestBanners(const String& localeCode, int32_t type) = 0;
};

class PELIO {
public:
    // The module keeps its records on the device: with less free space than
    // this it is not set up at all.
    static constexpr uint32_t kMinimumFreeSpaceMiB = 2;

    virtual ~PELIO();

    PELIO(const PELIO&) = delete;
    PELIO& operator=(const PELIO&) = delete;

    // The set-up module, or the do-nothing default.
    static PELIO& GetPELIO();

    // Sets the module up once, unless the documents folder's file system has
    // less than kMinimumFreeSpaceMiB free (then GetPELIO keeps answering the
    // default). True when the module is set up after the call.
    static bool Init();
    // The same with the free space given, in MiB (the platform's count).
    static bool Init(uint32_t freeSpaceMiB);
    // Deletes the set-up module with the records it still holds; GetPELIO
    // answers the default again. Nothing happens before Init.
    static void Shutdown();

    // One record: the one-pair form is the two-pair form with a second key
    // 0 and an empty second text. The default ignores records.
    virtual void LogOrvoServer(int32_t code, int32_t key, const String& value);
    virtual void LogOrvoServer(int32_t code, int32_t key1, const String& value1, int32_t key2, const String& value2);

    // Opens the maker's more-games page in the language of the game code
    // ("en", "fr", ...); onExited is called on the game thread when the
    // page closes. True when the page opened. This build has no page to
    // show (the service is offline): it answers false, with a log line,
    // and never calls back.
    virtual bool ShowMoreGames(const String& localeCode, const boost::function<void()>& onExited);

    // News tickers and banners (see the top of this file); type and count
    // are the server's.
    void GetTickers(const String& localeCode, int32_t type, int32_t maxCount, const TickersCallback& callback);
    void ClearTickersCallback();
    void GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback);
    void ClearBannersCallback();
    // The server's answers, from any thread: kept until DeliverAnswers. A
    // failed answer (ok false) empties the held list.
    void ReceiveTickers(const String& localeCode, bool ok, const TickerList& tickers);
    void ReceiveBanners(const String& localeCode, bool ok, const BannerList& banners);
    // Game thread: holds the answers received and calls the stored
    // callbacks with them.
    void DeliverAnswers();
    // Not owned; null (the default) is no server: every request fails.
    void SetServer(PromotionServer* server);

    // Opens a link of a ticker or banner in the system's browser: only http
    // and https addresses (anything else is refused with a log line), and
    // only when the machine allows opening addresses. True when it opened.
    virtual bool OpenURL(const String& link);
    // What opens the links OpenURL accepts: qx::URLOpener unless replaced
    // (a test's recorder); an empty function restores it. Game thread.
    typedef boost::function<bool(const std::string& address)> LinkOpener;
    void SetLinkOpener(const LinkOpener& opener) { m_LinkOpener = opener; }

    // The records kept for the next upload, oldest first; none for the
    // default.
    UsageStore::RecordList GetUsageRecords() const;

    // True for the set-up module, false for the default.
    bool IsSetUp() const { return m_SetUp; }

protected:
    explicit PELIO(bool setUp);

private:
    struct Pending {
        bool tickers = false;
        bool tickersOk = false;
        String tickersLocale;
        TickerList tickerList;
        bool banners = false;
        bool bannersOk = false;
        String bannersLocale;
        BannerList bannerList;
    };
    void InternalTickersAnswer(const String& localeCode, bool ok, const TickerList& tickers);
    void InternalBannersAnswer(const String& localeCode, bool ok, const BannerList& banners);

    bool m_SetUp;
    UsageStore m_UsageStore;
    PromotionServer* m_Server = nullptr;
    LinkOpener m_LinkOpener;
    // Game thread.
    String m_TickersLocale;
    TickerList m_Tickers;
    TickersCallback m_TickersCallback;
    String m_BannersLocale;
    BannerList m_Banners;
    BannersCallback m_BannersCallback;
    // Filled by the server's thread, emptied by DeliverAnswers.
    ThreadLock m_PendingLock;
    Pending m_Pending;
};

}  // namespace pelio
}  // namespace qx
