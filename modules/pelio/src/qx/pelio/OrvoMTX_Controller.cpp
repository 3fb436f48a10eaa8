/*
 * Runs the service's HTTP requests from a periodic tick. A caller reserves an id and calls
 * addState, which puts a request into requestsQ; Run sends one per tick through libcurl, keeps it
 * in networkObjsDict under a serial number, and later takes its answer from responseQ, handles it
 * and frees the id. Run also moves tracked events into the store and uploads them in batches,
 * deleting rows once the service accepts them and halving a refused batch to find the rows at
 * fault. Start must come before the first tick, since it loads the user record and resets the
 * queues. Text helpers for URLs and base64 stand at the end.
 */
#include "qx/pelio/OrvoMTX_Controller.h"

#include "qx/UTF8Repair.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "qx/Platform.h"
#include "qx/QXString.h"
#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/ServiceJson.h"

namespace qx {
namespace pelio {

namespace {

// Request and answer fields are texts, so numbers are read back here. The whole text must be a
// number in the 32-bit range: "12" gives 12, while "12x", "", a missing key or "3000000000" give
// the fallback.
int32_t FieldInt(const Dictionary& fields, const char* key, int32_t fallback)
{
    const auto it = fields.find(key);
    if (it == fields.end() || it->second.empty())
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(it->second.c_str(), &end, 10);
    if (!end || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return static_cast<int32_t>(value);
}

std::string Field(const Dictionary& fields, const char* key)
{
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

// While a request of one of these types is under way, bRequestInPending keeps Run from sending the
// next one. 1 is the event upload, 3 the user id request and 6 the hardware id request, so
// requests queued behind an id request go out once it has been answered.
bool HoldsBackQueue(int32_t type) { return type == 1 || type == 3 || type == 6; }

// A steady clock does not jump when the system time is changed. Its zero point is arbitrary, so
// just differences between two readings mean anything.
double SystemSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ControllerSettings ControllerSettings::FromPlatform()
{
    ControllerSettings settings;
    Platform& platform = Platform::GetPlatform();
    settings.documentPath = StringToStdString(platform.GetDocumentPath());
    settings.caFile = platform.GetCAFile();
    // A callback rather than a number, so each MeasureFreeSpace asks the platform anew.
    settings.freeSpaceMiB = [] { return Platform::GetPlatform().GetDeviceFreeSpace(); };
    settings.recordFolder = OrvoMTX_UserInfo::GetPrivateFolder();
    return settings;
}

OrvoMTX_Controller::OrvoMTX_Controller(const ControllerSettings& settings)
    : m_Settings(settings), mtxUserInfo(new OrvoMTX_UserInfo())
{
    static std::once_flag s_CurlReady;
    // libcurl's global setup belongs to the process, so several controllers share one call.
    std::call_once(s_CurlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_Multi = curl_multi_init();
    if (!m_Multi)
        QX_LOG(g_PELIOWarn) << "Controller: no libcurl multi handle; nothing will be sent\n";
}

OrvoMTX_Controller::~OrvoMTX_Controller()
{
    // The transfers go before the multi handle, since their easy handles have to leave it before
    // it is cleaned up.
    networkObjsDict.clear();
    if (m_Multi)
        curl_multi_cleanup(m_Multi);
}

bool OrvoMTX_Controller::IsDebugEnabled() const { return g_PELIOTrace.IsEnabled(); }

double OrvoMTX_Controller::Now() const { return m_Settings.clock ? m_Settings.clock() : SystemSeconds(); }

void OrvoMTX_Controller::Start()
{
    iCurrState = 0;
    iReturnState = 0;
    bRequestInPending = false;
    bResponseInPending = false;
    bReceivedResponse = true;
    appStartTime = Now();
    std::unique_ptr<OrvoMTX_UserInfo> record(new OrvoMTX_UserInfo());
    // After a failed load a second, untouched record is used, so nothing the attempt may have
    // filled in stays behind.
    if (!record->Load(m_Settings.recordFolder))
        record.reset(new OrvoMTX_UserInfo());
    mtxUserInfo = std::move(record);
    OrvoMTX_UserInfo* info = mtxUserInfo.get();
    // The store's callback keeps a raw pointer to the record and reads the sell id through it when
    // asked. Whoever replaces mtxUserInfo must therefore reset the store as well, or the callback
    // would read a destroyed record.
    m_Store.Reset(m_Settings.documentPath, [info] { return info->m_iAppSellId; });
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        requestsQ.clear();
        std::fill(std::begin(networkRequests), std::end(networkRequests), false);
    }
    responseQ.clear();
    networkObjsDict.clear();
    bProcessStarted = false;
    MeasureFreeSpace();
}

// Zero stands for "too little space": it makes Run drop queued requests and start no upload.
// Without a callback 1024 MiB is assumed, which is 1073741824 bytes.
void OrvoMTX_Controller::MeasureFreeSpace()
{
    const uint64_t mib = m_Settings.freeSpaceMiB ? m_Settings.freeSpaceMiB() : 1024u;
    const uint64_t bytes = mib * 1024ull * 1024ull;
    mFreeSpace = bytes < kMinFreeSpaceBytes ? 0 : bytes;
}

namespace {

// Holds the library's lock, when there is one, for a scope.
class OptionalLock {
public:
    // A null lock is allowed and makes both ends of the scope do nothing.
    explicit OptionalLock(ThreadLock* lock) : m_Lock(lock)
    {
        if (m_Lock)
            m_Lock->Lock();
    }
    ~OptionalLock()
    {
        if (m_Lock)
            m_Lock->Unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    ThreadLock* m_Lock;
};

}  // namespace

void OrvoMTX_Controller::Run()
{
    // The library's lock comes first, then m_Lock; code taking both in the opposite order could
    // deadlock with a tick. Both stay held until the tick ends, so hooks and event receivers
    // called from here run under them, and m_Lock must be recursive because the methods below take
    // it again.
    OptionalLock library(m_Settings.libraryLock);
    std::lock_guard<std::recursive_mutex> tick(m_Lock);
    bProcessStarted = true;
    // A minimized application skips the whole tick: no polling, sending, upload or watchdog.
    // Transfers stay in the table until ticks do their work again.
    if (bAppMinimized)
        return;
    if (m_Settings.onTick)
        m_Settings.onTick(*this);
    InternalPollNetwork();

    // Requests: one leaves per tick.
    if (!bRequestInPending) {
        QueuedRequest first;
        bool have = false;
        bool dropAll = false;
        {
            std::lock_guard<std::recursive_mutex> guard(m_Lock);
            if (!requestsQ.empty()) {
                // Without free space the queue is emptied rather than kept, and each dropped
                // request gives its id back, or the table of ids would fill up. One event with
                // request id 0 then stands for them together, and the rest of the tick is skipped.
                if (mFreeSpace == 0) {
                    dropAll = true;
                    for (const QueuedRequest& dropped : requestsQ) {
                        const int32_t id = FieldInt(dropped.fields, "requestId", -1);
                        if (id >= 0 && id < kRequestIdCount)
                            networkRequests[id] = false;
                    }
                    requestsQ.clear();
                } else {
                    // A copy is sent while the original stays at the front of the queue; it is
                    // removed once InternalSendQueuedRequest reports that it is dealt with.
                    first = requestsQ.front();
                    have = true;
                }
            }
        }
        if (dropAll) {
            InternalSendEvent(MTX_EVENT_NO_FREE_SPACE, 0, kNoFreeSpacePayload);
            return;
        }
        if (have && InternalSendQueuedRequest(first)) {
            std::lock_guard<std::recursive_mutex> guard(m_Lock);
            if (!requestsQ.empty())
                requestsQ.erase(requestsQ.begin());
        }
    }

    // Answers: one is handled per tick.
    if (!bResponseInPending && !responseQ.empty()) {
        // Copied, because a handler can change responseQ while the answer is in use; for the same
        // reason emptiness is tested again before the erase. bResponseInPending stops a handler
        // that calls Run from handling the same answer a second time.
        const Dictionary answer = responseQ.front();
        if (InternalSendQueuedResponse(answer) && !responseQ.empty())
            responseQ.erase(responseQ.begin());
    }

    // Upload pacing.
    const double now = Now();
    // An upload is due when forced, once after the start delay, or when the interval since the
    // last one has passed. With a start at 100 and a delay of 10, the first tick past 110
    // qualifies; the delay is then set to -1 so that it does not fire again. An interval of -1
    // turns the periodic upload off.
    const bool due = bForcePostEventsData || (dEventsSendStartTime > 0 && now - appStartTime > dEventsSendStartTime) ||
                     (dTimeIntervalForEventsSending != -1 && lastEventsSentTimeSet &&
                      now - lastEventsSentTime > dTimeIntervalForEventsSending);
    if (due) {
        // Events gathered in the record move into the store before the upload is chosen, so the
        // newest can be part of it. They move even when no upload can follow, for instance without
        // free space.
        if (!mtxUserInfo->m_TrackingData.empty()) {
            std::vector<Dictionary> events;
            for (const auto& event : mtxUserInfo->m_TrackingData)
                events.push_back(event.second);
            m_Store.InsertEvents(events);
            mtxUserInfo->m_TrackingData.clear();
            mtxUserInfo->m_EventsCounter.clear();
        }
        m_ForcedUpload = bForcePostEventsData;
        // A forced upload keeps the batch limit that is already set. Otherwise the limit is set
        // again here, because InternalQueueUpload overwrites it with the number of events it
        // really took.
        if (!bForcePostEventsData)
            eventsToPost = connectionType == "W" || connectionType == "G" ? 200 : 100;
        bForcePostEventsData = false;
        dEventsSendStartTime = -1;
        // The time moves on even if nothing is sent, so an empty store is looked at again after
        // the next interval and not on every tick.
        lastEventsSentTime = now;
        lastEventsSentTimeSet = true;
        if (m_Store.GetCount() > 0 && mFreeSpace != 0) {
            // The upload holds an id of its own like every other request.
            const int32_t id = getNextRequestId();
            if (id >= 0)
                addState(1, id);
        }
    }

    // State actions.
    if (iCurrState == 0 || iCurrState == 2) {
        // Reports a silent service once: setting bReceivedResponse disarms the watchdog until the
        // next request starts. The transfer itself is not cancelled and can still be answered.
        if (!bReceivedResponse && now - requestStartTime > kWatchdogSeconds) {
            bReceivedResponse = true;
            InternalSendEvent(MTX_EVENT_SERVER_ERROR, 0, nullptr);
        }
    } else if (iCurrState == 5) {
        QX_LOG(g_PELIOTrace) << "Stopping\n";
    }
}

int32_t OrvoMTX_Controller::GetCurrState() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return iCurrState;
}

void OrvoMTX_Controller::InternalPollNetwork()
{
    if (!m_Multi || networkObjsDict.empty())
        return;
    int running = 0;
    // Moves the transfers on without waiting for the network, so a tick does not block on a slow
    // server.
    curl_multi_perform(m_Multi, &running);
    // Bounded: one message per transfer at most.
    for (size_t i = 0; i <= networkObjsDict.size(); ++i) {
        int left = 0;
        CURLMsg* message = curl_multi_info_read(m_Multi, &left);
        if (!message)
            break;
        if (message->msg != CURLMSG_DONE)
            continue;
        char* owner = nullptr;
        // The private pointer is expected to be the OrvoMTX_Network that owns the easy handle; the
        // cast below relies on it. A null pointer is skipped.
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        // Taken out now, because the message is no longer valid once its handle has been removed.
        const CURLcode result = message->data.result;
        // The object removes its handle, which ends the message's life.
        if (owner)
            reinterpret_cast<OrvoMTX_Network*>(owner)->InternalTransferDone(result);
    }
}

// Arms the watchdog in Run. There is one start time for the whole controller, so each newer
// request restarts the count for those still open.
void OrvoMTX_Controller::InternalRequestStarted()
{
    requestStartTime = Now();
    bReceivedResponse = false;
}

// Enters a state and, if the state stands for a request, queues that request under the given id.
// The id should come from getNextRequestId, as QueueRequest refuses an id that is not reserved.
void OrvoMTX_Controller::addState(int32_t state, int32_t requestId)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    iCurrState = state;
    // These states are recorded in iCurrState and queue nothing.
    if (state < 1 || state == 2 || state == 5 || state == 7 || state == 31 || state == 49 || state >= 55)
        return;
    // Without a real hardware id, the request for one is queued ahead of the wanted request. Both
    // carry the same id: for an upload with id 4 the queue becomes 6 then 1, each with id 4. Type
    // 6 holds back the queue, so the upload leaves after the hardware id is answered, and
    // CompleteURL can then fill it in.
    if (state != 6 && !isHWIDReqInQ() &&
        (mtxUserInfo->m_iHWID <= 0 || mtxUserInfo->m_iHWID == kUnassignedHWID)) {
        const int32_t previous = iCurrState;
        // The state is 6 while that request is prepared, so a callback reading iCurrState sees the
        // request it is building; then the asked state returns.
        iCurrState = 6;
        InternalPrepareAndQueueRequest(6, requestId);
        iCurrState = previous;
    }
    InternalPrepareAndQueueRequest(state, requestId);
}

void OrvoMTX_Controller::InternalPrepareAndQueueRequest(int32_t state, int32_t requestId)
{
    // Uploads are built in this class; other states are left to the settings' callback.
    if (state == 1) {
        InternalQueueUpload(requestId);
        return;
    }
    if (m_Settings.prepareAndQueueRequest) {
        m_Settings.prepareAndQueueRequest(*this, state, requestId);
        return;
    }
    QX_LOG(g_PELIOTrace) << "State Not Found: " << state << "\n";
}

// Builds one JSON object per event, in the given order, with each value as text. Names are mended
// like values, so the body stays valid UTF-8 throughout.
JsonValue OrvoMTX_Controller::UploadEvents(const std::vector<TrackedEvent>& events)
{
    JsonValue list = JsonValue::Array();
    for (const TrackedEvent& event : events) {
        JsonValue item = JsonValue::Object();
        for (const auto& field : event.fields) {
            // A stored text that is not UTF-8 (a foreign or damaged store)
            // would make the body unreadable to the service and to us.
            size_t replaced = 0;
            const std::string text = RepairUTF8(field.second, &replaced);
            if (replaced)
                QX_LOG(g_PELIOWarn) << "Upload: stored event " << event.rowid << " has " << replaced
                                    << " runs of \"" << RepairUTF8(field.first) << "\" that are not UTF-8; mended\n";
            item.Set(RepairUTF8(field.first), JsonValue::Text(text));
        }
        list.Append(item);
    }
    return list;
}

// Chooses the rows of the next upload: the first retry batch that still has rows in the store,
// else rows from the top of the upload order that are not set aside, up to eventsToPost. A retry
// batch is not cut to that limit. It stays in m_RetryBatches when chosen, because the answer
// decides whether it is finished or split.
std::vector<TrackedEvent> OrvoMTX_Controller::InternalSelectUpload()
{
    // The whole store (it holds at most kMaxRows): the rows to retry or to
    // leave out may lie anywhere in the upload order.
    const int limit = std::max(eventsToPost, 0);
    // Nothing has been refused, so the store can apply the limit itself.
    if (m_RetryBatches.empty() && m_SetAside.empty())
        return m_Store.SelectEvents(limit);
    const std::vector<TrackedEvent> all = m_Store.SelectEvents(TrackingStore::kMaxRows + 1);
    while (!m_RetryBatches.empty()) {
        // A set makes the lookup cheap, and walking through all keeps the chosen rows in upload
        // order.
        const std::set<int64_t> batch(m_RetryBatches.front().begin(), m_RetryBatches.front().end());
        std::vector<TrackedEvent> chosen;
        for (const TrackedEvent& event : all)
            if (batch.count(event.rowid))
                chosen.push_back(event);
        if (!chosen.empty())
            return chosen;
        // Its rows are gone meanwhile.
        m_RetryBatches.erase(m_RetryBatches.begin());
    }
    std::vector<TrackedEvent> chosen;
    for (const TrackedEvent& event : all) {
        if (static_cast<int>(chosen.size()) >= limit)
            break;
        if (!m_SetAside.count(event.rowid))
            chosen.push_back(event);
    }
    return chosen;
}

// Narrows a refused batch down to the rows that cause it. Rows 11 to 15 give half = 2 and become
// {11, 12} and {13, 14, 15}; if the first is accepted, the second is split into {13} and {14, 15},
// and so on. Two or more rows always give two smaller, non-empty halves, so the search ends at
// single rows, which are set aside.
void OrvoMTX_Controller::InternalOnUploadRefused(const std::vector<int64_t>& rowids)
{
    if (rowids.empty())
        return;
    // A refused retry batch is removed first, since its halves take its place at the front.
    const bool retried = !m_RetryBatches.empty() && m_RetryBatches.front() == rowids;
    if (retried)
        m_RetryBatches.erase(m_RetryBatches.begin());
    if (rowids.size() == 1) {
        m_SetAside.insert(rowids.front());
        QX_LOG(g_PELIOWarn) << "Upload: stored event " << rowids.front()
                            << " is refused on its own; it is set aside for this run\n";
        return;
    }
    // Both halves, each on its own, before anything else.
    const size_t half = rowids.size() / 2;
    m_RetryBatches.insert(m_RetryBatches.begin(),
                          {std::vector<int64_t>(rowids.begin(), rowids.begin() + static_cast<std::ptrdiff_t>(half)),
                           std::vector<int64_t>(rowids.begin() + static_cast<std::ptrdiff_t>(half), rowids.end())});
    QX_LOG(g_PELIOWarn) << "Upload: " << rowids.size() << " events refused; tried again in halves of " << half
                        << " and " << rowids.size() - half << "\n";
}

void OrvoMTX_Controller::InternalQueueUpload(int32_t requestId)
{
    const std::vector<TrackedEvent> events = InternalSelectUpload();
    // No request will carry this id, so it is given back here; otherwise it would stay reserved.
    if (events.empty()) {
        ReleaseRequestId(requestId);
        return;
    }
    JsonValue list = UploadEvents(events);
    QueuedRequest request;
    // The request remembers its rows, so an acceptance deletes just what was sent, even if more
    // events have been stored meanwhile.
    for (const TrackedEvent& event : events)
        request.rowids.push_back(event.rowid);
    JsonValue body = JsonValue::Object();
    if (m_Settings.fillUploadBody)
        m_Settings.fillUploadBody(body);
    else
        body.Set("sellId", JsonValue::Number(mtxUserInfo->m_iAppSellId));
    body.Set("events", list);
    // From here on the number of events really taken, not the limit.
    eventsToPost = static_cast<int32_t>(events.size());
    request.fields["url"] = m_Settings.trackingAddress + "/tracking/api/core/logEvent";
    request.fields["currState"] = "1";
    request.fields["returnState"] = std::to_string(iReturnState);
    request.fields["moduleId"] = "0";
    request.fields["moduleState"] = "0";
    request.fields["requestId"] = std::to_string(requestId);
    request.fields["requestType"] = "POST";
    if (mtxUserInfo->m_iAppSellId > 0)
        request.headers["ORVO-SELL-ID"] = std::to_string(mtxUserInfo->m_iAppSellId);
    request.headers["Content-Type"] = "application/json";
    request.postData = body.Write();
    QueueRequest(request);
}

// Reserves the lowest free id: with 0 and 1 in use it returns 2. When the table is full it returns
// -1, which the caller has to check. The id stays taken until ReleaseRequestId.
int32_t OrvoMTX_Controller::getNextRequestId()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    for (int32_t id = 0; id < kRequestIdCount; ++id) {
        if (!networkRequests[id]) {
            networkRequests[id] = true;
            return id;
        }
    }
    QX_LOG(g_PELIOWarn) << "Controller: all " << kRequestIdCount << " request ids in use; the request is refused\n";
    return -1;
}

// Ids outside the table, such as the -1 of a failed reservation, are ignored, and freeing an id
// twice changes nothing until someone else has reserved it.
void OrvoMTX_Controller::ReleaseRequestId(int32_t requestId)
{
    if (requestId < 0 || requestId >= kRequestIdCount)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    networkRequests[requestId] = false;
}

// Accepts a request only with a reserved id. Several queued requests may share one id, as a
// hardware id request and the request behind it do.
bool OrvoMTX_Controller::QueueRequest(const QueuedRequest& request)
{
    const int32_t id = FieldInt(request.fields, "requestId", -1);
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (id < 0 || id >= kRequestIdCount || !networkRequests[id]) {
        QX_LOG(g_PELIOWarn) << "Controller: a request without a reserved id is refused\n";
        return false;
    }
    requestsQ.push_back(request);
    return true;
}

// Looks at the waiting queue, not at requests already sent. A request with a moduleId of 1 or more
// does not count, even if its state number is 6.
bool OrvoMTX_Controller::isHWIDReqInQ() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return std::any_of(requestsQ.begin(), requestsQ.end(), [](const QueuedRequest& r) {
        return FieldInt(r.fields, "currState", -1) == 6 && FieldInt(r.fields, "moduleId", 0) < 1;
    });
}

bool OrvoMTX_Controller::isUIDReqInQ() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return std::any_of(requestsQ.begin(), requestsQ.end(), [](const QueuedRequest& r) {
        return FieldInt(r.fields, "currState", -1) == 3 && FieldInt(r.fields, "moduleId", 0) < 1;
    });
}

// The ids of the removed requests stay reserved, since the request queued behind may use the same
// one.
void OrvoMTX_Controller::removeHWIDReqInQ()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    requestsQ.erase(std::remove_if(requestsQ.begin(), requestsQ.end(),
                                   [](const QueuedRequest& r) {
                                       return FieldInt(r.fields, "currState", -1) == 6 &&
                                              FieldInt(r.fields, "moduleId", 0) < 1;
                                   }),
                    requestsQ.end());
}

