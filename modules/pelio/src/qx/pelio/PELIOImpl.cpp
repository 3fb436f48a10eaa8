/*
 * Stands between the game thread and the service library. A ticker or banner request goes through
 * PromotionRequests, which answers it from its list, joins it to a waiting request or lets it out
 * to the promotion server or the library. Library results come back through EventCallbackHandler
 * into the Done and Error methods; these read the payload on the spot and queue a closure under
 * m_AnswersLock, and DeliverAnswers later runs it. Work for the main thread goes through m_Driver.
 * StopDelivery must come before destruction ends, since queued closures and the timer hook hold a
 * plain this.
 */
#include "qx/pelio/PELIOImpl.h"

#include <utility>

#include "platform/linux/qx/NativeViewStack.h"
#include "qx/Platform.h"
#include "qx/pelio/BannerImage.h"
#include "qx/pelio/MTXEvents.h"
#include "qx/pelio/MTXServiceLibrary.h"
#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/VersionFile.h"

namespace qx {
namespace pelio {

namespace {

// The analytics events of the module itself.
constexpr int32_t kSameVersionEvent = 10000;
constexpr int32_t kFirstRunEvent = 10002;
constexpr int32_t kNewVersionEvent = 10003;
constexpr int32_t kVersionKey = 15;
constexpr int32_t kShutdownEvent = 20000;
// The library's type of the messages the game shows.
constexpr int32_t kMessageType = 4;
// What a server error without a payload reads as.
const std::string kServerErrorText = "-2222";

// A queue given in the set-up wins over the platform's. Without a view stack the result is null,
// and the driver is built with that null.
MainThreadQueue* HostMainThread(MainThreadQueue* given)
{
    if (given)
        return given;
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    return stack ? &stack->GetMainThreadQueue() : nullptr;
}

std::shared_ptr<ServiceLibrary> LibraryOrDefault(const std::shared_ptr<ServiceLibrary>& given)
{
    if (given)
        return given;
    return std::make_shared<MTXServiceLibrary>();
}

}  // namespace

// The library holds a plain function pointer, so the handler carries no object and looks the
// module up at each event. It runs on whatever thread raised the event.
void EventCallbackHandler(int32_t event, int32_t requestId, void* payload)
{
    PELIO& module = PELIO::GetPELIO();
    switch (event) {
    case MTX_EVENT_DEVICE_TOKEN_ERROR:
        module.RegisterDeviceTokenError(requestId, payload);
        break;
    case MTX_EVENT_BANNER_DONE:
        module.GetBannersDone(requestId, payload);
        break;
    case MTX_EVENT_BANNER_ERROR:
        module.GetBannersError(requestId, payload);
        break;
    case MTX_EVENT_TICKERS_DONE:
        module.GetTickersDone(requestId, payload);
        break;
    case MTX_EVENT_TICKERS_ERROR:
        module.GetTickersError(requestId, payload);
        break;
    case MTX_EVENT_MORE_GAMES_EXIT:
        module.MoreGamesExit();
        break;
    case MTX_EVENT_SERVER_ERROR:
        module.ServerError(requestId, payload);
        break;
    case MTX_EVENT_UNKNOWN_ERROR:
        module.UnknownError(requestId, payload);
        break;
    default:
        break;
    }
}

// Members are initialized in the order the class declares them: m_Library stands before m_Driver,
// which is handed it here. Moving m_Driver above it would pass on a pointer not yet constructed.
PELIOImpl::PELIOImpl(const ModuleSetup& setup)
    : m_Library(LibraryOrDefault(setup.library)),
      m_CleanUpWaitMilliseconds(setup.cleanUpWaitMilliseconds),
      m_Version(setup.version),
      m_Driver(HostMainThread(setup.mainThread), m_Library)
{
    // When the library does not take the hook, nothing would call it later, so the replacement
    // timer starts at once.
    if (!m_Library->SetStartTimerHook([this] { StartTimerReplacement(); }))
        m_Driver.StartTimerReplacement();
    m_Library->RegisterHandler(&EventCallbackHandler);
}

PELIOImpl::~PELIOImpl()
{
    // Shutdown may already have called this; the second pass then finds the answer queue empty and
    // refused.
    StopDelivery();
}

void PELIOImpl::StopDelivery()
{
    // The hook captured this. It is emptied before the driver stops, so that a timer request does
    // not start the driver again afterwards.
    m_Library->SetStartTimerHook(boost::function<void()>());
    m_Driver.Stop();
    // Declared outside the locked block so that the dropped closures, with the lists and callbacks
    // they hold, are destroyed after the lock is released. Clearing m_Delivering under the same
    // lock as the swap leaves no gap for an answer to slip in between.
    std::vector<boost::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(m_AnswersLock);
        m_Delivering = false;
        dropped.swap(m_Answers);
    }
}

void PELIOImpl::StartTimerReplacement()
{
    m_Driver.StartTimerReplacement();
}

// The life cycle ------------------------------------------------------------------

void PELIOImpl::Update()
{
    m_Driver.PostTick();
}

void PELIOImpl::Pause()
{
    m_Library->Pause();
}

void PELIOImpl::Resume()
{
    m_Library->Resume();
}

void PELIOImpl::EnterBackground()
{
    m_Library->EnterBackground();
}

void PELIOImpl::EnterForeground()
{
    m_Library->EnterForeground();
}

// Analytics -----------------------------------------------------------------------

void PELIOImpl::SetLoggingDisabled(bool disabled)
{
    // What was recorded while it was on goes up before it goes off.
    if (disabled)
        PostEventsData();
    m_Library->SetLoggingDisable(disabled);
}

bool PELIOImpl::GetLoggingDisabled() const
{
    return m_Library->GetLoggingDisable();
}

// The short forms fill the absent pairs with key 0 and an empty text: type 5 alone is recorded as
// 5, 0, '', 0, ''.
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
    InternalRecord(type, key1, value1, key2, value2);
}

