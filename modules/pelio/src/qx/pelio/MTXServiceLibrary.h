#pragma once
// The service module's seam (ServiceLibrary.h) over the maker's library
// itself (MTXLibrary.h): every call is the MTX_ function of the same name,
// texts converted between the engine's wide strings and UTF-8.
//
// The library is one per process. Made with settings, this object
// configures it (before its first use) with them, and their timer hook
// becomes the module's: the library's request for its timer is the
// module's StartTimerReplacement. Made without, it leaves the library's
// configuration as it is (the machine's, unless a caller configured it),
// and the module drives the controller from the start. Either way the
// more-games page can be shown when those settings have one. The library ends
// with CleanUp; a later start begins afresh.
//
// Payloads, by event: tickers a `const std::vector<OrvoMTX_Ticker>*`, a
// banner a `const OrvoMTX_Banner*`, errors a result code text (a
// `const std::string*`) or none.
//
// Threads: as ServiceLibrary.h; the library takes its own lock.

#include <memory>
#include <mutex>

#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/ServiceLibrary.h"

namespace qx {
namespace pelio {

class MTXServiceLibrary : public ServiceLibrary {
public:
    MTXServiceLibrary();
    explicit MTXServiceLibrary(LibrarySettings settings);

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

private:
    // What the library's timer hook reaches; it may outlive this object
    // inside the library's settings.
    struct Hook {
        std::mutex lock;
        boost::function<void()> startTimer;
    };
    std::shared_ptr<Hook> m_Hook;
    bool m_Configured;
    // The settings name a server to ask.
    bool m_HasServer;
    bool m_CanShowMoreGames;
};

}  // namespace pelio
}  // namespace qx
