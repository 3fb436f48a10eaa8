/*
 * Drives the library's event recording through LibraryRig, from a logged event to its upload. An
 * event enters a cache of limited size; a full cache is handed over and written to the
 * controller's store by a later tick, and an upload sends the events to the fake tracking service,
 * whose acceptance clears the store. Clocks and random digits come from the rig, so session ids,
 * timestamps and upload times can be compared exactly. Nothing moves by itself: queued requests
 * and handed-over events wait until a test calls MTX_RunTick, directly or through the rig's
 * TickUntil methods.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LibraryRig.h"
#include "qx/pelio/MTXLibrary.h"
#include "support/Captured.h"

namespace {

using qx::pelio::CachedEvent;
using qx::pelio::Dictionary;
using qx::pelio::JsonValue;
using qx::pelio::MTX_GetCachedEvents;
using qx::pelio::MTX_GetController;
using qx::pelio::MTX_LogOrvoServer;
using qx::pelio::OrvoMTX_Controller;
using qx::pelio::testing::LibraryRig;
using qx::pelio::testing::UtcSeconds;
using support::LoggedRequest;

namespace pelio = qx::pelio;

// The first "/tracking" is the prefix the rig gives the tracking address; the library adds the
// rest.
const char* const kLogEventPath = "/tracking/tracking/api/core/logEvent";

int LogEvent(int32_t type, const std::string& value = std::string())
{
    // A value goes out under key type 15, no value under 0. The date is fixed and separate from
    // the rig's wall clock, so event timestamps do not follow changes to that clock.
    return MTX_LogOrvoServer(type, value.empty() ? 0 : 15, value, 0, std::string(), 1766000000);
}

std::vector<std::string> CachedTypes()
{
    std::vector<std::string> types;
    for (const CachedEvent& event : MTX_GetCachedEvents())
        types.push_back(event.fields.at("eventType"));
    return types;
}

// The result points into the vector passed in, so callers keep that vector in a named variable; a
// temporary would leave the pointer dangling.
const CachedEvent* FindCached(const std::vector<CachedEvent>& events, const std::string& type)
{
    for (const CachedEvent& event : events) {
        if (event.fields.at("eventType") == type)
            return &event;
    }
    return nullptr;
}

TEST(MTXAnalyticsTest, UtcTextIsTheCalendarYearInUtc)
{
    struct Case {
        int64_t date;
        const char* text;
    };
    // Monday 2025-12-29 lies in ISO week 1 of 2026, so a week-based year would print 2026;
    // 2021-01-02 lies in week 53 of 2020 and would print 2020. Zero is a real date, while -1 gives
    // an empty text.
    const Case cases[] = {
        // In the last days of a year whose week belongs to the next year.
        {UtcSeconds(2025, 12, 29, 0, 0, 0), "20251229_000000"},
        {UtcSeconds(2024, 12, 30, 23, 59, 59), "20241230_235959"},
        // In the first days of a year whose week belongs to the last one.
        {UtcSeconds(2021, 1, 2, 12, 5, 9), "20210102_120509"},
        // Across a daylight-saving change of a local zone, UTC runs on.
        {UtcSeconds(2025, 3, 30, 1, 30, 0), "20250330_013000"},
        {0, "19700101_000000"},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pelio::GetUTCDateINStringFormat(c.date), c.text);
    }
}

TEST(MTXAnalyticsTest, SessionIdsAreTwentyFourCharactersOfTimeIdAndDigits)
{
    const int64_t now = UtcSeconds(2025, 12, 29, 10, 30, 5);
    struct Case {
        const char* name;
        int32_t userId;
        const char* deviceId;
        const char* expected;
    };
    // Fourteen characters of time come first, 20251229103005, and ten remain for the id and the
    // padding. User 9001 takes four and six random digits follow, here always 7. Without a user
    // the device's hex ending is used: ffffffff is 4294967295 and fills all ten, 0010 is 16 and
    // leaves eight to pad. A device that gives no hex number counts as 0, with nine digits after
    // it.
    const Case cases[] = {
        {"no user, device ends in ffffffff", 0, "0a1b2c3d-aaaa-bbbb-cccc-ddddffffffff", "202512291030054294967295"},
        {"user -1, device hex", -1, "xx-0000-0010", "202512291030051677777777"},
        {"known user", 9001, "0a1b2c3d-ffffffff", "202512291030059001777777"},
        {"no user, device not hex", 0, "zzzzzzzzzz", "202512291030050777777777"},
        {"no user, short device", 0, "abc", "202512291030050777777777"},
        {"large user id", 2147483647, "", "202512291030052147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = pelio::MakeSessionId(c.userId, c.deviceId, now, [] { return 7; });
        EXPECT_EQ(id.size(), 24u);
        EXPECT_EQ(id, c.expected);
    }
}

TEST(MTXAnalyticsTest, TheFirstEventAsksForTheFiltersAndTheUserIdWhenReachable)
{
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "reachable" : "not reachable");
        LibraryRig rig;
        rig.reachable = reachable;
        rig.Start();
        EXPECT_EQ(LogEvent(30024), 1);
        EXPECT_EQ(LogEvent(30025), 1);
        std::vector<std::string> states;
        for (const pelio::QueuedRequest& request : MTX_GetController()->GetQueuedRequests())
            states.push_back(request.fields.at("currState"));
        // The list is read after two events, so it also shows that the second event queued nothing
        // more. Being unreachable holds back state 3 only; 6 and 8 are queued either way.
        const std::vector<std::string> expected =
            reachable ? std::vector<std::string>{"6", "8", "3"} : std::vector<std::string>{"6", "8"};
        EXPECT_EQ(states, expected);
        const std::vector<CachedEvent> events = MTX_GetCachedEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].fields.at("step"), "1");
        EXPECT_EQ(events[1].fields.at("step"), "2");
        // A key is type, step and session joined by dashes, so the second event's key differs in
        // its step even within one session.
        EXPECT_EQ(events[0].key, "30024-1-" + events[0].fields.at("session"));
        EXPECT_EQ(events[0].fields.at("session").size(), 24u);
        // The timestamp comes from the date passed to the call, not from the time of recording.
        EXPECT_EQ(events[0].fields.at("timestamp"), pelio::GetUTCDateINStringFormat(1766000000));
        EXPECT_EQ(pelio::MTX_GetStepNum(), 2);
    }
}

TEST(MTXAnalyticsTest, FiltersAndTheUserSwitchDecideWhatIsRecorded)
{
    LibraryRig rig;
    rig.Start();
    // A reference into the controller, so each change below takes effect with the next logged
    // event.
    pelio::OrvoMTX_UserInfo& info = MTX_GetController()->GetUserInfo();
    info.m_DisabledEvents = {"30025"};
    EXPECT_EQ(LogEvent(30024), 1);
    EXPECT_EQ(LogEvent(30025), 0);
    info.m_bAppLoggingDisabled = true;
    EXPECT_EQ(LogEvent(30024), 0);
    info.m_bAppLoggingDisabled = false;
    pelio::MTX_SetLoggingDisable(true);
    EXPECT_TRUE(pelio::MTX_GetLoggingDisable());
    // With the user's switch on, the call still returns 1 though nothing is recorded; the filter
    // and the app switch above return 0. That is why the cache ends with the first event alone.
    EXPECT_EQ(LogEvent(30026), 1);
    pelio::MTX_SetLoggingDisable(false);
    EXPECT_EQ(CachedTypes(), std::vector<std::string>{"30024"});
}

// A cache of 100 holding only types above 20000 in the order: the
// session-end event evicts nothing of theirs and is dropped, counted once.
TEST(MTXAnalyticsTest, AFullCacheDropsALowerSessionEndAndCountsItInOnePurgeRecord)
{
    LibraryRig rig;
    rig.Start();
    for (int i = 0; i < 100; ++i)
        LogEvent(i % 2 ? 30004 : 10000);
    ASSERT_EQ(MTX_GetCachedEvents().size(), 100u);
    for (int drops = 1; drops <= 3; ++drops) {
        SCOPED_TRACE(drops);
        // The return value does not reveal the drop; the purge count and the purge record do.
        EXPECT_EQ(LogEvent(20000), 1);
        EXPECT_EQ(pelio::MTX_GetPurgeCount(), drops);
        const std::vector<CachedEvent> events = MTX_GetCachedEvents();
        // The 100 events plus one purge record. Later drops raise the value in that record from 1
        // to 2 to 3 instead of adding records, so the size stays at 101.
        EXPECT_EQ(events.size(), 101u);
        EXPECT_EQ(FindCached(events, "20000"), nullptr);
        const CachedEvent* purge = FindCached(events, "70000");
        ASSERT_NE(purge, nullptr);
        EXPECT_EQ(purge->fields.at("eventValue01"), std::to_string(drops));
        EXPECT_EQ(purge->fields.at("eventKeyType01"), "5");
        EXPECT_EQ(purge->key, "70000-1-" + pelio::MTX_GetSessionId());
    }
    // Nothing went to the store: the cache was never handed over.
    EXPECT_EQ(MTX_GetController()->GetStore().GetCount(), 0);
}

// Types of lower priority than the session-end event are evicted for it,
// newest first, each eviction counted.
TEST(MTXAnalyticsTest, ASessionEndEvictsTheNewestOfTheLowestType)
{
    LibraryRig rig;
    rig.Start();
    // 20000 enters the order before 30050 and 30051, so both rank below it.
    LogEvent(20000);
    // Values 0 to 48 go to type 30050 and 49 to 97 to 30051. With the 20000 before them this makes
    // 99 events, and the 30004 below fills the cache to 100.
    for (int i = 0; i < 98; ++i)
        LogEvent(i < 49 ? 30050 : 30051, std::to_string(i));
    ASSERT_EQ(MTX_GetCachedEvents().size(), 99u);
    LogEvent(30004);
    for (int i = 0; i < 3; ++i)
        LogEvent(20000);
    const std::vector<CachedEvent> events = MTX_GetCachedEvents();
    EXPECT_EQ(pelio::MTX_GetPurgeCount(), 3);
    const CachedEvent* purge = FindCached(events, "70000");
    ASSERT_NE(purge, nullptr);
    EXPECT_EQ(purge->fields.at("eventValue01"), "3");
    size_t lowest = 0;
    for (const CachedEvent& event : events) {
        lowest += event.fields.at("eventType") == "30051" ? 1 : 0;
        if (event.fields.at("eventType") == "30051") {
            // The evicted events are the newest of the type, with values 97, 96 and 95, so 94 is
            // the highest left and 46 of the 49 remain.
            EXPECT_LT(std::stoi(event.fields.at("eventValue01")), 95);
        }
    }
    EXPECT_EQ(lowest, 46u);
}

// An ordinary event finding the cache full hands it over; the store is
// written by the next tick on the main thread, never by the caller.
TEST(MTXAnalyticsTest, AFullCacheIsHandedToTheStoreByTheNextTick)
{
    LibraryRig rig;
    rig.reachable = false;
    rig.Start();
    // The last event finds 100 in the cache, hands them over and starts the new cache as its only
    // entry. The store still counts 0 until the tick below writes them.
    for (int i = 0; i < 101; ++i)
        LogEvent(30024 + i % 3);
    EXPECT_EQ(MTX_GetCachedEvents().size(), 1u);
    OrvoMTX_Controller* controller = MTX_GetController();
    EXPECT_EQ(controller->GetStore().GetCount(), 0);
    pelio::MTX_RunTick();
    EXPECT_EQ(controller->GetStore().GetCount(), 100);
    // Asks for more than the store should hold, so the limit cannot hide surplus events.
    const std::vector<pelio::TrackedEvent> stored = controller->GetStore().SelectEvents(200);
    ASSERT_EQ(stored.size(), 100u);
    EXPECT_EQ(stored.front().fields.at("session").size(), 24u);
}

TEST(MTXAnalyticsTest, BackgroundAndForegroundCloseAndOpenSessions)
{
    LibraryRig rig;
    rig.reachable = false;
    rig.Start();
    LogEvent(30024);
    const std::string first = pelio::MTX_GetSessionId();
    pelio::MTX_EnterBackground();
    std::vector<CachedEvent> events = MTX_GetCachedEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].fields.at("eventType"), "20003");
    // Each closing event carries the type of the event before it: 20003 names 30024, and 20000
    // names 20003.
    EXPECT_EQ(events[1].fields.at("eventValue01"), "30024");
    EXPECT_EQ(events[2].fields.at("eventType"), "20000");
    EXPECT_EQ(events[2].fields.at("eventValue01"), "20003");
    EXPECT_EQ(events[2].fields.at("eventKeyType01"), "15");
    EXPECT_EQ(events[2].key, "20000-1-" + first);

    // The rig's random digits are fixed, so a session opened within the same second could get the
    // same id as the first. An hour later the id starts with 2025122911 instead of 2025122910.
    rig.wallClock += 3600;
    pelio::MTX_EnterForeground();
    events = MTX_GetCachedEvents();
    EXPECT_NE(pelio::MTX_GetSessionId(), first);
    EXPECT_EQ(pelio::MTX_GetSessionId().substr(0, 10), "2025122911");
    // Still three: the foreground event has come in and the session-end event has gone. Steps
    // start again at 1 with the new session.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(FindCached(events, "20000"), nullptr);
    const CachedEvent* foreground = FindCached(events, "10004");
    ASSERT_NE(foreground, nullptr);
    EXPECT_EQ(foreground->fields.at("step"), "1");
    EXPECT_EQ(foreground->fields.at("session"), pelio::MTX_GetSessionId());
}

TEST(MTXAnalyticsTest, TheUploadCarriesTheIdsTheTimeAndTheSessions)
{
    LibraryRig rig;
    rig.AnswerRegistration();
    rig.Start();
    // The user id arrives by ticks after the registration is answered. Logging waits for it
    // because the upload is expected to carry uid 9001.
    ASSERT_TRUE(rig.TickUntil([&] { return MTX_GetController()->GetUserInfo().m_iOrvoUID == 9001; }));
    rig.TickUntilIdle();
    LogEvent(30024, "T1 roadrace_01");
    LogEvent(30038, "Wi-Fi");
    const int32_t id = pelio::MTX_PostEventsData();
    (void)id;
    // This wait ends when the service has seen the request, the next one when its answer has been
    // handled. The store can be checked only after the second, since accepted events leave it
    // then.
    ASSERT_TRUE(rig.TickUntil([&] { return rig.RequestsTo(kLogEventPath).size() == 1; }));
    ASSERT_TRUE(rig.TickUntil([&] { return rig.CountHeard(pelio::MTX_EVENT_POST_EVENTS_DONE) == 1; }));
    // RequestsTo returns its vector by value, so the element is copied out before that temporary
    // goes.
    const LoggedRequest upload = rig.RequestsTo(kLogEventPath)[0];
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.Header("Content-Type"), "application/json");
    JsonValue body;
    ASSERT_TRUE(JsonValue::Parse(upload.body, body, "upload"));
    EXPECT_EQ(body.GetInteger("uid", -1), 9001);
    EXPECT_EQ(body.GetInteger("sellId", -1), 12);
    EXPECT_EQ(body.GetInteger("hwId", -1), 4711);
    const std::string now = body.GetString("now_timestamp");
    // Eight digits of date, an underscore and six digits of time make 15.
    EXPECT_EQ(now.size(), 15u);
    EXPECT_EQ(now.substr(0, 8), "20251229");
    EXPECT_EQ(body.GetString("sdkVer"), "3.5.0");
    EXPECT_EQ(body.GetString("sdkCfg"), "DL");
    EXPECT_EQ(body.GetString("networkAccess"), "W");
    EXPECT_EQ(body.GetString("buildId"), "1.0.2");
    EXPECT_EQ(body.GetString("firmwareVer"), "4.3");
    EXPECT_EQ(body.GetString("timezone"), "UTC");
    // Points into the parsed body, which has to stay alive while the events are read.
    const JsonValue* events = body.Find("events");
    ASSERT_TRUE(events && events->IsArray());
    ASSERT_EQ(events->GetItems().size(), 2u);
    for (const JsonValue& event : events->GetItems()) {
        EXPECT_EQ(event.GetString("session").size(), 24u);
        EXPECT_EQ(event.GetString("session").substr(0, 8), "20251229");
        EXPECT_EQ(event.GetString("timestamp").size(), 15u);
        // The priority is kept out of what is sent.
        EXPECT_EQ(event.Find("priority"), nullptr);
    }
    // Accepted: the events left the store.
    EXPECT_EQ(MTX_GetController()->GetStore().GetCount(), 0);
}

TEST(MTXAnalyticsTest, UploadsAreDueAfterSixtySecondsAndThenEveryTenMinutes)
{
    LibraryRig rig;
    rig.AnswerRegistration();
    rig.Start();
    LogEvent(30024);
    OrvoMTX_Controller* controller = MTX_GetController();
    EXPECT_EQ(controller->dEventsSendStartTime, 60);
    EXPECT_EQ(controller->dTimeIntervalForEventsSending, 600);
    EXPECT_EQ(controller->dMaxEventsCache, 100);
    rig.TickUntilIdle();
    EXPECT_TRUE(rig.RequestsTo(kLogEventPath).empty());
    struct Step {
        double later;
        size_t uploads;
    };
    // The steps add up to 59, 61, 651 and 662 seconds. The first upload is due at 60 and goes out
    // at 61; at 651 only 590 seconds have passed since then, at 662 it is 601, which is past the
    // 600 of the interval.
    const Step steps[] = {{59, 0}, {2, 1}, {590, 1}, {11, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.later);
        // This is the monotonic clock; the wall clock stays where it is, so the schedule is shown
        // to depend on elapsed time alone.
        rig.service.clock += step.later;
        LogEvent(30025);
        // In steps that expect no new upload this holds after the first tick. Ticking on until
        // idle then gives an unwanted upload the chance to appear before the count is checked.
        rig.TickUntil([&] { return rig.RequestsTo(kLogEventPath).size() == step.uploads; }, 2.0);
        rig.TickUntilIdle();
        EXPECT_EQ(rig.RequestsTo(kLogEventPath).size(), step.uploads);
    }
}

// The game thread, the loader's worker and the main thread's ticks record
// and drive the library at once.
TEST(MTXAnalyticsTest, RecordingFromThreeThreadsAtOnceIsSerialised)
{
    LibraryRig rig;
    rig.reachable = false;
    rig.Start();
    std::atomic<bool> stop(false);
    std::thread game([] {
        for (int i = 0; i < 300; ++i)
            LogEvent(30024, "game");
    });
    std::thread loader([] {
        for (int i = 0; i < 300; ++i) {
            LogEvent(30031, "loader");
            pelio::MTX_GetStepNum();
        }
    });
    int ticks = 0;
    // The tick limit ends the loop should the step number never reach 600, so a lost event fails
    // the test instead of hanging it.
    while (!stop.load() && ticks < 20000) {
        pelio::MTX_RunTick();
        ++ticks;
        // More than 50 ticks are made even if both threads finish early.
        if (ticks > 50 && pelio::MTX_GetStepNum() >= 600)
            stop.store(true);
        std::this_thread::yield();
    }
    game.join();
    loader.join();
    // With both threads joined nothing more is recorded, and this last tick writes any cache still
    // waiting to the store before the two counts are taken.
    pelio::MTX_RunTick();
    const int stored = MTX_GetController()->GetStore().GetCount();
    const size_t cached = MTX_GetCachedEvents().size();
    EXPECT_EQ(pelio::MTX_GetStepNum(), 600);
    // How the 600 events split depends on timing, but a hand-over that lost or doubled one would
    // change the sum.
    EXPECT_EQ(static_cast<size_t>(stored) + cached, 600u);
}

}  // namespace