void PELIOImpl::InternalRecord(int32_t type, int32_t key1, const String& value1, int32_t key2, const String& value2)
{
    m_Library->LogOrvoServer(type, key1, value1, key2, value2);
    // The step number is read after the event was logged, so the line shows the library's count as
    // it stands then. The check spares building the text while the channel is off.
    if (g_PELIOTrace.IsEnabled())
        QX_LOG(g_PELIOTrace) << "iPelio_logOrvoServer [" << m_Library->GetStepNum() << "] type: " << type
                             << ", k1: " << key1 << ", v1: '" << value1 << "', k2: " << key2 << ", v2: '" << value2
                             << "'\n";
}

void PELIOImpl::PostEventsData()
{
    m_Library->PostEventsData();
}

void PELIOImpl::PauseLogging()
{
    // The library's timer and the driver's are stopped as a pair, and ResumeLogging starts both
    // again; stopping one would leave the other as it was.
    m_Library->StopTimer();
    m_Driver.StopOwnTimer();
}

void PELIOImpl::ResumeLogging()
{
    m_Library->StartTimer();
    m_Driver.StartOwnTimer();
}

// The more-games page and messages ------------------------------------------------

bool PELIOImpl::ShowMoreGames(const String& localeCode, const boost::function<void()>& onExit)
{
    // Each call replaces the callback kept from the call before, also when it then returns false.
    m_MoreGamesExitCallback = onExit;
    if (!m_Library->CanShowMoreGames()) {
        QX_LOG(g_PELIOWarn) << "PELIO: no more-games page to show (" << localeCode << "); the service is offline\n";
        return false;
    }
    // Not waited for: the game thread holds the frame the main thread may
    // be waiting for.
    return m_Driver.Post([localeCode](ServiceLibrary& library) { library.ShowMoreGames(localeCode, String()); });
}

