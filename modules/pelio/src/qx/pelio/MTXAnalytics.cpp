// The service library's analytics: recording events into the cache of the
// user record, the session id, the priority-based eviction with its purge
// record, the hand-over of a full cache to the tracking store and the
// upload body's fixed keys.

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/MTXLibraryState.h"
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

namespace detail {

namespace {

// Highest priority first: a type's index here is its priority number, so "70000" has 0 and "60002"
// has 12. Eviction walks the working copy of this list from its end, and types not named here are
// appended there, below all of these.
const char* const kEventsOrder[] = {"70000", "30004", "10000", "10001", "10002", "10003", "30000",
                                    "30001", "50001", "50002", "50003", "60001", "60002"};

constexpr int32_t kPurgeEvent = 70000;
constexpr int32_t kSessionEnd = 20000;
constexpr int32_t kSessionEndOther = 20001;
constexpr int32_t kBackgroundEvent = 20003;
constexpr int32_t kForegroundEvent = 10004;

// A type without a counter counts as 0, and so does a text that does not begin with a number,
// since strtol then gives 0.
int32_t Count(const OrvoMTX_UserInfo& info, const std::string& type)
{
    const auto it = info.m_EventsCounter.find(type);
    if (it == info.m_EventsCounter.end())
        return 0;
    return static_cast<int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
}

void SetCount(OrvoMTX_UserInfo& info, const std::string& type, int32_t count)
{
    info.m_EventsCounter[type] = std::to_string(count);
}

// The key of a cached record, such as "30000-2-" followed by the session id for the second 30000
// event. The number is the type's current count, so the newest record of a type can be found from
// its counter alone.
std::string RecordKey(const std::string& type, int32_t count, const std::string& session)
{
    return type + "-" + std::to_string(count) + "-" + session;
}

// Gives each known type a counter of 0. A counter map with entries is also the mark by which
// MTX_LogOrvoServer knows that the defaults are in place.
void fillEventsCounterDefaults(LibraryState& state, OrvoMTX_UserInfo& info)
{
    for (const std::string& type : state.eventsOrder)
        SetCount(info, type, 0);
}

int32_t Capacity(const OrvoMTX_Controller& controller)
{
    return controller.dMaxEventsCache > 0 ? static_cast<int32_t>(controller.dMaxEventsCache) : 100;
}

// One digit from 0 to 9 for the tail of a session id. A generator from the settings takes
// precedence and its result is clamped, so 12 becomes 9 and -1 becomes 0.
int LibraryDigit(LibraryState& state)
{
    if (state.settings.randomDigit)
        return std::min(9, std::max(0, state.settings.randomDigit()));
    // A small generator of our own: the digits only spread session ids.
    if (state.randomState == 0)
        state.randomState = static_cast<uint32_t>(std::time(nullptr)) ^ 0x9E3779B9u;
    // A xorshift step: it maps zero to zero and any other state to a nonzero one, which is why a
    // state of 0 can stand for "not seeded yet" above.
    state.randomState ^= state.randomState << 13;
    state.randomState ^= state.randomState >> 17;
    state.randomState ^= state.randomState << 5;
    return static_cast<int>(state.randomState % 10u);
}

// Keeps one purge record per session while it stays cached and counts in its eventValue01. After
// three purges there is a single 70000 record with the value "3", its timestamp that of the last
// purge, while purgeCount has gone up by three.
void logPurgeEvent(LibraryState& state, OrvoMTX_UserInfo& info)
{
    ++state.purgeCount;
    const std::string purge = std::to_string(kPurgeEvent);
    const int32_t count = Count(info, purge);
    const std::string now = GetUTCDateINStringFormat(WallNow(state));
    if (count > 0) {
        const auto found = info.m_TrackingData.find(RecordKey(purge, count, state.sessionId));
        if (found != info.m_TrackingData.end()) {
            const long value = std::strtol(found->second["eventValue01"].c_str(), nullptr, 10);
            found->second["eventValue01"] = std::to_string(value + 1);
            found->second["timestamp"] = now;
            return;
        }
    }
    Dictionary record;
    record["eventType"] = purge;
    // The purge record takes a step number of its own, later than the step already given to the
    // event that caused it.
    record["step"] = std::to_string(++state.stepNum);
    record["session"] = state.sessionId;
    record["eventKeyType01"] = "5";
    record["eventValue01"] = "1";
    record["eventKeyType02"] = "";
    record["eventValue02"] = "";
    record["timestamp"] = now;
    SetCount(info, purge, count + 1);
    info.m_TrackingData[RecordKey(purge, count + 1, state.sessionId)] = record;
}

// Stores one finished record and makes room by priority when the cache is full. MTX_LogOrvoServer
// hands a full cache over before it logs other types, so the session-end types 20000 and 20001 are
// the ones that reach the eviction below.
void addEventToArray(LibraryState& state, OrvoMTX_Controller& controller, const std::string& type,
                     const Dictionary& record)
{
    OrvoMTX_UserInfo& info = controller.GetUserInfo();
    if (std::find(state.eventsOrder.begin(), state.eventsOrder.end(), type) == state.eventsOrder.end()) {
        // A type seen for the first time joins at the end of the list, so it ranks below the types
        // known so far and is the first candidate for eviction.
        state.eventsOrder.push_back(type);
        SetCount(info, type, 0);
    }
    const int32_t capacity = Capacity(controller);
    if (static_cast<int32_t>(info.m_TrackingData.size()) < capacity) {
        const int32_t count = Count(info, type) + 1;
        SetCount(info, type, count);
        info.m_TrackingData[RecordKey(type, count, state.sessionId)] = record;
        return;
    }
    // Full: the newest record of the lowest priority below goes.
    for (size_t i = state.eventsOrder.size(); i-- > 0;) {
        const std::string lower = state.eventsOrder[i];
        const int32_t count = Count(info, lower);
        if (count > 0) {
            // The type's highest count names its newest record. Lowering the counter afterwards
            // keeps it in step with what is left, so the next record of that type takes the freed
            // key.
            info.m_TrackingData.erase(RecordKey(lower, count, state.sessionId));
            SetCount(info, lower, count - 1);
            logPurgeEvent(state, info);
            const int32_t added = Count(info, type) + 1;
            SetCount(info, type, added);
            info.m_TrackingData[RecordKey(type, added, state.sessionId)] = record;
            return;
        }
        // The walk has come up to the new event's own type and found no record to give up at or
        // below it. The new event is the least important one, so it is dropped and only counted as
        // a purge.
        if (lower == type) {
            logPurgeEvent(state, info);
            return;
        }
    }
}

bool HaveQueuedUserIdRequest(OrvoMTX_Controller& controller) { return controller.isUIDReqInQ(); }

}  // namespace

// Moves the cache to the hand-over list (stored by the next tick).
void HandOverCache(LibraryState& state, OrvoMTX_UserInfo& info)
{
    for (auto& entry : info.m_TrackingData) {
        // Worked on as a copy, since the priority belongs to the handed-over event and not to the
        // cached record.
        Dictionary event = entry.second;
        event["priority"] = std::to_string(PriorityOf(state, event["eventType"]));
        state.handedOver.push_back(event);
    }
    info.m_TrackingData.clear();
    // The counters go with the records, so numbering starts again at 1. The old keys are free by
    // then, and an empty map makes MTX_LogOrvoServer fill in the defaults again.
    info.m_EventsCounter.clear();
}

// The index in the priority list, smaller being more important. A type that is not listed gets the
// list's size, one past the last rank.
int32_t PriorityOf(const LibraryState& state, const std::string& eventType)
{
    const auto found = std::find(state.eventsOrder.begin(), state.eventsOrder.end(), eventType);
    return static_cast<int32_t>(found - state.eventsOrder.begin());
}

void generateSession(LibraryState& state)
{
    // Filled once only, so types appended while the library runs keep their rank in later
    // sessions.
    if (state.eventsOrder.empty())
        state.eventsOrder.assign(std::begin(kEventsOrder), std::end(kEventsOrder));
    const OrvoMTX_UserInfo& info = state.mtxController->GetUserInfo();
    LibraryState* self = &state;
    state.sessionId = MakeSessionId(info.m_iOrvoUID, state.settings.deviceId, WallNow(state),
                                    [self] { return LibraryDigit(*self); });
    state.purgeCount = 0;
}

void StoreHandedOver(LibraryState& state, OrvoMTX_Controller& controller)
{
    if (state.handedOver.empty())
        return;
    std::vector<Dictionary> events;
    // Swapped out before the store is called, so the list is already empty and these events cannot
    // be handed over twice.
    events.swap(state.handedOver);
    controller.GetStore().InsertEvents(events);
}

void AnalyticsBackground(LibraryState& state)
{
    OrvoMTX_UserInfo& info = state.mtxController->GetUserInfo();
    // The session end logged below then gets the count 1, the key under which AnalyticsForeground
    // looks for it. With no records and no counters nothing is set, because a lone entry would
    // keep MTX_LogOrvoServer from filling in the defaults.
    if (!info.m_TrackingData.empty() || !info.m_EventsCounter.empty())
        SetCount(info, std::to_string(kSessionEnd), 0);
    const int64_t now = WallNow(state);
    MTX_LogOrvoServer(kBackgroundEvent, 15, state.lastEventTypeId, 0, std::string(), now);
    // Logged last: MTX_LogOrvoServer puts the last event's type into a session end, which is 20003
    // if the line above was recorded.
    MTX_LogOrvoServer(kSessionEnd, 0, std::string(), 0, std::string(), now);
}

void AnalyticsForeground(LibraryState& state)
{
    OrvoMTX_UserInfo& info = state.mtxController->GetUserInfo();
    const std::string sessionEnd = std::to_string(kSessionEnd);
    if (!info.m_EventsCounter.empty()) {
        // Must come before generateSession, because the record's key contains the old session id.
        // If the record has already been handed over, nothing is erased.
        info.m_TrackingData.erase(RecordKey(sessionEnd, 1, state.sessionId));
        SetCount(info, sessionEnd, 0);
    }
    PrintLog("Old MTX Session Id: " + state.sessionId);
    generateSession(state);
    // The first event of the new session, the foreground event below if it is allowed, becomes
    // step 1.
    state.stepNum = 0;
    PrintLog("New MTX Session Id: " + state.sessionId);
    MTX_LogOrvoServer(kForegroundEvent, 0, std::string(), 0, std::string(), WallNow(state));
}

}  // namespace detail

