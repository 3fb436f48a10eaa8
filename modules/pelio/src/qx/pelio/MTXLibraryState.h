#pragma once
// The service library's module-wide state, shared by its interface
// (MTXLibrary.cpp) and its analytics (MTXAnalytics.cpp). Every access holds
// the library lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/mgp/MGPController.h"
#include "qx/pelio/social/OfflineSocialToolkit.h"
#include "qx/pelio/social/SocialBackend.h"
#include "qx/pelio/social/Social_Info.h"

namespace qx {
namespace pelio {
namespace detail {

struct LibraryState {
    LibrarySettings settings;
    std::unique_ptr<OrvoMTX_Controller> mtxController;
    ServerSet addresses;
    int32_t mCacheTime = 3600;
    bool m_bDebugEnabled = false;

    bool haveBanner = false;
    OrvoMTX_Banner m_MainBanner;
    double bannerTime = 0.0;
    std::string bannerLangCode;
    int32_t m_iBannerType = 0;

    bool haveTickers = false;
    std::vector<OrvoMTX_Ticker> m_TickersList;
    double tickersTime = 0.0;
    std::string tickersLangCode;
    int32_t m_iTickerType = 0;
    int32_t m_iMaxTickers = 0;

    int32_t m_iMessageType = 0;
    bool mIAMToShow = false;
    std::string tempDevToken;
    bool m_bForcePosting = false;

    // Analytics.
    std::string sessionId;
    int32_t stepNum = 0;
    std::vector<std::string> eventsOrder;
    std::string lastEventTypeId;
    bool m_RefreshEventFilters = true;
    int32_t purgeCount = 0;
    // Events moved out of a full cache, stored by the next tick.
    std::vector<Dictionary> handedOver;
    uint32_t randomState = 0;

    // Messages.
    bool bRequiredToShowAlert = false;
    bool alertUp = false;
    LibraryDefaults defaults;

    // The social record and its backend's requests (made at start-up), and
    // the more-games module (when the settings give one). Declared after
    // the controller: they go first.
    socialnet::OfflineSocialToolkit offlineToolkit;
    std::unique_ptr<socialnet::Social_Info> mSocialInfo;
    std::unique_ptr<socialnet::SocialBackend> socialBackend;
    std::unique_ptr<MGPModule> moreGames;
    // The last upload answer (event 1 or 2) heard while the page was open,
    // for its next step; 0: none.
    int32_t pageUploadEvent = 0;
};

// The state, null before start-up and after clean-up.
LibraryState* State();
// The state, made and started on first use (CheckMTXController).
LibraryState& CheckMTXController();
void SendTextEvent(MTX_EventID id, int32_t requestId, const std::string* text);
double Now(const LibraryState& state);
int64_t WallNow(const LibraryState& state);
void PrintLog(const std::string& text);

// Analytics (MTXAnalytics.cpp).
void generateSession(LibraryState& state);
void StoreHandedOver(LibraryState& state, OrvoMTX_Controller& controller);
void HandOverCache(LibraryState& state, OrvoMTX_UserInfo& info);
void AnalyticsBackground(LibraryState& state);
void AnalyticsForeground(LibraryState& state);
int32_t PriorityOf(const LibraryState& state, const std::string& eventType);

}  // namespace detail
}  // namespace pelio
}  // namespace qx