void PELIOImpl::MoreGamesExit()
{
    // The page closes on the main thread; the game hears of it on its own.
    InternalQueueAnswer([this] {
        // The swap empties the member before the call, so one callback runs at most once, and it
        // may open the page again with a new callback without that one being wiped.
        boost::function<void()> onExit;
        onExit.swap(m_MoreGamesExitCallback);
        if (onExit)
            onExit();
    });
}

bool PELIOImpl::GetMessage(const String& localeCode)
{
    // The library shows the message itself; nothing comes back here.
    return m_Driver.Post(
        [localeCode](ServiceLibrary& library) { library.GetMessage(localeCode, kMessageType, true); });
}

// Tickers -------------------------------------------------------------------------

void PELIOImpl::GetTickers(const String& localeCode, int32_t type, int32_t maxCount, const TickersCallback& callback)
{
    // Kept before the library is asked: its cache may answer inside the
    // call.
    if (m_Tickers.Ask(localeCode, callback, Platform::GetPlatform().GetTime()))
        return;
    // The waiting mark and the error route are set before anything is sent, because an answer or
    // error may arrive inside the call and clears them through InternalEnded.
    m_TickersWaiting.Start();
    m_ErrorRoute.store(kTickersRequest);
    if (m_Server) {
        // A refused request counts as a failure. It is queued like any other answer, so the
        // callback still waits for DeliverAnswers.
        if (!m_Server->RequestTickers(localeCode, type, maxCount))
            ReceiveTickers(localeCode, false, TickerList());
        return;
    }
    // Nothing would answer before the library's watchdog: the failure
    // answers at once, with the list held.
    if (!m_Library->CanReachService()) {
        GetTickersError(0, nullptr);
        return;
    }
    // If the answer came inside the call, waiting is already false and the id stays -1. Otherwise
    // a returned 7 is kept, and UnknownError can match an error for request 7 to the tickers.
    m_TickersWaiting.Sent(m_Library->GetTickers(localeCode, type, maxCount));
}

void PELIOImpl::GetTickersDone(int32_t, void* payload)
{
    // The payload is read before queueing; the closure holds a copy of the list, so the game
    // thread does not touch the payload.
    const TickerList tickers = m_Library->ReadTickers(payload);
    InternalEnded(m_TickersWaiting, kTickersRequest);
    InternalQueueAnswer([this, tickers] { m_Tickers.Answer(true, tickers); });
}

void PELIOImpl::GetTickersError(int32_t, void* payload)
{
    EventError("Event_GetTickersError", payload);
    InternalEnded(m_TickersWaiting, kTickersRequest);
    // The empty list only fills the parameter: with ok false, Answer ignores it and hands out the
    // list held.
    InternalQueueAnswer([this] { m_Tickers.Answer(false, TickerList()); });
}

void PELIOImpl::ClearTickersCallback()
{
    // The request itself stays pending: its answer still fills the held list, and a new request
    // for that language can still join it.
    m_Tickers.ClearCallbacks();
}

// Banners -------------------------------------------------------------------------

void PELIOImpl::GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback)
{
    if (m_Banners.Ask(localeCode, callback, Platform::GetPlatform().GetTime()))
        return;
    // Same order as in GetTickers, and for the same reason: mark first, then send.
    m_BannersWaiting.Start();
    m_ErrorRoute.store(kBannersRequest);
    if (m_Server) {
        if (!m_Server->RequestBanners(localeCode, type))
            ReceiveBanners(localeCode, false, BannerList());
        return;
    }
    if (!m_Library->CanReachService()) {
        GetBannersError(0, nullptr);
        return;
    }
    m_BannersWaiting.Sent(m_Library->GetBanner(localeCode, type));
}