// Tells InternalSendQueuedResponse whether an id is still needed by a waiting request.
bool OrvoMTX_Controller::InternalIsRequestIdQueued(int32_t requestId) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return std::any_of(requestsQ.begin(), requestsQ.end(), [requestId](const QueuedRequest& r) {
        return FieldInt(r.fields, "requestId", -1) == requestId;
    });
}

// Returns a copy, so the caller can read it without the lock; later changes to the queue do not
// show in it.
std::vector<QueuedRequest> OrvoMTX_Controller::GetQueuedRequests() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return requestsQ;
}

size_t OrvoMTX_Controller::GetQueuedRequestCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return requestsQ.size();
}

bool OrvoMTX_Controller::InternalSendQueuedRequest(const QueuedRequest& request)
{
    const int32_t type = FieldInt(request.fields, "currState", 0);
    std::unique_ptr<OrvoMTX_Network> network(new OrvoMTX_Network(*this));
    network->networkState = type;
    network->requestId = FieldInt(request.fields, "requestId", 0);
    network->moduleId = FieldInt(request.fields, "moduleId", 0);
    network->moduleState = FieldInt(request.fields, "moduleState", 0);
    // Ids are used again, serial numbers are not, so the table of open requests goes by serial and
    // two requests sharing an id stay apart.
    network->serial = ++m_NextSerial;
    network->uploadRowids = request.rowids;
    iCurrState = type;
    iReturnState = FieldInt(request.fields, "returnState", 0);
    const OrvoMTX_UserInfo& info = *mtxUserInfo;
    // The address is completed at sending time, because the ids may have become known after the
    // request was queued.
    const std::string url = CompleteURL(Field(request.fields, "url"), info.m_iOrvoUID, info.m_iHWID, info.m_iAppSellId);
    // A request built before the registration named the sell id still
    // goes out with it.
    Dictionary headers = request.headers;
    if (info.m_iAppSellId > 0 && !headers.count("ORVO-SELL-ID")) {
        headers["ORVO-SELL-ID"] = std::to_string(info.m_iAppSellId);
        headers["Content-Type"] = "application/json";
    }
    const std::string method = Field(request.fields, "requestType");
    const bool started = method == "POST" ? network->NetworkingURLPostRequest(url, &headers, request.postData)
                                          : network->NetworkingURLRequest(url, &headers, method);
    if (!started) {
        // Nothing will ever answer it: its id goes back at once (the
        // watchdog still reports the silence).
        ReleaseRequestId(network->requestId);
        iCurrState = 2;
        // True although nothing was sent: the caller then removes the request from the queue
        // instead of trying it again on every tick.
        return true;
    }
    if (HoldsBackQueue(type))
        bRequestInPending = true;
    // std::move is just a cast, so the serial is read before the assignment empties the pointer.
    // The object itself does not move, which keeps raw pointers to it valid.
    networkObjsDict[network->serial] = std::move(network);
    iCurrState = 2;
    return true;
}

