#include "qx/pelio/PELIO.h"

#include <atomic>

#include "platform/linux/qx/URLOpener.h"
#include "qx/Platform.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

namespace {

// Read by every thread that logs a record, written by Init (start-up) and
// Shutdown (destruction).
std::atomic<PELIO*> g_Module{nullptr};

}  // namespace

PELIO::PELIO(bool setUp) : m_SetUp(setUp)
{
}

PELIO::~PELIO() = default;

PELIO& PELIO::GetPELIO()
{
    // Never destroyed: a record logged while static objects are torn down
    // still finds a module to ignore it.
    static PELIO* const kDefault = new PELIO(false);
    PELIO* module = g_Module.load(std::memory_order_acquire);
    return module ? *module : *kDefault;
}

bool PELIO::Init()
{
    return Init(Platform::GetPlatform().GetDeviceFreeSpace());
}

bool PELIO::Init(uint32_t freeSpaceMiB)
{
    if (g_Module.load(std::memory_order_acquire))
        return true;
    QX_FAIL_COND_V(freeSpaceMiB < kMinimumFreeSpaceMiB, g_PELIOWarn, false,
                   "not set up with " << freeSpaceMiB << " MiB free");
    g_Module.store(new PELIO(true), std::memory_order_release);
    return true;
}

void PELIO::Shutdown()
{
    delete g_Module.exchange(nullptr, std::memory_order_acq_rel);
}

bool PELIO::ShowMoreGames(const String& localeCode, const boost::function<void()>&)
{
    QX_LOG(g_PELIOWarn) << "PELIO: no more-games page to show (" << localeCode << "); the service is offline\n";
    return false;
}

void PELIO::LogOrvoServer(int32_t code, int32_t key, const String& value)
{
    LogOrvoServer(code, key, value, 0, String());
}

void PELIO::LogOrvoServer(int32_t code, int32_t key1, const String& value1, int32_t key2, const String& value2)
{
    if (!m_SetUp)
        return;
    m_UsageStore.Add(UsageRecord(code, key1, value1, key2, value2));
}

// Tickers and banners ---------------------------------------------------------

void PELIO::GetTickers(const String& localeCode, int32_t type, int32_t maxCount, const TickersCallback& callback)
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

void PELIO::ClearTickersCallback()
{
    m_TickersCallback.clear();
}

void PELIO::GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback)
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

void PELIO::ClearBannersCallback()
{
    m_BannersCallback.clear();
}

void PELIO::ReceiveTickers(const String& localeCode, bool ok, const TickerList& tickers)
{
    ThreadLockGuard guard(m_PendingLock);
    m_Pending.tickers = true;
    m_Pending.tickersOk = ok;
    m_Pending.tickersLocale = localeCode;
    m_Pending.tickerList = ok ? tickers : TickerList();
}

void PELIO::ReceiveBanners(const String& localeCode, bool ok, const BannerList& banners)
{
    ThreadLockGuard guard(m_PendingLock);
    m_Pending.banners = true;
    m_Pending.bannersOk = ok;
    m_Pending.bannersLocale = localeCode;
    m_Pending.bannerList = ok ? banners : BannerList();
}

void PELIO::DeliverAnswers()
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

void PELIO::SetServer(PromotionServer* server)
{
    m_Server = server;
}

void PELIO::InternalTickersAnswer(const String& localeCode, bool ok, const TickerList& tickers)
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

void PELIO::InternalBannersAnswer(const String& localeCode, bool ok, const BannerList& banners)
{
    m_BannersLocale = localeCode;
    m_Banners = ok ? banners : BannerList();
    const BannersCallback callback = m_BannersCallback;
    m_BannersCallback.clear();
    const BannerList answer = m_Banners;
    if (callback)
        callback(answer);
}

bool PELIO::OpenURL(const String& link)
{
    const std::string address = StringToStdString(link);
    if (!URLOpener::IsWebAddress(address)) {
        QX_LOG(g_PELIOWarn) << "PELIO: not opening \"" << link << "\" (only http and https addresses)\n";
        return false;
    }
    if (m_LinkOpener)
        return m_LinkOpener(address);
    return URLOpener::Open(address) == URLOpener::kOpened;
}

UsageStore::RecordList PELIO::GetUsageRecords() const
{
    return m_UsageStore.GetRecords();
}

}  // namespace pelio
}  // namespace qx
