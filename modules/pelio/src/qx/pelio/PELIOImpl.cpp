#include "qx/pelio/PELIOImpl.h"

#include <cstdlib>
#include <ctime>

#include "qx/pelio/MTXLibrary.h"

namespace qx {
namespace pelio {

PELIOImpl::PELIOImpl() : m_LoggingDisabled(false) {}

PELIOImpl::~PELIOImpl()
{
    MTX_CleanUp();
}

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
    MTX_LogOrvoServer(type, key1, StringToStdString(value1), key2, StringToStdString(value2),
                      static_cast<int64_t>(std::time(nullptr)));
}

// Tickers and banners ---------------------------------------------------------

void PELIOImpl::GetTickers(const String& localeCode, int32_t type, int32_t maxCount, const TickersCallback& callback)
{
    if (m_Tickers.AnswerHeld(localeCode, callback))
        return;
    m_Tickers.Expect(localeCode, callback);
    if (!m_Server || !m_Server->RequestTickers(localeCode, type, maxCount))
        m_Tickers.Answer(localeCode, false, TickerList());
}

void PELIOImpl::ClearTickersCallback()
{
    m_Tickers.ClearCallback();
}

void PELIOImpl::GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback)
{
    if (m_Banners.AnswerHeld(localeCode, callback))
        return;
    m_Banners.Expect(localeCode, callback);
    if (!m_Server || !m_Server->RequestBanners(localeCode, type))
        m_Banners.Answer(localeCode, false, BannerList());
}

void PELIOImpl::ClearBannersCallback()
{
    m_Banners.ClearCallback();
}

void PELIOImpl::ReceiveTickers(const String& localeCode, bool ok, const TickerList& tickers)
{
    m_Tickers.Receive(localeCode, ok, tickers);
}

void PELIOImpl::ReceiveBanners(const String& localeCode, bool ok, const BannerList& banners)
{
    m_Banners.Receive(localeCode, ok, banners);
}

void PELIOImpl::DeliverAnswers()
{
    m_Tickers.Deliver();
    m_Banners.Deliver();
}

void PELIOImpl::SetServer(PromotionServer* server)
{
    m_Server = server;
}

bool PELIOImpl::IsSetUp() const
{
    return true;
}

UsageRecordList PELIOImpl::GetUsageRecords() const
{
    UsageRecordList records;
    for (const CachedEvent& event : MTX_GetCachedEvents()) {
        const auto number = [&event](const char* key) {
            const auto found = event.fields.find(key);
            return found == event.fields.end() ? 0 : static_cast<int32_t>(std::strtol(found->second.c_str(), nullptr, 10));
        };
        const auto text = [&event](const char* key) {
            const auto found = event.fields.find(key);
            return found == event.fields.end() ? String() : StringFromStdString(found->second);
        };
        records.push_back(UsageRecord(number("eventType"), number("eventKeyType01"), text("eventValue01"),
                                      number("eventKeyType02"), text("eventValue02")));
    }
    return records;
}

}  // namespace pelio
}  // namespace qx