// Handles one answer and then undoes what sending set up: the hold on the queue, the id and the
// table entry. True tells Run to remove the answer.
bool OrvoMTX_Controller::InternalSendQueuedResponse(const Dictionary& answer)
{
    bResponseInPending = true;
    const int32_t type = FieldInt(answer, "state", 0);
    const int32_t requestId = FieldInt(answer, "requestId", -1);
    const uint64_t serial = std::strtoull(Field(answer, "serial").c_str(), nullptr, 10);
    const auto found = networkObjsDict.find(serial);
    // Null when the request has left the table, for example because it was cancelled; the answer
    // is still handled, but without the list of uploaded rows.
    const OrvoMTX_Network* request = found == networkObjsDict.end() ? nullptr : found->second.get();

    if (type == 1) {
        InternalHandleUploadAnswer(answer, request);
    } else if (answer.count("error")) {
        if (m_Settings.handleAnswer)
            m_Settings.handleAnswer(*this, answer, nullptr);
    } else if (m_Settings.handleAnswer) {
        // The social backend answers in XML: its text goes on as it is.
        JsonValue body;
        const bool social = type >= 32 && type <= 48;
        // A body that is not a JSON object reaches the handler as null, with the raw text still in
        // the answer's "response" field.
        const bool parsed =
            !social && JsonValue::Parse(Field(answer, "response"), body, "an answer") && body.IsObject();
        m_Settings.handleAnswer(*this, answer, parsed ? &body : nullptr);
    }

    bResponseInPending = false;
    if (HoldsBackQueue(type))
        bRequestInPending = false;
    // A handler may have queued a follow-up under the same id (the user id
    // request's waiting request): the id stays reserved for it.
    if (!InternalIsRequestIdQueued(requestId))
        ReleaseRequestId(requestId);
    // Erased last, because request points into this entry and the upload handling above reads it.
    InternalEraseRequest(serial);
    return true;
}

