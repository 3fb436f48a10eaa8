#pragma once
// What the service library's interface tests share: the library configured
// against the fake services (all four addresses), with a fed monotonic
// clock, a fixed wall clock, fixed random digits, a recording alert
// presenter and every event the handlers hear collected. Each rig starts
// the library afresh and cleans it up at its end.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "ServiceRig.h"
#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/social/SocialEvents.h"

namespace qx {
namespace pelio {
namespace testing {

// Its payload: the text, the banner's id, the tickers' count as text, the
// message's title, or of a social event its error code, or its user's
// backend id and user id ("backendId/userId").
using HeardEvent = SeenEvent;

inline std::vector<HeardEvent>& Heard()
{
    static std::vector<HeardEvent> heard;
    return heard;
}

inline std::string SocialPayloadText(const socialnet::SocialPayload& payload)
{
    if (payload.kind == socialnet::SocialPayload::Kind::Error) {
        const auto code = payload.error.find("errorCode");
        return code == payload.error.end() ? std::string() : code->second;
    }
    if (payload.kind == socialnet::SocialPayload::Kind::UserInfo)
        return payload.user.havrokUserId + "/" + std::to_string(payload.user.orvoUserId);
    return payload.text;
}

// Reads every payload kind the library sends by its event.
inline void HearEvent(MTX_EventID id, int32_t requestId, void* payload)
{
    HeardEvent heard;
    heard.event = id;
    heard.requestId = requestId;
    heard.hasPayload = payload != nullptr;
    if (payload) {
        if (id == MTX_EVENT_BANNER_DONE)
            heard.payload = std::to_string(static_cast<const OrvoMTX_Banner*>(payload)->m_iBannerId);
        else if (id == MTX_EVENT_TICKERS_DONE)
            heard.payload = std::to_string(static_cast<const std::vector<OrvoMTX_Ticker>*>(payload)->size());
        else if (id == MTX_EVENT_MESSAGE_DONE)
            heard.payload = static_cast<const OrvoMTX_Message*>(payload)->title;
        else if (id > MTX_EVENT_SOCIAL_REQUEST_ERROR && static_cast<int32_t>(id) <= socialnet::MTX_EVENT_SOCIAL_LIKE_ERROR)
            heard.payload = SocialPayloadText(*static_cast<const socialnet::SocialPayload*>(payload));
        else
            heard.payload = *static_cast<const std::string*>(payload);
    }
    Heard().push_back(heard);
}

// Seconds since 1970 of a UTC date.
inline int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<int64_t>(timegm(&tm));
}

class LibraryRig {
public:
    static constexpr const char* kDeviceId = "3f2a9c1e-77b0-4d21-9e5a-0c1d2e3f4a5b";

    LibraryRig()
    {
        MTX_CleanUp();
        Heard().clear();
        settings.controller = service.settings;
        settings.controller.sendEvent.clear();
        settings.addressesGiven = true;
        settings.given.server = service.services.Address("/main");
        settings.given.tracking = service.services.Address("/tracking");
        settings.given.content = service.services.Address("/content");
        settings.given.social = service.services.Address("/social");
        settings.info = [this](const std::string& key) {
            for (const auto& entry : info) {
                if (entry.first == key)
                    return entry.second;
            }
            return std::string();
        };
        settings.reachable = [this] { return reachable; };
        settings.deviceId = kDeviceId;
        settings.machine = "iPad2,1";
        settings.wallClock = [this] { return wallClock; };
        settings.timeZoneName = [] { return std::string("UTC"); };
        settings.randomDigit = [] { return 7; };
        settings.alerts = &alerts;
        settings.openExternal = [this](const std::string& link) {
            opened.push_back(link);
            return true;
        };
    }
    ~LibraryRig()
    {
        MTX_CleanUp();
        Heard().clear();
    }

    // Configures and starts the library (it queues its registration).
    void Start()
    {
        ASSERT_TRUE(MTX_Configure(settings));
        ASSERT_EQ(MTX_RegisterHandler(&HearEvent), 1);
        MTX_GetStepNum();
        MTX_GetLoggingDisable();
    }

    // The registration and user-id answers of a known device.
    void AnswerRegistration(int hwId = 4711, int sellId = 12, int uid = 9001)
    {
        service.services.Answer("/main/director/api/iphone/getIdByBundle", 0,
                                "\"hwId\":" + std::to_string(hwId) + ",\"sellId\":" + std::to_string(sellId) +
                                    ",\"productId\":77,\"MGPId\":5,\"bundleId\":\"com.example.zarn\"");
        service.services.Answer("/main/user/api/iphone/getUid", 0, "\"uid\":" + std::to_string(uid));
    }

    // Ticks until `done` holds or `seconds` of real time passed.
    template <class Done>
    bool TickUntil(Done done, double seconds = 10.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            MTX_RunTick();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Ticks until nothing is queued, in flight or waiting to be handled.
    bool TickUntilIdle(double seconds = 10.0)
    {
        return TickUntil(
            [] {
                OrvoMTX_Controller* c = MTX_GetController();
                return c && c->GetQueuedRequestCount() == 0 && c->GetInFlightCount() == 0 &&
                       c->GetQueuedAnswerCount() == 0;
            },
            seconds);
    }

    size_t CountHeard(int32_t event) const
    {
        size_t count = 0;
        for (const HeardEvent& heard : Heard())
            count += heard.event == event ? 1 : 0;
        return count;
    }
    const HeardEvent* FindHeard(int32_t event) const
    {
        for (const HeardEvent& heard : Heard()) {
            if (heard.event == event)
                return &heard;
        }
        return nullptr;
    }
    // The requests the fake services saw on a path, in order.
    std::vector<support::LoggedRequest> RequestsTo(const std::string& path) const
    {
        std::vector<support::LoggedRequest> found;
        for (const support::LoggedRequest& request : service.services.Requests()) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }

    ServiceRig service;
    LibrarySettings settings;
    std::vector<std::pair<std::string, std::string>> info = {{"CFBundleIdentifier", "com.example.zarn"},
                                                             {"CFBundleVersion", "1.0.2"},
                                                             {"CFBundleDisplayName", "Zarn"}};
    bool reachable = true;
    int64_t wallClock = UtcSeconds(2025, 12, 29, 10, 30, 5);
    RecordingAlertPresenter alerts;
    std::vector<std::string> opened;
};

// The value of a query parameter of a logged request, "" when absent.
inline std::string Parameter(const support::LoggedRequest& request, const std::string& name)
{
    for (const auto& entry : request.parameters) {
        if (entry.first == name)
            return entry.second;
    }
    return std::string();
}

}  // namespace testing
}  // namespace pelio
}  // namespace qx
