#include "qx/pelio/PELIOImpl.h"

namespace qx {
namespace pelio {

PELIOImpl::PELIOImpl() : m_LoggingDisabled(false) {}

PELIOImpl::~PELIOImpl() = default;

void PELIOImpl::SetLoggingDisabled(bool disabled)
{
    m_LoggingDisabled.store(disabled);
}

bool PELIOImpl::GetLoggingDisabled() const
{
    return m_LoggingDisabled.load();
}

void PELIOImpl::LogOrvoServer(int32_t type)
{
    LogOrvoServer(type, 0, String(), 0, String());
}

void PELIOImpl::LogOrvoServer(int32_t type, int32_t key1, const String& value1)
{
    LogOrvoServer(type, key1, value1, 0, String());
}

void PELIOImpl::LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2, const String& value2)
{
    if (m_LoggingDisabled.load())
        return;
    m_UsageStore.Add(UsageRecord(type, key1, value1, key2, value2));
}

// Tickers and banners ---------------------------------------------------------

void PELIOImpl::GetTickers(const String& localeCode, int32_t type, int32_t maxCount, const TickersCallback& callback)
{
    if (!m_Tickers.empty() && m_TickersLocale == localeCode) {
        // A copy: the callback may ask again, and a failed answer then
        // empties the held list.
        const TickerList held = m_Tickers;
        if (callback)
            callback(held);
        return;
    }
    m_TickersCallback = callback;
    m_TickersLocale = localeCode;
    if (!m_Server || !m_Server->RequestTickers(localeCode, type, maxCount))
        InternalTickersAnswer(localeCode, false, TickerList());
}

void PELIOImpl::ClearTickersCallback()
{
    m_TickersCallback.clear();
}

void PELIOImpl::GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback)
{
    if (!m_Banners.empty() && m_BannersLocale == localeCode) {
        const BannerList held = m_Banners;
        if (callback)
            callback(held);
        return;
    }
    m_BannersCallback = callback;
    m_BannersLocale = localeCode;
    if (!m_Server || !m_Server->RequestBanners(localeCode, type))
        InternalBannersAnswer(localeCode, false, BannerList());
}

void PELIOImpl::ClearBannersCallback()
{
    m_BannersCallback.clear();
}

void PELIOImpl::ReceiveTickers(const String& localeCode, bool ok, const TickerList& tickers)
{
    ThreadLockGuard guard(m_PendingLock);
    m_Pending.tickers = true;
    m_Pending.tickersOk = ok;
    m_Pending.tickersLocale = localeCode;
    m_Pending.tickerList = ok ? tickers : TickerList();
}

void PELIOImpl::ReceiveBanners(const String& localeCode, bool ok, const BannerList& banners)
{
    ThreadLockGuard guard(m_PendingLock);
    m_Pending.banners = true;
    m_Pending.bannersOk = ok;
    m_Pending.bannersLocale = localeCode;
    m_Pending.bannerList = ok ? banners : BannerList();
}

void PELIOImpl::DeliverAnswers()
{
    Pending pending;
    {
        ThreadLockGuard guard(m_PendingLock);
        std::swap(pending, m_Pending);
    }
    if (pending.tickers)
        InternalTickersAnswer(pending.tickersLocale, pending.tickersOk, pending.tickerList);
    if (pending.banners)
        InternalBannersAnswer(pending.bannersLocale, pending.bannersOk, pending.bannerList);
}

void PELIOImpl::SetServer(PromotionServer* server)
{
    m_Server = server;
}

void PELIOImpl::InternalTickersAnswer(const String& localeCode, bool ok, const TickerList& tickers)
{
    m_TickersLocale = localeCode;
    m_Tickers = ok ? tickers : TickerList();
    // The callback goes before it runs: it may ask again.
    const TickersCallback callback = m_TickersCallback;
    m_TickersCallback.clear();
    const TickerList answer = m_Tickers;
    if (callback)
        callback(answer);
}

void PELIOImpl::InternalBannersAnswer(const String& localeCode, bool ok, const BannerList& banners)
{
    m_BannersLocale = localeCode;
    m_Banners = ok ? banners : BannerList();
    const BannersCallback callback = m_BannersCallback;
    m_BannersCallback.clear();
    const BannerList answer = m_Banners;
    if (callback)
        callback(answer);
}

bool PELIOImpl::IsSetUp() const
{
    return true;
}

UsageStore::RecordList PELIOImpl::GetUsageRecords() const
{
    return m_UsageStore.GetRecords();
}

}  // namespace pelio
}  // namespace qx