void OrvoMTX_Controller::InternalHandleUploadAnswer(const Dictionary& answer, const OrvoMTX_Network* request)
{
    const int32_t requestId = FieldInt(answer, "requestId", 0);
    const bool forced = m_ForcedUpload;
    // The mark is taken and cleared at once, so each way out below leaves the next upload
    // unforced. Just a forced upload reports its outcome as an event.
    m_ForcedUpload = false;
    if (answer.count("error")) {
        // Refused by the server or never arrived: the events stay.
        if (forced)
            InternalSendEvent(MTX_EVENT_SERVER_ERROR, requestId, nullptr);
        return;
    }
    int64_t resultCode = -1;
    const bool accepted = IsAcceptedUpload(Field(answer, "response"), resultCode);
    if (!accepted) {
        QX_LOG(g_PELIOWarn) << "Upload not accepted (result code " << static_cast<int>(resultCode)
                            << "); the events stay\n";
        // The service read the body and refused what it says: find the
        // rows it refuses rather than offer the same batch first forever.
        JsonValue refusal;
        // A split needs a real verdict: a JSON object that has a resultCode, with a negative
        // value. Anything else, such as a network's login page, says nothing about the rows, so
        // the batch is left whole.
        if (request && JsonValue::Parse(Field(answer, "response"), refusal, "upload answer") && refusal.IsObject() &&
            refusal.Find("resultCode") && resultCode < 0)
            InternalOnUploadRefused(request->uploadRowids);
        if (forced) {
            const std::string code = std::to_string(resultCode);
            InternalSendEvent(MTX_EVENT_POST_EVENTS_ERROR, requestId, code.c_str());
        }
        return;
    }
    if (forced)
        InternalSendEvent(MTX_EVENT_POST_EVENTS_DONE, requestId, nullptr);
    if (request) {
        // Rows leave the store here, after acceptance; a transfer that breaks off earlier leads to
        // the same events being sent again. An accepted retry batch is then finished as well.
        m_Store.DeleteEvents(request->uploadRowids);
        if (!m_RetryBatches.empty() && m_RetryBatches.front() == request->uploadRowids)
            m_RetryBatches.erase(m_RetryBatches.begin());
    }
}