using detail::LibraryState;

// Turns seconds since 1970 into UTC text of exactly 15 characters: 86400 gives "19700102_000000".
// A negative time, such as the -1 passed for more-games events, gives an empty text, and so does a
// year that does not fit four digits.
std::string GetUTCDateINStringFormat(int64_t date)
{
    if (date < 0)
        return std::string();
    const std::time_t seconds = static_cast<std::time_t>(date);
    std::tm utc = {};
    if (!gmtime_r(&seconds, &utc))
        return std::string();
    char text[32] = {};
    if (std::strftime(text, sizeof(text), "%Y%m%d_%H%M%S", &utc) != 15)
        return std::string();
    return text;
}

// Builds 24 characters: 14 digits of UTC time, the user's number, then random digits. User 12345
// at time 0 gives "19700101000000", "12345" and five random digits. A ten-digit number fills the
// id completely and leaves no room for random ones.
std::string MakeSessionId(int32_t userId, const std::string& deviceId, int64_t now,
                          const boost::function<int()>& randomDigit)
{
    constexpr size_t kLength = 24;
    std::string id = GetUTCDateINStringFormat(now);
    id.erase(std::remove(id.begin(), id.end(), '_'), id.end());
    if (id.size() != 14)
        id = "00000000000000";
    // The user's number, unless an unknown user's device gives one.
    std::string number = std::to_string(userId);
    if (userId == 0 || userId == -1) {
        std::string device = deviceId;
        device.erase(std::remove(device.begin(), device.end(), '-'), device.end());
        if (device.size() >= 8) {
            // The last eight characters without dashes, read as hexadecimal: a device id ending in
            // "0000-00ff" gives 255. Eight hex digits fit 32 bits.
            const std::string tail = device.substr(device.size() - 8);
            char* end = nullptr;
            const unsigned long value = std::strtoul(tail.c_str(), &end, 16);
            // The whole tail must be a number. strtoul would also accept a sign or a leading
            // blank, so those are ruled out separately; otherwise the user's own number stays.
            if (end && *end == '\0' && tail.find_first_of("+- ") == std::string::npos)
                number = std::to_string(static_cast<uint32_t>(value));
        }
    }
    if (id.size() + number.size() > kLength)
        number = number.substr(number.size() - (kLength - id.size()));
    id += number;
    while (id.size() < kLength) {
        // Without a generator the padding is zeros, which makes the id fully predictable from the
        // time and the number.
        const int digit = randomDigit ? std::min(9, std::max(0, randomDigit())) : 0;
        id.push_back(static_cast<char>('0' + digit));
    }
    return id;
}

