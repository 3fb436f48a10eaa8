/*
 * Keeps its record, its usage events and the timer hook under one mutex, and the switches a test
 * may flip during a run in atomics. Calls from the module go in through the overridden methods and
 * come back to the test as copies from Calls; events travel the other way, from Raise to the
 * handler stored by RegisterHandler. Request methods return fixed ids, 7 to 10, which a test can
 * pass to Raise to answer them. Since cachedTickers is neither atomic nor locked, fill it before
 * other threads make requests.
 */
#pragma once
// A scripted service library for the module's tests: it writes down every
// call as one line, answers ticker and banner requests from its "cache"
// inside the call when told to, and lets the test raise any event through
// the handler the module registered. Payloads: tickers a `TickerList*`, a
// banner a `BannerAnswer*`, texts a `std::string*`.
//
// Threads: every call may come from any thread; the record holds a lock.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qx/pelio/MTXEvents.h"
#include "qx/pelio/ServiceLibrary.h"

namespace qx {
namespace pelio {
namespace testing {

class FakeServiceLibrary : public ServiceLibrary {
public:
    int32_t RegisterHandler(Handler handler) override
    {
        Record("RegisterHandler");
        // A null handler is stored too: the call then returns 0 and Raise does nothing until
        // another handler is registered.
        m_Handler.store(handler);
        return handler ? 1 : 0;
    }
    int32_t GetTickers(const String& localeCode, int32_t type, int32_t maxCount) override
    {
        Record("GetTickers " + StringToStdString(localeCode) + " " + std::to_string(type) + " " +
               std::to_string(maxCount));
        RequestedTimer();
        // The handler runs before this method returns, so the module hears the answer for request
        // 7 before it has been told that id. The handler gets a local copy, so nothing it does to
        // the list reaches cachedTickers.
        if (answerTickersAtOnce) {
            TickerList list = cachedTickers;
            Raise(MTX_EVENT_TICKERS_DONE, 7, &list);
        }
        return 7;
    }
    int32_t GetBanner(const String& localeCode, int32_t type) override
    {
        Record("GetBanner " + StringToStdString(localeCode) + " " + std::to_string(type));
        RequestedTimer();
        return 8;
    }
    int32_t GetMessage(const String& localeCode, int32_t type, bool showAtOnce) override
    {
        // The last word tells which thread made the call, so a test can check it by text:
        // "GetMessage en 2 show main" is type 2, shown at once, from the main thread.
        Record("GetMessage " + StringToStdString(localeCode) + " " + std::to_string(type) +
               (showAtOnce ? " show" : " keep") + (mainThreadId == std::this_thread::get_id() ? " main" : " other"));
        return 9;
    }
    int32_t RegisterDeviceToken(const std::string& token, const String& localeCode) override
    {
        Record("RegisterDeviceToken " + token + " " + StringToStdString(localeCode));
        return 10;
    }
    void LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2, const String& value2) override
    {
        {
            // The inner scope releases the lock before Record takes it again; std::mutex is not
            // recursive, so holding it across that call would deadlock.
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Events.push_back(UsageRecord(type, key1, value1, key2, value2));
        }
        // The quotes keep an empty value visible, as in "LogOrvoServer 30024 0 '' 0 ''".
        Record("LogOrvoServer " + std::to_string(type) + " " + std::to_string(key1) + " '" +
               StringToStdString(value1) + "' " + std::to_string(key2) + " '" + StringToStdString(value2) + "'");
    }
    int32_t PostEventsData() override
    {
        Record("PostEventsData");
        return 0;
    }
    // Reading the switch leaves no line in the record; setting it does.
    bool GetLoggingDisable() override { return m_LoggingDisabled.load(); }
    void SetLoggingDisable(bool disabled) override
    {
        Record(std::string("SetLoggingDisable ") + (disabled ? "true" : "false"));
        m_LoggingDisabled.store(disabled);
    }
    int32_t GetStepNum() override { return 41; }
    UsageRecordList ReadCachedEvents() override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Events;
    }
    bool CanShowMoreGames() override { return canShowMoreGames.load(); }
    void ShowMoreGames(const String& localeCode, const String& second) override
    {
        Record("ShowMoreGames " + StringToStdString(localeCode) + " '" + StringToStdString(second) + "'" +
               (mainThreadId == std::this_thread::get_id() ? " main" : " other"));
    }
    void Pause() override { Record("Pause"); }
    void Resume() override { Record("Resume"); }
    void EnterBackground() override { Record("EnterBackground"); }
    void EnterForeground() override { Record("EnterForeground"); }
    void StartTimer() override { Record("StartTimer"); }
    void StopTimer() override { Record("StopTimer"); }
    bool ConnectedToNetwork() override { return true; }
    bool CanReachService() override { return reachable.load(); }
    void CleanUp() override
    {
        Record(std::string("CleanUp") + (mainThreadId == std::this_thread::get_id() ? " main" : " other"));
    }
    // A tick may hand the module a tickers answer, as a tick does with an
    // answer it handles.
    void RunTick() override
    {
        // Counted before the answer is built, so the first tick's ticker has id 1, the second's id
        // 2, as long as ticks do not overlap.
        ticks.fetch_add(1);
        if (tickAnswers.load()) {
            TickerList list(1);
            list[0].id = ticks.load();
            Raise(MTX_EVENT_TICKERS_DONE, 7, &list);
        }
    }
    bool SetStartTimerHook(const boost::function<void()>& hook) override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Stored but not called here. RequestedTimer calls it on the first tickers or banner
        // request, so a hook set after that request is not called.
        m_StartTimerHook = hook;
        return true;
    }
    TickerList ReadTickers(void* payload) override
    {
        // The caller gets a copy, or an empty list for a null payload.
        return payload ? *static_cast<const TickerList*>(payload) : TickerList();
    }
    bool ReadBanner(void* payload, BannerAnswer& banner) override
    {
        // On a null payload the caller's banner is left as it was.
        if (!payload)
            return false;
        banner = *static_cast<const BannerAnswer*>(payload);
        return true;
    }
    int32_t ReadErrorCode(void* payload) override
    {
        // A missing payload gives -1 and no line in the record; a text is recorded before it is
        // turned into a code.
        if (!payload)
            return -1;
        const std::string& text = *static_cast<const std::string*>(payload);
        Record("ReadErrorCode " + text);
        return ResultCodeFromText(text);
    }