namespace {

// Replaces the parameter `from` (a whole "name=value" after "?" or "&",
// ending at "&", "#" or the end) by `to`; true when it did.
bool ReplaceParameter(std::string& url, const std::string& from, const std::string& to)
{
    const size_t query = url.find('?');
    if (query == std::string::npos)
        return false;
    // Steps from separator to separator. In "/x?a=1&uid=0" the parameter at 3 to 6 is "a=1", then
    // the one at 7 to 12 is "uid=0" and matches. Comparing the whole parameter leaves "uid=01" and
    // "myuid=0" alone.
    size_t at = query;
    while (at < url.size()) {
        const size_t start = at + 1;
        size_t end = url.find_first_of("&#", start);
        if (end == std::string::npos)
            end = url.size();
        if (url.compare(start, end - start, from) == 0) {
            url.replace(start, end - start, to);
            return true;
        }
        if (end >= url.size() || url[end] == '#')
            return false;
        at = end;
    }
    return false;
}

}  // namespace

// Fills in ids that were unknown when the address was built; an id that is still zero or negative
// leaves its placeholder. With user 42 and hardware 7, "?uid=0&hwId=0" becomes "?uid=42&hwId=7".
std::string OrvoMTX_Controller::CompleteURL(const std::string& url, int32_t userId, int32_t hardwareId, int32_t sellId)
{
    std::string out = url;
    if (userId > 0) {
        const std::string uid = "uid=" + std::to_string(userId);
        // Bounded: each pass replaces one placeholder.
        for (int i = 0; i < 8 && ReplaceParameter(out, "uid=-1", uid); ++i) {
        }
        for (int i = 0; i < 8 && ReplaceParameter(out, "uid=0", uid); ++i) {
        }
    }
    if (hardwareId > 0 && hardwareId != kUnassignedHWID) {
        const std::string hwid = "hwId=" + std::to_string(hardwareId);
        // The first placeholder found is replaced, once, and the others are not tried.
        for (const char* placeholder : {"hwId=-1", "hwId=9879", "hwId=0"}) {
            if (ReplaceParameter(out, placeholder, hwid))
                break;
        }
    }
    if (sellId > 0) {
        ReplaceParameter(out, "sellId=0", "sellId=" + std::to_string(sellId));
        ReplaceParameter(out, "masterSellId=0", "masterSellId=" + std::to_string(sellId));
    }
    return out;
}