// Without a running library everything is allowed. The lock is taken again here although
// MTX_LogOrvoServer already holds it, so it has to be one that the same thread may enter twice.
bool AllowEvent(int32_t eventType)
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    const LibraryState* state = detail::State();
    if (!state)
        return true;
    const OrvoMTX_UserInfo& info = state->mtxController->GetUserInfo();
    if (info.m_bUserLoggingDisabled || info.m_bAppLoggingDisabled)
        return false;
    const std::string type = std::to_string(eventType);
    return std::find(info.m_DisabledEvents.begin(), info.m_DisabledEvents.end(), type) == info.m_DisabledEvents.end();
}

void FillUploadBody(JsonValue& body)
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    const LibraryState* state = detail::State();
    if (!state)
        return;
    const OrvoMTX_Controller& controller = *state->mtxController;
    // The const is cast away to reach GetUserInfo; the record is only read here.
    const OrvoMTX_UserInfo& info = const_cast<OrvoMTX_Controller&>(controller).GetUserInfo();
    body.Set("uid", JsonValue::Number(info.m_iOrvoUID));
    body.Set("sellId", JsonValue::Number(info.m_iAppSellId));
    body.Set("now_timestamp", JsonValue::Text(GetUTCDateINStringFormat(detail::WallNow(*state))));
    std::string zone;
    if (state->settings.timeZoneName) {
        zone = state->settings.timeZoneName();
    } else {
        // The machine's own zone name, used when the settings supply none. A name longer than 15
        // characters does not fit, strftime then returns 0 and the zone stays empty.
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        char text[16] = {};
        if (localtime_r(&now, &local) && std::strftime(text, sizeof(text), "%Z", &local) > 0)
            zone = text;
    }
    body.Set("timezone", JsonValue::Text(zone));
    body.Set("networkAccess", JsonValue::Text(controller.connectionType));
    body.Set("buildId", JsonValue::Text(info.m_AppVersion));
    body.Set("hwId", JsonValue::Number(info.m_iHWID));
    body.Set("firmwareVer", JsonValue::Text(state->settings.systemVersion));
    body.Set("sdkVer", JsonValue::Text(kMTXLibraryVersion));
    body.Set("sdkCfg", JsonValue::Text(kMTXLibraryConfig));
}