    // The library's own: the first request asks for the timer.
    void RequestedTimer()
    {
        boost::function<void()> hook;
        {
            // The flag is tested and set under one lock, so of several threads making a first
            // request just one gets the hook. The hook itself runs after the lock is released,
            // because it may call back into this library and Record would then block on the same
            // mutex.
            std::lock_guard<std::mutex> guard(m_Lock);
            if (m_TimerAsked)
                return;
            m_TimerAsked = true;
            hook = m_StartTimerHook;
        }
        if (hook)
            hook();
    }
    // Calls the module's handler as the library would.
    void Raise(int32_t event, int32_t requestId, void* payload)
    {
        // Loaded once, so the pointer tested is the pointer called even if another thread
        // registers a handler in between.
        if (Handler handler = m_Handler.load())
            handler(event, requestId, payload);
    }
    void RaiseText(int32_t event, int32_t requestId, const std::string& text)
    {
        // The text lives only until Raise returns; a handler that needs it later must copy it.
        std::string payload = text;
        Raise(event, requestId, &payload);
    }

    std::vector<std::string> Calls() const
    {
        // A copy taken under the lock, so a test can walk it while other threads go on recording.
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Calls;
    }
    // The calls whose line starts with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : Calls())
            if (call.compare(0, prefix.size(), prefix) == 0)
                out.push_back(call);
        return out;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Usage events and the timer flag are kept: after a clear, ReadCachedEvents still returns
        // the old events and the timer hook is not called a second time.
        m_Calls.clear();
    }

    std::atomic<bool> answerTickersAtOnce{false};
    TickerList cachedTickers;
    std::atomic<bool> canShowMoreGames{false};
    std::atomic<bool> reachable{true};
    std::atomic<int> ticks{0};
    std::atomic<bool> tickAnswers{false};
    // Set when the object is built, so the thread that constructs the fake is the one reported as
    // "main" unless a test assigns another.
    std::thread::id mainThreadId = std::this_thread::get_id();

private:
    void Record(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Calls.push_back(call);
    }

    // Not to be held while calling Record, the handler or the hook. Mutable so that the const
    // readers can lock it.
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Calls;
    UsageRecordList m_Events;
    std::atomic<Handler> m_Handler{nullptr};
    std::atomic<bool> m_LoggingDisabled{false};
    boost::function<void()> m_StartTimerHook;
    bool m_TimerAsked = false;
};

}  // namespace testing
}  // namespace pelio
}  // namespace qx