void PELIOImpl::GetBannersDone(int32_t, void* payload)
{
    BannerList banners;
    BannerAnswer answer;
    // One answer carries at most one banner, so the list has one entry or none. An unreadable
    // answer still counts as a success below, and the empty list replaces the one held.
    if (m_Library->ReadBanner(payload, answer)) {
        const BannerPicture picture = MakeBannerPicture(
            reinterpret_cast<const uint8_t*>(answer.imageBytes.data()), answer.imageBytes.size());
        Banner banner;
        banner.id = answer.id;
        banner.title = answer.title;
        banner.url = answer.url;
        banner.image = midp::ReferenceCountedPointer< ::m3g::Image2D>(picture.image.get());
        banner.width = picture.width;
        banner.height = picture.height;
        banners.push_back(banner);
    } else {
        QX_LOG(g_PELIOWarn) << "PELIO: a banner answer without a banner\n";
    }
    InternalEnded(m_BannersWaiting, kBannersRequest);
    InternalQueueAnswer([this, banners] { m_Banners.Answer(true, banners); });
}

void PELIOImpl::GetBannersError(int32_t, void* payload)
{
    EventError("Event_GetBannersError", payload);
    InternalEnded(m_BannersWaiting, kBannersRequest);
    InternalQueueAnswer([this] { m_Banners.Answer(false, BannerList()); });
}

void PELIOImpl::ClearBannersCallback()
{
    m_Banners.ClearCallbacks();
}

// Errors --------------------------------------------------------------------------

void PELIOImpl::InternalEnded(WaitingRequest& request, int kind)
{
    request.waiting.store(false);
    request.id.store(-1);
    int expected = kind;
    // The route is cleared only if it still names this kind. With tickers asked first and banners
    // second it names banners; when the tickers end it stays so, and a later error without a known
    // id still reaches the banners.
    m_ErrorRoute.compare_exchange_strong(expected, kNoRequest);
}

void PELIOImpl::UnknownError(int32_t requestId, void* payload)
{
    // The request the error names, else the one waiting, else (both wait,
    // the error names neither) the last one made.
    const bool tickers = m_TickersWaiting.waiting.load();
    const bool banners = m_BannersWaiting.waiting.load();
    int route = kNoRequest;
    // With tickers waiting as 7 and banners as 9, error 9 goes to the banners, while error 3
    // follows m_ErrorRoute. If just one of them waits, it gets error 3 too; if neither waits, the
    // error is dropped.
    if (tickers && requestId == m_TickersWaiting.id.load())
        route = kTickersRequest;
    else if (banners && requestId == m_BannersWaiting.id.load())
        route = kBannersRequest;
    else if (tickers != banners)
        route = tickers ? kTickersRequest : kBannersRequest;
    else if (tickers)
        route = m_ErrorRoute.load();
    switch (route) {
    case kTickersRequest:
        GetTickersError(requestId, payload);
        break;
    case kBannersRequest:
        GetBannersError(requestId, payload);
        break;
    default:
        break;
    }
}

void PELIOImpl::ServerError(int32_t requestId, void* payload)
{
    // A local is enough here: the error methods read the payload before they return, and their
    // queued closures do not capture it.
    std::string text = kServerErrorText;
    UnknownError(requestId, payload ? payload : &text);
}

int32_t PELIOImpl::EventError(const char*, void* payload)
{
    // The event name is not used. A null payload gives -1 without asking the library.
    return payload ? m_Library->ReadErrorCode(payload) : -1;
}

// Push token, network, version, clean-up ------------------------------------------

void PELIOImpl::RegisterDeviceToken(void* deviceToken, const String& localeCode)
{
    const std::string* token = static_cast<const std::string*>(deviceToken);
    // Once one token has gone to the library, later calls do nothing, even with a different token.
    if (!token || token->empty() || m_TokenRegistered.load())
        return;
    m_Library->RegisterDeviceToken(*token, localeCode);
    m_TokenRegistered.store(true);
}

void PELIOImpl::RegisterDeviceTokenError(int32_t, void* payload)
{
    EventError("Event_RegisterTokenError", payload);
}

bool PELIOImpl::ConnectedToNetwork()
{
    return m_Library->ConnectedToNetwork();
}