// Returns 0 if AllowEvent refuses the event. It returns 1 otherwise, also when the user's logging
// is off and nothing was recorded, so 1 is no proof of a cached record.
int MTX_LogOrvoServer(int32_t eventType, int32_t keyType1, const std::string& value1, int32_t keyType2,
                      const std::string& value2, int64_t date)
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    detail::PrintLog("Logging Server: " + std::to_string(eventType));
    LibraryState& state = detail::CheckMTXController();
    OrvoMTX_Controller& controller = *state.mtxController;
    OrvoMTX_UserInfo& info = controller.GetUserInfo();
    if (info.m_bUserLoggingDisabled)
        return 1;
    if (state.sessionId.empty())
        detail::generateSession(state);
    if (info.m_EventsCounter.empty())
        detail::fillEventsCounterDefaults(state, info);
    if (controller.dEventsSendStartTime == 0)
        controller.dEventsSendStartTime = 60;
    if (controller.dTimeIntervalForEventsSending == 0)
        controller.dTimeIntervalForEventsSending = 600;
    if (controller.dMaxEventsCache == 0)
        controller.dMaxEventsCache = 100;
    if (state.m_RefreshEventFilters) {
        const int32_t id = controller.getNextRequestId();
        if (id >= 0)
            controller.addState(8, id);
        state.m_RefreshEventFilters = false;
    }
    if (!AllowEvent(eventType))
        return 0;
    if (info.m_iOrvoUID < 1 && !detail::HaveQueuedUserIdRequest(controller) &&
        MTX_GetNetworkConnectionType() != "N") {
        const int32_t id = controller.getNextRequestId();
        if (id >= 0)
            controller.addState(3, id);
    }
    int32_t key1 = keyType1;
    // Copied before lastEventTypeId changes below: AnalyticsBackground passes that very string as
    // value1, and the reference would otherwise show the new type.
    std::string first = value1;
    // A session end ignores the caller's first key and value and names the event before it. It
    // does not become the last event itself, so a second session end would name the same one.
    if (eventType == detail::kSessionEnd || eventType == detail::kSessionEndOther) {
        first = state.lastEventTypeId;
        key1 = 15;
    } else if (eventType != 20002 && eventType != 30043 && eventType != 30044) {
        state.lastEventTypeId = std::to_string(eventType);
    }
    const std::string type = std::to_string(eventType);
    Dictionary record;
    record["eventType"] = type;
    // Counted after the filters, so refused events leave no gap in the steps.
    record["step"] = std::to_string(++state.stepNum);
    record["session"] = state.sessionId;
    record["eventKeyType01"] = std::to_string(key1);
    record["eventValue01"] = first;
    record["eventKeyType02"] = std::to_string(keyType2);
    record["eventValue02"] = value2;
    record["timestamp"] = GetUTCDateINStringFormat(date);
    // With a capacity of 100, event 101 finds 100 records, moves them all to the hand-over list
    // and becomes the first record of an empty cache. Session ends skip this and go through the
    // eviction in addEventToArray.
    if (static_cast<int32_t>(info.m_TrackingData.size()) >= detail::Capacity(controller) &&
        eventType != detail::kSessionEnd && eventType != detail::kSessionEndOther) {
        detail::HandOverCache(state, info);
        detail::fillEventsCounterDefaults(state, info);
    }
    detail::addEventToArray(state, controller, type, record);
    return 1;
}

