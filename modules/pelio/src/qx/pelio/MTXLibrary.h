#pragma once
// The service library's flat interface: the MTX_ functions through which
// the service module reaches the maker's services. The library keeps one
// module-wide state, made on the first call (CheckMTXController): the
// controller with its request and answer queues, the user and device
// record, the handler list, the server addresses, the cached banner and
// tickers, and the analytics state (MTXAnalytics.cpp).
//
// Entry points build typed requests and queue them; the controller's tick
// (main thread) sends them and hands their answers back here, where they
// become records and events for the host's handlers.
//
// Threads: every entry point may be called from any thread. One recursive
// library lock (MTX_GetLibraryLock) serialises them with each other and
// with the controller's tick, which takes it before its own lock, so the
// order is always library, then controller. Handlers are called with the
// lock held: they may call the library again, but must not wait for a
// thread that does. The social record and the more-games page are
// main-thread objects, reached with the lock held; an upload answer that
// the open page waits for reaches it in its next step. The tracking store
// is written by the tick only: recording moves a full cache to a hand-over
// list that the next tick stores.
//
// Server values never reach an address raw: every value is percent-escaped
// as it is inserted, and ids the server hands out are refused unless they
// are whole numbers in range or texts of [A-Za-z0-9_-].
//
//     LibrarySettings settings = LibrarySettings::FromPlatform();
//     MTX_Configure(settings);            // before the first call
//     MTX_RegisterHandler(&OnServiceEvent);
//     const int32_t id = MTX_GetBanner("en", 1);
//     // ... the main thread ticks: MTX_RunTick() ...
//     // ... and every frame: MTX_UpdateModules() ...

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "qx/ThreadLock.h"
#include "qx/pelio/MTXEvents.h"
#include "qx/pelio/OrvoMTX_Controller.h"
#include "qx/pelio/OrvoMTX_Records.h"

namespace qx {
namespace pelio {

struct MgpSettings;
class MGPModule;
namespace socialnet {
class ISocialToolkit;
class Social_Info;
}

// The library's version and configuration, sent with the registration and
// the uploads.
constexpr const char* kMTXLibraryVersion = "3.5.0";
constexpr const char* kMTXLibraryConfig = "DL";

// The four base addresses of one server set (https, no closing slash).
struct ServerSet {
    std::string server;
    std::string tracking;
    std::string content;
    std::string social;
};

// What the library is told about the machine and its host. Every member
// has a harmless default.
struct LibrarySettings {
    // The controller's settings; the library fills in its event, request,
    // answer and upload hooks, the tracking address and the lock.
    ControllerSettings controller;
    // The application information keys ("ServerEnvironment",
    // "DebugEnabled", "CacheTime", "CFBundleVersion",
    // "CFBundleIdentifier", "CFBundleDisplayName"); "" for a missing key.
    boost::function<std::string(const std::string& key)> info;
    // The five server sets by name: "test", "dev", "int", "stage", and live
    // for any other value.
    ServerSet test;
    ServerSet dev;
    ServerSet integration;
    ServerSet stage;
    ServerSet live;
    // Set: these addresses are used whatever the environment says.
    bool addressesGiven = false;
    ServerSet given;
    // The device: reachable gives "W", else "N".
    boost::function<bool()> reachable;
    std::string machine = "iPad2,1";
    std::string systemVersion = "4.3";
    std::string deviceType;
    std::string deviceName = "linux";
    std::string systemName = "linux";
    std::string deviceId;
    // Seconds since 1970 (UTC) of now; empty: the system's clock.
    boost::function<int64_t()> wallClock;
    // The local time zone's abbreviation; empty: the system's.
    boost::function<std::string()> timeZoneName;
    // A random digit 0 to 9; empty: the library's own generator.
    boost::function<int()> randomDigit;
    // Where alerts are shown; null: messages are never shown (they wait).
    AlertPresenter* alerts = nullptr;
    // Opens an external link; empty: nothing opens (false).
    boost::function<bool(const std::string& link)> openExternal;
    // The more-games page the library owns (MGPModule): its settings; null:
    // none. Empty analytics hooks of these settings record through
    // MTX_LogOrvoServer and MTX_PostEventsData.
    std::shared_ptr<const MgpSettings> moreGames;
    // A host's own more-games page instead (hardware id, product id, sell
    // id, language, application version, page id, second argument); used
    // only without `moreGames`.
    boost::function<void(int32_t, int32_t, int32_t, const std::string&, const std::string&, int32_t,
                         const std::string&)>
        enterMoreGames;
    // The social network's client toolkit (outlives the library); null: the
    // offline one, which never signs in.
    socialnet::ISocialToolkit* socialToolkit = nullptr;
    // The controller's own timer; empty: the host's driver alone ticks.
    boost::function<void()> startTimer;
    boost::function<void()> stopTimer;
    // The host of the conversion ping ("host" or "host:port"); empty: off.
    std::string conversionHost;
    // The folder of the library's defaults; empty: memory only.
    std::string defaultsFolder;
    // Whether the device runs background tasks (the life-cycle events).
    bool multitasking = true;

