/*
 * Wraps the flat MTX_ functions for the service module, converting strings on the way in and
 * answers on the way out. Requests return at once with an id; the answers come through RunTick on
 * the main thread, pass ForwardEvent to the registered handler, and are turned into module types
 * by the Read functions while the payload is at hand. The handler slot is shared by the whole
 * process, while the start-timer hook belongs to one object and is shared with the settings given
 * to the library. Construct with settings before the first library call, since later ones are
 * refused.
 */
#include "qx/pelio/MTXServiceLibrary.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace qx {
namespace pelio {

namespace {

// Whether the server set the library will choose names a main server.
bool HasServer(const LibrarySettings& settings)
{
    // Given addresses win over the environment, even when their server is empty: the result is
    // then false, with no fall-back to a named set.
    if (settings.addressesGiven)
        return !settings.given.server.empty();
    // Names are matched exactly: "stage" picks the stage set, while "Stage", "" or an empty info
    // function picks live.
    const std::string environment = settings.info ? settings.info("ServerEnvironment") : std::string();
    const ServerSet& set = environment == "test"    ? settings.test
                           : environment == "dev"   ? settings.dev
                           : environment == "int"   ? settings.integration
                           : environment == "stage" ? settings.stage
                                                    : settings.live;
    return !set.server.empty();
}

// The module's handler, reached through one function the library keeps.
std::atomic<ServiceLibrary::Handler> g_Handler{nullptr};

// The slot is read once, so a concurrent CleanUp cannot null the pointer between the test and the
// call. With no handler the event is dropped.
void ForwardEvent(MTX_EventID id, int32_t requestId, void* payload)
{
    if (ServiceLibrary::Handler handler = g_Handler.load())
        handler(static_cast<int32_t>(id), requestId, payload);
}

}  // namespace

// Leaves the library's settings alone, so no timer hook is installed and SetStartTimerHook answers
// false.
MTXServiceLibrary::MTXServiceLibrary()
    : m_Hook(std::make_shared<Hook>()),
      m_Configured(false),
      m_HasServer(HasServer(LibrarySettings::FromPlatform())),
      m_CanShowMoreGames(MTX_HasMoreGamesPage())
{
}

MTXServiceLibrary::MTXServiceLibrary(LibrarySettings settings)
    : m_Hook(std::make_shared<Hook>()),
      m_Configured(true),
      m_HasServer(HasServer(settings)),
      m_CanShowMoreGames(settings.moreGames || settings.enterMoreGames)
{
    // The lambda holds its own reference to the hook, because the library keeps the settings and
    // may call it after this object is gone.
    const std::shared_ptr<Hook> hook = m_Hook;
    settings.startTimer = [hook] {
        boost::function<void()> startTimer;
        {
            // Copied under the lock but called outside it: the mutex is not recursive, and a hook
            // that calls SetStartTimerHook would otherwise deadlock.
            std::lock_guard<std::mutex> guard(hook->lock);
            startTimer = hook->startTimer;
        }
        if (startTimer)
            startTimer();
    };
    // The module's driver stops its own timer itself.
    settings.stopTimer = boost::function<void()>();
    if (!MTX_Configure(settings))
        m_Configured = false;
}

int32_t MTXServiceLibrary::RegisterHandler(Handler handler)
{
    if (!handler)
        return 0;
    // Stored before registering, so an event sent from then on finds its target. A later call
    // replaces the handler for every instance; a null one returns 0 above and keeps the old.
    g_Handler.store(handler);
    return MTX_RegisterHandler(&ForwardEvent);
}

int32_t MTXServiceLibrary::GetTickers(const String& localeCode, int32_t type, int32_t maxCount)
{
    return MTX_GetTickers(StringToStdString(localeCode), type, maxCount);
}

int32_t MTXServiceLibrary::GetBanner(const String& localeCode, int32_t type)
{
    return MTX_GetBanner(StringToStdString(localeCode), type);
}

int32_t MTXServiceLibrary::GetMessage(const String& localeCode, int32_t type, bool showAtOnce)
{
    return MTX_GetMessage(StringToStdString(localeCode), type, showAtOnce);
}

int32_t MTXServiceLibrary::RegisterDeviceToken(const std::string& token, const String& localeCode)
{
    return MTX_RegisterDeviceToken(token, StringToStdString(localeCode));
}

void MTXServiceLibrary::LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2,
                                      const String& value2)
{
    MTX_LogOrvoServer(type, key1, StringToStdString(value1), key2, StringToStdString(value2),
                      static_cast<int64_t>(std::time(nullptr)));
}