bool MTX_GetLoggingDisable()
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    return detail::CheckMTXController().mtxController->GetUserInfo().m_bUserLoggingDisabled;
}

void MTX_SetLoggingDisable(bool disabled)
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    detail::CheckMTXController().mtxController->GetUserInfo().m_bUserLoggingDisabled = disabled;
}

int32_t MTX_GetStepNum()
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    const LibraryState* state = detail::State();
    return state ? state->stepNum : 0;
}

std::vector<CachedEvent> MTX_GetCachedEvents()
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    std::vector<CachedEvent> events;
    LibraryState* state = detail::State();
    if (!state)
        return events;
    for (const auto& entry : state->mtxController->GetUserInfo().m_TrackingData)
        events.push_back({entry.first, entry.second});
    // Sorted by number, since the keys do not give the order of logging: as text, count 10 comes
    // before count 2. Each record built here has a "step"; at() would throw for one without.
    std::sort(events.begin(), events.end(), [](const CachedEvent& a, const CachedEvent& b) {
        return std::strtol(a.fields.at("step").c_str(), nullptr, 10) <
               std::strtol(b.fields.at("step").c_str(), nullptr, 10);
    });
    return events;
}

std::string MTX_GetSessionId()
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    const LibraryState* state = detail::State();
    return state ? state->sessionId : std::string();
}

int32_t MTX_GetPurgeCount()
{
    ThreadLockGuard guard(MTX_GetLibraryLock());
    const LibraryState* state = detail::State();
    return state ? state->purgeCount : 0;
}

}  // namespace pelio
}  // namespace qx
