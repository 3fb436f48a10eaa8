#include "qx/pelio/ServiceLibrary.h"

#include <cctype>
#include <climits>

#include "qx/pelio/MTXEvents.h"

namespace qx {
namespace pelio {

int32_t ResultCodeFromText(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at one past INT32_MAX after each digit keeps long digit runs from overflowing
        // the 64-bit value. The extra one lets "-2147483648" through exactly; the positive case is
        // brought down to INT32_MAX below.
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

int32_t OfflineServiceLibrary::RegisterHandler(Handler handler)
{
    if (!handler)
        return 0;
    m_Handler.store(handler);
    return 1;
}

int32_t OfflineServiceLibrary::GetTickers(const String&, int32_t, int32_t)
{
    // The payload is a local string, so the handler must read or copy it before returning.
    std::string cancelled = kCancelledPayload;
    // The pointer is loaded once into a local, so a CleanUp on another thread cannot clear it
    // between the test and the call.
    if (Handler handler = m_Handler.load())
        handler(MTX_EVENT_TICKERS_ERROR, 0, &cancelled);
    return 0;
}

int32_t OfflineServiceLibrary::GetBanner(const String&, int32_t)
{
    std::string cancelled = kCancelledPayload;
    if (Handler handler = m_Handler.load())
        handler(MTX_EVENT_BANNER_ERROR, 0, &cancelled);
    return 0;
}

int32_t OfflineServiceLibrary::GetMessage(const String&, int32_t, bool)
{
    return 0;
}

int32_t OfflineServiceLibrary::RegisterDeviceToken(const std::string&, const String&)
{
    return 0;
}

void OfflineServiceLibrary::LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2,
                                          const String& value2)
{
    if (m_LoggingDisabled.load())
        return;
    std::lock_guard<std::mutex> guard(m_EventsLock);
    // At the cap the oldest record makes room for the new one, which keeps the list oldest first.
    if (m_Events.size() >= kMaxEvents)
        m_Events.erase(m_Events.begin());
    m_Events.push_back(UsageRecord(type, key1, value1, key2, value2));
}

int32_t OfflineServiceLibrary::PostEventsData()
{
    return 0;
}

bool OfflineServiceLibrary::GetLoggingDisable()
{
    return m_LoggingDisabled.load();
}

void OfflineServiceLibrary::SetLoggingDisable(bool disabled)
{
    m_LoggingDisabled.store(disabled);
}

int32_t OfflineServiceLibrary::GetStepNum()
{
    return 0;
}

UsageRecordList OfflineServiceLibrary::ReadCachedEvents()
{
    // Returns a copy made under the lock; the records stay in the list, so a second call returns
    // them again.
    std::lock_guard<std::mutex> guard(m_EventsLock);
    return m_Events;
}

bool OfflineServiceLibrary::CanShowMoreGames()
{
    return false;
}

void OfflineServiceLibrary::ShowMoreGames(const String&, const String&) {}

void OfflineServiceLibrary::Pause() {}

void OfflineServiceLibrary::Resume() {}

void OfflineServiceLibrary::EnterBackground() {}

void OfflineServiceLibrary::EnterForeground() {}

void OfflineServiceLibrary::StartTimer() {}

void OfflineServiceLibrary::StopTimer() {}

bool OfflineServiceLibrary::ConnectedToNetwork()
{
    return false;
}

bool OfflineServiceLibrary::CanReachService()
{
    return false;
}

void OfflineServiceLibrary::CleanUp()
{
    // Requests made after this still return 0 but no longer raise an event.
    m_Handler.store(nullptr);
}

void OfflineServiceLibrary::RunTick() {}

bool OfflineServiceLibrary::SetStartTimerHook(const boost::function<void()>&)
{
    return false;
}

TickerList OfflineServiceLibrary::ReadTickers(void*)
{
    return TickerList();
}

bool OfflineServiceLibrary::ReadBanner(void*, BannerAnswer&)
{
    return false;
}

int32_t OfflineServiceLibrary::ReadErrorCode(void* payload)
{
    // The cast relies on the payload being a std::string, as the requests above pass. A text
    // without digits gives 0, which keeps it apart from the -1 for null.
    return payload ? ResultCodeFromText(*static_cast<const std::string*>(payload)) : -1;
}

}  // namespace pelio
}  // namespace qx
