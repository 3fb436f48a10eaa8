#pragma once
// What the service module asks of the maker's service library: the calls
// of the library's C interface that PELIOImpl makes, behind one seam, so
// that the module can be set up over the library itself (MTXServiceLibrary,
// the default), over a library with nothing behind it
// (OfflineServiceLibrary), or over a test's scripted library.
//
// The library reports back through the handler the module registers, with
// an event id (MTXEvents.h), a request id and a payload whose type the
// event decides. The module reads payloads only through the Read...
// operations here, so that it never guesses a payload's type itself; a
// text payload (a result code) is always a `const std::string*`.
//
// Threads: the entry points are called on the module's callers' threads
// (the game thread, the start-up and loader workers), except ShowMoreGames,
// GetMessage and CleanUp, which the module runs on the main thread. RunTick
// runs on the main thread. An implementation serialises its own state
// between them. The handler may be called on the main thread (answers
// handled in a tick) or, during an entry point, on its caller's thread
// (an answer from the library's cache).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "qx/pelio/PELIO.h"

namespace qx {

class MainThreadQueue;

namespace pelio {

// One promotion banner as the library hands it over: the picture is still
// the bytes the server sent.
struct BannerAnswer {
    int32_t id = 0;
    String title;
    String url;
    std::string imageBytes;
};

class ServiceLibrary {
public:
    typedef void (*Handler)(int32_t event, int32_t requestId, void* payload);

    virtual ~ServiceLibrary() {}

    // 1 when added, 0 when refused (null, or registered already).
    virtual int32_t RegisterHandler(Handler handler) = 0;

    // Each answers with the request id the events of the request carry.
    virtual int32_t GetTickers(const String& localeCode, int32_t type, int32_t maxCount) = 0;
    virtual int32_t GetBanner(const String& localeCode, int32_t type) = 0;
    // Main thread.
    virtual int32_t GetMessage(const String& localeCode, int32_t type, bool showAtOnce) = 0;
    virtual int32_t RegisterDeviceToken(const std::string& token, const String& localeCode) = 0;

    // Analytics: one event with two key and text pairs, recorded now.
    virtual void LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2,
                               const String& value2) = 0;
    virtual int32_t PostEventsData() = 0;
    virtual bool GetLoggingDisable() = 0;
    virtual void SetLoggingDisable(bool disabled) = 0;
    virtual int32_t GetStepNum() = 0;
    // The events recorded and not yet moved to the library's store, oldest
    // first.
    virtual UsageRecordList ReadCachedEvents() = 0;

    // Whether the more-games page can open now; the caller's thread.
    virtual bool CanShowMoreGames() = 0;
    // Main thread.
    virtual void ShowMoreGames(const String& localeCode, const String& second) = 0;

    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void EnterBackground() = 0;
    virtual void EnterForeground() = 0;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual bool ConnectedToNetwork() = 0;
    // Whether a request could reach the service now: the network is up and
    // a server is configured. A request that could not would end only with
    // the library's watchdog.
    virtual bool CanReachService() = 0;
    // Main thread; the library's end: nothing is called after it.
    virtual void CleanUp() = 0;

    // The controller's tick; main thread.
    virtual void RunTick() = 0;
    // The library asks for its controller to be ticked (the first entry
    // point that finds it idle): from then on the host drives it. The hook
    // is set before any entry point is called; it may be called on any
    // thread, and must only post work. False when the library will not call
    // it: the host then drives the controller from the start.
    virtual bool SetStartTimerHook(const boost::function<void()>& hook) = 0;

    // Payloads. Each accepts null (an empty list, no banner).
    virtual TickerList ReadTickers(void* payload) = 0;
    virtual bool ReadBanner(void* payload, BannerAnswer& banner) = 0;
    // The result code a payload carries: a text's leading integer, a
    // dictionary's "resultCode" (0 without one); -1 for null and for any
    // other payload.
    virtual int32_t ReadErrorCode(void* payload) = 0;
};

// A library with nothing behind it: no request is sent, a ticker or banner
// request fails at once (its error event, with the cancelled request's
// "-1111"), events are kept in memory (the newest kMaxEvents) and never
// uploaded, and the more-games page never opens. What screens are tested
// over when they need a service that answers without a host.
class OfflineServiceLibrary : public ServiceLibrary {
public:
    int32_t RegisterHandler(Handler handler) override;
    int32_t GetTickers(const String& localeCode, int32_t type, int32_t maxCount) override;
    int32_t GetBanner(const String& localeCode, int32_t type) override;
    int32_t GetMessage(const String& localeCode, int32_t type, bool showAtOnce) override;
    int32_t RegisterDeviceToken(const std::string& token, const String& localeCode) override;
    void LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2,
                       const String& value2) override;
    int32_t PostEventsData() override;
    bool GetLoggingDisable() override;
    void SetLoggingDisable(bool disabled) override;
    int32_t GetStepNum() override;
    UsageRecordList ReadCachedEvents() override;
    bool CanShowMoreGames() override;
    void ShowMoreGames(const String& localeCode, const String& second) override;
    void Pause() override;
    void Resume() override;
    void EnterBackground() override;
    void EnterForeground() override;
    void StartTimer() override;
    void StopTimer() override;
    bool ConnectedToNetwork() override;
    bool CanReachService() override;
    void CleanUp() override;
    void RunTick() override;
    bool SetStartTimerHook(const boost::function<void()>& hook) override;
    TickerList ReadTickers(void* payload) override;
    bool ReadBanner(void* payload, BannerAnswer& banner) override;
    int32_t ReadErrorCode(void* payload) override;

    static constexpr size_t kMaxEvents = 1024;

private:
    std::atomic<Handler> m_Handler{nullptr};
    std::atomic<bool> m_LoggingDisabled{false};
    std::mutex m_EventsLock;
    UsageRecordList m_Events;
};

// The leading integer of a result-code text, as the library's texts are
// read: blanks, a sign and digits; 0 when there are none, clamped to the
// 32-bit range.
int32_t ResultCodeFromText(const std::string& text);

// What PELIO::Init sets the module up over.
struct ModuleSetup {
    // Null: the library this build links.
    std::shared_ptr<ServiceLibrary> library;
    // Where the module's main-thread work goes; null: the host's queue
    // (qx::Platform's view stack), and without a host none: the library is
    // then never ticked and the main-thread calls answer false.
    MainThreadQueue* mainThread = nullptr;
    // The running version; empty: the platform's.
    String version;
    // How long CleanUp waits for the main thread, from another thread.
    int cleanUpWaitMilliseconds = 2000;
};

}  // namespace pelio
}  // namespace qx