// Accepts a JSON object whose resultCode is 0 or more. resultCode is set in every case: a missing
// code, a body that is no object or a value outside 32 bits gives -1, so {"resultCode":0} is
// accepted and {} is not.
bool OrvoMTX_Controller::IsAcceptedUpload(const std::string& response, int64_t& resultCode)
{
    // A portal's page or an empty body is no acceptance: the events stay.
    JsonValue body;
    const bool parsed = JsonValue::Parse(response, body, "the upload answer") && body.IsObject();
    resultCode = parsed ? body.GetInteger("resultCode", -1) : -1;
    if (resultCode < INT32_MIN || resultCode > INT32_MAX)
        resultCode = -1;
    QX_LOG(g_PELIOTrace) << "Result Code: " << static_cast<int>(resultCode) << "\n";
    return resultCode >= 0;
}

// A serial that is no longer in the table is ignored, as happens after a cancellation.
void OrvoMTX_Controller::InternalEraseRequest(uint64_t serial)
{
    const auto found = networkObjsDict.find(serial);
    if (found != networkObjsDict.end())
        networkObjsDict.erase(found);
}

// Ends a request that is under way and tells the caller through the event that fits its type;
// types without one send no event, but onCancelled still hears of them. The id is freed at the
// very end, so a callback that reserves an id during the cancellation cannot be given this one.
void OrvoMTX_Controller::CancelNetworkRequest(int32_t requestId)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto found = std::find_if(networkObjsDict.begin(), networkObjsDict.end(),
                              [requestId](const std::pair<const uint64_t, std::unique_ptr<OrvoMTX_Network>>& entry) {
                                  return entry.second->requestId == requestId;
                              });
    if (found != networkObjsDict.end()) {
        OrvoMTX_Network& network = *found->second;
        network.CancelRequest();
        const int32_t type = network.networkState;
        int32_t event = 0;
        if (type >= 32 && type <= 48)
            event = MTX_EVENT_SOCIAL_REQUEST_ERROR;
        else if (type == 1)
            event = MTX_EVENT_POST_EVENTS_ERROR;
        else if (type == 9)
            event = MTX_EVENT_DEVICE_TOKEN_ERROR;
        else if (type == 28)
            event = MTX_EVENT_BANNER_ERROR;
        else if (type == 29)
            event = MTX_EVENT_TICKERS_ERROR;
        else if (type == 30)
            event = MTX_EVENT_MESSAGE_ERROR;
        // A cancelled upload or id request would otherwise hold back every
        // later request for good.
        if (HoldsBackQueue(type))
            bRequestInPending = false;
        if (type == 1)
            m_ForcedUpload = false;
        // Erased before the callbacks, so they find the request gone. The reference network is
        // invalid from here on, which is why its type was copied.
        networkObjsDict.erase(found);
        if (event)
            InternalSendEvent(event, requestId, kCancelledPayload);
        if (m_Settings.onCancelled)
            m_Settings.onCancelled(*this, type, requestId);
    }
    ReleaseRequestId(requestId);
}