void PELIOImpl::CheckVersion()
{
    const String current = m_Version.empty() ? Platform::GetPlatform().GetApplicationVersion() : m_Version;
    // A version too long for the file is kept cut: compared cut, it is
    // the same version on the next run.
    const std::string kept = EncodeVersionUTF8(current);
    const String comparable = StringFromUTF8(kept.data(), static_cast<int32_t>(kept.size()));
    // An empty result counts as a first run. With 1.2 stored and 1.3 running, event 10003 goes out
    // with key 15 and value 1.3, and the file is rewritten; with equal versions the file is left
    // untouched.
    const String stored = ReadVersion(kVersionFilePath);
    if (stored.empty()) {
        InternalRecord(kFirstRunEvent, 0, String(), 0, String());
        WriteVersion(kVersionFilePath, current);
    } else if (stored != comparable) {
        InternalRecord(kNewVersionEvent, kVersionKey, current, 0, String());
        WriteVersion(kVersionFilePath, current);
    } else {
        InternalRecord(kSameVersionEvent, 0, String(), 0, String());
    }
}

void PELIOImpl::CleanUp()
{
    // The shut-down event is recorded and sent before the clean-up, while the library can still
    // take it.
    InternalRecord(kShutdownEvent, 0, String(), 0, String());
    PostEventsData();
    // Whichever comes first cleans the library up: the main thread, or
    // this thread once it stops waiting (the library takes its own lock).
    // It is the library's end either way, and only once.
    const std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    // The closure may run after this method has returned, so the flag is shared rather than a
    // local, and the closure captures no this.
    const bool ran = m_Driver.RunAndWait(
        [done](ServiceLibrary& library) {
            if (!done->exchange(true))
                library.CleanUp();
        },
        m_CleanUpWaitMilliseconds);
    // exchange returns the old value, so just the first caller sees false. If the wait runs out
    // first, this thread sets the flag and cleans up, and the posted closure later finds true and
    // does nothing.
    if (!ran && !done->exchange(true))
        m_Library->CleanUp();
}

// The game's side ------------------------------------------------------------------

bool PELIOImpl::IsSetUp() const
{
    return true;
}

UsageRecordList PELIOImpl::GetUsageRecords() const
{
    UsageRecordList records;
    for (const UsageRecord& record : m_Library->ReadCachedEvents()) {
        const int32_t code = record.code;
        // The filter goes by number alone: a game event logged under one of these four codes would
        // be left out as well.
        if (code != kSameVersionEvent && code != kFirstRunEvent && code != kNewVersionEvent && code != kShutdownEvent)
            records.push_back(record);
    }
    return records;
}

void PELIOImpl::SetServer(PromotionServer* server)
{
    // The pointer is not owned, so the server must outlive its use here. Null sends later requests
    // to the library again.
    m_Server = server;
}

void PELIOImpl::ReceiveTickers(const String&, bool ok, const TickerList& tickers)
{
    // The language is not used: Answer files the list under the language last asked for.
    InternalQueueAnswer([this, ok, tickers] { m_Tickers.Answer(ok, tickers); });
}

void PELIOImpl::ReceiveBanners(const String&, bool ok, const BannerList& banners)
{
    InternalQueueAnswer([this, ok, banners] { m_Banners.Answer(ok, banners); });
}

void PELIOImpl::InternalQueueAnswer(const boost::function<void()>& answer)
{
    std::lock_guard<std::mutex> guard(m_AnswersLock);
    // After StopDelivery answers are discarded here, so no new closure holding this is kept.
    if (m_Delivering)
        m_Answers.push_back(answer);
}

void PELIOImpl::DeliverAnswers()
{
    // The closures run outside the lock because a callback may make a new request that queues an
    // answer at once; with the lock held, that would deadlock on the non-recursive mutex. Such an
    // answer waits for the next call.
    std::vector<boost::function<void()>> answers;
    {
        std::lock_guard<std::mutex> guard(m_AnswersLock);
        answers.swap(m_Answers);
    }
    for (const boost::function<void()>& answer : answers)
        answer();
}

}  // namespace pelio
}  // namespace qx