int32_t MTXServiceLibrary::PostEventsData()
{
    return MTX_PostEventsData();
}

bool MTXServiceLibrary::GetLoggingDisable()
{
    return MTX_GetLoggingDisable();
}

void MTXServiceLibrary::SetLoggingDisable(bool disabled)
{
    MTX_SetLoggingDisable(disabled);
}

int32_t MTXServiceLibrary::GetStepNum()
{
    return MTX_GetStepNum();
}

UsageRecordList MTXServiceLibrary::ReadCachedEvents()
{
    UsageRecordList records;
    for (const CachedEvent& event : MTX_GetCachedEvents()) {
        // A missing field or text without leading digits gives 0; "12" gives 12 and "7x" gives 7.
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

bool MTXServiceLibrary::CanShowMoreGames()
{
    return m_CanShowMoreGames;
}

void MTXServiceLibrary::ShowMoreGames(const String& localeCode, const String& second)
{
    MTX_ShowMoreGames(StringToStdString(localeCode), StringToStdString(second));
}

void MTXServiceLibrary::Pause()
{
    MTX_Pause();
}

void MTXServiceLibrary::Resume()
{
    MTX_Resume();
}

void MTXServiceLibrary::EnterBackground()
{
    MTX_EnterBackground();
}

void MTXServiceLibrary::EnterForeground()
{
    MTX_EnterForeground();
}

void MTXServiceLibrary::StartTimer()
{
    MTX_StartTimer();
}

void MTXServiceLibrary::StopTimer()
{
    MTX_StopTimer();
}

bool MTXServiceLibrary::ConnectedToNetwork()
{
    return MTX_ConnectedToNetwork();
}

bool MTXServiceLibrary::CanReachService()
{
    // The server test comes first, so without a main server the network is not asked at all.
    return m_HasServer && MTX_ConnectedToNetwork();
}

void MTXServiceLibrary::CleanUp()
{
    MTX_CleanUp();
    // Cleared last, so events sent during the clean-up still reach the module.
    g_Handler.store(nullptr);
}

void MTXServiceLibrary::RunTick()
{
    // The tick goes first: an upload answer it receives can then reach the open page in the step
    // that follows, not a frame later.
    MTX_RunTick();
    // The social record and the more-games page step on the main thread too.
    MTX_UpdateModules();
}

// The hook is stored in either case; the result tells whether the library accepted the settings
// that call it. An empty hook turns the call off.
bool MTXServiceLibrary::SetStartTimerHook(const boost::function<void()>& hook)
{
    std::lock_guard<std::mutex> guard(m_Hook->lock);
    m_Hook->startTimer = hook;
    return m_Configured;
}

TickerList MTXServiceLibrary::ReadTickers(void* payload)
{
    TickerList tickers;
    if (!payload)
        return tickers;
    // The cast is unchecked: the payload must be the ticker list of a ticker event. Its texts are
    // converted into new records.
    for (const OrvoMTX_Ticker& record : *static_cast<const std::vector<OrvoMTX_Ticker>*>(payload)) {
        Ticker ticker;
        ticker.id = record.m_iTickerId;
        ticker.title = StringFromStdString(record.m_Title);
        ticker.url = StringFromStdString(record.m_URL);
        ticker.message = StringFromStdString(record.m_Message);
        tickers.push_back(ticker);
    }
    return tickers;
}

// On a null payload `banner` keeps its old contents, so callers must test the result first.
bool MTXServiceLibrary::ReadBanner(void* payload, BannerAnswer& banner)
{
    if (!payload)
        return false;
    const OrvoMTX_Banner& record = *static_cast<const OrvoMTX_Banner*>(payload);
    banner.id = record.m_iBannerId;
    banner.title = StringFromStdString(record.m_Title);
    banner.url = StringFromStdString(record.m_URL);
    banner.imageBytes = record.m_ImgData;
    return true;
}

int32_t MTXServiceLibrary::ReadErrorCode(void* payload)
{
    // The payload must be a std::string; -1 stands for an event that came without one.
    return payload ? ResultCodeFromText(*static_cast<const std::string*>(payload)) : -1;
}

}  // namespace pelio
}  // namespace qx