void OrvoMTX_Controller::CancelAllRequests()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // Bounded by the table's size at the start.
    std::vector<int32_t> ids;
    // Ids are collected first, because each cancellation erases from the table and would
    // invalidate the iterator of a loop over it.
    for (const auto& entry : networkObjsDict)
        ids.push_back(entry.second->requestId);
    for (const int32_t id : ids)
        CancelNetworkRequest(id);
}

// No payload and an empty text stay distinct: the first arrives as a null pointer. The text is a
// local, so the receiver must copy it to keep it beyond the call.
void OrvoMTX_Controller::InternalSendEvent(int32_t event, int32_t requestId, const char* payload)
{
    if (!m_Settings.sendEvent)
        return;
    if (payload) {
        const std::string text(payload);
        m_Settings.sendEvent(event, requestId, &text);
    } else {
        m_Settings.sendEvent(event, requestId, nullptr);
    }
}

}  // namespace pelio
}  // namespace qx

namespace qx {
namespace pelio {

namespace {

// The characters the library escapes beyond the standard escaping, in
// the order it replaces them.
const char* const kEscapes[][2] = {{"$", "%24"}, {"&", "%26"}, {"+", "%2B"}, {",", "%2C"}, {"/", "%2F"},
                                   {":", "%3A"}, {";", "%3B"}, {"=", "%3D"}, {"?", "%3F"}, {"@", "%40"},
                                   {" ", "%20"}, {"\t", "%09"}, {"#", "%23"}, {"<", "%3C"}, {">", "%3E"},
                                   {"\"", "%22"}, {"\n", "%0A"}};

// Escapes may be written in either case, so "%2f" must match "%2F". The cast to unsigned char is
// needed because tolower is undefined for negative values, which bytes of UTF-8 text can be.
bool SameIgnoringCase(const std::string& text, size_t at, const std::string& what)
{
    if (at + what.size() > text.size())
        return false;
    for (size_t i = 0; i < what.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(what[i])))
            return false;
    }
    return true;
}

// Inserted text is not searched again, so a replacement containing from cannot loop. from must not
// be empty: an empty match would never move i on.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (SameIgnoringCase(text, i, from)) {
            out += to;
            i += from.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// Decodes base64 into raw bytes. Four characters give 6 bits each and make three bytes: "TWFu" is
// 19, 22, 5, 46 and becomes 77, 97, 110, "Man". Characters outside the alphabet, such as line
// breaks, are skipped.
std::string OrvoMTX_Controller::base64DataFromString(const std::string& text)
{
    std::string out;
    if (text.empty())
        return out;
    // The text's length counts UTF-16 units; that many bytes of its UTF-8
    // form are read.
    size_t length = 0;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Continuation bytes do not count, and a four-byte character counts 2, as a surrogate pair
        // does. For pure ASCII text the count equals the number of bytes.
        if ((c & 0xC0) != 0x80)
            length += c >= 0xF0 ? 2 : 1;
    }
    QX_LOG(g_PELIOTrace) << "Length: " << static_cast<int>(length) << "\n";
    length = std::min(length, text.size());
    uint32_t group[4] = {};
    int collected = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=') {
            // Padding ends the text and writes out the part group: "TQ==" has 19 and 16 collected
            // and gives the one byte 77, "M". Without padding a part group is dropped, so "TQ"
            // alone gives nothing.
            if (collected == 1 || collected == 2) {
                out.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
            } else if (collected == 3) {
                out.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
                out.push_back(static_cast<char>(((group[1] & 15) << 4) | (group[2] >> 2)));
            }
            return out;
        }
        if (value < 0)
            continue;
        group[collected++] = static_cast<uint32_t>(value);
        if (collected == 4) {
            out.push_back(static_cast<char>((group[0] << 2) | (group[1] >> 4)));
            out.push_back(static_cast<char>(((group[1] & 15) << 4) | (group[2] >> 2)));
            out.push_back(static_cast<char>(((group[2] & 3) << 6) | group[3]));
            collected = 0;
            // Padding after a single character reads group[1] too, so values left from the
            // previous group must not remain.
            group[0] = group[1] = group[2] = group[3] = 0;
        }
    }
    return out;
}

// "%" is not in the table, and the replacements hold just "%", digits and letters, so escapes
// already made are not escaped again and the passes do not disturb one another.
std::string OrvoMTX_Controller::stringURLEncode(const std::string& text)
{
    std::string out = OrvoMTX_Network::EscapeURL(text);
    for (const auto& escape : kEscapes)
        out = ReplaceAll(out, escape[0], escape[1]);
    return out;
}

// Turns each "%" with two hex digits into one byte, "%41" into 65, "A"; an incomplete or invalid
// escape such as "%4" or "%zz" stays as it is, and so does "+". If the bytes make no valid UTF-8,
// the result is empty, which a caller cannot tell from empty input.
std::string OrvoMTX_Controller::stringURLDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    if (!IsValidUTF8(out)) {
        QX_LOG(g_PELIOWarn) << "URL decoding: the escapes make no UTF-8 text\n";
        return std::string();
    }
    // A second pass over the decoded text for the characters of the table: "%252F" becomes "%2F"
    // above and "/" here, while "%2541" stops at "%41", as "A" is not in the table.
    for (const auto& escape : kEscapes)
        out = ReplaceAll(out, escape[1], escape[0]);
    return out;
}

}  // namespace pelio
}  // namespace qx