    // The machine's: bundle information, settings "machine",
    // "system_version" and "device_type", the install id, reachability,
    // the controller's platform settings, the headless alert presenter,
    // the more-games page of the machine (mgp/MgpMachine.h); "test" is
    // 127.0.0.1, live empty.
    static LibrarySettings FromPlatform();
};

// Replaces the settings the library starts from; false (logged) once it
// runs.
bool MTX_Configure(const LibrarySettings& settings);
// The library lock (never destroyed).
ThreadLock& MTX_GetLibraryLock();
// Whether the settings the library runs with (or would start from: those
// configured, else the machine's) show a more-games page.
bool MTX_HasMoreGamesPage();
// True between the first call and MTX_CleanUp.
bool MTX_IsRunning();
// One tick of the controller on the main thread: stores the events handed
// over, then runs the controller. Nothing before start-up.
void MTX_RunTick();
// The controller (null before start-up); hold the library lock while using
// it from a thread other than the main thread.
OrvoMTX_Controller* MTX_GetController();
// The main thread's step of every frame: the more-games page (loads, image
// downloads, the link timer, its registration) and the social record's
// timers. Nothing before start-up.
void MTX_UpdateModules();

int MTX_RegisterHandler(MTX_EventHandler handler);
int MTX_UnregisterHandler(MTX_EventHandler handler);
void MTX_Events_Send(MTX_EventID id, int32_t requestId, void* payload);

int32_t MTX_GetBanner(const std::string& languageCode, int32_t bannerType);
int32_t MTX_GetTickers(const std::string& languageCode, int32_t tickerType, int32_t maxCount);
int32_t MTX_GetMessage(const std::string& languageCode, int32_t messageType, bool show);
// The push token's bytes.
int32_t MTX_RegisterDeviceToken(const std::string& token, const std::string& languageCode);
int32_t MTX_PostEventsData();

// Records one analytics event; `date` is seconds since 1970 (UTC), or -1
// for none. 0 when the event type is filtered out, else 1.
int MTX_LogOrvoServer(int32_t eventType, int32_t keyType1, const std::string& value1, int32_t keyType2,
                      const std::string& value2, int64_t date);
bool MTX_GetLoggingDisable();
void MTX_SetLoggingDisable(bool disabled);
int32_t MTX_GetStepNum();

void MTX_ShowMoreGames(const std::string& languageCode, const std::string& argument);
void MTX_MGPEventHandler(MTX_EventID id, int32_t requestId, void* payload);
bool MTX_OpenURL(const std::string& link);
// "W" or "N" (this machine never reports "G").
std::string MTX_GetNetworkConnectionType();
bool MTX_ConnectedToNetwork();
void MTX_CancelNetworkRequest(int32_t requestId);
void MTX_CancelAllRequests();
void MTX_Pause();
void MTX_Resume();
void MTX_EnterBackground();
void MTX_EnterForeground();
void MTX_StartTimer();
void MTX_StopTimer();
int MTX_CleanUp();
void MTX_PrintLog(const std::string& text);

// Beyond the flat interface: what the service module and tests read.

// One cached analytics record (the cache's columns).
struct CachedEvent {
    std::string key;
    Dictionary fields;
};
// The cached events, by step (oldest first).
std::vector<CachedEvent> MTX_GetCachedEvents();
// The current session id ("" before the first event).
std::string MTX_GetSessionId();
// How many records the cache evicted or dropped in this session.
int32_t MTX_GetPurgeCount();
// The more-games module and the social record (null before start-up, or
// for a build without a more-games page). Main thread, library lock held.
MGPModule* MTX_GetMoreGames();
socialnet::Social_Info* MTX_GetSocialInfo();
// The cached banner and tickers, the message alert's state.
bool MTX_GetCachedBanner(OrvoMTX_Banner& out);
std::vector<OrvoMTX_Ticker> MTX_GetCachedTickers();

// The UTC text of a date ("%Y%m%d_%H%M%S", 15 characters); "" for -1 or a
// date the system cannot convert.
std::string GetUTCDateINStringFormat(int64_t date);
// The event filter.
bool AllowEvent(int32_t eventType);
// The upload's fixed keys, set on `body` (GetEventsData's fields).
void FillUploadBody(JsonValue& body);
// A session id for this user id, device id, time and digits: 14 digits of
// the UTC time, then the device's or the user's number, then random digits
// to 24 characters.
std::string MakeSessionId(int32_t userId, const std::string& deviceId, int64_t now,
                          const boost::function<int()>& randomDigit);
// What the answers to the device registration and the user-id request
// give: each field only when the answer holds one that is an id (hardware
// id 1 to 2147483647 but not 9879, counts 0 to 2147483647, user id 1 to
// 2147483647, texts of [A-Za-z0-9_-]); refused values are logged and left
// out.
struct RegistrationAnswer {
    int64_t resultCode = 0;
    bool hasHardwareId = false;
    int32_t hardwareId = 0;
    bool hasPageId = false;
    int32_t pageId = 0;
    bool hasSellId = false;
    int32_t sellId = 0;
    bool hasProductId = false;
    int32_t productId = 0;
    bool hasBundleId = false;
    std::string bundleId;
    bool hasGameCode = false;
    std::string gameCode;
    bool hasSocialAppId = false;
    std::string socialAppId;
    std::string conversionGoalId;
    bool hasUserId = false;
    int32_t userId = 0;
};
// False (logged) when the body is not a JSON object with a numeric
// "resultCode" in range.
bool ReadServiceAnswer(const std::string& body, JsonValue& out, int64_t& resultCode);
RegistrationAnswer ReadRegistrationAnswer(const JsonValue& answer);

// A value percent-escaped for a query (every byte but [A-Za-z0-9._~-]).
std::string EncodeQueryValue(const std::string& value);
// The push token's text: hexadecimal, without blanks and brackets.
std::string DeviceTokenText(const std::string& token);

}  // namespace pelio
}  // namespace qx
