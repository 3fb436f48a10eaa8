#pragma once
// The set-up service module (PELIO::Init makes it): it keeps the game's
// usage and analytics records in its local usage store until they are
// uploaded, and hands out the maker's news tickers and promotion banners.
// This build has no connection to the maker's service: nothing is
// uploaded, and tickers and banners come only from a PromotionServer set
// with SetServer.
//
// The lists it answered with stay its own. A request for a language whose
// list the module holds is answered at once, inside the call; else the
// module asks its server, and without one, or when the server reports a
// failure, it empties its list and answers the empty list at once. A
// server's answer may arrive on any thread: it waits in the module until
// the game thread's DeliverAnswers hands it to the callback. One callback
// of each kind is stored, the last request's; an answer empties it.
//
// Threads: as PELIO.h says; the store and the pending answers take their
// own locks.

#include <atomic>

#include "qx/ThreadLock.h"
#include "qx/pelio/PELIO.h"

namespace qx {
namespace pelio {

class PELIOImpl : public PELIO {
public:
    PELIOImpl();
    ~PELIOImpl() override;

    // Starts with logging on; what was recorded while logging was on stays
    // for the next upload when it goes off.
    void SetLoggingDisabled(bool disabled) override;
    bool GetLoggingDisabled() const override;
    // The shorter forms are the two-pair form with key 0 and an empty text
    // in place of each missing pair.
    void LogOrvoServer(int32_t type) override;
    void LogOrvoServer(int32_t type, int32_t key1, const String& value1) override;
    void LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2,
                       const String& value2) override;

    void GetTickers(const String& localeCode, int32_t type, int32_t maxCount,
                    const TickersCallback& callback) override;
    void ClearTickersCallback() override;
    void GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback) override;
    void ClearBannersCallback() override;

    bool IsSetUp() const override;
    UsageStore::RecordList GetUsageRecords() const override;
    void SetServer(PromotionServer* server) override;
    void ReceiveTickers(const String& localeCode, bool ok, const TickerList& tickers) override;
    void ReceiveBanners(const String& localeCode, bool ok, const BannerList& banners) override;
    void DeliverAnswers() override;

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

    std::atomic<bool> m_LoggingDisabled;
    UsageStore m_UsageStore;
    PromotionServer* m_Server = nullptr;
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
