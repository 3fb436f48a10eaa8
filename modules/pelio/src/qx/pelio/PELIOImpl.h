#pragma once
// The set-up service module (PELIO::Init makes it): the game's door to the
// maker's service library (ServiceLibrary.h). It records the game's
// analytics events, asks for news tickers and promotion banners and hands
// them to the game, shows the server's messages and the more-games page,
// registers the push token, and checks the running version against the
// one that ran last (VersionFile.h).
//
// Threads. The game thread asks for tickers and banners and owns the
// lists, flags and callbacks behind them. The library answers on the main
// thread (or, from its cache, during the request itself): the answer is
// turned into the game's records where it arrives and queued; the game
// thread's DeliverAnswers (once a frame, Application::OnUpdate) applies the
// queued answers and calls the callbacks. So a callback always runs on the
// game thread, never inside the request call, never on the loader's
// worker. The more-games page's exit callback is called the same way.
//
// Update (the game thread and the loader's worker) posts one controller
// tick to the main thread without waiting (MainThreadDriver), coalesced
// with one still waiting. GetMessage and ShowMoreGames hand their library
// call to the main thread and return without waiting: the game thread holds
// the frame the main thread waits for when the application deactivates.
// CleanUp runs its library call at once on the main thread and waits at
// most two seconds for it from any other.
//
// Requests: PromotionRequests.h, tickers and banners alike. Two requests
// for one language while the first waits send one request and answer both;
// a failed request answers with the last list received (empty before the
// first) and leaves it held.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "qx/pelio/MainThreadDriver.h"
#include "qx/pelio/PELIO.h"
#include "qx/pelio/PromotionRequests.h"
#include "qx/pelio/ServiceLibrary.h"

namespace qx {
namespace pelio {

// The module's handler of the library's events: dispatches to the module
// GetPELIO answers (Done, Error, exit of the more-games page), passing the
// request id and payload on; every other event is ignored.
void EventCallbackHandler(int32_t event, int32_t requestId, void* payload);

class PELIOImpl : public PELIO {
public:
    explicit PELIOImpl(const ModuleSetup& setup = ModuleSetup());
    ~PELIOImpl() override;

    void Update() override;
    void Pause() override;
    void Resume() override;
    void EnterBackground() override;
    void EnterForeground() override;

    void SetLoggingDisabled(bool disabled) override;
    bool GetLoggingDisabled() const override;
    void LogOrvoServer(int32_t type) override;
    void LogOrvoServer(int32_t type, int32_t key1, const String& value1) override;
    void LogOrvoServer(int32_t type, int32_t key1, const String& value1, int32_t key2,
                       const String& value2) override;
    void PostEventsData() override;
    void PauseLogging() override;
    void ResumeLogging() override;

    bool ShowMoreGames(const String& localeCode, const boost::function<void()>& onExit) override;
    void MoreGamesExit() override;

    void GetTickers(const String& localeCode, int32_t type, int32_t maxCount,
                    const TickersCallback& callback) override;
    void GetTickersDone(int32_t requestId, void* payload) override;
    void GetTickersError(int32_t requestId, void* payload) override;
    void ClearTickersCallback() override;
    void GetBanners(const String& localeCode, int32_t type, const BannersCallback& callback) override;
    void GetBannersDone(int32_t requestId, void* payload) override;
    void GetBannersError(int32_t requestId, void* payload) override;
    void ClearBannersCallback() override;

    bool GetMessage(const String& localeCode) override;
    void UnknownError(int32_t requestId, void* payload) override;
    void ServerError(int32_t requestId, void* payload) override;
    // The token is the platform's text (a `const std::string*`).
    void RegisterDeviceToken(void* deviceToken, const String& localeCode) override;
    void RegisterDeviceTokenError(int32_t requestId, void* payload) override;
    bool ConnectedToNetwork() override;
    void CheckVersion() override;
    void CleanUp() override;
    int32_t EventError(const char* eventName, void* payload) override;

    bool IsSetUp() const override;
    // The events in the library's cache that the game recorded (the
    // module's own version and shut-down events left out), oldest first.
    UsageRecordList GetUsageRecords() const override;
    void SetServer(PromotionServer* server) override;
    void ReceiveTickers(const String& localeCode, bool ok, const TickerList& tickers) override;
    void ReceiveBanners(const String& localeCode, bool ok, const BannerList& banners) override;
    void DeliverAnswers() override;

    // The library's request for its timer: the module drives it from now
    // on (MainThreadDriver::StartTimerReplacement).
    void StartTimerReplacement();
    // Shutdown's part before the delete: no main-thread work of the module
    // runs afterwards, and answers not yet delivered are dropped.
    void StopDelivery();
    const MainThreadDriver& GetDriver() const { return m_Driver; }

private:
    // The request the library's server and unknown errors belong to.
    enum ErrorRoute : int { kNoRequest, kTickersRequest, kBannersRequest };
    // A request sent to the library and not yet answered, with the id the
    // library gave it (-1 until known).
    struct WaitingRequest {
        std::atomic<bool> waiting{false};
        std::atomic<int32_t> id{-1};
        void Start()
        {
            id.store(-1);
            waiting.store(true);
        }
        // Unless it was answered during the call.
        void Sent(int32_t requestId)
        {
            if (waiting.load())
                id.store(requestId);
        }
    };
    void InternalEnded(WaitingRequest& request, int kind);

    // The module's own events (version, shut-down) go to the library
    // only: the usage records are the game's.
    void InternalRecord(int32_t type, int32_t key1, const String& value1, int32_t key2, const String& value2);
    void InternalQueueAnswer(const boost::function<void()>& answer);

    std::shared_ptr<ServiceLibrary> m_Library;
    int m_CleanUpWaitMilliseconds;
    String m_Version;

    // Game thread.
    PromotionRequests<TickerList> m_Tickers;
    PromotionRequests<BannerList> m_Banners;
    boost::function<void()> m_MoreGamesExitCallback;
    PromotionServer* m_Server = nullptr;

    // Any thread.
    // The last request's kind.
    std::atomic<int> m_ErrorRoute{kNoRequest};
    WaitingRequest m_TickersWaiting;
    WaitingRequest m_BannersWaiting;
    std::atomic<bool> m_TokenRegistered{false};
    std::mutex m_AnswersLock;
    std::vector<boost::function<void()>> m_Answers;
    bool m_Delivering = true;

    MainThreadDriver m_Driver;
};

}  // namespace pelio
}  // namespace qx
